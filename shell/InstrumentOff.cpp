/*
 * Decides whether a listed instrument counts as switched off and keeps requests from reaching it.
 * InstrumentIsOff is the one test the other functions share, so a null device or the external type
 * is never off. RefusedWhileOff tells the user in one of three ways and returns true so the caller
 * sends nothing. KnownText, TextUnlessOff and FunctionUnlessOff answer from the device's parameter
 * cache instead of asking the instrument; the cache is read only when it has an entry for the
 * order id, and the invalidated marker reads as empty.
 */
#include "shell/InstrumentOff.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "drivers/TDravoGeneration.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CPageRoutine.h"

#include <cstdint>

namespace {

constexpr int kTextSelectedOff = 647;
// "The instrument %s is switched off. Switch it on in the device list's menu."
constexpr int kTextNamedOff = 2239;
constexpr int kCaptionError = 91;
constexpr int kCaptionWorkbench = 103;
// The external instrument: its readings are typed, it is on no line.
constexpr int kExternalType = 7;
// What the cache holds of a value once a whole parameter set went to the instrument.
constexpr const char* kInvalidated = "-999999";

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
        // Only this case uses the device beyond the off test; it is not null here, because
        // InstrumentIsOff returned true.
        Screen().messageBox(FormatIntegers(GetText(kTextNamedOff), {device->getSerialNumber(false)}),
                            GetText(kCaptionWorkbench), MsgButtons::Ok, MsgIcon::Warning);
        break;
    }
    return true;
}

std::string KnownText(const CDeviceNew& device, int orderId) {
    const TDocParamDump* cache = device.getParamDump();
    if (!cache || cache->findParam(orderId, 0) < 0)
        return {};
    std::string text = cache->getValue(orderId);
    return text == kInvalidated ? std::string() : text;
}

std::string TextUnlessOff(CDeviceNew& device, int orderId) {
    if (InstrumentIsOff(&device))
        return KnownText(device, orderId);
    return device.getValueAsString(orderId, true);
}

bool FunctionUnlessOff(CDeviceNew& device, int kind) {
    if (!InstrumentIsOff(&device))
        return device.isFunctionAvailable(kind);
    std::int64_t word = 0;
    // The function word comes from the cache as text. An empty or non-numeric entry fails
    // TryStrToInt64, so the result is false without asking the driver; otherwise the driver
    // decides from the device type and the word whether the kind is set.
    return TryStrToInt64(KnownText(device, FunctionsSelected), word) &&
           drivers::FunctionInWord(device.getType(), static_cast<int>(word), kind);
}
