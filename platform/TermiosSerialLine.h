#pragma once
// The serial line on a POSIX terminal device (a real port or a pty): exclusive open, termios line
// settings and the comm-port time-out rules built on poll().

#include "platform/SerialLine.h"

#include <chrono>

namespace platform {

class TermiosSerialLine : public SerialLine {
public:
    TermiosSerialLine() = default;
    ~TermiosSerialLine() override;
    TermiosSerialLine(const TermiosSerialLine&) = delete;
    TermiosSerialLine& operator=(const TermiosSerialLine&) = delete;

    bool open(const std::string& path) override;
    bool isOpen() const override { return fd_ >= 0; }
    void close() override;
    const std::string& path() const override { return path_; }

    bool configure(const LineSettings& settings) override;
    LineSettings settings() const override { return settings_; }
    bool setTimeouts(const Timeouts& timeouts) override;
    Timeouts timeouts() const override { return timeouts_; }
    bool setModemLines(bool dtr, bool rts) override;

    long write(const std::uint8_t* data, std::size_t count) override;
    long read(std::uint8_t* data, std::size_t count) override;
    bool purge(bool input, bool output) override;
    bool stillThere() override;

    int lastError() const override { return lastError_; }
    std::string lastErrorText() const override;

private:
    using Clock = std::chrono::steady_clock;

    bool fail(int error, std::string context);
    // A read or write that failed; one that found the device gone marks the line gone.
    void failTransfer(int error, std::string context);
    bool requireOpen();
    bool applySettings(const LineSettings& settings);
    // Waits for `events` until the deadline (none = forever); false on a poll error.
    bool waitFor(short events, const Clock::time_point* deadline, short& revents);

    int fd_ = -1;
    std::string path_;
    LineSettings settings_;
    Timeouts timeouts_;
    int lastError_ = 0;
    std::string lastErrorContext_;
};

} // namespace platform
