/*
 * Reads the selected instrument's serial number and present address into the dialog's strings,
 * judges a typed address, and on Apply either shows a balloon naming the refusal or sends the
 * change. FormShow must run first, since Check and ButtonApplyClick both read device_ and serial_
 * that it sets. Check returns a TCheck whose heading and body are text numbers for GetText.
 * ButtonApplyClick turns that verdict into a red edit and balloon, or into the write, whose
 * lost-line message or exception keeps the dialog open.
 */
#include "shell/CInputValidatorBoxLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"
#include "shell/UnconfirmedAddress.h"

#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr int kBalloonMs = 5000;
constexpr int kHeadingEntry = 23;
constexpr int kHeadingNotice = 518;
constexpr int kTextEmpty = 728;
constexpr int kTextRange = 107;
constexpr int kTextTaken = 729;

} // namespace

// editColour_ is shared so that a balloon's closing callback can hold only a weak pointer to it;
// once the logic is destroyed the lock fails and the callback does nothing.
CInputValidatorBoxLogic::CInputValidatorBoxLogic() : editColour_(std::make_shared<std::function<void(bool)>>()) {}

// Replaces the function inside the shared holder, not the holder, so weak pointers already handed
// to open balloons reach the new hook.
void CInputValidatorBoxLogic::SetEditColourHook(std::function<void(bool red)> hook) {
    *editColour_ = std::move(hook);
}

void CInputValidatorBoxLogic::FormShow(CDeviceNew* device) {
    device_ = device;
    // With no device the strings keep whatever they held, and Check later skips the
    // present-address test.
    if (!device_)
        return;
    serial_ = device_->getValueAsString(SerialNumber, true);
    serialText = "SN:" + serial_;
    editText = device_->getValueAsString(ModbusAddress, true);
}

CInputValidatorBoxLogic::TCheck CInputValidatorBoxLogic::Check(const std::string& text) const {
    TCheck check;
    // Each refusal returns at once, so the first test that fails decides the balloon.
    if (text.empty()) {
        check.heading = kHeadingEntry;
        check.body = kTextEmpty;
        return check;
    }
    std::int64_t address = -1;
    // Text that is no number gets the same heading and body as an address out of range.
    if (!TryStrToInt64(text, address)) {
        check.heading = kHeadingEntry;
        check.body = kTextRange;
        return check;
    }
    // The instrument's own row counts as the others do: its present address is no new one.
    if (device_ && SProjectManager::ModbusAddressInRange(address) && address == device_->getModbusAddress()) {
        check.heading = kHeadingNotice;
        check.body = kTextTaken;
        check.suffix = " SN: " + serial_;
        return check;
    }
    if (const std::optional<TAddressRefusal> refusal = SProjectManager::ModbusAddressRefusal(device_, address)) {
        // A refusal carrying the range text is an entry error and gets the entry heading; every
        // other refusal gets the notice heading.
        check.heading = refusal->text == kTextRange ? kHeadingEntry : kHeadingNotice;
        check.body = refusal->text;
        check.suffix = refusal->suffix();
        return check;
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
        // Captured weakly so the balloon, which may close after the dialog is gone, does not keep
        // the hook alive.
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
    // An instrument found switched off gets nothing sent; the flag tells the caller to close the
    // dialog.
    if (RefusedWhileOff(device_, EOffRefusal::Box)) {
        instrumentSwitchedOff = true;
        return false;
    }
    std::optional<std::string> lineLost;
    try {
        // The address change runs inside WritesCutByLostLine, which returns a message only when
        // the line was lost during the writes; an exception goes to the exceptions window instead
        // and the dialog stays.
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
        // The dialog closes only when AddressInDoubtLine names where the instrument may answer,
        // and that line is appended to the message.
        instrumentSwitchedOff = inDoubt.has_value();
        TellWritesCut(inDoubt ? *lineLost + "\n" + *inDoubt : *lineLost);
        return false;
    }
    return true;
}
