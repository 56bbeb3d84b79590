#pragma once
// Raw mode for a terminal device (a serial port or either side of a pty): bytes pass untouched, no
// echo, no line editing, framed as the line settings say. The program's serial line, the
// simulator's ptys and the tests' own clients all mean the same by "raw".

#include "platform/SerialLine.h"

namespace platform {

// What a blocking read on a terminal with nothing in it does.
enum class EmptyRead {
    ReturnsAtOnce, // VMIN 0: the caller builds its own time-outs on poll()
    WaitsForByte,  // VMIN 1: what plain tools on the other end of a pty expect
};

struct RawTerminalResult {
    enum class Step { None, Reading, Setting };
    Step failed = Step::None;
    int error = 0; // errno of the call that failed
    explicit operator bool() const { return failed == Step::None; }
    // The call that failed, for a message.
    const char* call() const { return failed == Step::Reading ? "tcgetattr" : "tcsetattr"; }
};

// A baud rate termios has no speed for sets 9600 and 1.5 stop bits set two; lineSettingsProblem()
// refuses both before a real port gets here, a pty keeps no speed or framing of its own anyway.
RawTerminalResult setRawTerminal(int fd, const LineSettings& settings, EmptyRead emptyRead);

} // namespace platform
