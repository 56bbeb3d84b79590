#pragma once
// Whether a failure means the line to the instrument was lost, and what an operation cut by a lost
// line tells. One judgement for every operation: a reply missing, short or corrupt (a line fault), a
// request that could not go out (code 3, the port gone), or the port's plain integer for an
// instrument that stopped answering (a run of unusable replies or empty requests, passed on
// unchanged by the drivers). Polling tells the kinds apart (a missed poll, an instrument switched
// off); an operation the user started reports them all the same way, once, after the line-gone box.

#include "comm/CInterface.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How a failure says the line was lost.
enum class TLineLoss {
    None,             // not a lost line: the instrument refused, or the program failed on its own
    ReplyMissing,     // a reply missing, short or failing its check (a line fault)
    NotSent,          // a request that could not go out whole (code 3: the port gone)
    StoppedAnswering, // the port's integer: the instrument stopped answering after a run of misses
};

// The ports' integers for an instrument that stopped answering: more unusable replies in a row than
// the port's limit (CSerial, CSerialTrelvan: 10000), or more empty requests or unusable tick counts
// (CSerialTrelvan, CTrelvanCommands: 10002).
bool IsStoppedAnsweringCode(int code);

TLineLoss LineLossOf(const CExceptions& chain);
TLineLoss LineLossOf(int code);
// Of any failure, as caught by `catch (...)`: CExceptions and the ports' integers; anything else is
// no lost line.
TLineLoss LineLossOf(const std::exception_ptr& failure);

inline bool LineWasLost(const CExceptions& chain) {
    return LineLossOf(chain) != TLineLoss::None;
}
inline bool LineWasLost(const std::exception_ptr& failure) {
    return LineLossOf(failure) != TLineLoss::None;
}

// A line of trace naming the failure: the cause's message, or the port's integer.
std::string FailureTraceText(const std::exception_ptr& failure);
// The port's integer (its limit of missed replies, or a gone line) that `failure` holds, else 0.
int PortIntegerOf(const std::exception_ptr& failure);

// Whether a write that came back unconfirmed was cut by a lost line, by what the device's note of its
// last write says: sent without a valid reply (none, short, or failing its check: the instrument may
// have carried it out), or not sent on a line found gone. Only a whole, valid reply that is not the
// write's confirmation is a refusal; a write that never went out on a sound line is the program's own.
bool LastWriteCutByLostLine(const CDeviceNew* device);

// The failure of a write the instrument did not confirm, for the caller to throw: a line fault when
// its note says the line cut it (LastWriteCutByLostLine), else the instrument's refusal (code 0).
CExceptions UnconfirmedWrite(const CDeviceNew* device, const std::string& message, const std::string& className,
                             const std::string& file, int line);

// The serial the device list knows the instrument by: asking the instrument would meet the lost line.
std::string ListedSerial(const CDeviceNew* device);

// The words of a report for the thing written: that the instrument confirmed none of its values,
// that nothing else of it was written, and the head naming what was cut (a format with the
// instrument's serial number).
struct TLostWritesWords {
    int nothingConfirmed = 1962;
    int nothingElse = 1963;
    int cut = 1960;
};

// The words for a tuning window's PID set.
inline constexpr TLostWritesWords kPidSetWords{2005, 2004};
// The words for a dialog or window's Apply, and for the register tool's Write.
inline constexpr TLostWritesWords kWindowWords{2162, 2163};
inline constexpr TLostWritesWords kRegisterWriteWords{2162, 2163, 2161};

// What an operation cut by a lost line wrote, by its write notes (CDeviceNew::openWriteNotes), in
// lines for its one message: the values the instrument confirmed (or that it confirmed none), the
// values sent without a valid reply, which it may hold, and that nothing else was written. Values
// skipped as unchanged, refused or never sent fall under "nothing else". A value written more than
// once is told by its last write that went out.
std::string LostWritesReport(const CDeviceNew* device, const std::vector<TWriteNote>& notes,
                             const TLostWritesWords& words = {});

// Runs an operation's writes on the device with its write notes open. A line lost on the way
// (LineLossOf, whatever its kind) is not thrown on: the result is the operation's one message, naming the instrument,
// followed by LostWritesReport; nothing when the writes went through. Any other failure is thrown
// on. `who` names the operation in the trace.
std::optional<std::string> WritesCutByLostLine(CDeviceNew* device, const std::function<void()>& writes,
                                               const std::string& who, const TLostWritesWords& words = {});

// Shows that message after the line-gone box the port has shown, outside any catch block, with
// polling off while it is up; the communication state and its timer are then as they were before, so
// a window that stopped polling keeps it stopped until it closes.
void TellWritesCut(const std::string& message);

// Both: true when the writes went through, false once a lost line was told.
bool RunWritesTellingLineLost(CDeviceNew* device, const std::function<void()>& writes, const std::string& who,
                              const TLostWritesWords& words = {});

// The texts of those messages.
inline constexpr int kTextApplyCut = 1960;
inline constexpr int kTextWrittenList = 1961;
inline constexpr int kTextParameterNumber = 1964;
inline constexpr int kTextUnconfirmedList = 2001;
