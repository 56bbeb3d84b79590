#pragma once
// Waiting in a test for what another thread does (a worker, the simulator): the condition is asked
// again every millisecond until it holds or the time is up. Qt tests wait with QTest::qWaitFor,
// which delivers the events their condition waits for.

#include <functional>

namespace testsupport {

// True as soon as the condition holds; false when it still did not after timeoutMs. The default is
// long because only a failing test waits it out, and a loaded machine runs the workers slowly.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 20000);

} // namespace testsupport
