#pragma once
// Waiting, averaging, and the adjustment library's result hook.

#include <cstdint>
#include <vector>

// Waits until more than `milliseconds` have passed. With processMessages it lets pending
// user-interface events run between its short sleeps (at least once, also for 0 ms), but only on the
// user-interface thread; elsewhere it only sleeps.
void WaitMs(std::uint32_t milliseconds, bool processMessages);
// Drops the oldest value once `maximumCount` are held, appends `value`, returns the mean.
double MovingAverage(std::vector<double>& values, double value, std::uint32_t maximumCount);
// Called with each result code of the adjustment library; nothing to do with them.
void HandleAdjustResult(int resultCode);
