#include "shell/CMainMenuCommands.h"

#include <exception>

void CMainMenuCommands::MenuItemExtrasClick() {
    if (host_.setRegisterToolEnabled)
        host_.setRegisterToolEnabled(true);
    if (host_.setFirmwareEntryEnabled)
        host_.setFirmwareEntryEnabled(true);
    if (host_.updateGraphControls)
        host_.updateGraphControls();
}

int CMainMenuCommands::MenuItemFirmwareUpdateClick() {
    // The bootloader owns the line while the dialog shows: no polling may interleave.
    host_.setCommTimerEnabled(false);
    int result = 1;
    std::exception_ptr failure;
    try {
        result = host_.showFirmwareDialog();
        if (result == 3 || result == 4) {
            host_.sleepMs(500);
            host_.activatePage(1);
            host_.sleepMs(500);
            if (result == 3)
                for (int i = 0; i < 1000; ++i)
                    host_.processEvents();
            host_.searchStart();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Not simply on: a recording that holds the instruments keeps polling off.
    host_.restoreCommTimer();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

int CMainMenuCommands::OpenWebForm(TWebForm form, const platform::IniFile& store) {
    return host_.openDocument(WebFormAddress(form, store));
}

bool CMainMenuCommands::FormKeyUp(int keyCode) {
    if (keyCode != kKeyF1)
        return false;
    host_.openManual();
    return true;
}

bool CMainMenuCommands::FormCanResize(int currentWidth, int currentHeight, int newWidth, int newHeight) {
    if (newWidth != currentWidth)
        return false;
    if (newHeight > currentHeight)
        return true;
    return newHeight >= kMinHeight;
}

std::string CMainMenuCommands::WebFormAddress(TWebForm form, const platform::IniFile& store) {
    std::string base = store.readString("Programm", kWebFormBaseKey, kWebFormBaseDefault);
    if (base.empty())
        base = kWebFormBaseDefault;
    if (base.back() != '/')
        base += '/';
    return base + (form == TWebForm::ErrorReport ? "forms/error-reporting-fehlerbericht/http/true"
                                                 : "forms/user-feedback-form/http/true");
}
