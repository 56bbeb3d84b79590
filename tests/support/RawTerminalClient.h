#pragma once
// A plain termios client of a pty, for tests that talk to a simulated line byte by byte without the
// program's serial classes: raw 8-bit characters, the speed asked for, reads with a deadline.

#include <string>

class RawTerminalClient {
public:
    RawTerminalClient() = default;
    ~RawTerminalClient();
    RawTerminalClient(const RawTerminalClient&) = delete;
    RawTerminalClient& operator=(const RawTerminalClient&) = delete;

    // Opens the path raw at the baud rate with 8 data bits, no parity and two stop bits.
    bool open(const std::string& path, unsigned baud = 9600);
    void close();

    bool write(const std::string& bytes);
    // Reads until `count` bytes have come or `timeoutMs` have passed since the call.
    std::string read(std::size_t count, int timeoutMs);
    // Discards what has come and not been read.
    void purge();

private:
    int fd_ = -1;
};
