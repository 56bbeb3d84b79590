#pragma once
// Whether a failure chain means the line to the instrument was lost: a reply missing, short or
// corrupt (a line fault), or an instrument no longer reachable at all (code 3, the port gone or the
// request not sent). Polling tells the two apart (a missed poll, an instrument switched off); an
// operation the user started reports both the same way, once, after the line-gone box.

#include "comm/CInterface.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline bool LineWasLost(const CExceptions& chain) {
    return chain.isLineFault() || (!chain.empty() && chain.getFirst().getCode() == 3);
}

// Whether the last request on the device's port got no reply (the line gone, silent or short): some
// writes report a reply that never came as false, as they do a refusal, and this tells the two apart.
inline bool LastReplyMissing(const CDeviceNew* device) {
    const CInterface* port = device ? device->getInterface() : nullptr;
    return port && (port->isLineGone() || port->getLastReplyVerdict() == TReplyVerdict::Silent ||
                    port->getLastReplyVerdict() == TReplyVerdict::Short);
}

// The serial the device list knows the instrument by: asking the instrument would meet the lost line.
std::string ListedSerial(const CDeviceNew* device);

// The words of a report for the thing written: that the instrument confirmed none of its values,
// and that nothing else of it was written.
struct TLostWritesWords {
    int nothingConfirmed = 1962;
    int nothingElse = 1963;
};

// The words for a tuning window's PID set.
inline constexpr TLostWritesWords kPidSetWords{2005, 2004};

// What an operation cut by a lost line wrote, by its write notes (CDeviceNew::openWriteNotes), in
// lines for its one message: the values the instrument confirmed (or that it confirmed none), the
// values sent without a valid reply, which it may hold, and that nothing else was written. Values
// skipped as unchanged, refused or never sent fall under "nothing else". A value written more than
// once is told by its last write that went out.
std::string LostWritesReport(const CDeviceNew* device, const std::vector<TWriteNote>& notes,
                             const TLostWritesWords& words = {});

// Runs an operation's writes on the device with its write notes open. A line lost on the way
// (LineWasLost) is not thrown on: the result is the operation's one message, naming the instrument,
// followed by LostWritesReport; nothing when the writes went through. Any other failure is thrown
// on. `who` names the operation in the trace.
std::optional<std::string> WritesCutByLostLine(CDeviceNew* device, const std::function<void()>& writes,
                                               const std::string& who, const TLostWritesWords& words = {});

// Shows that message after the line-gone box the port has shown, outside any catch block, with
// polling off while it is up (the failures polling meets on the lost line come after it); the
// communication state is then the one before.
void TellWritesCut(const std::string& message);

// Both: true when the writes went through, false once a lost line was told.
bool RunWritesTellingLineLost(CDeviceNew* device, const std::function<void()>& writes, const std::string& who,
                              const TLostWritesWords& words = {});

// The texts of those messages.
inline constexpr int kTextApplyCut = 1960;
inline constexpr int kTextWrittenList = 1961;
inline constexpr int kTextParameterNumber = 1964;
inline constexpr int kTextUnconfirmedList = 2001;
