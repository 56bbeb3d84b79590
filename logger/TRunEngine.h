#pragma once
// The recording worker of a data-logger project. It waits for the start time, then samples every
// channel each time the sample interval has passed, writing the handed-over set-point first; it
// tells the views on every unpaused pass (2036) and ends itself after the first sample at or after
// the stop time (2039 to the project's first view). A pass comes every 20 ms, every 300 ms while
// the project is paused; a paused pass only acknowledges the pause and sleeps. Once every channel
// that records a signal has been switched off by its instrument, it ends the same way after a notice.
// A recording with set-point scripts ends, the same way, at the first due sample after every script's
// list has been written: a channel whose list ended earlier records on without writing.
//
// A failure that escapes a pass ends the recording: it is reported (queued) and the first view gets
// 2039, as at the stop time, so the project stops and polling comes back.

#include "logger/CRunWorker.h"
#include "logger/TDocDataLoggerProject.h"

class TRunEngine : public CRunWorker {
public:
    TRunEngine(TDocDataLoggerProject& project, TWorkerTiming timing = {});
    // Stops and joins (the project stops it first).
    ~TRunEngine() override;

protected:
    void Run() override;

private:
    // After a sample: the end when every channel has failed or the stop time has come.
    void EndAfterTheSample(TDateTime now);

    TDocDataLoggerProject& project_;
    TDocDataLoggerProject::TPendingWrite lastWrite_;
};
