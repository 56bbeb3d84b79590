#include "platform/Clock.h"

#include <mutex>
#include <thread>

namespace platform {
namespace {
std::mutex sourceMutex;
std::function<std::uint32_t()> tickSource;
const SteadyClock::time_point processStart = SteadyClock::now();
} // namespace

std::uint32_t tickCount() {
    {
        std::lock_guard lock(sourceMutex);
        if (tickSource)
            return tickSource();
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - processStart).count();
    // Wraps after 49.7 days like the classic tick count; callers subtract ticks as unsigned.
    return static_cast<std::uint32_t>(ms);
}

void sleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

SteadyClock::time_point steadyNow() { return SteadyClock::now(); }

void setTickSourceForTesting(std::function<std::uint32_t()> source) {
    std::lock_guard lock(sourceMutex);
    tickSource = std::move(source);
}

} // namespace platform
