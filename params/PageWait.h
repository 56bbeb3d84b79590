#pragma once
// The parameter pages' fixed waits around an instrument's restart (2000 ms after an undo, 500 ms
// before and 200 ms after the display page's reset). Plain sleeps that let no event run, so no
// polling tick reaches an instrument while it restarts. Tests put a recorder in place of the sleep.

#include <functional>

namespace params {

void PageWait(unsigned milliseconds);

// Replaces the sleep (nullptr restores it).
void SetPageWaitForTesting(std::function<void(unsigned)> wait);

} // namespace params
