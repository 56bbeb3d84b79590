/*
 * Backs the tag name dialog. FormShow runs first: it stores the device and decides editEnabled
 * from the firmware version. BtnApplyClick then checks the length, writes the tag inside the
 * lost-line guard, and shows any failure only after the comm state and the cursor are restored.
 */
#include "shell/CChangeTagNameLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/FirmwareVersion.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/TextHelpers.h"
#include "shell/CatchPattern.h"
#include "shell/InstrumentOff.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace {

constexpr int kTextError = 91;
constexpr int kTextAtMostCharacters = 2137; // "%d"
constexpr int kBalloonMs = 5000;

} // namespace

bool CChangeTagNameLogic::tagFits(const std::string& text) {
    // The text is measured with CharacterCount against kLongestTag; a longer text gets an error
    // balloon on the field that names the limit.
    if (CharacterCount(text) <= kLongestTag)
        return true;
    Screen().showBalloonHint(kFieldName, BalloonIcon::Error, GetText(kTextError),
                             FormatIntegers(GetText(kTextAtMostCharacters), {static_cast<long long>(kLongestTag)}),
                             kBalloonMs);
    return false;
}

void CChangeTagNameLogic::FormShow(CDeviceNew* device) {
    device_ = device;
    editEnabled = false;
    // With no device the edit stays disabled, and tagText and versionText keep their previous
    // values.
    if (!device_)
        return;
    versionText =
        FormatVersionWord(static_cast<std::uint16_t>(device_->getValueAsInt(SoftwareVersion, true)));
    tagText = device_->getValueAsString(TagName, true);
    // By the numbers: 4.10.00 is newer than 4.3.15.
    editEnabled = !FirmwareVersionBelow(versionText, kFirstEditableVersion);
}

bool CChangeTagNameLogic::BtnApplyClick(const std::string& text) {
    if (!tagFits(text))
        return false;
    // A missing device, or one refused as switched off, still returns true, so the dialog closes
    // with nothing written.
    if (!device_ || RefusedWhileOff(device_, EOffRefusal::Box))
        return true;
    // Both outcomes are only captured inside the try, so a throw cannot leave the comm state at 8
    // or the hourglass on.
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
                // The overview gets the tag the instrument read back rather than the typed text,
                // so a tag the instrument stored differently shows as stored.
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
    // A lost line takes precedence: only its message is shown, even when an exception was also
    // caught.
    if (lineLost)
        TellWritesCut(*lineLost);
    else if (failure)
        ShowCaughtException(failure, "TFormChangeTagName", EXC_WHERE);
    return true;
}
