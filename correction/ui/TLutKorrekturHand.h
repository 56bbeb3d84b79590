#pragma once
// The correction frame of the adjust tab's modes "hand valve" and "correction list": a lookup
// document by hand whose points are typed in or measured one at a time with "* Spot". A spot gives the
// controller under test (or a set-point device upstream of a meter) the point's nominal flow, lets it
// settle and takes the mean of the readings as the point's DUT. The measurement is
// CHandSpotMeasurement, stepped by the frame's timer so that no event loop is nested.

#include "correction/CHandSpotMeasurement.h"
#include "correction/ui/TLutKorrekturMeasuring.h"

#include <memory>

class QTimer;
class TDocLookupVonHand;

class TLutKorrekturHand : public TLutKorrekturMeasuring {
    Q_OBJECT
public:
    explicit TLutKorrekturHand(QWidget* owner = nullptr);
    ~TLutKorrekturHand() override;

    void ShowFrame() override;
    void UpdateLanguage() override;
    bool IsMeasuring() const override;
    void StopMeasurement() override;

    // "* Spot": one measurement of the point in the grid's current row.
    void TViewLookupEditor1BInsertClick();
    // One step of a running spot (the timer's tick). A failed reading ends the spot with the point as
    // it was and goes on to the application's handler.
    void MeasureStep();

    CHandSpotMeasurement& Spot() { return *spot_; }

    // ---- IMeasurementPanel (the rest is the base's)
    void pointMeasured(int index) override;

    QTimer* MeasureTimer = nullptr;

private:
    void Lock(bool measuring);

    TDocLookupVonHand* handDocument_ = nullptr;
    std::unique_ptr<CHandSpotMeasurement> spot_;
};
