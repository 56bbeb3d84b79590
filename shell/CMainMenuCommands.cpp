#include "shell/CMainMenuCommands.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/ApiErrors.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "shell/CPageRoutine.h"
#include "shell/InstrumentOff.h"

#include <cerrno>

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
    // An update takes every instrument off the list: not while a parameter set is on its way.
    if (CPageRoutine::RefusedWhileBusy())
        return 1;
    // The update soft-resets the selected instrument first: one that is off gets what a tab click on it
    // gets, and no dialog. Without a selected instrument the dialog offers the port's loader.
    if (RefusedWhileOff(CDeviceContainer::getInstance()->getSelectedDevice().get(), EOffRefusal::TabRowBalloon))
        return 1;
    // The bootloader owns the line while the dialog shows: no polling may interleave.
    host_.setCommTimerEnabled(false);
    int result = 1;
    std::exception_ptr failure;
    try {
        const TFirmwareDialogResult dialog = host_.showFirmwareDialog();
        result = dialog.result;
        if (result == 3 || result == 4) {
            host_.sleepMs(500);
            host_.activatePage(1);
            host_.sleepMs(500);
            if (result == 3)
                for (int i = 0; i < 1000; ++i)
                    host_.processEvents();
            if (!dialog.searchPorts.empty() && host_.searchPorts)
                host_.searchPorts(dialog.searchPorts);
            else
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
    const std::string address = WebFormAddress(form, store);
    const int error = host_.openDocument(address);
    if (error != 0)
        Screen().messageBox(CannotOpenText(error, address, true), GetText(596), MsgButtons::Ok,
                            MsgIcon::Error);
    return error;
}

std::string CMainMenuCommands::CannotOpenText(int error, const std::string& target, bool isAddress) {
    // A missing file is named as missing; anything else the desktop refused means no program is set
    // up for it, which is what the user can mend.
    const int what = error == ENOENT && !isAddress ? 1740 : isAddress ? 1739 : 1738;
    std::string text = GetText(what) + "\n" + target;
    if (const std::string detail = SystemErrorText(error); !detail.empty())
        text += "\n\n" + GetText(1741) + " " + detail;
    return text;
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
