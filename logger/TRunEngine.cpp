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
    // The passes that sampled since Start: the plan is counted in them, whatever became of a channel.
    std::size_t passes = 0;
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
                // The last set-point of the longest script has been held for one interval: the
                // recording ends without a sample past the plan.
                const std::size_t plan = project_.PlanPasses();
                const bool planOver = plan > 0 && passes >= plan;
                if (!planOver) {
                    project_.SampleAllChannels();
                    ++passes;
                    lastSample = now;
                }
                EndAfterThePass(now, planOver);
            }
            platform::trace("WAIT_OVER_SAMPLE");
        }
        TickViews();
        Sleep(TDocDataLoggerProject::kPassMs);
    }
}
