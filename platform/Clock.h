#pragma once
// Time as the program reads it: a millisecond tick count that wraps like the classic one, sleeps
// and a steady clock. Tests can replace the tick source.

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

} // namespace platform
