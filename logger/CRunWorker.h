#pragma once
// What the workers of the projects with a run share (the data logger's TRunEngine, the mixer's
// TRunMixEngine, the pressure logger's TRunPressureEngine): the run's window, read from the project
// as the worker starts, the tick to the views, the end of a run after a pass, and the end of a run by
// a failure that escapes the worker's body. Such a failure is reported (queued) and the project's
// first view gets 2039, as at the stop time: RunState would otherwise stay 1 and the instruments
// claimed until the user stops, so the project stops and polling comes back.
//
// The channels whose instruments fail in one pass are told together, in one notice naming them; when
// the pass leaves no channel to record, that notice says the run has ended. The notices speak the
// project's words (TDocRunProject::RunTexts): of recording, or of mixing.

#include "foundation/DateTimes.h"
#include "logger/CWorkerThread.h"

#include <string>
#include <vector>

class TDocRunProject;

class CRunWorker : public CWorkerThread {
protected:
    // What the trace calls the run ("recording", "mix").
    CRunWorker(TDocRunProject& project, TWorkerTiming timing, std::string runName);

    // Runs the body within the failure handling above.
    void Execute() final;
    // The worker's body; returns when StopRequested() or by itself.
    virtual void Run() = 0;

    // Reads StartLogging, StopLogging, SampleRate and NeverEnding. The run starts now with
    // NeverEnding or without a start time (NeverEnding only starts at once: a stop time that is set
    // still ends the run) and lasts 10000 days without a stop time; start and stop are written back as
    // TimeStart and TimeStop.
    void ReadRunWindow();
    TDateTime StartTime() const { return start_; }
    TDateTime StopTime() const { return stop_; }
    double SampleInterval() const { return sampleInterval_; }

    // 2036 to the views; a view that fails on it costs nothing but a trace.
    void TickViews();

    // After a pass over the channels, where every run decides its end. The channels switched off by
    // their instruments in the pass are told in one notice (queued, under the project's failure
    // caption) naming them in list order, and the set-points those the run gave one keep (gas may
    // still be flowing: nothing writes to them any more); when their line has gone, the notice begins by
    // naming its port and the other listed instruments on it that the loss switches off besides the run's
    // (the port's own box keeps quiet on the worker's thread, and polling after the run finds the loss told),
    // so that the loss is one box; every instrument on that line goes off with its row on the user-interface
    // thread before the notice opens. When no channel that records a signal is left, that notice ends with
    // the project's text of a run whose channels have all failed, and the run ends; otherwise it ends when
    // `planOver` (a plan of the project has run) or at the first pass at or after the stop time. A run ends
    // as at its stop time: RequestStop and 2039 to the project's first view. True when it ends.
    bool EndAfterThePass(TDateTime now, bool planOver = false);

private:
    TDocRunProject& project_;
    const std::string runName_;
    TDateTime start_ = 0.0;
    TDateTime stop_ = 0.0;
    double sampleInterval_ = 0.0;
};
