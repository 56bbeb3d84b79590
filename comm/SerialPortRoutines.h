#pragma once
// The routines under the serial ports of both instrument series (CSerialPort): the line parameters
// from the settings, setting up the line after a change, sending the send buffer, the settings
// section, purging, telling a failed transfer, and wrapping a failure with the operation's text.

#include "comm/CInterface.h"
#include "comm/CInterfaceSettings.h"
#include "platform/SerialLine.h"

#include <cstdint>
#include <string>

namespace serialport {

// printf into a text (at most 255 characters).
std::string format(const char* fmt, ...);

// The monitor window's title: port name, ": ", baud rate, "Baud".
std::string title(const CInterfaceSettings& settings);

// Sets the settings' baud rate, data bits, parity and stop bits on `line`, without handshake and with
// both modem lines off; `dcb` keeps what was asked. False with `error` (an errno) when refused.
bool applyLineSettings(platform::SerialLine& line, const CInterfaceSettings& settings,
                       platform::LineSettings& dcb, int& error);

// The ports' initDCB: applies the port's settings to its line (a refusal goes to CheckApiResult as
// "CSerial::initDCB()"), retitles the monitor and gives the converters their 100 ms. False without a
// line or when the line refused.
bool initLine(CInterface& port, platform::SerialLine* line, platform::LineSettings& dcb);

// setSettings' copy: port name, interface type and line parameters; protocol and block flags stay.
void takeLineSettings(CInterfaceSettings& own, const CInterfaceSettings& from);

// Writes the port's section of the main window's settings store and flushes it.
void saveSettings(const CInterfaceSettings& settings);

// Discards both directions of the line; false without a line.
bool purge(platform::SerialLine* line);

// The ports' send: writes the first `count` bytes of the port's send buffer in one call or byte by
// byte (the settings' sendBlock), logs them to the port's monitor, refuses a count beyond the buffer
// and raises the code-3 record of an incomplete write with throwOnError. Wrapped with text 528.
bool send(CInterface& port, platform::SerialLine* line, int count, bool throwOnError, std::uint8_t tag);

// Why a read or write on a line failed, in words of the user's language (an errno value in).
std::string lineFailureText(int error);

// A read or write on the port's line failed with `error` (an errno value) and no exception takes the
// failure to the caller. The system's report ("WriteFile()" / "ReadFile()" and their caption) goes
// to the trace; the user is told once per line, in their language: the operation's text (528
// sending, 529 receiving), the port and the reason. Later failures of the same line are traced only.
// A line that has gone is told once per path, on the user-interface thread in the box that names
// every listed instrument on it (SProjectManager::TellLineGone); met on a worker, it is queued there
// ahead of whatever the worker shows next.
void reportTransferFailure(CInterface& port, platform::SerialLine* line, const std::string& call,
                           int textNumber, int error);

// The same failure raised instead: the code-3 record with the port and the reason in the user's
// language. The caller tells it, so the line counts as told; but a line that has gone is told here
// first, on the user-interface thread (queued there from a worker), when an instrument listed on it
// can be named: an operation's message then follows the line-gone box, as it does when the loss is
// met while a reply is awaited.
[[noreturn]] void raiseTransferFailure(CInterface& port, platform::SerialLine* line, const std::string& call,
                                       int textNumber, int error);

// Inside a catch: throws the caught failure on with a record of text `textNumber` appended (a chain),
// or as a new chain starting with that text; a plain integer (the ports' repeat limits) goes on as it is.
[[noreturn]] void rethrowWrapped(const CInterface& port, int textNumber);

} // namespace serialport
