/*
 * Checks the typed reference temperature, then the pressure, stopping at the first failure: for
 * each, emptiness is checked first, then parsing with either decimal separator, then the range. A
 * failure shows an error balloon at the named edit, turns that field red and calls Changed. The
 * balloon's close callback clears both red flags and repaints again. BtnApplyClick sets the
 * outcome to 1 only once validation passes, so ModalResult reports 1 only after an accepted apply,
 * and the parsed values wait in temperature_ and pressure_ for the caller.
 */
#include "correction/CRefConditionsLogic.h"

#include "comm/TypedNumber.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

#include <stdexcept>

namespace {

constexpr int kTextEntry = 23;
constexpr int kTextError = 103;
constexpr int kTextTemperature = 544;
constexpr int kTextEmpty = 719;
constexpr int kTextPressure = 939;
constexpr int kTextNotNumber = 1003;
constexpr int kTextTemperatureRange = 1056;
constexpr int kTextPressureRange = 1057;

} // namespace

CRefConditionsLogic::CRefConditionsLogic(std::shared_ptr<CDeviceNew> device, const std::string& temperature,
                                         const std::string& pressure)
    : device_(std::move(device)) {
    // The device is only checked for presence here; a null pointer fails construction before any
    // field is set.
    if (!device_)
        throw std::invalid_argument("aDevice != NULL");
    Temp.text = temperature;
    Druck.text = pressure;
}

// Always returns false, so Validate can return a failure in a single statement.
bool CRefConditionsLogic::Fail(Field& field, const char* anchor, int heading, int text) {
    Screen().showBalloonHint(anchor, BalloonIcon::Error, GetText(heading), GetText(text), kBalloonMs,
                             [this] { BalloonHintErrrorClose(); });
    field.red = true;
    if (Changed)
        Changed();
    return false;
}

bool CRefConditionsLogic::Validate() {
    if (Temp.text.empty())
        return Fail(Temp, "EditTemp", kTextTemperature, kTextEmpty);
    if (Druck.text.empty())
        return Fail(Druck, "EditDruck", kTextPressure, kTextEmpty);
    // "40,0" as well as "40.0", whatever the program's separator.
    // Each within its limits as typed and as the instrument will hold it (a single).
    const auto within = [](double value, double lowest, double highest) {
        NumberRule rule = SingleNumberRule();
        rule.lowest = lowest;
        rule.highest = highest;
        return JudgeLimits(rule, value, SentNumber(rule, value)) == NumberVerdict::Taken;
    };
    if (!TryTextToDoubleEitherSeparator(Temp.text, temperature_))
        return Fail(Temp, "EditTemp", kTextError, kTextNotNumber);
    if (!within(temperature_, 0.0, 40.0))
        return Fail(Temp, "EditTemp", kTextError, kTextTemperatureRange);
    if (!TryTextToDoubleEitherSeparator(Druck.text, pressure_))
        return Fail(Druck, "EditDruck", kTextEntry, kTextNotNumber);
    if (!within(pressure_, 700.0, 1500.0))
        return Fail(Druck, "EditDruck", kTextEntry, kTextPressureRange);
    return true;
}

bool CRefConditionsLogic::BtnApplyClick() {
    // Reset first, so a failed apply after an earlier success makes ModalResult report 2 again.
    outcome_ = 0.0;
    if (!Validate())
        return false;
    outcome_ = 1.0;
    return true;
}

void CRefConditionsLogic::BalloonHintErrrorClose() {
    // Both flags are cleared whichever field failed.
    Temp.red = false;
    Druck.red = false;
    if (Changed)
        Changed();
}
