#pragma once
// The line of one simulated second-series instrument: a pty of its own, served by a thread that
// cuts the incoming bytes into lines at LF (a CR before it is dropped), logs each line and sends
// back the instrument's echo and reply at the pace of the line speed. start() and stop() belong to
// the owner; every other member may be called from any thread while the line runs.

#include "platform/SerialLine.h"
#include "sim/LineTiming.h"
#include "sim/PtyServer.h"
#include "sim/TrelvanInstrument.h"
#include "sim/TrelvanLineEntry.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class TrelvanLine {
public:
    using Clock = std::chrono::steady_clock;

    // The second series' port settings when nothing else is configured: 9600 Bd, 8N2.
    static platform::LineSettings defaultSettings();

    explicit TrelvanLine(std::shared_ptr<TrelvanInstrument> instrument);
    ~TrelvanLine(); // stops and joins
    TrelvanLine(const TrelvanLine&) = delete;
    TrelvanLine& operator=(const TrelvanLine&) = delete;

    // Opens the pty and starts serving; false with lastError() set when it could not.
    bool start(const platform::LineSettings& settings = defaultSettings());
    void stop();
    bool isRunning() const { return server_.isRunning(); }
    // The slave side's device path to open; empty while stopped.
    std::string path() const { return server_.path(); }
    std::string lastError() const { return server_.lastError(); }

    TrelvanInstrument& instrument() { return *instrument_; }

    // Every line received, answered or not, oldest first.
    std::vector<TrelvanLineEntry> lineLog() const;
    // Every raw byte of the bulk writes, oldest first; they are not lines and not in the line log.
    std::vector<TrelvanRawByte> rawLog() const;
    // Every byte that came, as it came: also what never made a line (a word without its line feed).
    std::string receivedBytes() const;
    // Clears the three logs.
    void clearLineLog();

    // For tests: runs on the serving thread with each line received, before it is logged and
    // answered. Set it before start().
    void setLineObserver(std::function<void(const std::string& line)> observer) {
        lineObserver_ = std::move(observer);
    }

private:
    struct Incoming {
        std::string text;
        Clock::time_point firstByte;
        Clock::time_point end;
        std::size_t length = 0; // bytes on the line, CR LF included
        bool rawEnd = false;    // not a line: a bulk write's stream is complete, `text` goes back
        unsigned delayMs = 0;   // after the stream, so much later than at once
    };

    void serve();
    // Reads what the master side has and cuts it into complete lines.
    void pump();
    // One raw byte of a bulk write into the image; the last one queues what goes back after it.
    void takeRaw(std::uint8_t byte, Clock::time_point when);
    void handle(const Incoming& line);
    void send(const std::string& bytes, Clock::time_point start);

    const std::shared_ptr<TrelvanInstrument> instrument_;

    // Guards the logs; never held across I/O or a call into the instrument.
    mutable std::mutex mutex_;
    std::function<void(const std::string&)> lineObserver_;
    std::vector<TrelvanLineEntry> log_;
    std::vector<TrelvanRawByte> rawLog_;
    std::string received_;

    // Used by the serving thread only, and set by start() before it runs.
    std::string partial_;
    std::optional<Clock::time_point> partialStart_;
    std::deque<Incoming> lines_;
    // A bulk write in progress: raw bytes still due, the next image address, what follows them.
    std::size_t rawRemaining_ = 0;
    std::size_t rawNext_ = 0;
    std::string afterRaw_;
    unsigned afterRawDelayMs_ = 0;
    PtyServer server_;
};

} // namespace sim
