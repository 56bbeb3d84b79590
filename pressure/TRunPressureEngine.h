#pragma once
// The recording worker of a pressure-logger project. Every pass (20 ms) it reads RunState: while it
// is 3 the pass only sleeps 300 ms. Otherwise it acts on the thread-state word: 1 samples when the
// sample interval has passed (the pending write first, then every channel with the handed
// set-points), 2 idles 100 ms, 3 idles 10 ms, 4 is answered with -1 (the hold) and idles 100 ms,
// anything else idles. Each such pass ends with 2036 to the views. After each sample CRunWorker tells
// the channels that failed in it and ends the recording (2039 to the project's first view) at the
// first sample at or after the stop time, or once every channel has failed.
//
// A failure that escapes a pass ends the recording: it is reported (queued) and the first view gets
// 2039, as at the stop time, so the views stop the project.

#include "logger/CRunWorker.h"

class TDocDataPresureLogger;

class TRunPressureEngine : public CRunWorker {
public:
    static constexpr unsigned kPassMs = 20;
    static constexpr unsigned kPausedPassMs = 300;
    static constexpr unsigned kStoppedIdleMs = 100;
    static constexpr unsigned kPauseIdleMs = 10;
    static constexpr unsigned kHeldIdleMs = 100;

    TRunPressureEngine(TDocDataPresureLogger& project, TWorkerTiming timing = {});
    ~TRunPressureEngine() override;

protected:
    void Run() override;

private:
    void TakeSample();

    TDocDataPresureLogger& project_;
    int threadState_ = 0;
};
