/*
 * Measures the points of a hand lookup document against reference devices. "* Spot" measures the
 * point in the current row, and "Alle Messen" measures from the marked row on. Both go through
 * StartRun, which starts CReferenceMeasurement and arms the single-shot Timer1. Each onTimer call
 * runs one Step and arms the timer again with the delay it returns, until that delay is negative.
 * SetMeasuring switches the lock and the enabling of the buttons. The editor's Stop button is
 * enabled only during a run. deviceUnderTest_ is taken when the frame is shown and again before
 * each "Alle Messen" run.
 */
#include "correction/ui/TLutKorrekturReference.h"

#include "Justierung/TDocLookupVonHand.h"
#include "correction/ui/TSetpointGroup.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/SLanguageManager.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

} // namespace

TLutKorrekturReference::TLutKorrekturReference(QWidget* owner) : TLutKorrekturMeasuring(owner, 0) {
    setObjectName("LutKorrekturReference");
    SetMenuText(255);

    BtnAlleMessen = new QPushButton("Alle Messen", GroupBox1);
    BtnAlleMessen->setObjectName("BtnAlleMessen");
    BtnAlleMessen->setToolTip("Alle ab markierter Zelle messen");
    SideLayout()->insertWidget(0, BtnAlleMessen);
    SideLayout()->insertSpacing(1, 8);
    connect(BtnAlleMessen, &QPushButton::clicked, this, &TLutKorrekturReference::BtnAlleMessenClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    // StartRun and onTimer pass their own delay to start, and that delay replaces this interval.
    Timer1->setInterval(CReferenceMeasurement::TickMs);
    connect(Timer1, &QTimer::timeout, this, &TLutKorrekturReference::onTimer);

    CreateMeasuringControls(271, "Messwerte DUT, Ref  No: %d", true);
    TViewLookupEditor1->BDel->show();
    // Stop stays disabled until SetMeasuring(true) runs.
    TViewLookupEditor1->BDel->setEnabled(false);
    connect(TViewLookupEditor1->BInsert, &QPushButton::clicked, this,
            &TLutKorrekturReference::TViewLookupEditor1BInsertClick);
    connect(TViewLookupEditor1->BDel, &QPushButton::clicked, this,
            &TLutKorrekturReference::TViewLookupEditor1BDelClick);

    referenceDocument_ = new TDocLookupVonHand(nullptr);
    SetDocument(referenceDocument_);
    // The measurement holds the document and this frame as its panel, so the document must be set
    // first.
    measurement_ = std::make_unique<CReferenceMeasurement>(*referenceDocument_, *this);
    // Replaces the German captions given above with the user's language.
    UpdateLanguage();
}

TLutKorrekturReference::~TLutKorrekturReference() {
    // Polling and the timer come back before the frame goes.
    if (IsMeasuring())
        StopMeasurement();
}

void TLutKorrekturReference::ShowFrame() {
    if (!isHidden())
        return;
    TLutKorrektur::ShowFrame();
    ResetMeasuringControls();
    // Clears any lock left over and sets the enabling to the idle state.
    SetMeasuring(false);
    MergeMenu();
    ReapplyDisplayMode();
    // The set-point group is for a meter under test; no instrument counts as no controller.
    deviceUnderTest_ = CDeviceContainer::getInstance()->getSelectedDevice();
    // The group is hidden only when the selected instrument has the controller function.
    GroupBoxSollwertVorgbeTrelvan->setVisible(
        !(deviceUnderTest_ && deviceUnderTest_->isFunctionAvailable(CDeviceContainer::kControllerFunction)));
}

void TLutKorrekturReference::UpdateLanguage() {
    BtnAlleMessen->setText(text(371));
    BtnAlleMessen->setToolTip(text(788));
    TViewLookupEditor1->BDel->setText(text(314));
    UpdateMeasuringTexts(917);
}

bool TLutKorrekturReference::IsMeasuring() const {
    return measurement_ && measurement_->IsRunning();
}

void TLutKorrekturReference::StopMeasurement() {
    // The timer stops first, so that no queued tick steps a measurement that has already stopped.
    Timer1->stop();
    measurement_->Stop();
    SetMeasuring(false);
}

void TLutKorrekturReference::SetMeasuring(bool on) {
    SetMeasuringLock(on);
    TViewLookupEditor1->UpdateLanguage();
    BtnAlleMessen->setEnabled(!on);
    // Stop is usable only while a run is going.
    TViewLookupEditor1->BDel->setEnabled(on);
    // The set-point device was taken at the start: the group waits for the next run.
    GroupBoxSollwertVorgbeTrelvan->setEnabled(!on);
}

void TLutKorrekturReference::StartRun(bool measureAll) {
    // A second click during a run, or while the lock holds, starts nothing.
    if (IsMeasuring() || IsMeasuringLocked())
        return;
    // Grid row 0 is the heading, so row 3 gives point index 2.
    const int index = TViewLookupEditor1->Logic().CurrentRow() - 1;
    // When Start refuses, the frame stays unlocked and the timer stays idle.
    if (!measurement_->Start(index, deviceUnderTest_, GroupBoxSollwertVorgbeTrelvan->Serial(), measureAll))
        return;
    SetMeasuring(true);
    Timer1->start(CReferenceMeasurement::TickMs);
}

void TLutKorrekturReference::BtnAlleMessenClick() {
    if (IsMeasuring() || IsMeasuringLocked())
        return;
    // A spot uses the device from the last showing or the last "Alle Messen" run; this click
    // refreshes it.
    deviceUnderTest_ = CDeviceContainer::getInstance()->getSelectedDevice();
    StartRun(true);
}

void TLutKorrekturReference::TViewLookupEditor1BInsertClick() {
    StartRun(false);
}

void TLutKorrekturReference::TViewLookupEditor1BDelClick() {
    if (IsMeasuring())
        StopMeasurement();
}

void TLutKorrekturReference::onTimer() {
    // A negative delay ends the run; any other value is the wait in milliseconds before the next
    // step.
    const int delay = measurement_->Step();
    if (delay < 0)
        SetMeasuring(false);
    else
        Timer1->start(delay);
}

void TLutKorrekturReference::OnSetEditText(int column, const QString& text, int row) {
    // The editor takes its arguments in the order column, row, text.
    TViewLookupEditor1->OnSetEditText(column, row, text);
}

// ---------------------------------------------------------------- the progress panel

void TLutKorrekturReference::pointMeasured(int index) {
    // The grid row follows the run.
    TViewLookupEditor1->Logic().SetCurrentRow(index + 1);
    // Point index 2 selects grid row 3, because row 0 is the heading.
    QTableWidget* grid = TViewLookupEditor1->StringGrid1;
    // The column stays where it is, or becomes 0 when no cell is current, since currentColumn then
    // gives -1.
    if (index + 1 < grid->rowCount())
        grid->setCurrentCell(index + 1, std::max(grid->currentColumn(), 0));
}

// The wait cursor is set on this frame only.
void TLutKorrekturReference::setBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}
