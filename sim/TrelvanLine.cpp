#include "sim/TrelvanLine.h"

#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {
namespace {

// A run this long without a line feed is noise, not a command.
constexpr std::size_t kMaxLine = 1024;

timespec toTimespec(std::chrono::nanoseconds d) {
    if (d.count() < 0)
        d = std::chrono::nanoseconds(0);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(d.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(d.count() % 1000000000);
    return ts;
}

void traceText(const char* what, const std::string& bytes) {
    if (!platform::traceEnabled())
        return;
    std::string line = std::string("sim second series ") + what + ":";
    char hex[4];
    for (unsigned char b : bytes.substr(0, 64)) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    if (bytes.size() > 64)
        line += " ... (" + std::to_string(bytes.size()) + " bytes)";
    platform::trace(line);
}

} // namespace

platform::LineSettings TrelvanLine::defaultSettings() {
    return {9600, 8, platform::Parity::None, platform::StopBits::Two, platform::FlowControl::None};
}

TrelvanLine::TrelvanLine(std::shared_ptr<TrelvanInstrument> instrument)
    : instrument_(std::move(instrument)) {}

TrelvanLine::~TrelvanLine() {
    stop();
}

bool TrelvanLine::start(const platform::LineSettings& settings) {
    auto fail = [this](const std::string& text) {
        std::lock_guard lock(mutex_);
        lastError_ = text;
        pty_.close();
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
        wakeFd_ = -1;
        return false;
    };
    if (isRunning())
        return fail("the line is already running");
    timing_.emplace(settings);
    if (!pty_.open(settings))
        return fail(pty_.lastError());
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return fail(std::string("eventfd: ") + std::strerror(errno));
    stopping_ = false;
    partial_.clear();
    partialStart_.reset();
    lines_.clear();
    {
        std::lock_guard lock(mutex_);
        path_ = pty_.path();
        lastError_.clear();
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

void TrelvanLine::stop() {
    // Order: wake and join the serving thread, then close what it used.
    if (thread_.joinable()) {
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    pty_.close();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
    std::lock_guard lock(mutex_);
    path_.clear();
}

std::string TrelvanLine::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::string TrelvanLine::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::vector<TrelvanLineEntry> TrelvanLine::lineLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void TrelvanLine::clearLineLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void TrelvanLine::serve() {
    while (!stopping_) {
        if (lines_.empty()) {
            pollfd fds[2] = {{pty_.masterFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (stopping_ || (fds[1].revents & POLLIN))
                break;
            if (!(fds[0].revents & POLLIN)) {
                // A hang-up with nothing to read: keep from spinning until a client comes.
                ::usleep(10000);
                continue;
            }
            pump();
        }
        while (!lines_.empty() && !stopping_) {
            const Incoming line = std::move(lines_.front());
            lines_.pop_front();
            handle(line);
        }
    }
}

void TrelvanLine::pump() {
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(pty_.masterFd(), buf, sizeof buf);
        if (n <= 0)
            return;
        const auto now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            if (!partialStart_)
                partialStart_ = now;
            partial_ += buf[i];
            if (buf[i] == '\n') {
                Incoming line;
                line.length = partial_.size();
                line.text = partial_.substr(0, partial_.size() - 1);
                if (!line.text.empty() && line.text.back() == '\r')
                    line.text.pop_back();
                line.firstByte = *partialStart_;
                line.end = now;
                lines_.push_back(std::move(line));
                partial_.clear();
                partialStart_.reset();
            } else if (partial_.size() > kMaxLine) {
                partial_.clear();
                partialStart_.reset();
            }
        }
    }
}

void TrelvanLine::handle(const Incoming& line) {
    traceText("rx", line.text);
    {
        std::lock_guard lock(mutex_);
        log_.push_back({line.end, line.text});
    }
    const TrelvanInstrument::Answer answer = instrument_->answer(line.text);
    const std::string bytes = answer.echo + answer.reply;
    if (bytes.empty())
        return;
    // The instrument can only echo what has arrived: nothing goes back before the line's own
    // transmission time at this speed has passed.
    const Clock::time_point earliest = line.firstByte + timing_->timeOf(line.length);
    send(bytes, std::max(Clock::now(), earliest) + std::chrono::milliseconds(answer.delayMs));
}

void TrelvanLine::send(const std::string& bytes, Clock::time_point start) {
    traceText("tx", bytes);
    // Each byte is handed over when its last stop bit would have arrived on a real line.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!waitUntil(start + timing_->timeOf(sent + 1)))
            return;
        const auto now = Clock::now();
        std::size_t due = sent + 1;
        while (due < bytes.size() && start + timing_->timeOf(due + 1) <= now)
            ++due;
        const ssize_t n = ::write(pty_.masterFd(), bytes.data() + sent, due - sent);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return; // nobody reads the slave side: the rest is lost like on an open line
        if (n < 0 && errno == EAGAIN) {
            // The client's input queue is full; a real line would overrun. Drop what is due.
            sent = due;
            continue;
        }
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
}

bool TrelvanLine::waitUntil(Clock::time_point deadline) {
    for (;;) {
        if (stopping_)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {pty_.masterFd(), POLLIN, 0}};
        const timespec ts = toTimespec(deadline - now);
        if (::ppoll(fds, 2, &ts, nullptr) > 0 && (fds[1].revents & POLLIN))
            pump();
    }
}

} // namespace sim
