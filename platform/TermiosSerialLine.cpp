#include "platform/TermiosSerialLine.h"

#include "platform/RawTerminal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

using Milliseconds = std::chrono::milliseconds;

// ptys and some USB adapters have no modem lines; the ioctl then answers with one of these, which
// for us means "nothing to set" rather than a failure.
bool notApplicable(int error) {
    return error == ENOTTY || error == EINVAL;
}

// What a read or write answers once the device behind the descriptor has gone: a pulled USB adapter,
// a pty whose other end was closed. The descriptor stays dead even when the device comes back.
bool deviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

// A total budget of multiplier x bytes + constant; both 0 means none. 64 bits: the multiplier may
// be 0xFFFFFFFF in records copied from elsewhere.
bool totalDeadline(std::uint32_t multiplier, std::uint32_t constant, std::size_t count,
                   std::chrono::steady_clock::time_point start,
                   std::chrono::steady_clock::time_point& deadline) {
    if (multiplier == 0 && constant == 0)
        return false;
    const unsigned long long ms = static_cast<unsigned long long>(multiplier) * count + constant;
    const unsigned long long cap = 1ull << 40; // some 35 years, far from clock overflow
    deadline = start + Milliseconds(static_cast<long long>(std::min(ms, cap)));
    return true;
}

} // namespace

TermiosSerialLine::~TermiosSerialLine() {
    close();
}

bool TermiosSerialLine::fail(int error, std::string context) {
    lastError_ = error;
    lastErrorContext_ = std::move(context);
    return false;
}

void TermiosSerialLine::failTransfer(int error, std::string context) {
    if (deviceGone(error))
        markGone();
    fail(error, std::move(context));
}

bool TermiosSerialLine::requireOpen() {
    if (fd_ >= 0)
        return true;
    return fail(EBADF, "the serial line is not open");
}

std::string TermiosSerialLine::lastErrorText() const {
    if (lastError_ == 0)
        return {};
    const std::string system = std::strerror(lastError_);
    return lastErrorContext_.empty() ? system : lastErrorContext_ + ": " + system;
}

bool TermiosSerialLine::open(const std::string& path) {
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // EBUSY here is another holder's TIOCEXCL.
        return fail(error, error == EBUSY ? path + " is already in use" : "cannot open " + path);
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return fail(ENOTTY, path + " is not a serial port (no terminal device)");
    }
    // flock covers what TIOCEXCL does not: a second open by root or by this very process. Locks
    // belong to the open file, so two opens of one path in one process exclude each other too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error == EWOULDBLOCK ? EBUSY : error, path + " is already in use");
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && !notApplicable(errno)) {
        const int error = errno;
        ::close(fd);
        return fail(error, "cannot claim " + path);
    }
    fd_ = fd;
    path_ = path;
    clearFailureState();
    // A fresh tty is in cooked mode with echo: it would hold bytes back until a newline and send
    // the instrument's replies back to it. Raw mode with the last settings before any byte moves.
    if (!applySettings(settings_)) {
        const int error = lastError_;
        std::string context = lastErrorContext_;
        close();
        return fail(error, std::move(context));
    }
    return true;
}

void TermiosSerialLine::close() {
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

bool TermiosSerialLine::configure(const LineSettings& settings) {
    if (!requireOpen())
        return false;
    const std::string problem = lineSettingsProblem(settings);
    if (!problem.empty())
        return fail(EINVAL, problem);
    if (!applySettings(settings))
        return false;
    settings_ = settings;
    return true;
}

bool TermiosSerialLine::applySettings(const LineSettings& settings) {
    // Reads never block in the driver; the time-outs are ours, built on poll().
    const RawTerminalResult result = setRawTerminal(fd_, settings, EmptyRead::ReturnsAtOnce);
    if (result)
        return true;
    if (result.failed == RawTerminalResult::Step::Reading)
        return fail(result.error, "cannot read the line settings of " + path_);
    // A pty takes the record and ignores what it has no hardware for (parity, speed).
    if (notApplicable(result.error))
        return true;
    return fail(result.error, "cannot set the line settings of " + path_);
}

bool TermiosSerialLine::setTimeouts(const Timeouts& timeouts) {
    timeouts_ = timeouts;
    return true;
}

bool TermiosSerialLine::setModemLines(bool dtr, bool rts) {
    if (!requireOpen())
        return false;
    int dtrBit = TIOCM_DTR;
    int rtsBit = TIOCM_RTS;
    if (::ioctl(fd_, dtr ? TIOCMBIS : TIOCMBIC, &dtrBit) != 0 && !notApplicable(errno))
        return fail(errno, "cannot set DTR on " + path_);
    if (::ioctl(fd_, rts ? TIOCMBIS : TIOCMBIC, &rtsBit) != 0 && !notApplicable(errno))
        return fail(errno, "cannot set RTS on " + path_);
    return true;
}

bool TermiosSerialLine::waitFor(short events, const Clock::time_point* deadline, short& revents) {
    revents = 0;
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = *deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return true;
            // Rounded up, so that a wait never ends just short of the deadline and spins.
            const auto ms = std::chrono::ceil<Milliseconds>(left).count();
            timeoutMs = static_cast<int>(std::min<long long>(ms, INT_MAX));
        }
        pollfd pfd{fd_, events, 0};
        const int ready = ::poll(&pfd, 1, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, "cannot wait on " + path_);
        }
        revents = pfd.revents;
        return true;
    }
}

long TermiosSerialLine::write(const std::uint8_t* data, std::size_t count) {
    if (!requireOpen())
        return -1;
    Clock::time_point deadline;
    const bool limited = totalDeadline(timeouts_.writeTotalMultiplier, timeouts_.writeTotalConstant, count,
                                       Clock::now(), deadline);
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(fd_, data + sent, count - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            failTransfer(errno, "cannot write to " + path_);
            return -1;
        }
        if (limited && Clock::now() >= deadline) {
            // Not an error for the caller's count, but the reason is kept for the trace.
            fail(ETIMEDOUT, "write to " + path_ + " ran out of time");
            break;
        }
        short revents = 0;
        if (!waitFor(POLLOUT, limited ? &deadline : nullptr, revents))
            return -1;
        if ((revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLOUT)) {
            failTransfer(EIO, "the line " + path_ + " is gone");
            return -1;
        }
    }
    return static_cast<long>(sent);
}

long TermiosSerialLine::read(std::uint8_t* data, std::size_t count) {
    if (!requireOpen())
        return -1;
    if (count == 0)
        return 0;
    const Timeouts t = timeouts_;
    const bool atOnce = t.readInterval == Timeouts::kReturnImmediately && t.readTotalMultiplier == 0 &&
                        t.readTotalConstant == 0;
    Clock::time_point totalEnd;
    const bool hasTotal =
        totalDeadline(t.readTotalMultiplier, t.readTotalConstant, count, Clock::now(), totalEnd);
    // kReturnImmediately with a total budget has no "at once" meaning; as a gap it is 49 days.
    const bool hasInterval = t.readInterval != 0 && !atOnce;

    std::size_t got = 0;
    Clock::time_point lastByte;
    // A hung-up terminal polls readable and reads empty for ever: once it said so, the next empty
    // read ends the wait (what came before the hang-up has been read by then).
    bool hungUp = false;
    for (;;) {
        const ssize_t n = ::read(fd_, data + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            lastByte = Clock::now();
            if (got == count)
                return static_cast<long>(got);
            continue;
        }
        // With VMIN and VTIME 0 an empty tty reads 0 rather than EAGAIN; both mean "nothing yet".
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            failTransfer(errno, "cannot read from " + path_);
            return -1;
        }
        if (hungUp) {
            failTransfer(EIO, "the line " + path_ + " is gone");
            return -1;
        }
        if (atOnce)
            return static_cast<long>(got);

        bool limited = hasTotal;
        Clock::time_point deadline = totalEnd;
        // The gap is measured from the last byte, and only once the first one has come.
        if (hasInterval && got > 0) {
            const auto gapEnd = lastByte + Milliseconds(t.readInterval);
            deadline = limited ? std::min(deadline, gapEnd) : gapEnd;
            limited = true;
        }
        if (limited && Clock::now() >= deadline)
            return static_cast<long>(got);
        short revents = 0;
        if (!waitFor(POLLIN, limited ? &deadline : nullptr, revents))
            return -1;
        if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
            if (!(revents & POLLIN)) {
                failTransfer(EIO, "the line " + path_ + " is gone");
                return -1;
            }
            hungUp = true;
        }
    }
}

bool TermiosSerialLine::stillThere() {
    if (isGone() || fd_ < 0)
        return !isGone();
    // A hung-up terminal (a pulled adapter, a pty whose other end closed) says so at once.
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
        markGone();
    return !isGone();
}

bool TermiosSerialLine::purge(bool input, bool output) {
    if (!requireOpen())
        return false;
    if (!input && !output)
        return true;
    const int queue = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    if (::tcflush(fd_, queue) != 0)
        return fail(errno, "cannot purge " + path_);
    return true;
}

} // namespace platform
