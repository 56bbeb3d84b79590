/*
 * Serves a pty's master side on one thread and gives that thread waits that stop() can cut short.
 * An eventfd written by stop() wakes poll and ppoll, and the atomic stopping flag tells the thread
 * to leave. Sends are paced by LineTiming, so each byte reaches the client no sooner than its last
 * stop bit would on a real line. Bytes already overdue go out together.
 */
#include "sim/PtyServer.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {

PtyServer::~PtyServer() {
    stop();
}

bool PtyServer::start(const platform::LineSettings& settings, std::function<void()> serve) {
    // Set before the pty opens and kept even when opening fails; the paced sends dereference it.
    timing_.emplace(settings);
    if (!pty_.open(settings))
        return fail(pty_.lastError());
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        pty_.close();
        return fail(std::string("eventfd: ") + std::strerror(errno));
    }
    {
        std::lock_guard lock(stateMutex_);
        path_ = pty_.path();
        lastError_.clear();
    }
    // Cleared before the thread starts, so a server stopped once can run again.
    stopping_ = false;
    thread_ = std::thread(std::move(serve));
    return true;
}

void PtyServer::stop() {
    // Order: wake and join the serving thread, then close what it used.
    if (thread_.joinable()) {
        stopping_ = true;
        const std::uint64_t one = 1;
        // A non-zero eventfd counter makes it readable and ends any poll or ppoll the thread is
        // in; the write's result is ignored.
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    pty_.close();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
    std::lock_guard lock(stateMutex_);
    path_.clear();
}

bool PtyServer::fail(const std::string& text) {
    std::lock_guard lock(stateMutex_);
    lastError_ = text;
    return false;
}

std::string PtyServer::path() const {
    std::lock_guard lock(stateMutex_);
    return path_;
}

std::string PtyServer::lastError() const {
    std::lock_guard lock(stateMutex_);
    return lastError_;
}

bool PtyServer::waitForInput() {
    pollfd fds[2] = {{pty_.masterFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
        return false;
    // The wake event wins over input that arrived in the same poll.
    if (stopping_ || (fds[1].revents & POLLIN))
        return false;
    if (!(fds[0].revents & POLLIN)) {
        // A hang-up with nothing to read: keep from spinning until a client comes.
        ::usleep(10000);
        return false;
    }
    return true;
}

void PtyServer::sendPaced(const std::uint8_t* data, std::size_t size, Clock::time_point start,
                          Overrun overrun, const WaitUntil& waitUntil) {
    sendPaced(data, size, start, overrun, waitUntil, *timing_);
}

void PtyServer::sendPaced(const std::uint8_t* data, std::size_t size, Clock::time_point start,
                          Overrun overrun, const WaitUntil& waitUntil, const LineTiming& timing) {
    // Time-outs between bytes and whole-reply times then measure as they would at this speed.
    std::size_t sent = 0;
    while (sent < size) {
        if (!waitUntil(start + timing.timeOf(sent + 1)))
            return;
        const auto now = Clock::now();
        std::size_t due = sent + 1;
        // Bytes whose time has passed after a late wake go in one write: at 9600 Bd 8N1 a byte is
        // due every 1.042 ms, so waking at 4.04 ms sends bytes 1 to 3 together.
        while (due < size && start + timing.timeOf(due + 1) <= now)
            ++due;
        const ssize_t n = ::write(pty_.masterFd(), data + sent, due - sent);
        if (n < 0 && errno == EAGAIN && overrun == Overrun::LoseDue) {
            // A real line would overrun the client's full input queue.
            sent = due;
            continue;
        }
        // With LoseRest, EAGAIN ends the send and the rest is lost; EINTR and short writes retry
        // from the first unsent byte.
        if (n < 0 && errno != EINTR)
            return;
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
}

bool PtyServer::sleepUntil(Clock::time_point deadline, const std::function<void()>& onInput) {
    for (;;) {
        if (stopping())
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        const auto left = deadline - now;
        if (!onInput && left <= std::chrono::milliseconds(2)) {
            // ppoll wakes late by the scheduler's slack; a byte's pace needs the last moment exact.
            std::this_thread::sleep_until(deadline);
            continue;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {masterFd(), POLLIN, 0}};
        // Without onInput, ppoll watches only the wake fd and ends 1 ms early, leaving the final
        // stretch to the exact sleep above.
        const timespec ts = timespecOf(onInput ? left : left - std::chrono::milliseconds(1));
        if (::ppoll(fds, onInput ? 2 : 1, &ts, nullptr) > 0 && onInput && (fds[1].revents & POLLIN))
            onInput();
    }
}

timespec PtyServer::timespecOf(std::chrono::nanoseconds d) {
    // Clamped, so ppoll gets a zero wait instead of negative fields.
    if (d.count() < 0)
        d = std::chrono::nanoseconds(0);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(d.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(d.count() % 1000000000);
    return ts;
}

} // namespace sim
