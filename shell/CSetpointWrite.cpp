#include "shell/CSetpointWrite.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/LineLost.h"

#include <stdexcept>
#include <utility>

namespace {

constexpr int kStatePolling = 3;
constexpr int kStateIdle = 8;

constexpr int kTextEntry = 23;
constexpr int kTextError = 103;
constexpr int kTextFailed = 105;
constexpr int kTextCheckLine = 106;
constexpr int kTextNotConfirmed = 1340;
// What the cache holds for a value known no more.
constexpr const char* kInvalidatedText = "-999999";

} // namespace

CSetpointWrite::CSetpointWrite(std::shared_ptr<CDeviceNew> device, int orderId,
                               std::function<void(int)> setCommState)
    : device_(std::move(device)), orderId_(orderId), setCommState_(std::move(setCommState)) {}

void CSetpointWrite::Write(float value) {
    if (!device_)
        throw std::runtime_error("no instrument selected");
    if (device_->setValueAsFloat(orderId_, value, true)) {
        // The set-point is read from the instrument every time and written on every call: the cache
        // keeps what the instrument last reported, and now that is this set-point.
        if (TDocParamDump* cache = device_->getParamDump())
            cache->setValue(FloatToStr(value), orderId_);
        return;
    }
    const std::string message = GetText(kTextNotConfirmed) + std::to_string(orderId_);
    if (LastReplyMissing(device_.get()))
        throw CExceptions::LineFault(message, "CSetpointWrite", EXC_WHERE);
    throw CExceptions(message, "CSetpointWrite", EXC_WHERE, 0);
}

bool CSetpointWrite::Run(std::string typed, const std::function<void()>& apply,
                         const std::function<void(const std::string&)>& showHeld) {
    bool lineLost = false;
    try {
        apply();
        return true;
    } catch (const CExceptions& chain) {
        lineLost = LineWasLost(chain);
        if (lineLost && PassLineLost)
            throw;
        platform::trace("CSetpointWrite: the set-point " + typed +
                        " failed: " + chain.getFirst().getMessage());
    } catch (...) {
    }
    if (!lineLost) {
        setCommState_(kStatePolling);
        Screen().messageBox(GetText(kTextFailed) + "\n" + GetText(kTextCheckLine), GetText(kTextEntry),
                            MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    // The serial the list knows the instrument by, and the set-point it last reported (as the field
    // shows a set-point read from it): asking the instrument would meet the lost line. The write is
    // the apply's last request, so a lost line always leaves the set-point unconfirmed.
    std::string serial = device_ ? device_->getSerialNumber(false) : std::string();
    CDeviceContainer* container = CDeviceContainer::getInstance();
    if (serial.empty() && device_ && container->getSelectedDevice() == device_)
        serial = container->getSelectedDeviceName();
    TDocParamDump* cache = device_ ? device_->getParamDump() : nullptr;
    std::string held = cache ? cache->getValue(orderId_) : std::string();
    if (held == kInvalidatedText)
        held.clear();
    showHeld(held);
    const std::string message = FormatIntegers(GetText(kTextNotWritten), {typed, serial});
    // Shown outside the catch block, with polling off while it is up: the failures polling meets on
    // the lost line come after this message, not on top of it.
    setCommState_(kStateIdle);
    Screen().messageBox(message, GetText(kTextError), MsgButtons::Ok, MsgIcon::Error);
    setCommState_(kStatePolling);
    return false;
}
