/*
 * Routes every pause through a replaceable function held in one static, and uses the platform
 * sleep when none is set.
 */
#include "Justierung/JustierungWait.h"

#include "platform/Clock.h"

#include <utility>

namespace justierung {
namespace {
std::function<void(unsigned)>& replacement() {
    static std::function<void(unsigned)> wait;
    return wait;
}
} // namespace

void JustierungWait(unsigned milliseconds) {
    // An empty function tests false, so setting nullptr brings the sleep back.
    if (const auto& wait = replacement())
        wait(milliseconds);
    else
        platform::sleepMs(milliseconds);
}

void SetJustierungWaitForTesting(std::function<void(unsigned)> wait) {
    replacement() = std::move(wait);
}

} // namespace justierung
