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
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"

#include <cstdint>
#include <exception>
#include <optional>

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
    std::optional<std::string> lineLost;
    Screen().setHourglass(true);
    SProjectManager::GetInstance()->SetCommState(8);
    try {
        lineLost = WritesCutByLostLine(
            device_,
            [&] {
                if (!device_->setValue(TagName, text, true))
                    throw UnconfirmedWrite(device_, "the instrument refused the tag name", "TFormChangeTagName",
                                           EXC_WHERE);
                const std::string readBack = device_->getValueAsString(TagName, true);
                if (SetOverviewTagName)
                    SetOverviewTagName(readBack);
                if (IMainWindowServices* window = MainWindow())
                    window->RefreshDeviceGrid();
            },
            "TFormChangeTagName", kWindowWords);
    } catch (...) {
        failure = std::current_exception();
    }
    SProjectManager::GetInstance()->SetCommState(3);
    Screen().setHourglass(false);
    if (lineLost)
        TellWritesCut(*lineLost);
    else if (failure)
        ShowCaughtException(failure, "TFormChangeTagName", EXC_WHERE);
}
