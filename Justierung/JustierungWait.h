#pragma once
// The fixed pauses of the lookup-table work: an instrument needs time to store a table before the
// next one or its parameters arrive, and to restart after a soft reset. They are sleeps on the
// caller's thread. Tests put a recorder or a shorter wait in place of the sleep.

#include <functional>

namespace justierung {

void JustierungWait(unsigned milliseconds);

// Replaces the sleep (nullptr restores it). Not for use while a table is written on another thread.
void SetJustierungWaitForTesting(std::function<void(unsigned)> wait);

} // namespace justierung
