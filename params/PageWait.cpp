/*
 * Sends each page wait to the installed test replacement when one is set, and otherwise to the
 * platform sleep.
 */
#include "params/PageWait.h"

#include "platform/Clock.h"

#include <utility>

namespace params {
namespace {
std::function<void(unsigned)>& replacement() {
    // A function-local static, so it exists before its first caller and starts empty, which means
    // the real sleep.
    static std::function<void(unsigned)> wait;
    return wait;
}
} // namespace

void PageWait(unsigned milliseconds) {
    if (const auto& wait = replacement())
        wait(milliseconds);
    else
        platform::sleepMs(milliseconds);
}

void SetPageWaitForTesting(std::function<void(unsigned)> wait) {
    replacement() = std::move(wait);
}

} // namespace params
