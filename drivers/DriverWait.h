#pragma once
// The fixed waits of the first-series drivers: the instruments need this long after a request
// before their reply is complete, and a pause after it before the next request. They are sleeps, not
// time-outs. Tests put a recorder in place of the sleep to check the waits without spending them.

#include <functional>

namespace drivers {

void DriverWait(unsigned milliseconds);

// Replaces the sleep (nullptr restores it). Not for use while a driver runs on another thread.
void SetDriverWaitForTesting(std::function<void(unsigned)> wait);

} // namespace drivers
