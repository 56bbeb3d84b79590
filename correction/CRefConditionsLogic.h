#pragma once
// The reference-conditions popup without the screen: the reference temperature (°C) and pressure
// (mbar absolute) an instrument relates its flow to, checked and written (temperature first, then
// the pressure). The Qt popup (correction/ui/TFormRefConditions) mirrors the two edits. A write the
// instrument does not confirm fails as a missing reply does: nothing counts as applied and the popup
// stays open. Main thread only; the caller owns the communication state.

#include <functional>
#include <memory>
#include <string>

class CDeviceNew;

class CRefConditionsLogic {
public:
    struct Field {
        std::string text;
        bool red = false;
    };

    // The device must be given.
    CRefConditionsLogic(std::shared_ptr<CDeviceNew> device, const std::string& temperature,
                        const std::string& pressure);

    // Checks both edits in order, stopping at the first error (balloon, red field).
    bool Validate();
    // Validates, then writes both values. True when both writes were confirmed; then the popup
    // closes. A failed write raises a CExceptions (outcome 0, the popup stays open).
    bool BtnApplyClick();
    void Button2Click() { outcome_ = 0.0; }
    // The modal result on close: 1 after a successful apply, otherwise 2.
    int ModalResult() const { return outcome_ == 1.0 ? 1 : 2; }
    void BalloonHintErrrorClose();

    Field Temp;
    Field Druck;
    double Temperature() const { return temperature_; }
    double Pressure() const { return pressure_; }

    // A repaint after a field changed colour.
    std::function<void()> Changed;

    static constexpr int kBalloonMs = 5000;

private:
    bool Fail(Field& field, const char* anchor, int heading, int text);

    std::shared_ptr<CDeviceNew> device_;
    double temperature_ = 0.0;
    double pressure_ = 0.0;
    double outcome_ = 0.0;
};
