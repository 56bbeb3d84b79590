#pragma once
// Holds the recording worker while a tuning view talks to the instrument itself: the word becomes 4,
// the view waits (rounds of a plain sleep, at most 101) for the worker's -1, does its work and sets
// the word to 1 in every case. The wait runs no events, so no second click or Stop can start inside
// the hold; the worker never waits for the user-interface thread, so it answers within a pass. While
// nothing records, nobody would answer and the wait is skipped. After the limit the work goes ahead
// anyway: the port's transaction lock still keeps the frames apart.

#include <functional>

class ITuningRecorder;

class CRecorderHold {
public:
    static constexpr unsigned kRoundMs = 10;
    static constexpr unsigned kModeRoundMs = 50; // the control-mode change
    static constexpr int kMaxRounds = 100;
    static constexpr const char* kWaitTrace = "Warten.........";

    // Without a recorder the work runs alone.
    static void Run(ITuningRecorder* recorder, unsigned roundMs, const std::function<void()>& work);
};
