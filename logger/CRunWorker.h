#pragma once
// What the workers of the projects with a run share (the data logger's TRunEngine, the mixer's
// TRunMixEngine, the pressure logger's TRunPressureEngine): the run's window, read from the project
// as the worker starts, the tick to the views, and the end of a run by a failure that escapes the
// worker's body. Such a failure is reported (queued) and the project's first view gets 2039, as at
// the stop time: RunState would otherwise stay 1 and the instruments claimed until the user stops,
// so the project stops and polling comes back. A run in which every channel has failed ends the same
// way, with one notice saying so.

#include "foundation/DateTimes.h"
#include "logger/CWorkerThread.h"

#include <string>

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

    // After a pass: when every channel that records a signal has been switched off by its instrument,
    // nothing is left to do. The run then ends as at its stop time (2039 to the project's first view)
    // after the project's notice (queued, caption 145), and the answer is true.
    bool EndWhenEveryChannelFailed();

private:
    TDocRunProject& project_;
    const std::string runName_;
    TDateTime start_ = 0.0;
    TDateTime stop_ = 0.0;
    double sampleInterval_ = 0.0;
};
