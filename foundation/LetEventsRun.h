#pragma once
// The one way code that works on a line lets the user-interface thread's pending events run (a wait
// that keeps the window painting, a scan between its addresses, a worker's stop): the window repaints
// and its timers tick, but no click may start other line work meanwhile. The shell installs the rule
// that makes every such pass part of a line operation (CLineOperation); without it the events just
// run. Every place that lets events run goes through here; a test lists the program's calls.

#include <functional>

// Lets the pending events run once, on the user-interface thread under the installed rule; elsewhere
// it does what the screen does off its thread.
void LetEventsRun();

// Runs the pass it is given; installed once by the shell.
using EventsPassRule = std::function<void(const std::function<void()>& pass)>;
void SetEventsPassRule(EventsPassRule rule);
