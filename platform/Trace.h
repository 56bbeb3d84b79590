#pragma once
// The debugger channel: lines with the calling thread's id go to stderr or to a log file.
// Off unless TARVO_TRACE is set ("1" or "stderr" for stderr, anything else is a file path).

#include <string>

namespace platform {

bool traceEnabled();
void trace(const std::string& text);
// Tests switch the sink on and off; an empty target means off.
void setTraceTarget(const std::string& target);

} // namespace platform
