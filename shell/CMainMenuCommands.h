#pragma once
// What the main menu's commands decide, apart from the widgets: the Extras opening, the firmware
// update sequence around its dialog, the web-form addresses, the window's resize rule and F1. The
// window hands in what the sequences touch, so tests see every step.

#include "comm/CInterfaceSettings.h"
#include "platform/IniFile.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the firmware dialog answers: its result (1, 3 or 4) and the ports whose instruments an update
// took off the device list, the updated instrument's first (none when it knows of none).
struct TFirmwareDialogResult {
    TFirmwareDialogResult(int result, std::vector<CInterfaceSettings> searchPorts = {})
        : result(result), searchPorts(std::move(searchPorts)) {}
    int result;
    std::vector<CInterfaceSettings> searchPorts;
};

// What the main menu's commands reach of the window; each may be left empty where not used.
struct TMainMenuHost {
    std::function<void(bool)> setCommTimerEnabled;
    // Shows the firmware update dialog modally and destroys it.
    std::function<TFirmwareDialogResult()> showFirmwareDialog;
    std::function<void(unsigned)> sleepMs;
    std::function<void(int)> activatePage;
    std::function<void()> processEvents;
    std::function<void()> searchStart;
    // Searches these ports one after the other.
    std::function<void(const std::vector<CInterfaceSettings>&)> searchPorts;
    // Puts the communication timer back by the state's own rule (a recording keeps it off).
    std::function<void()> restoreCommTimer;
    std::function<void(bool)> setRegisterToolEnabled;
    std::function<void(bool)> setFirmwareEntryEnabled;
    std::function<void()> updateGraphControls;
    std::function<void()> openManual;
    std::function<int(const std::string&)> openDocument;
};

enum class TWebForm { ErrorReport, UserFeedback };

class CMainMenuCommands {
public:
    static constexpr int kMinHeight = 595;
    static constexpr int kKeyF1 = 112;
    static constexpr const char* kWebFormBaseKey = "WebFormBaseAddress";
    static constexpr const char* kWebFormBaseDefault = "https://forms.example.invalid/";

    explicit CMainMenuCommands(TMainMenuHost host) : host_(std::move(host)) {}

    void MenuItemExtrasClick();
    // The dialog's result; after 3 (updated) or 4 (failed) the connection page shows and the bus is
    // searched again, since an update empties the device list: every port the dialog names, else the
    // port box's.
    int MenuItemFirmwareUpdateClick();
    // Opens the form's address; what the desktop answered (0 accepted). When the desktop refuses, a
    // box in the user's language gives the address to open by hand.
    int OpenWebForm(TWebForm form, const platform::IniFile& store);
    // True when the key code was F1 and the manual was opened.
    bool FormKeyUp(int keyCode);

    static bool FormCanResize(int currentWidth, int currentHeight, int newWidth, int newHeight);
    // The box text when the desktop could not open a file or an address: what went wrong in the
    // user's language, the file's full path or the address to open by hand, then the system's own
    // text for the error code as a detail.
    static std::string CannotOpenText(int error, const std::string& target, bool isAddress);
    // Base address from "Programm", with a slash between it and the form's path.
    static std::string WebFormAddress(TWebForm form, const platform::IniFile& store);

private:
    TMainMenuHost host_;
};
