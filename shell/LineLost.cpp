/*
 * Classifies failures as a lost line and reports the writes that one cut. LineLossOf rethrows an
 * exception_ptr to reach a CExceptions chain or a port integer and sorts it; FailureTraceText and
 * PortIntegerOf use the same rethrow-and-catch pattern. WritesCutByLostLine keeps the device's
 * write notes open around a batch of writes, turns a lost-line failure into one message built from
 * ListedSerial and LostWritesReport, and rethrows anything else. TellWritesCut shows that message
 * with polling idle, then restores the earlier communication state and timer;
 * RunWritesTellingLineLost chains the two.
 */
#include "shell/LineLost.h"

#include "comm/CSerial.h"
#include "comm/CSerialTrelvan.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CTrelvanCommands.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr int kStateIdle = 8;
constexpr int kTextError = 103;

} // namespace

bool IsStoppedAnsweringCode(int code) {
    // The asserts tie together the codes of both port classes and the command layer, so the two
    // comparisons below cover all four named limits; a constant changed on one side only stops the
    // build here.
    static_assert(CSerialTrelvan::kShortReadLimitCode == CSerial::kShortReplyLimitCode);
    static_assert(CTrelvanCommands::kTicksFailedCode == CSerialTrelvan::kEmptyRequestLimitCode);
    return code == CSerial::kShortReplyLimitCode || code == CSerialTrelvan::kEmptyRequestLimitCode;
}

TLineLoss LineLossOf(const CExceptions& chain) {
    // The line fault is tested before the first cause's code, so a chain that is both a line fault
    // and carries code 3 counts as ReplyMissing; an empty chain that is no line fault is None.
    if (chain.isLineFault())
        return TLineLoss::ReplyMissing;
    if (!chain.empty() && chain.getFirst().getCode() == 3)
        return TLineLoss::NotSent;
    return TLineLoss::None;
}

TLineLoss LineLossOf(int code) {
    return IsStoppedAnsweringCode(code) ? TLineLoss::StoppedAnswering : TLineLoss::None;
}

TLineLoss LineLossOf(const std::exception_ptr& failure) {
    if (!failure)
        return TLineLoss::None;
    try {
        std::rethrow_exception(failure);
    } catch (const CExceptions& chain) {
        return LineLossOf(chain);
    } catch (int code) {
        return LineLossOf(code);
    } catch (...) {
        return TLineLoss::None;
    }
}

std::string FailureTraceText(const std::exception_ptr& failure) {
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const CExceptions& chain) {
        return chain.empty() ? std::string() : chain.getFirst().getMessage();
    } catch (int code) {
        return "the port's integer " + std::to_string(code);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

int PortIntegerOf(const std::exception_ptr& failure) {
    if (!failure)
        return 0;
    try {
        std::rethrow_exception(failure);
    } catch (int code) {
        return code;
    } catch (...) {
        return 0;
    }
}

bool LastWriteCutByLostLine(const CDeviceNew* device) {
    if (!device)
        return false;
    // Unconfirmed always counts, because the write went out and may have taken effect. NotSent
    // counts only when the device has an interface that reports its line gone. Every other outcome
    // gives false.
    switch (device->lastWriteOutcome()) {
    case TWriteOutcome::Unconfirmed:
        return true;
    case TWriteOutcome::NotSent: {
        const CInterface* port = device->getInterface();
        return port && port->isLineGone();
    }
    default:
        return false;
    }
}

CExceptions UnconfirmedWrite(const CDeviceNew* device, const std::string& message, const std::string& className,
                             const std::string& file, int line) {
    if (LastWriteCutByLostLine(device))
        return CExceptions::LineFault(message, className, file, line);
    return CExceptions(message, className, file, line, 0);
}

std::string ListedSerial(const CDeviceNew* device) {
    if (!device)
        return {};
    // When the serial read with false is empty, the container's name for the selected device is
    // used, but only if this device is the selected one; otherwise the result stays empty.
    std::string serial = const_cast<CDeviceNew*>(device)->getSerialNumber(false);
    CDeviceContainer* container = CDeviceContainer::getInstance();
    if (serial.empty() && container->getSelectedDevice().get() == device)
        serial = container->getSelectedDeviceName();
    return serial;
}

std::string LostWritesReport(const CDeviceNew* device, const std::vector<TWriteNote>& notes,
                             const TLostWritesWords& words) {
    // Names are keyed by order id, and emplace keeps the first name for an id; an id with no name,
    // or an empty one, falls back to the parameter-number text.
    std::map<int, std::string> names;
    if (device)
        for (const auto& [name, id] : device->getKeyNames())
            names.emplace(id, name);
    const auto nameOf = [&](int id) {
        const auto named = names.find(id);
        return named != names.end() && !named->second.empty()
                   ? named->second + " (" + std::to_string(id) + ")"
                   : FormatIntegers(GetText(kTextParameterNumber), {static_cast<long long>(id)});
    };
    // Each value by its last write that went out, in the order the values were first written.
    std::vector<std::pair<int, TWriteOutcome>> told;
    // Only Confirmed and Unconfirmed notes count. The notes id 5 Confirmed, id 7 Unconfirmed, id 5
    // Unconfirmed leave (5, Unconfirmed), (7, Unconfirmed): id 5 keeps its first place but takes
    // its last outcome, so the confirmed list is empty and the nothingConfirmed text heads the
    // report.
    for (const TWriteNote& note : notes) {
        if (note.outcome != TWriteOutcome::Confirmed && note.outcome != TWriteOutcome::Unconfirmed)
            continue;
        const auto known = std::find_if(told.begin(), told.end(),
                                        [&](const auto& entry) { return entry.first == note.orderId; });
        if (known == told.end())
            told.emplace_back(note.orderId, note.outcome);
        else
            known->second = note.outcome;
    }
    std::string confirmed;
    std::string unconfirmed;
    for (const auto& [id, outcome] : told) {
        std::string& list = outcome == TWriteOutcome::Confirmed ? confirmed : unconfirmed;
        list += (list.empty() ? "" : ", ") + nameOf(id);
    }
    std::string report = confirmed.empty() ? GetText(words.nothingConfirmed)
                                           : FormatIntegers(GetText(kTextWrittenList), {confirmed});
    if (!unconfirmed.empty())
        report += "\n" + FormatIntegers(GetText(kTextUnconfirmedList), {unconfirmed});
    return report + "\n" + GetText(words.nothingElse);
}

std::optional<std::string> WritesCutByLostLine(CDeviceNew* device, const std::function<void()>& writes,
                                               const std::string& who, const TLostWritesWords& words) {
    if (device)
        device->openWriteNotes();
    // The ScopeExit closes the notes on every exit, including a rethrow; the catch below builds
    // its report before the function returns, so it still reads the open notes.
    const ScopeExit closeNotes([&] {
        if (device)
            device->closeWriteNotes();
    });
    try {
        writes();
        return std::nullopt;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // A failure that is no lost line goes on as the same exception object.
        if (!LineWasLost(failure))
            throw;
        platform::trace(who + ": the line was lost during the writes: " + FailureTraceText(failure));
        return FormatIntegers(GetText(words.cut), {ListedSerial(device)}) + "\n" +
               LostWritesReport(device, device ? device->writeNotes() : std::vector<TWriteNote>{}, words);
    }
}

void TellWritesCut(const std::string& message) {
    SProjectManager* manager = SProjectManager::GetInstance();
    // GetCommState gives -1 when there is no main window. The state and the timer are captured
    // before polling is set idle for the box.
    const int before = manager->GetCommState();
    IMainWindowServices* window = MainWindow();
    const bool timerWasOn = window && window->isCommTimerEnabled();
    manager->SetCommState(kStateIdle);
    Screen().messageBox(message, GetText(kTextError), MsgButtons::Ok, MsgIcon::Error);
    // Whoever stopped polling stays its owner: a window that is still up (the set-up or tuning window
    // of the page that opened it) keeps the line to itself until it closes, and the page's own move
    // after it waits as long. Its timer too: a state given back can switch it on.
    if (before < 0)
        return;
    manager->SetCommState(before);
    // The timer is touched only when restoring the state changed it, and it is set back to what it
    // was before the box.
    if (window && window->isCommTimerEnabled() != timerWasOn)
        window->setCommTimerEnabled(timerWasOn);
}

bool RunWritesTellingLineLost(CDeviceNew* device, const std::function<void()>& writes, const std::string& who,
                              const TLostWritesWords& words) {
    const std::optional<std::string> message = WritesCutByLostLine(device, writes, who, words);
    if (!message)
        return true;
    TellWritesCut(*message);
    return false;
}
