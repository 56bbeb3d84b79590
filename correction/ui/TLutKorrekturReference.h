#pragma once
// The correction frame of the adjust tab's modes "gas controller" and "gas meter": each point names its
// reference instrument (a device-list instrument by serial number, else the external one) and is
// measured against it, one point with "* Spot" or every point from the selected row on with "Alle
// Messen"; Stop ends a run at once with the current point as it was. The measurement is
// CReferenceMeasurement, stepped by the frame's timer so that no event loop is nested.

#include "correction/CReferenceMeasurement.h"
#include "correction/ui/TLutKorrekturMeasuring.h"

#include <memory>

class CDeviceNew;
class QPushButton;
class QTimer;
class TDocLookupVonHand;

class TLutKorrekturReference : public TLutKorrekturMeasuring {
    Q_OBJECT
public:
    explicit TLutKorrekturReference(QWidget* owner = nullptr);
    ~TLutKorrekturReference() override;

    void ShowFrame() override;
    void UpdateLanguage() override;
    bool IsMeasuring() const override;
    void StopMeasurement() override;

    void BtnAlleMessenClick();
    // "* Spot" and Stop.
    void TViewLookupEditor1BInsertClick();
    void TViewLookupEditor1BDelClick();
    // One step of a run (Timer1's tick).
    void onTimer();
    // The controls of a run: only Stop stays enabled.
    void SetMeasuring(bool on);
    void OnSetEditText(int column, const QString& text, int row);

    CReferenceMeasurement& Measurement() { return *measurement_; }
    // The instrument under test, taken when the frame was shown or "Alle Messen" started.
    const std::shared_ptr<CDeviceNew>& DeviceUnderTest() const { return deviceUnderTest_; }

    // ---- IMeasurementPanel (the rest is the base's)
    void pointMeasured(int index) override;
    void setBusy(bool busy) override;

    QPushButton* BtnAlleMessen = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void StartRun(bool measureAll);

    TDocLookupVonHand* referenceDocument_ = nullptr;
    std::unique_ptr<CReferenceMeasurement> measurement_;
    std::shared_ptr<CDeviceNew> deviceUnderTest_;
};
