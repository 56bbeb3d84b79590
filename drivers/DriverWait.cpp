/*
 * Routes each driver wait through one function-local replacement that tests set; while that
 * replacement is empty, the platform sleep runs instead.
 */
#include "drivers/DriverWait.h"

#include "platform/Clock.h"

#include <utility>

namespace drivers {
namespace {
std::function<void(unsigned)>& replacement() {
    static std::function<void(unsigned)> wait;
    return wait;
}
} // namespace

void DriverWait(unsigned milliseconds) {
    if (const auto& wait = replacement())
        wait(milliseconds);
    else
        platform::sleepMs(milliseconds);
}

void SetDriverWaitForTesting(std::function<void(unsigned)> wait) {
    replacement() = std::move(wait);
}

} // namespace drivers
