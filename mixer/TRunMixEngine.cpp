#include "mixer/TRunMixEngine.h"

#include "mixer/TMixDocProject.h"
#include "platform/Trace.h"

#include <utility>

TRunMixEngine::TRunMixEngine(TMixDocProject& project, TWorkerTiming timing)
    : CRunWorker(project, std::move(timing), "mix"), project_(project) {}

TRunMixEngine::~TRunMixEngine() {
    // Joined here, before the members Execute uses are gone.
    StopAndJoin();
}

void TRunMixEngine::Run() {
    ReadRunWindow();

    bool waiting = true;
    TDateTime lastPass = CurrentTime();
    while (!StopRequested()) {
        try {
            Cycle(waiting, lastPass);
        } catch (...) {
            platform::trace("TRunMixEngine: a cycle failed");
            Sleep(TMixDocProject::kCycleMs);
        }
    }
}

void TRunMixEngine::Cycle(bool& waiting, TDateTime& lastPass) {
    const TDateTime now = CurrentTime();
    if (project_.GetRunState() == TMixDocProject::kRunPaused) {
        // From here on until the next pass no instrument is touched: polling may take the line back.
        AcknowledgePause();
        Sleep(TMixDocProject::kPausedCycleMs);
        return;
    }
    TPropertyValue total;
    project_.GetProperty(TMixDocProject::PropSollWertMix, total);
    if (waiting) {
        if (now >= StartTime()) {
            // The first pass follows one sample rate later.
            lastPass = now;
            waiting = false;
        }
        platform::trace("WAITFORSTARTTIME");
    } else if (now - lastPass >= SampleInterval()) {
        project_.MixAllChannels(static_cast<float>(std::get<double>(total)));
        lastPass = now;
        EndAfterThePass(now);
    }
    project_.UpdateAllViews(WM_DOC_TICK, true, nullptr);
    Sleep(TMixDocProject::kCycleMs);
}
