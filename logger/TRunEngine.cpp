#include "logger/TRunEngine.h"

#include "platform/Trace.h"

#include <utility>

TRunEngine::TRunEngine(TDocDataLoggerProject& project, TWorkerTiming timing)
    : CRunWorker(project, std::move(timing), "recording"), project_(project) {}

TRunEngine::~TRunEngine() {
    // Joined here, before the members Execute uses are gone.
    StopAndJoin();
}

void TRunEngine::Run() {
    ReadRunWindow();

    bool waiting = true;
    TDateTime lastSample = CurrentTime();
    const int runStateProperty = project_.FindProperty("RunState");
    while (!StopRequested()) {
        const TDateTime now = CurrentTime();
        TPropertyValue runState = std::int32_t{0};
        project_.GetProperty(runStateProperty, runState);
        if (std::get_if<std::int32_t>(&runState) &&
            std::get<std::int32_t>(runState) == TDocChannelProject::kRunPaused) {
            // From here on this pass touches no instrument: polling may take the line back.
            AcknowledgePause();
            Sleep(TDocDataLoggerProject::kPausedPassMs);
            continue;
        }
        if (waiting) {
            if (now >= StartTime()) {
                // The first sample follows one interval later.
                lastSample = now;
                waiting = false;
            }
            platform::trace("WAITFORSTARTTIME");
        } else {
            if (now - lastSample >= SampleInterval()) {
                lastWrite_ = project_.GetPendingWrite();
                project_.ExecutePendingWrite(lastWrite_);
                if (project_.EveryScriptUsedUp()) {
                    // The last set-point of the longest script has been held for one interval: the
                    // recording ends without a sample past every list.
                    RequestStop();
                    project_.NotifyFirstView(WM_DOC_FINISHED);
                } else {
                    project_.SampleAllChannels();
                    lastSample = now;
                    EndAfterTheSample(now);
                }
            }
            platform::trace("WAIT_OVER_SAMPLE");
        }
        TickViews();
        Sleep(TDocDataLoggerProject::kPassMs);
    }
}

void TRunEngine::EndAfterTheSample(TDateTime now) {
    if (EndWhenEveryChannelFailed()) {
        // Nothing is left to record: it has said so and ended.
    } else if (now >= StopTime()) {
        // Compared only after a sample: the last sample is the first at or after the stop.
        RequestStop();
        project_.NotifyFirstView(WM_DOC_FINISHED);
    }
}
