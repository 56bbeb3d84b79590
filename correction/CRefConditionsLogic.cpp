#include "correction/CRefConditionsLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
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
constexpr int kTextNotConfirmed = 1381;

} // namespace

CRefConditionsLogic::CRefConditionsLogic(std::shared_ptr<CDeviceNew> device, const std::string& temperature,
                                         const std::string& pressure)
    : device_(std::move(device)) {
    if (!device_)
        throw std::invalid_argument("aDevice != NULL");
    Temp.text = temperature;
    Druck.text = pressure;
}

bool CRefConditionsLogic::Fail(Field& field, const char* anchor, int heading, int text) {
    Screen().showBalloonHint(anchor, GetText(heading), GetText(text), kBalloonMs,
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
    if (!IsFloat(Temp.text))
        return Fail(Temp, "EditTemp", kTextError, kTextNotNumber);
    temperature_ = TextToDouble(Temp.text);
    if (temperature_ < 0.0 || temperature_ > 40.0)
        return Fail(Temp, "EditTemp", kTextError, kTextTemperatureRange);
    if (!IsFloat(Druck.text))
        return Fail(Druck, "EditDruck", kTextEntry, kTextNotNumber);
    pressure_ = TextToDouble(Druck.text);
    if (pressure_ < 700.0 || pressure_ > 1500.0)
        return Fail(Druck, "EditDruck", kTextEntry, kTextPressureRange);
    return true;
}

bool CRefConditionsLogic::BtnApplyClick() {
    outcome_ = 0.0;
    if (!Validate())
        return false;
    // An answer with a wrong echo is no confirmation: treat it as the failure it is.
    if (!device_->setValueAsFloat(RefTemp, static_cast<float>(temperature_), true) ||
        !device_->setValueAsFloat(RefPressure, static_cast<float>(pressure_), true))
        throw CExceptions(GetText(kTextNotConfirmed), "TFormRefConditions", EXC_WHERE, 0);
    outcome_ = 1.0;
    return true;
}

void CRefConditionsLogic::BalloonHintErrrorClose() {
    Temp.red = false;
    Druck.red = false;
    if (Changed)
        Changed();
}
