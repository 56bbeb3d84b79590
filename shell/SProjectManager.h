#pragma once
// The application singleton: the way documents, workers and the device layer reach the main window
// without holding it (communication state, status bar, tab visibility, program state, serial
// monitors, reference-device list, manual). It owns the program state (CGuiState) and holds no
// device data. User-interface thread, except GetInstance, GetGuiState and SetStatusText.

#include "foundation/CGuiState.h"

#include <atomic>
#include <functional>
#include <string>

class CDeviceNew;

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
    // Gives the device a new slave address (see ChangeModbusAddressBy). An address that went out
    // without a valid reply switches the instrument off, its address in doubt (UnconfirmedAddress.h).
    void ChangeModbusAddress(CDeviceNew* device, int address);
    // Gives a device a new slave address, through its read of ModbusAddress and its address change.
    // The address already held writes nothing. A change that throws or is not confirmed leaves the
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

    // The one box of a line that a port found gone on the user-interface thread, whatever used it (an
    // operation the user started, a poll, a timer): every listed instrument on `path` that is on goes
    // off and the box names the port and them, with `portFailure`, the port's words; told once for
    // the path, so the operation's own message comes after it. False, and nothing done, off that
    // thread or when no listed instrument on the path is on: the port then tells it in its own words.
    // Needs no instance.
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
