#include "shell/CInputValidatorBoxLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "shell/CDeviceGridModel.h"
#include "shell/CatchPattern.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"
#include "shell/UnconfirmedAddress.h"

#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr int kColAddress = 1;
constexpr int kColSerial = 2;
constexpr int kBalloonMs = 5000;

} // namespace

CInputValidatorBoxLogic::CInputValidatorBoxLogic(const CDeviceGridModel& grid)
    : grid_(grid), editColour_(std::make_shared<std::function<void(bool)>>()) {}

void CInputValidatorBoxLogic::SetEditColourHook(std::function<void(bool red)> hook) {
    *editColour_ = std::move(hook);
}

void CInputValidatorBoxLogic::FormShow(CDeviceNew* device) {
    device_ = device;
    if (!device_)
        return;
    serialText = "SN:" + device_->getValueAsString(SerialNumber, true);
    editText = device_->getValueAsString(ModbusAddress, true);
}

CInputValidatorBoxLogic::TCheck CInputValidatorBoxLogic::Check(const std::string& text) const {
    TCheck check;
    if (text.empty()) {
        check.heading = 23;
        check.body = 728;
        return check;
    }
    std::int64_t address = -1;
    if (!TryStrToInt64(text, address) || address < kMinAddress || address > kMaxAddress) {
        check.heading = 23;
        check.body = 107;
        return check;
    }
    // By the number: "07" is the instrument at 7.
    for (int row = 1; row < grid_.RowCount(); ++row) {
        std::int64_t shown = -1;
        if (TryStrToInt64(grid_.Cell(kColAddress, row), shown) && shown == address) {
            check.heading = 518;
            check.body = 729;
            check.suffix = " SN: " + grid_.Cell(kColSerial, row);
            return check;
        }
    }
    check.accepted = true;
    check.address = static_cast<int>(address);
    return check;
}

bool CInputValidatorBoxLogic::ButtonApplyClick(const std::string& text) {
    const TCheck check = Check(text);
    if (!check.accepted) {
        if (*editColour_)
            (*editColour_)(true);
        std::weak_ptr<std::function<void(bool)>> colour = editColour_;
        Screen().showBalloonHint(kEditName, BalloonIcon::Error, GetText(check.heading),
                                 GetText(check.body) + check.suffix, kBalloonMs, [colour] {
                                     if (auto hook = colour.lock(); hook && *hook)
                                         (*hook)(false);
                                 });
        return false;
    }
    if (!device_)
        return false;
    std::optional<std::string> lineLost;
    try {
        lineLost = WritesCutByLostLine(
            device_, [&] { SProjectManager::GetInstance()->ChangeModbusAddress(device_, check.address); },
            "TInputValidatorBox", kWindowWords);
    } catch (...) {
        ShowCaughtException(std::current_exception(), "TInputValidatorBox", EXC_WHERE);
        return false;
    }
    if (lineLost) {
        // An address sent without a reply switched the instrument off: the dialog has nothing left
        // to ask it, and the message says where the instrument may answer now.
        const std::optional<std::string> inDoubt = AddressInDoubtLine(device_);
        instrumentSwitchedOff = inDoubt.has_value();
        TellWritesCut(inDoubt ? *lineLost + "\n" + *inDoubt : *lineLost);
        return false;
    }
    return true;
}
