#pragma once
// The one rule for a timer whose tick reads or writes an instrument (a page's live values, a tuning
// window's readings, a zoom window's set-point): the tick talks to the instrument only while it is
// switched on. What the tick throws is judged as polling judges a poll:
// - a missed, short or corrupt reply on a line that is still there is a missed reading: the tick's
//   fields keep what they show, nothing is shown;
// - a line that has gone, an instrument that gave up (code 3) or the port's limit of repeated faults
//   (the integer) switches the instrument off, as polling would: the port's line-gone box was the one
//   message of a gone line; an instrument that stopped answering gets polling's switch-off box, once.
//   Its timers leave it alone from then on, until the user switches it on again;
// - anything else (a refusal, a value that cannot be read) goes to the exceptions window as any
//   handler's failure does.
// Every timer connection of the program is listed in the suite EveryTimerThroughAGoneLine, which
// fails on one it does not know: a new timer that talks to an instrument ticks through here.

#include <exception>
#include <functional>
#include <memory>
#include <string>

class CDeviceNew;

// Runs `tick` for `device` under the rule above; returns whether the tick ran to its end. A tick
// without an instrument (none selected) runs as it is.
bool RunInstrumentTick(const std::shared_ptr<CDeviceNew>& device, const std::string& handlerClass,
                       const std::function<void()>& tick);

// After a window that held the instrument (the tuning window, with polling off meanwhile): the
// instrument is judged at once as polling would judge it over its next readings. `read` runs under
// the rule above until it goes through (true), until the instrument is switched off (the port's limit
// of missed replies reached, or its line gone; told once: false). A failure that is no matter of the
// line (a refusal) is an answer: true, and the caller's own reads meet it. A missed reply alone decides
// nothing: the port counts it towards its limit, so that the tries end within that limit.
// `failureTold`: a recording's notice has already told that the instrument failed; switched off, it
// gets no box of its own.
bool SettleInstrument(const std::shared_ptr<CDeviceNew>& device, const std::string& handlerClass,
                      const std::function<void()>& read, bool failureTold = false);

// Whether the rule above takes `failure` as a matter of the line (a missed reading, or the instrument
// switched off) rather than as a handler's failure for the exceptions window.
bool IsLineFailureOfATick(const std::exception_ptr& failure);
