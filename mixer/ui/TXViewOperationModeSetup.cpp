/*
 * Run set-up frame of a mix project: TViewXSetup's recording fields plus an operating-mode group
 * at the top, holding a two-entry combo box and a help button. A language change refills the combo
 * while keeping its index. UpdateView selects the project's mix mode, showing entry 0 for any
 * value other than 0 or 1. Apply runs the mode check first, then the sample rate and maximum-X
 * checks, then writes the mode and the fields, hides the frame and tells the tree. The tree comes
 * only through SetDocument(project, tree), and without it Apply does nothing.
 */
#include "mixer/ui/TXViewOperationModeSetup.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "logger/CRunSetupLogic.h"
#include "mixer/CGasSetupLogic.h"
#include "mixer/IMixerTree.h"
#include "mixer/MixMode.h"
#include "mixer/TMixDocProject.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TXViewOperationModeSetup::TXViewOperationModeSetup(QWidget* owner) : TViewXSetup(owner) {
    setObjectName("XViewOperationModeSetup");
    // The tree shows its set-up frames 280 pixels high: the operating mode at the top, the recording
    // group below it, cut to what it holds, and the Apply button under both inside those 280 pixels.
    resize(577, 280);
    // The recording group moves below the 48-pixel mode group, ending at 240, and Apply sits under
    // it at 246.
    gbxDataLogXSettings->setGeometry(0, 50, 577, 190);
    btnSaveX->move(btnSaveX->x(), 246);
    GroupBoxBetriebsModi = new QGroupBox(this);
    GroupBoxBetriebsModi->setObjectName("GroupBoxBetriebsModi");
    GroupBoxBetriebsModi->setGeometry(0, 0, 577, 48);
    LabelMischerTyp = new QLabel(GroupBoxBetriebsModi);
    LabelMischerTyp->setObjectName("LabelMischerTyp");
    LabelMischerTyp->setGeometry(8, 20, 110, 22);
    ComboBoxTyp = new QComboBox(GroupBoxBetriebsModi);
    ComboBoxTyp->setObjectName("ComboBoxTyp");
    ComboBoxTyp->setGeometry(120, 20, 220, 22);
    ImgHint = new QToolButton(GroupBoxBetriebsModi);
    ImgHint->setObjectName("ImgHint");
    ImgHint->setGeometry(346, 20, 22, 22);
    ImgHint->setText("?");
    connect(ImgHint, &QToolButton::clicked, this, [this] { ImgHintClick(); });
    UpdateLanguage();
    // Adding the first items selects entry 0, so the selection is cleared until UpdateView sets
    // the project's mode.
    ComboBoxTyp->setCurrentIndex(-1);
}

TXViewOperationModeSetup::~TXViewOperationModeSetup() = default;

void TXViewOperationModeSetup::SetDocument(TDocument* project, IMixerTree* tree) {
    tree_ = tree;
    TViewXSetup::SetDocument(project);
}

void TXViewOperationModeSetup::UpdateLanguage() {
    TViewXSetup::UpdateLanguage();
    if (!ComboBoxTyp)
        return;
    GroupBoxBetriebsModi->setTitle(qs(GetText(1010)));
    LabelMischerTyp->setText(qs(GetText(1007)));
    // clear() drops the selection, so the index is saved and restored around the refill.
    const int selected = ComboBoxTyp->currentIndex();
    ComboBoxTyp->clear();
    ComboBoxTyp->addItems({qs(GetText(1008)), qs(GetText(1009))});
    ComboBoxTyp->setCurrentIndex(selected);
}

void TXViewOperationModeSetup::UpdateView() {
    TViewXSetup::UpdateView();
    if (!GetDocument() || !ComboBoxTyp)
        return;
    const int mode = GetMixMode(this, GetDocument());
    ComboBoxTyp->setCurrentIndex(mode == 0 || mode == 1 ? mode : 0);
}

void TXViewOperationModeSetup::btnSaveXClick() {
    auto* project = dynamic_cast<TMixDocProject*>(GetDocument());
    if (!project || !tree_)
        return;
    const int chosen = ComboBoxTyp->currentIndex();
    // Negative means refused, with text 1011 on the combo. Zero is handled below, and a positive
    // value lets Apply go on.
    const int checked = CGasSetupLogic::CheckMixMode(chosen, *project, *tree_);
    if (checked < 0) {
        ShowFieldError(ComboBoxTyp, 1011);
        return;
    }
    if (checked == 0) {
        // The channels are deleted; the frame stays with the chosen mode (the project's update has
        // shown its old one meanwhile), which one more Apply takes.
        ComboBoxTyp->setCurrentIndex(chosen);
        return;
    }
    // Both numbers are checked before the mode goes in, which it does before the views hear 2024.
    if (const auto refusal = CRunSetupLogic::CheckSampleRate(txtSampleRate->text().toStdString());
        refusal != CRunSetupLogic::Refusal::None) {
        ShowFieldError(txtSampleRate, CRunSetupLogic::RefusalText(refusal));
        return;
    }
    if (!CRunSetupLogic::ReadNumber(txtMaxX->text().toStdString())) {
        ShowFieldError(txtMaxX, 170);
        return;
    }
    // The mode is written only after both numbers have passed, so a refused number leaves the
    // project's mode untouched.
    CGasSetupLogic::SetMixMode(ComboBoxTyp->currentIndex(), *project, *tree_);
    ApplyFields();
    HideView();
    // The tree updates its mode controls only once the frame is hidden.
    tree_->UpdateMixModeControls();
}

void TXViewOperationModeSetup::ImgHintClick() {
    const int mode = ComboBoxTyp->currentIndex();
    // Entry 0 gives text 1012, entry 1 gives 1013, and anything else, including no selection (-1),
    // gives 1014.
    const int text = mode == 0 ? 1012 : mode == 1 ? 1013 : 1014;
    // The callback may run after the combo box is gone; QPointer turns null then, and the callback
    // does nothing.
    QPointer<QComboBox> box(ComboBoxTyp);
    Screen().showBalloonHint(ComboBoxTyp->objectName().toStdString(), BalloonIcon::Error, GetText(164),
                             GetText(text), 5000, [box] {
                                 if (box) {
                                     box->setStyleSheet(QString());
                                     box->update();
                                 }
                             });
}
