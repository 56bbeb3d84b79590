#include "pressure/TRunPressureEngine.h"

#include "foundation/ErrorOrigin.h"
#include "platform/Trace.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CatchPattern.h"

#include <exception>
#include <utility>

namespace {

// Without a stop time a recording lasts this many days.
constexpr double kEndlessDays = 10000.0;

} // namespace

TRunPressureEngine::TRunPressureEngine(TDocDataPresureLogger& project, TWorkerTiming timing)
    : CWorkerThread(std::move(timing)), project_(project) {}

TRunPressureEngine::~TRunPressureEngine() {
    // Joined here, before the members Execute uses are gone.
    StopAndJoin();
}

void TRunPressureEngine::Execute() {
    try {
        Record();
    } catch (...) {
        // RunState stays 1 and the claim stands until the views stop the project: 2039 makes them
        // stop as at the stop time, and the notice says why.
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        try {
            project_.NotifyFirstView(WM_DOC_FINISHED);
        } catch (...) {
            platform::trace("TRunPressureEngine: the end of the recording could not be reported");
        }
    }
}

void TRunPressureEngine::TakeSample() {
    const auto [flow, pressure] = project_.GetSetpoints();
    const TDocDataPresureLogger::TPendingWrite write = project_.GetPendingWrite();
    project_.ExecutePendingWrite(write);
    project_.SampleAllChannels(flow, pressure);
}

void TRunPressureEngine::Record() {
    start_ = project_.GetPropertyDouble("StartLogging");
    stop_ = project_.GetPropertyDouble("StopLogging");
    sampleRate_ = project_.GetPropertyDouble("SampleRate");
    TPropertyValue never = false;
    project_.GetProperty(project_.FindProperty("NeverEnding"), never);
    neverEnding_ = std::holds_alternative<bool>(never) && std::get<bool>(never);

    if (neverEnding_ || start_ == 0.0)
        start_ = CurrentTime();
    if (stop_ == 0.0)
        stop_ = start_ + kEndlessDays;
    project_.SetProperty(project_.FindProperty("TimeStart"), start_);
    project_.SetProperty(project_.FindProperty("TimeStop"), stop_);

    TDateTime lastSample = CurrentTime();
    bool started = false;
    while (!StopRequested()) {
        const TDateTime now = CurrentTime();
        if (project_.GetRunStateValue() == TDocChannelProject::kRunPaused) {
            Sleep(kPausedPassMs);
            continue;
        }
        threadState_ = project_.TakeThreadState();
        switch (threadState_) {
        case TDocDataPresureLogger::kThreadRun:
            platform::trace("STATE_RUN");
            if (!started && now >= start_) {
                lastSample = now;
                started = true;
            }
            if (now - lastSample >= sampleRate_) {
                TakeSample();
                lastSample = now;
                // Compared only after a sample: the last sample is the first at or after the stop.
                if (now >= stop_) {
                    RequestStop();
                    project_.NotifyFirstView(WM_DOC_FINISHED);
                }
            }
            break;
        case TDocDataPresureLogger::kThreadStop:
            platform::trace("STATE_STOP");
            Sleep(kStoppedIdleMs);
            break;
        case TDocDataPresureLogger::kThreadPause:
            platform::trace("STATE_PAUSE");
            Sleep(kPauseIdleMs);
            break;
        case TDocDataPresureLogger::kThreadHoldRequest:
            // Answered by TakeThreadState under the lock it read the word with.
            platform::trace("STATE_STOP_THREAD");
            Sleep(kHeldIdleMs);
            break;
        default:
            platform::trace("default");
            break;
        }
        try {
            project_.UpdateAllViews(WM_DOC_TICK, true, nullptr);
        } catch (...) {
            platform::trace("TRunPressureEngine: a view failed on the tick");
        }
        Sleep(kPassMs);
    }
}
