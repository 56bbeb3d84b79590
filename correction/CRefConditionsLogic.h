#pragma once
// The reference-conditions popup without the screen: the reference temperature (°C) and pressure
// (mbar absolute) an instrument relates its flow to, checked and handed back to the caller, who
// writes them with the rest of its apply (so a later refusal leaves the instrument untouched). Either
// decimal separator is taken. The Qt popup (correction/ui/TFormRefConditions) mirrors the two edits.
// Main thread only.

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

    // The device must be given (the instrument whose conditions these are).
    CRefConditionsLogic(std::shared_ptr<CDeviceNew> device, const std::string& temperature,
                        const std::string& pressure);

    // Checks both edits in order, stopping at the first error (balloon, red field).
    bool Validate();
    // Validates; true when both values are accepted (Temperature, Pressure): then the popup closes.
    // Nothing is written.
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
