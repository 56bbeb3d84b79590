/*
 * Runs work with the recording worker held: it asks for the hold, waits for the worker only while
 * recording, runs the work, then sets the worker back to run, even when the work throws.
 */
#include "pressure/CRecorderHold.h"

#include "platform/Clock.h"
#include "platform/Trace.h"
#include "pressure/ITuningRecorder.h"
#include "pressure/TDocDataPresureLogger.h"

void CRecorderHold::Run(ITuningRecorder* recorder, unsigned roundMs, const std::function<void()>& work) {
    if (!recorder) {
        work();
        return;
    }
    recorder->SetThreadState(TDocDataPresureLogger::kThreadHoldRequest);
    try {
        if (recorder->IsRecording()) {
            int rounds = 0;
            while (recorder->GetThreadState() != TDocDataPresureLogger::kThreadHeld) {
                platform::sleepMs(roundMs);
                platform::trace(kWaitTrace);
                // The 101st round breaks, so at most 101 sleeps pass before the work goes ahead
                // unheld.
                if (++rounds > kMaxRounds)
                    break;
            }
        }
        work();
    } catch (...) {
        recorder->SetThreadState(TDocDataPresureLogger::kThreadRun);
        throw;
    }
    recorder->SetThreadState(TDocDataPresureLogger::kThreadRun);
}
