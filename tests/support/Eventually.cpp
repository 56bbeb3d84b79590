/*
 * Asks the condition before checking the clock, so a condition already true passes even with
 * timeout 0; afterwards it polls each millisecond against a steady-clock deadline.
 */
#include "Eventually.h"

#include <chrono>
#include <thread>

namespace testsupport {

bool eventually(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testsupport
