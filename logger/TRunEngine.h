#pragma once
// The recording worker of a data-logger project. It waits for the start time, then samples every
// channel each time the sample interval has passed, writing the handed-over set-point first; it
// tells the views on every unpaused pass (2036). A pass comes every 20 ms, every 300 ms while the
// project is paused; a paused pass only acknowledges the pause and sleeps. The recording ends as
// CRunWorker decides after each sample: after the first at or after the stop time, or once every
// channel has failed. A recording with set-point scripts follows its plan: it lasts as many samples
// as the longest script has entries, counted from Start, and ends at the next due sample without
// taking it. A channel whose list ended earlier records on without writing, and one that failed
// shortens nothing.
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
    TDocDataLoggerProject& project_;
    TDocDataLoggerProject::TPendingWrite lastWrite_;
};
