/*
 * Opens a pty path as a raw termios line through platform::setRawTerminal, with the caller's
 * speed, eight data bits, no parity and two stop bits. The line can then take whole writes, reads
 * bounded by one deadline, and a flush of both directions. Each open closes any earlier descriptor
 * first, and the destructor closes the last one.
 */
#include "RawTerminalClient.h"

#include "platform/RawTerminal.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

RawTerminalClient::~RawTerminalClient() {
    close();
}

bool RawTerminalClient::open(const std::string& path, unsigned baud) {
    close();
    // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the pty from becoming
    // the test's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    const platform::LineSettings settings{baud, 8, platform::Parity::None, platform::StopBits::Two,
                                          platform::FlowControl::None};
    return bool(platform::setRawTerminal(fd_, settings, platform::EmptyRead::WaitsForByte));
}

void RawTerminalClient::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool RawTerminalClient::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Loops over partial writes; a zero or failed write returns false with the bytes from done
        // onward unsent.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

std::string RawTerminalClient::read(std::size_t count, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out;
    char buf[512];
    while (out.size() < count) {
        // The time left is measured against the one deadline set at the call, so timeoutMs bounds
        // the whole read and not each poll. A poll that times out or an empty non-blocking read
        // just loops back to here.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - out.size()));
        if (n > 0)
            out.append(buf, std::size_t(n));
    }
    return out;
}

void RawTerminalClient::purge() {
    ::tcflush(fd_, TCIOFLUSH);
}
