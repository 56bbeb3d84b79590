#include "shell/CChangeTagNameLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/TextConversions.h"
#include "shell/CatchPattern.h"
#include "shell/SProjectManager.h"

#include <cstdint>
#include <exception>

void CChangeTagNameLogic::FormShow(CDeviceNew* device) {
    device_ = device;
    editEnabled = false;
    if (!device_)
        return;
    versionText =
        FormatVersionWord(static_cast<std::uint16_t>(device_->getValueAsInt(SoftwareVersion, true)));
    tagText = device_->getValueAsString(TagName, true);
    // By the numbers: 4.10.00 is newer than 4.3.15.
    editEnabled = !FirmwareVersionBelow(versionText, kFirstEditableVersion);
}

void CChangeTagNameLogic::BtnApplyClick(const std::string& text) {
    if (!device_)
        return;
    std::exception_ptr failure;
    Screen().setHourglass(true);
    SProjectManager::GetInstance()->SetCommState(8);
    try {
        if (!device_->setValue(TagName, text, true))
            throw CExceptions("the instrument refused the tag name", "TFormChangeTagName", EXC_WHERE, 0);
        const std::string readBack = device_->getValueAsString(TagName, true);
        if (SetOverviewTagName)
            SetOverviewTagName(readBack);
        if (IMainWindowServices* window = MainWindow())
            window->RefreshDeviceGrid();
    } catch (...) {
        failure = std::current_exception();
    }
    SProjectManager::GetInstance()->SetCommState(3);
    Screen().setHourglass(false);
    if (failure)
        ShowCaughtException(failure, "TFormChangeTagName", EXC_WHERE);
}
