#include "mixer/TRunMixEngine.h"

#include "foundation/ErrorOrigin.h"
#include "mixer/TMixDocProject.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"

#include <exception>
#include <utility>

namespace {

// Without a stop time a mix lasts this many days.
constexpr double kEndlessDays = 10000.0;

} // namespace

TRunMixEngine::TRunMixEngine(TMixDocProject& project, TWorkerTiming timing)
    : CWorkerThread(std::move(timing)), project_(project) {}

TRunMixEngine::~TRunMixEngine() {
    // Joined here, before the members Execute uses are gone.
    StopAndJoin();
}

void TRunMixEngine::Execute() {
    try {
        Mix();
    } catch (...) {
        // RunState would stay 1 and polling off until the user stops: 2039 makes the project stop
        // as at the stop time, and the report says why.
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        try {
            project_.NotifyFirstView(WM_DOC_FINISHED);
        } catch (...) {
            platform::trace("TRunMixEngine: the end of the mix could not be reported");
        }
    }
}

void TRunMixEngine::Mix() {
    TPropertyValue value;
    project_.GetProperty(TMixDocProject::PropStartLogging, value);
    start_ = std::get<double>(value);
    project_.GetProperty(TMixDocProject::PropStopLogging, value);
    stop_ = std::get<double>(value);
    project_.GetProperty(TMixDocProject::PropSampleRate, value);
    sampleRate_ = std::get<double>(value);
    project_.GetProperty(TMixDocProject::PropNeverEnding, value);
    neverEnding_ = std::get<bool>(value);

    // NeverEnding only starts at once; a stop time that is set still ends the mix.
    if (neverEnding_)
        start_ = CurrentTime();
    if (start_ == 0.0)
        start_ = CurrentTime();
    if (stop_ == 0.0)
        stop_ = start_ + kEndlessDays;
    project_.SetProperty(TMixDocProject::PropTimeStart, start_);
    project_.SetProperty(TMixDocProject::PropTimeStop, stop_);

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
        if (now >= start_) {
            // The first pass follows one sample rate later.
            lastPass = now;
            waiting = false;
        }
        platform::trace("WAITFORSTARTTIME");
    } else if (now - lastPass >= sampleRate_) {
        project_.MixAllChannels(static_cast<float>(std::get<double>(total)));
        lastPass = now;
        // Compared only after a pass: the last pass is the first at or after the stop time.
        if (now >= stop_) {
            RequestStop();
            project_.NotifyFirstView(WM_DOC_FINISHED);
        }
    }
    project_.UpdateAllViews(WM_DOC_TICK, true, nullptr);
    Sleep(TMixDocProject::kCycleMs);
}
