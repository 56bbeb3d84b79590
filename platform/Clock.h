#pragma once
// Time as the program reads it: a millisecond tick count that wraps like the classic one, sleeps
// and a steady clock. Tests can replace the tick source, and make sleeps instant.

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

using SteadyClock = std::chrono::steady_clock;

std::uint32_t tickCount();
void sleepMs(unsigned milliseconds);
SteadyClock::time_point steadyNow();

// Replaces tickCount() (nullptr restores the real one).
void setTickSourceForTesting(std::function<std::uint32_t()> source);
// With `instant`, sleepMs returns at once and moves steadyNow() on by the time it would have slept,
// so waits built on the two pass without spending it (the fuzz targets run the drivers' waits this
// way). false goes back to real sleeps; steadyNow() keeps the time it has gained.
void setInstantSleepForTesting(bool instant);

} // namespace platform
