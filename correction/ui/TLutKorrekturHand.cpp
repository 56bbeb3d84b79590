#include "correction/ui/TLutKorrekturHand.h"

#include "Justierung/TDocLookupVonHand.h"
#include "correction/ui/TMeasurementPanel.h"
#include "correction/ui/TSetpointGroup.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

// Our own sample-number template of the hand spot: it keeps one integer placeholder in every language.
constexpr int kHandSampleTemplate = 1530;

} // namespace

TLutKorrekturHand::TLutKorrekturHand(QWidget* owner) : TLutKorrektur(owner) {
    setObjectName("LutKorrekturHand");
    SetMenuText(460);

    Panel1 = new TMeasurementPanel(this, 281);
    Label4 = Panel1->Label4;
    Label4->setText("Messwerte DUT No: %d");

    GroupBoxSollwertVorgbeTrelvan = new TSetpointGroup(GroupBox1, false);
    CheckBoxSollwertvorgabe = GroupBoxSollwertVorgbeTrelvan->CheckBoxSollwertvorgabe;
    EditSNSollwertvorgabe = GroupBoxSollwertVorgbeTrelvan->EditSNSollwertvorgabe;
    SideLayout()->insertWidget(SideLayout()->count() - 1, GroupBoxSollwertVorgbeTrelvan);
    connect(CheckBoxSollwertvorgabe, &QCheckBox::clicked, this, [this] { CheckBoxSollwertvorgabeClick(); });

    TViewLookupEditor1->BInsert->setText("* Spot");
    TViewLookupEditor1->BInsert->show();
    TViewLookupEditor1->BDel->setText("Stop");
    TViewLookupEditor1->BDel->hide();
    connect(TViewLookupEditor1->BInsert, &QPushButton::clicked, this,
            &TLutKorrekturHand::TViewLookupEditor1BInsertClick);

    MeasureTimer = new QTimer(this);
    MeasureTimer->setObjectName("MeasureTimer");
    MeasureTimer->setSingleShot(true);
    connect(MeasureTimer, &QTimer::timeout, this, &TLutKorrekturHand::MeasureStep);

    handDocument_ = new TDocLookupVonHand(nullptr);
    SetDocument(handDocument_);
    spot_ = std::make_unique<CHandSpotMeasurement>(*handDocument_, *this);
    UpdateLanguage();
}

TLutKorrekturHand::~TLutKorrekturHand() {
    // Polling and the timer come back before the frame goes.
    if (IsMeasuring())
        StopMeasurement();
}

void TLutKorrekturHand::HandleUpdate() {
    if (!GetDocument())
        return;
    TLutKorrektur::HandleUpdate();
    ApplyFileButtons();
    TViewLookupEditor1->SetFixedColumnCount(1);
}

void TLutKorrekturHand::ShowFrame() {
    // The set-point group is for a meter under test; no instrument counts as no controller.
    if (CalibrationMode() == 3) {
        GroupBoxSollwertVorgbeTrelvan->hide();
        TViewLookupEditor1->BInsert->hide();
    } else {
        TViewLookupEditor1->BInsert->show();
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
        GroupBoxSollwertVorgbeTrelvan->setVisible(
            !(device && device->isFunctionAvailable(CDeviceContainer::kControllerFunction)));
    }
    if (!isHidden())
        return;
    GroupBoxSollwertVorgbeTrelvan->Reset();
    for (QWidget* button : {static_cast<QWidget*>(BtnProcess), static_cast<QWidget*>(BtnUndo),
                            static_cast<QWidget*>(btnReturnToBackup)})
        button->show();
    TLutKorrektur::ShowFrame();
    ReapplyDisplayMode();
    MergeMenu();
}

void TLutKorrekturHand::HideFrame() {
    if (isHidden())
        return;
    TLutKorrektur::HideFrame();
}

void TLutKorrekturHand::UpdateLanguage() {
    TViewLookupEditor1->UpdateLanguage();
    BtnPreview->setText(text(285));
    BtnProcess->setText(text(5));
    btnReturnToBackup->setText(text(280));
    BtnUndo->setText(text(133));
    Label1->setText(text(287));
    // The field follows the language while it shows the placeholder (an edit is applied on leaving it).
    if (!OpName->hasFocus())
        ShowOperatorName();
    Label2->setText(text(288));
    Label3->setText(text(289));
    LabelFilename->setText(text(290));
    GroupBox1->setTitle(text(279));
    GroupBoxSollwertVorgbeTrelvan->UpdateLanguage();
    TViewLookupEditor1->BInsert->setText(text(763));
    // A running spot keeps the template it started with and puts it back at its end.
    if (!IsMeasuring())
        Label4->setText(text(kHandSampleTemplate));
    if (IsMenuMerged())
        MergeMenu();
}

bool TLutKorrekturHand::IsMeasuring() const {
    return spot_ && spot_->IsRunning();
}

void TLutKorrekturHand::StopMeasurement() {
    MeasureTimer->stop();
    spot_->Stop();
    Lock(false);
}

void TLutKorrekturHand::Lock(bool measuring) {
    SetMeasuringLock(measuring);
    // The set-point device was taken at the start: the group waits for the next spot.
    GroupBoxSollwertVorgbeTrelvan->setEnabled(!measuring);
}

void TLutKorrekturHand::CheckBoxSollwertvorgabeClick() {
    GroupBoxSollwertVorgbeTrelvan->CheckBoxClick(SchemePicture());
}

void TLutKorrekturHand::TViewLookupEditor1BInsertClick() {
    if (IsMeasuring() || IsMeasuringLocked())
        return;
    const int index = TViewLookupEditor1->Logic().CurrentRow() - 1;
    const std::string setpointSerial = GroupBoxSollwertVorgbeTrelvan->Serial();
    if (!spot_->Start(index, CDeviceContainer::getInstance()->getSelectedDevice(), setpointSerial))
        return;
    Lock(true);
    MeasureTimer->start(0);
}

void TLutKorrekturHand::MeasureStep() {
    int delay = -1;
    try {
        delay = spot_->Step();
    } catch (...) {
        Lock(false);
        throw;
    }
    if (delay < 0)
        Lock(false);
    else
        MeasureTimer->start(delay);
}

// ---------------------------------------------------------------- the progress panel

void TLutKorrekturHand::setPanelVisible(bool visible) {
    if (visible) {
        // Over the lower part of the grid, so the rows above stay readable.
        const QTableWidget* grid = TViewLookupEditor1->StringGrid1;
        const QPoint corner = grid->mapTo(this, QPoint(0, grid->height()));
        Panel1->move(corner.x() + std::max(0, (grid->width() - Panel1->width()) / 2),
                     std::max(0, corner.y() - Panel1->height() - 24));
        Panel1->raise();
    }
    Panel1->setVisible(visible);
}

void TLutKorrekturHand::setPanelCaption(const std::string& caption) {
    Panel1->setCaption(QString::fromStdString(caption));
}

std::string TLutKorrekturHand::sampleLabel() const {
    return Label4->text().toStdString();
}

void TLutKorrekturHand::setSampleLabel(const std::string& text) {
    Label4->setText(QString::fromStdString(text));
    Label4->repaint();
}

void TLutKorrekturHand::pointMeasured(int index) {
    // The new DUT is the document's: marked modified, it is written when the frame hides and asked
    // for before the program closes.
    if (TDocLookup* document = GetDocument())
        document->SetModified(true);
    TViewLookupEditor1->Logic().SetCurrentRow(index + 1);
    TViewLookupEditor1->UpdateView();
}
