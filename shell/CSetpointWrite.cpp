#include "shell/CSetpointWrite.h"

#include "devices/CDeviceNew.h"
#include "devices/TDocParamDump.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/LineLost.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kStatePolling = 3;
constexpr int kStateIdle = 8;

constexpr int kTextEntry = 23;
constexpr int kTextError = 103;
constexpr int kTextFailed = 105;
constexpr int kTextCheckLine = 106;
constexpr int kTextWriteNotConfirmed = 1340;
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
    throw UnconfirmedWrite(device_.get(), GetText(kTextWriteNotConfirmed) + std::to_string(orderId_),
                           "CSetpointWrite", EXC_WHERE);
}

bool CSetpointWrite::Run(std::string typed, const std::function<void()>& apply,
                         const std::function<void(const std::string&, bool)>& show) {
    bool lineLost = false;
    bool sent = false;
    {
        // The notes of this apply's writes: whether the set-point's write went out.
        if (device_)
            device_->openWriteNotes();
        const ScopeExit closeNotes([&] {
            if (device_)
                device_->closeWriteNotes();
        });
        try {
            apply();
            return true;
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            lineLost = LineWasLost(failure);
            if (lineLost && device_)
                for (const TWriteNote& note : device_->writeNotes())
                    if (note.orderId == orderId_ && note.outcome == TWriteOutcome::Unconfirmed)
                        sent = true;
            if (lineLost && PassLineLost)
                throw;
            platform::trace("CSetpointWrite: the set-point " + typed + (sent ? " went unconfirmed: " : " failed: ") +
                            FailureTraceText(failure));
        }
    }
    if (!lineLost) {
        setCommState_(kStatePolling);
        Screen().messageBox(GetText(kTextFailed) + "\n" + GetText(kTextCheckLine), GetText(kTextEntry),
                            MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    const std::string serial = ListedSerial(device_.get());
    TDocParamDump* cache = device_ ? device_->getParamDump() : nullptr;
    std::string message;
    if (sent) {
        // The instrument may hold the typed set-point or the one before: the driver's cache holds
        // neither since the write went out unanswered, so the next read asks the instrument; the
        // field keeps what was sent.
        show(typed, true);
        message = FormatIntegers(GetText(kTextSentNotConfirmed), {typed, serial});
    } else {
        // Never sent: the set-point the instrument last reported stands (as the field shows a
        // set-point read from it); asking the instrument would meet the lost line.
        std::string held = cache ? cache->getValue(orderId_) : std::string();
        if (held == kInvalidatedText)
            held.clear();
        show(held, false);
        message = FormatIntegers(GetText(kTextNotWritten), {typed, serial});
    }
    // Shown outside the catch block, with polling off while it is up: the failures polling meets on
    // the lost line come after this message, not on top of it.
    setCommState_(kStateIdle);
    Screen().messageBox(message, GetText(kTextError), MsgButtons::Ok, MsgIcon::Error);
    setCommState_(kStatePolling);
    return false;
}
