#pragma once
// The application singleton: the way documents, workers and the device layer reach the main window
// without holding it (communication state, status bar, tab visibility, program state, serial
// monitors, reference-device list, manual). It owns the program state (CGuiState) and holds no
// device data. User-interface thread, except GetInstance, GetGuiState and SetStatusText.

#include "foundation/CGuiState.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CDeviceNew;

// Why a slave address is refused: the text number and, where another instrument is the reason, its
// serial number.
struct TAddressRefusal {
    int text = 0;
    std::string serial;
    // " SN: " and the serial number, or nothing.
    std::string suffix() const { return serial.empty() ? std::string() : " SN: " + serial; }
    // The text and the suffix.
    std::string message() const;
};

class SProjectManager {
public:
    // The instance, created on first use.
    static SProjectManager* GetInstance();
    // Deletes the instance and its program state; the next GetInstance makes a new one.
    static void DeleteInstance();

    // The program state. Created with the instance once the main window and its settings store are
    // installed, else at the first call after that; throws CExceptions while there is no main window.
    CGuiState* GetGuiState();
    // Panel 0 of the status bar takes the text as it is, any other panel after text 76.
    void SetStatusText(int panel, const std::string& text);
    // 8 before exclusive device work stops the main window's polling, 3 after it resumes it. Always 0.
    int SetCommState(int state);
    // The main window's communication state; -1 without a main window.
    int GetCommState();
    // Hides (false) or shows (true) the tabs a recording must keep the user from: caller 0 the data
    // logger, 1 the gas mixer; any other caller changes nothing.
    void SetTabsVisible(bool visible, int caller);
    // The main window's removal of a device: communication state 8, then the device and its settings
    // section go.
    void RemoveDevice(const std::string& serial);
    // Whether column 0 of the device grid's selected row reads exactly "off".
    bool IsSelectedDeviceOff();

    // The reference-device list window, modal; failures go no further.
    void ShowReferenceDeviceList();
    // Adds a device to the reference-device list: nothing for an empty text; a listed one is
    // refused with a message; else the list is written and the addition confirmed.
    void AddToReferenceList(const std::string& serial);
    // Shows or hides the serial monitors of all devices, following the menu entry's check mark.
    void ToggleSerialMonitor();
    // The slave addresses an instrument can take; 0 is the broadcast address, which an instrument
    // would never answer at.
    static constexpr int kLowestModbusAddress = 1;
    static constexpr int kHighestModbusAddress = 247;
    static bool ModbusAddressInRange(std::int64_t address) {
        return address >= kLowestModbusAddress && address <= kHighestModbusAddress;
    }
    // The one check of a new slave address for `device`: refused outside 1 to 247 (text 107), when
    // another instrument of the device list holds it, on or off (729), or when an instrument whose
    // address is in doubt may answer there, listed or not (kTextAddressOfInstrumentInDoubt,
    // UnconfirmedAddress.h). The
    // address the device holds passes: its change writes nothing. Every caller asks before its first
    // request, and ChangeModbusAddress asks again.
    static std::optional<TAddressRefusal> ModbusAddressRefusal(const CDeviceNew* device, std::int64_t address);
    // Gives the device a new slave address (see ChangeModbusAddressBy), once ModbusAddressRefusal let
    // it pass (a refusal is a code-0 CExceptions with its message, before any request). An address that
    // went out without a valid reply switches the instrument off, its address in doubt
    // (UnconfirmedAddress.h).
    void ChangeModbusAddress(CDeviceNew* device, int address);
    // Gives a device a new slave address, through its read of ModbusAddress and its address change.
    // An address outside 1 to 247 is refused before anything is read. The address already held writes
    // nothing. A change that throws or is not confirmed leaves the
    // grid as it was and reaches the caller (an unconfirmed one as a code-0 CExceptions); polling
    // resumes either way. A failure of the first read reaches the caller as it is.
    void ChangeModbusAddressBy(const std::function<std::string()>& readAddress,
                               const std::function<bool(int)>& changeAddress, int address);
    // The slave address and tag name dialogs of the grid's selected instrument, modal, through the
    // hooks the user interface installs (nothing without one); polling resumes (state 3) after the
    // dialog whatever happened in it.
    void ShowModbusAddressDialog();
    void ShowTagNameDialog();
    std::function<void()> ModbusAddressDialogHook;
    std::function<void()> TagNameDialogHook;
    // Opens the manual of the installed language (section "Installed", key "Language"): "EN" the
    // English one, anything else the German one. A failure shows the system's text, caption 596.
    void OpenManual();
    // The manual OpenManual opens.
    std::string ManualPath();

    // The one box of a line that a port found gone, whatever used it (an operation the user started,
    // a poll, a timer, a worker's operation, whose port hands it to the user-interface thread): every
    // listed instrument on `path` that is on goes off and the box names the port and them, with
    // `portFailure`, the port's words; told once for the path, so the operation's own message comes
    // after it. False, and nothing done, off that thread or when no listed instrument on the path is
    // on: the port then tells it in its own words. Needs no instance.
    static bool TellLineGone(const std::string& path, const std::string& portFailure);

    // Set by the parameter pages while they transfer a parameter set.
    void SetBusy(bool busy) { busy_ = busy; }
    bool IsBusy() const { return busy_; }

private:
    SProjectManager();
    ~SProjectManager();

    // Owned; atomic because workers read it while the first GetGuiState may still create it.
    std::atomic<CGuiState*> guiState_{nullptr};
    bool busy_ = false;
};
