/*
 * Worker loop of the pressure-logger recording. Each pass reads the thread-state word through
 * TakeThreadState, samples at the run window's interval while the word says run, and idles
 * otherwise. TakeSample copies the set-points, performs the pending write and then samples every
 * channel.
 */
#include "pressure/TRunPressureEngine.h"

#include "platform/Trace.h"
#include "pressure/TDocDataPresureLogger.h"

#include <utility>

TRunPressureEngine::TRunPressureEngine(TDocDataPresureLogger& project, TWorkerTiming timing)
    : CRunWorker(project, std::move(timing), "recording"), project_(project) {}

TRunPressureEngine::~TRunPressureEngine() {
    // Joined here, before the members Execute uses are gone.
    StopAndJoin();
}

void TRunPressureEngine::TakeSample() {
    const auto [flow, pressure] = project_.GetSetpoints();
    const TDocDataPresureLogger::TPendingWrite write = project_.GetPendingWrite();
    project_.ExecutePendingWrite(write);
    project_.SampleAllChannels(flow, pressure);
}

void TRunPressureEngine::Run() {
    ReadRunWindow();

    // lastSample is reset when the start time is reached, so the first sample comes one interval
    // after the start.
    TDateTime lastSample = CurrentTime();
    bool started = false;
    while (!StopRequested()) {
        const TDateTime now = CurrentTime();
        // While RunState is paused the word is not read, so a hold request is not answered until
        // the pause ends.
        if (project_.GetRunStateValue() == TDocChannelProject::kRunPaused) {
            Sleep(kPausedPassMs);
            continue;
        }
        threadState_ = project_.TakeThreadState();
        switch (threadState_) {
        case TDocDataPresureLogger::kThreadRun:
            platform::trace("STATE_RUN");
            if (!started && now >= StartTime()) {
                lastSample = now;
                started = true;
            }
            if (now - lastSample >= SampleInterval()) {
                TakeSample();
                // The interval is measured from the time read at the start of the pass, not from
                // when sampling finished.
                lastSample = now;
                EndAfterThePass(now);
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
        // Views are ticked on every pass, whatever the word says.
        TickViews();
        Sleep(kPassMs);
    }
}
