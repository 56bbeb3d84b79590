/*
 * Serves the program's time readings. tickCount gives milliseconds since the process started, or
 * the value of a source a test installed. sleepMs either blocks or, in instant mode, only adds its
 * time to a shared offset. steadyNow reads the steady clock plus that offset, which is never
 * reset.
 */
#include "platform/Clock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {
namespace {
std::mutex sourceMutex;
std::function<std::uint32_t()> tickSource;
const SteadyClock::time_point processStart = SteadyClock::now();
std::atomic<bool> instantSleep{false};
std::atomic<std::int64_t> sleptAheadMs{0};
} // namespace

std::uint32_t tickCount() {
    {
        std::lock_guard lock(sourceMutex);
        // The source runs with the lock held, so a concurrent setTickSourceForTesting waits until
        // this call returns.
        if (tickSource)
            return tickSource();
    }
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - processStart).count();
    // Wraps after 49.7 days like the classic tick count; callers subtract ticks as unsigned.
    return static_cast<std::uint32_t>(ms);
}

void sleepMs(unsigned milliseconds) {
    if (instantSleep.load(std::memory_order_relaxed)) {
        sleptAheadMs.fetch_add(milliseconds, std::memory_order_relaxed);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SteadyClock::time_point steadyNow() {
    // Only steadyNow moves with instant sleeps; tickCount ignores the offset.
    return SteadyClock::now() + std::chrono::milliseconds(sleptAheadMs.load(std::memory_order_relaxed));
}

void setTickSourceForTesting(std::function<std::uint32_t()> source) {
    std::lock_guard lock(sourceMutex);
    tickSource = std::move(source);
}

void setInstantSleepForTesting(bool instant) {
    instantSleep.store(instant, std::memory_order_relaxed);
}

} // namespace platform
