/*
 * Signal set-up frame for gas channels built on TViewSetupSignal. It adds to GroupBox1 a
 * percentage share row, a disabled "missing to 100 %" row and a help button, and maps the base
 * class's signal, name and set-point hooks onto TDocGasLogger. CGasSetupLogic::SignalChange
 * decides whether the percent rows are shown, both on UpdateView and on a change of selected
 * signal; the answer is kept in percentShown_, which Save passes to the percentage check. Each
 * time the share field takes the focus, the missing sum is worked out again from the mixer tree's
 * nodes. Save then hands the edited fields to CGasSetupLogic::ApplySignal.
 */
#include "mixer/ui/TViewSetupGasSignal.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CProjectTreeNodes.h"
#include "logger/ui/FieldBalloon.h"
#include "mixer/CGasSetupLogic.h"
#include "mixer/IMixerTree.h"
#include "mixer/MixMode.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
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

TViewSetupGasSignal::TViewSetupGasSignal(QWidget* owner) : TViewSetupSignal(owner) {
    setObjectName("ViewSetupGasSignal");
    QWidget* box = GroupBox1;
    LabelProz = new QLabel(box);
    LabelProz->setObjectName("LabelProz");
    // The share's and the sum's captions as wide as their longest translations need.
    LabelProz->setGeometry(10, 144, 182, 22);
    EditProzent = new QLineEdit(box);
    EditProzent->setObjectName("EditProzent");
    EditProzent->setGeometry(194, 144, 70, 22);
    EditProzent->setText("0");
    LabelProzent = new QLabel("%", box);
    LabelProzent->setObjectName("LabelProzent");
    LabelProzent->setGeometry(268, 144, 16, 22);
    ImgHint = new QToolButton(box);
    ImgHint->setObjectName("ImgHint");
    ImgHint->setGeometry(288, 144, 22, 22);
    ImgHint->setText("?");
    LabelSum = new QLabel(box);
    // The sum caption takes the object name Label4; the inherited Label4 is renamed just below, so
    // the two names do not clash.
    LabelSum->setObjectName("Label4");
    LabelSum->setGeometry(10, 172, 182, 22);
    EditSumTo100 = new QLineEdit(box);
    EditSumTo100->setObjectName("EditSumTo100");
    EditSumTo100->setGeometry(194, 172, 70, 22);
    // Display only; EditProzentEnter fills it.
    EditSumTo100->setEnabled(false);
    Label6 = new QLabel("%", box);
    Label6->setObjectName("Label6");
    Label6->setGeometry(268, 172, 16, 22);
    Label4->setObjectName("LabelDescribtion");
    connect(ImgHint, &QToolButton::clicked, this, [this] { ImgHintClick(); });
    // The share gets its missing value each time it takes the focus.
    class FocusWatch : public QObject {
    public:
        explicit FocusWatch(TViewSetupGasSignal* frame) : QObject(frame), frame_(frame) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::FocusIn)
                frame_->EditProzentEnter();
            return false;
        }

    private:
        TViewSetupGasSignal* frame_;
    };
    EditProzent->installEventFilter(new FocusWatch(this));
    // The percent rows start hidden until ApplyPercentControls decides.
    ShowPercentControls(false);
    UpdateLanguage();
}

TViewSetupGasSignal::~TViewSetupGasSignal() = default;

void TViewSetupGasSignal::SetMixerTree(IMixerTree* tree) {
    mixerTree_ = tree;
    SetTree(tree);
}

int TViewSetupGasSignal::Mode() {
    return GetMixMode(this, GetDocument());
}

void TViewSetupGasSignal::UpdateLanguage() {
    TViewSetupSignal::UpdateLanguage();
    // Skips the extra captions for calls made before the constructor has built them.
    if (!LabelProz)
        return;
    LabelProz->setText(qs(GetText(1004) + ":"));
    LabelSum->setText(qs(GetText(1081)));
}

// Reads the signal at Position() from the gas channel. The result is empty when the channel is not
// a TDocGasLogger or has no signal there.
TViewSetupSignal::Fields TViewSetupGasSignal::SignalFields() const {
    auto* channel = dynamic_cast<TDocGasLogger*>(Channel());
    if (!channel)
        return {};
    const std::optional<TGasMixSetup> signal = channel->GetSignal(Position());
    if (!signal)
        return {};
    return {signal->SignalName, signal->Description, signal->Color,
            signal->ShowInView, signal->Percentage,  signal->SignalState};
}

// Names of every signal on the channel; empty for a channel of another type.
std::vector<std::string> TViewSetupGasSignal::UsedNames() const {
    std::vector<std::string> names;
    if (auto* channel = dynamic_cast<TDocGasLogger*>(Channel()))
        for (const TGasMixSetup& signal : channel->GetSignals())
            names.push_back(signal.SignalName);
    return names;
}

void TViewSetupGasSignal::StoreSetpoints(std::vector<float> setpoints) {
    if (auto* channel = dynamic_cast<TDocGasLogger*>(Channel()))
        channel->SetSetpointList(std::move(setpoints));
}

std::vector<float> TViewSetupGasSignal::StoredSetpoints() const {
    const auto* channel = dynamic_cast<const TDocGasLogger*>(Channel());
    // An empty list for a channel that is not a gas logger.
    return channel ? channel->GetSetpointList() : std::vector<float>();
}

void TViewSetupGasSignal::DropNewSignal() {
    auto* channel = dynamic_cast<TDocGasLogger*>(Channel());
    // Only a signal still carrying the name "Neues Signal" is removed.
    if (channel && channel->HasSignal("Neues Signal"))
        channel->DeleteSignal("Neues Signal");
}

void TViewSetupGasSignal::ShowPercentControls(bool shown) {
    percentShown_ = shown;
    // All seven controls of both rows switch together, and percentShown_ records the state for
    // Save.
    for (QWidget* control : std::initializer_list<QWidget*>{LabelProz, EditProzent, LabelProzent, ImgHint,
                                                            LabelSum, EditSumTo100, Label6})
        control->setVisible(shown);
}

bool TViewSetupGasSignal::PercentageShown() const {
    return percentShown_;
}

void TViewSetupGasSignal::UpdateView() {
    if (!GetDocument() || !Channel())
        return;
    const std::string serial = Channel()->GetSerialNumber();
    // The caption shows the serial even when it is not valid; then the base refresh and the
    // percent rows are skipped.
    lblChannelName->setText(qs("Kanal: " + serial));
    if (!IsValidSerialNumber(serial))
        return;
    TViewSetupSignal::UpdateView();
    EditProzent->setText(qs(FormatDecimal("0.0##", SignalFields().percentage)));
    // true marks a refresh, as opposed to cboSignalsChange's change of selected signal.
    ApplyPercentControls(true);
}

void TViewSetupGasSignal::cboSignalsChange() {
    ApplyPercentControls(false);
}

void TViewSetupGasSignal::ApplyPercentControls(bool refresh) {
    auto* channel = dynamic_cast<TDocGasLogger*>(Channel());
    if (!channel)
        return;
    // Without a mixer tree, the signal is never taken as first of the chain.
    const bool firstOfChain = mixerTree_ && CGasSetupLogic::IsFirstOfChain(mixerTree_->Nodes());
    const CGasSetupLogic::PercentControls decision = CGasSetupLogic::SignalChange(
        refresh, SignalFields().state, Mode(), cboSignals->count(), cboSignals->currentIndex(),
        channel->HasSignal("FlowSoll"), firstOfChain);
    // A selection is applied only when the index lies inside the combo box.
    if (decision.select >= 0 && decision.select < cboSignals->count())
        cboSignals->setCurrentIndex(decision.select);
    // Without a change, the rows and percentShown_ stay as they were.
    if (decision.change)
        ShowPercentControls(decision.show);
}

void TViewSetupGasSignal::EditProzentEnter() {
    // Without a mixer tree, the sum field keeps its text.
    if (mixerTree_)
        EditSumTo100->setText(qs(CGasSetupLogic::MissingTo100(mixerTree_->Nodes())));
}

void TViewSetupGasSignal::ImgHintClick() {
    // An information balloon anchored to the help button, open for 5000 ms.
    Screen().showBalloonHint(ImgHint->objectName().toStdString(), BalloonIcon::Information, GetText(164),
                             GetText(1028), 5000);
}

void TViewSetupGasSignal::btnSaveClick() {
    if (cboSignals->currentIndex() < 0) {
        Screen().messageBox(GetText(141), GetText(103), MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // A nonzero result is the text id of the refusal, shown in a balloon on the share field.
    const int refused =
        CGasSetupLogic::CheckPercentage(EditProzent->text().toStdString(), percentShown_, Mode());
    if (refused != 0) {
        ShowFieldBalloon(EditProzent, refused);
        return;
    }
    ApplyChanges();
    Hide();
}

void TViewSetupGasSignal::ApplyChanges() {
    auto* project = dynamic_cast<TMixDocProject*>(GetDocument());
    auto* channel = dynamic_cast<TDocGasLogger*>(Channel());
    if (!project || !channel)
        return;
    CGasSetupLogic::Edits edits;
    edits.description = txtDescription->text().toStdString();
    edits.color = SelectedColor();
    edits.visible = chkVisibleInView->isChecked();
    // The share goes over as raw text; ApplySignal does the parsing.
    edits.percentage = EditProzent->text().toStdString();
    edits.scriptLines = EditorLines();
    CGasSetupLogic::ApplySignal(*project, *channel, Position(), edits);
}
