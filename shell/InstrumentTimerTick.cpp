#include "shell/InstrumentTimerTick.h"

#include "comm/CInterface.h"
#include "comm/CSerial.h"
#include "comm/CSerialTrelvan.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"
#include "shell/CPollScheduler.h"
#include "shell/CatchPattern.h"
#include "shell/LineLost.h"
#include "shell/StoppedAnswering.h"

#include <algorithm>
#include <exception>

namespace {

enum class TickFailure { MissedReading, SwitchesOff, Other };

TickFailure Classify(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (int) {
        return TickFailure::SwitchesOff;
    } catch (const CExceptions& chain) {
        if (chain.isLineFault())
            return TickFailure::MissedReading;
        return !chain.empty() && chain.getFirst().getCode() == 3 ? TickFailure::SwitchesOff
                                                                 : TickFailure::Other;
    } catch (...) {
        return TickFailure::Other;
    }
}

// The rule above for a tick that failed; `failureTold`: switched off, the instrument gets no box.
void JudgeFailedTick(const std::shared_ptr<CDeviceNew>& device, const std::string& handlerClass,
                     const std::exception_ptr& failure, bool failureTold) {
    switch (Classify(failure)) {
    case TickFailure::MissedReading:
        platform::trace(handlerClass + ": a reading missed on the line");
        return;
    case TickFailure::SwitchesOff: {
        if (!device)
            break;
        const std::string serial = device->getSerialNumber(false);
        platform::trace(handlerClass + ": instrument " + serial + " switched off by its timer's failure");
        // As polling switches it off: on a gone line with every instrument on it, told once.
        const TStoppedAnswering stopped = SwitchOffStoppedInstrument(
            *device, serial, PortIntegerOf(failure), CPollScheduler::PortFailureText(failure),
            CDeviceContainer::getInstance()->getDeviceList(), MainWindow());
        if (failureTold)
            platform::trace(handlerClass + ": " + serial + " is off, its recording's notice told the loss");
        else if (!stopped.box.empty())
            ShowUserMessage(stopped.box, GetText(kCaptionNoAnswer));
        return;
    }
    case TickFailure::Other:
        break;
    }
    ShowCaughtException(failure, handlerClass, EXC_WHERE);
}

} // namespace

bool IsLineFailureOfATick(const std::exception_ptr& failure) {
    return failure && Classify(failure) != TickFailure::Other;
}

bool RunInstrumentTick(const std::shared_ptr<CDeviceNew>& device, const std::string& handlerClass,
                       const std::function<void()>& tick) {
    if (device && !device->getDeviceIsOn())
        return false;
    std::exception_ptr failure;
    try {
        tick();
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    JudgeFailedTick(device, handlerClass, failure, false);
    return false;
}

bool SettleInstrument(const std::shared_ptr<CDeviceNew>& device, const std::string& handlerClass,
                      const std::function<void()>& read, bool failureTold) {
    // Each missed reply counts towards the port's limit, past which it gives up with its integer: the
    // longer of the two series' limits bounds the tries.
    constexpr int kTries = std::max(CSerial::kShortReplyLimit, CSerialTrelvan::kRepeatLimit) + 1;
    for (int tries = 0; tries < kTries; ++tries) {
        if (!device || !device->getDeviceIsOn())
            return false;
        std::exception_ptr failure;
        try {
            read();
            return true;
        } catch (...) {
            failure = std::current_exception();
        }
        // An answer that is no reading (a refusal) says the line is there: the caller's own reads
        // meet it and tell it as theirs.
        if (!IsLineFailureOfATick(failure)) {
            platform::trace(handlerClass + ": the instrument answers: " + FailureTraceText(failure));
            return true;
        }
        const bool missed = Classify(failure) == TickFailure::MissedReading;
        JudgeFailedTick(device, handlerClass, failure, failureTold);
        if (!missed)
            return false;
    }
    return false;
}
