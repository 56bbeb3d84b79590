#pragma once
// The slave address dialog without its widgets: the selected instrument's present address and serial
// number, the check of a new address (the address check of every address change, and the present
// address itself), and the change itself, which only a confirmed answer of the instrument completes.
// User-interface thread.

#include <functional>
#include <memory>
#include <string>

class CDeviceNew;

class CInputValidatorBoxLogic {
public:
    static constexpr const char* kEditName = "LabeledEdit1";

    // The verdict on an entry: accepted, or the balloon's heading and body text numbers and what
    // follows the body.
    struct TCheck {
        bool accepted = false;
        int heading = 0;
        int body = 0;
        std::string suffix;
        int address = 0;
    };

    CInputValidatorBoxLogic();

    // Turns the edit red (true) or back to its normal colour; it stays red while a balloon shows.
    // The balloon may outlive the dialog, so it reaches this only while the logic lives.
    void SetEditColourHook(std::function<void(bool red)> hook);

    // The device (not owned): "SN:" and its serial number, and the address read from it.
    void FormShow(CDeviceNew* device);
    std::string serialText;
    std::string editText;

    // Empty, no number, the device's present address, or refused by SProjectManager::ModbusAddressRefusal
    // (outside 1 to 247, another listed instrument's, one an instrument in doubt may answer at).
    TCheck Check(const std::string& text) const;
    // True when the dialog closes with OK: the check passed and the instrument confirmed the address.
    // A refused entry shows its balloon; a failed change shows the failure once (a lost line in one
    // message of what the instrument confirmed, a refusal in the exceptions window); the dialog stays.
    bool ButtonApplyClick(const std::string& text);
    // Set by an Apply whose address went out without a reply: the instrument was switched off (it may
    // answer at either address), and the dialog closes after the message. Also set by an Apply that
    // found the instrument switched off while the dialog was open (polling met its line lost): nothing
    // is sent, a box says it is off, and the dialog closes.
    bool instrumentSwitchedOff = false;

private:
    CDeviceNew* device_ = nullptr;
    std::string serial_;
    std::shared_ptr<std::function<void(bool)>> editColour_;
};
