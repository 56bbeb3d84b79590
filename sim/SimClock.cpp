/*
 * Defines both clocks: the stepped one reads and advances its count under a mutex, and the
 * real-time one measures steady time since it was built.
 */
#include "sim/SimClock.h"

namespace sim {

double SteppedClock::seconds() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SteppedClock::step(double seconds) {
    std::lock_guard lock(mutex_);
    // Zero and negative steps are ignored, so the time never goes back.
    if (seconds > 0)
        now_ += seconds;
}

double RealTimeClock::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

} // namespace sim
