#include "shell/InstrumentOff.h"

#include "devices/CDeviceNew.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CPageRoutine.h"

namespace {

constexpr int kTextSelectedOff = 647;
// "The instrument %s is switched off. Switch it on in the device list's menu."
constexpr int kTextNamedOff = 2239;
constexpr int kCaptionError = 91;
constexpr int kCaptionWorkbench = 103;
// The external instrument: its readings are typed, it is on no line.
constexpr int kExternalType = 7;

} // namespace

bool InstrumentIsOff(const CDeviceNew* device) {
    return device && device->getType() != kExternalType && !device->getDeviceIsOn();
}

bool RefusedWhileOff(CDeviceNew* device, EOffRefusal how) {
    if (!InstrumentIsOff(device))
        return false;
    switch (how) {
    case EOffRefusal::TabRowBalloon:
        Screen().showBalloonHint(CPageRoutine::kTabControlName, BalloonIcon::Error, GetText(kCaptionError),
                                 GetText(kTextSelectedOff), CPageRoutine::kBalloonMs);
        break;
    case EOffRefusal::Box:
        Screen().messageBox(GetText(kTextSelectedOff), GetText(kCaptionError), MsgButtons::Ok, MsgIcon::None);
        break;
    case EOffRefusal::BoxNamingIt:
        Screen().messageBox(FormatIntegers(GetText(kTextNamedOff), {device->getSerialNumber(false)}),
                            GetText(kCaptionWorkbench), MsgButtons::Ok, MsgIcon::Warning);
        break;
    }
    return true;
}
