#include "correction/ui/TLutKorrekturHand.h"

#include "Justierung/TDocLookupVonHand.h"
#include "correction/ui/TSetpointGroup.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"

#include <QPushButton>
#include <QTimer>

namespace {

// Our own sample-number template of the hand spot: it keeps one integer placeholder in every language.
constexpr int kHandSampleTemplate = 1530;

} // namespace

TLutKorrekturHand::TLutKorrekturHand(QWidget* owner) : TLutKorrekturMeasuring(owner, 1) {
    setObjectName("LutKorrekturHand");
    SetMenuText(460);

    CreateMeasuringControls(281, "Messwerte DUT No: %d", false);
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
    ResetMeasuringControls();
    TLutKorrektur::ShowFrame();
    ReapplyDisplayMode();
    MergeMenu();
}

void TLutKorrekturHand::UpdateLanguage() {
    TViewLookupEditor1->UpdateLanguage();
    UpdateMeasuringTexts(kHandSampleTemplate);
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

void TLutKorrekturHand::pointMeasured(int index) {
    // The new DUT is the document's: marked modified, it is written when the frame hides and asked
    // for before the program closes.
    if (TDocLookup* document = GetDocument())
        document->SetModified(true);
    TViewLookupEditor1->Logic().SetCurrentRow(index + 1);
    TViewLookupEditor1->UpdateView();
}
