#include "logger/TRunEngine.h"

#include "foundation/ErrorOrigin.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"
#include "shell/CatchPattern.h"

#include <exception>
#include <utility>

namespace {

// Without a stop time a recording lasts this many days.
constexpr double kEndlessDays = 10000.0;
constexpr int kTextEveryChannelFailed = 1600;
constexpr int kTextRecording = 145;

} // namespace

TRunEngine::TRunEngine(TDocDataLoggerProject& project, TWorkerTiming timing)
    : CWorkerThread(std::move(timing)), project_(project) {}

TRunEngine::~TRunEngine() {
    // Joined here, before the members Execute uses are gone.
    StopAndJoin();
}

void TRunEngine::Execute() {
    try {
        Record();
    } catch (...) {
        // RunState stays 1 and the instruments stay claimed until the project stops: 2039 makes it
        // stop as at the stop time, and the notice says why.
        ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        try {
            project_.NotifyFirstView(WM_DOC_FINISHED);
        } catch (...) {
            platform::trace("TRunEngine: the end of the recording could not be reported");
        }
    }
}

void TRunEngine::Record() {
    start_ = project_.GetPropertyDouble("StartLogging");
    stop_ = project_.GetPropertyDouble("StopLogging");
    sampleInterval_ = project_.GetPropertyDouble("SampleRate");
    TPropertyValue never = false;
    project_.GetProperty(project_.FindProperty("NeverEnding"), never);
    neverEnding_ = std::holds_alternative<bool>(never) && std::get<bool>(never);

    if (neverEnding_)
        start_ = CurrentTime();
    if (start_ == 0.0)
        start_ = CurrentTime();
    if (stop_ == 0.0)
        stop_ = start_ + kEndlessDays;
    project_.SetProperty(project_.FindProperty("TimeStart"), start_);
    project_.SetProperty(project_.FindProperty("TimeStop"), stop_);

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
            if (now >= start_) {
                // The first sample follows one interval later.
                lastSample = now;
                waiting = false;
            }
            platform::trace("WAITFORSTARTTIME");
        } else {
            if (now - lastSample >= sampleInterval_) {
                lastWrite_ = project_.GetPendingWrite();
                project_.ExecutePendingWrite(lastWrite_);
                project_.SampleAllChannels();
                lastSample = now;
                if (project_.EveryChannelFailed()) {
                    // Nothing is left to record: the recording ends as at its stop time, and says why.
                    RequestStop();
                    Screen().showNotice(GetText(kTextEveryChannelFailed), GetText(kTextRecording), {});
                    project_.NotifyFirstView(WM_DOC_FINISHED);
                } else if (project_.SetpointListUsedUp()) {
                    // Its channel has reported the end (2039); no further sample is taken meanwhile.
                    RequestStop();
                } else if (now >= stop_) {
                    // Compared only after a sample: the last sample is the first at or after the stop.
                    RequestStop();
                    project_.NotifyFirstView(WM_DOC_FINISHED);
                }
            }
            platform::trace("WAIT_OVER_SAMPLE");
        }
        try {
            project_.UpdateAllViews(WM_DOC_TICK, true, nullptr);
        } catch (...) {
            platform::trace("TRunEngine: a view failed on the tick");
        }
        Sleep(TDocDataLoggerProject::kPassMs);
    }
}
