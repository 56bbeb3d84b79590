#pragma once
// A pseudo-terminal whose master side one thread serves, as a simulated line needs it: start()
// opens the pty and runs the thread, stop() wakes and joins it before closing what it used, and the
// thread waits for input and sends at the line's pace through it. start(), stop() and fail() belong
// to the owner, path() and lastError() to any thread; the rest is for the serving thread.

#include "platform/SerialLine.h"
#include "sim/LineTiming.h"
#include "sim/PseudoTerminal.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sim {

class PtyServer {
public:
    using Clock = std::chrono::steady_clock;
    // False when the line is stopping.
    using WaitUntil = std::function<bool(Clock::time_point deadline)>;

    // What a paced send does when the client's input queue is full and the pty refuses bytes.
    enum class Overrun {
        LoseRest, // the rest is lost, as on a line nobody listens to
        LoseDue,  // only the bytes due now are lost; the rest follows at the line's pace
    };

    PtyServer() = default;
    ~PtyServer(); // stops and joins
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pty and runs `serve` on the serving thread; false with lastError() set when it could
    // not. Refuses nothing itself: the owner does not start a running server.
    bool start(const platform::LineSettings& settings, std::function<void()> serve);
    void stop();
    // Notes the owner's own reason for not starting as the last error; false, for `return fail(...)`.
    bool fail(const std::string& text);
    bool isRunning() const { return thread_.joinable(); }
    // The slave side's device path; empty while stopped.
    std::string path() const;
    std::string lastError() const;

    bool stopping() const { return stopping_; }
    int masterFd() const { return pty_.masterFd(); }
    // Readable once stop() is under way, so that waits in poll() end at once.
    int wakeFd() const { return wakeFd_; }
    const LineTiming& timing() const { return *timing_; }

    // Waits until the master side has bytes (true); false when stop() woke it or nothing came.
    bool waitForInput();
    // Hands the bytes to the pty each when its last stop bit would have arrived on a real line, the
    // first not before `start`; `waitUntil` does the waiting and ends the send when it says false.
    void sendPaced(const std::uint8_t* data, std::size_t size, Clock::time_point start, Overrun overrun,
                   const WaitUntil& waitUntil);
    // The same at the pace of another line: a peer that switches the line's speed (a bootloader).
    void sendPaced(const std::uint8_t* data, std::size_t size, Clock::time_point start, Overrun overrun,
                   const WaitUntil& waitUntil, const LineTiming& timing);

    // Waits on the serving thread until the deadline (true), ending at once when stop() wakes it
    // (false). Given onInput, input arriving meanwhile is handed to it at once (a line that must note
    // when its client's bytes came, even while it sends); otherwise it waits for the next read.
    bool sleepUntil(Clock::time_point deadline, const std::function<void()>& onInput = {});

    // A wait for ppoll(); negative durations wait not at all.
    static timespec timespecOf(std::chrono::nanoseconds d);

private:
    std::optional<LineTiming> timing_;
    PseudoTerminal pty_;
    int wakeFd_ = -1;
    // Guards the copies of the path and the last error that other threads read.
    mutable std::mutex stateMutex_;
    std::string path_;
    std::string lastError_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace sim
