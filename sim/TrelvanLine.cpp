/*
 * Runs the serving thread of one second-series line. pump() reads the pty master and cuts the
 * bytes into Incoming lines at LF, and serve() hands each one to handle(). handle() asks the
 * instrument for its answer and sends the echo and reply, paced from the moment the line's first
 * byte arrived. A WEEPROM= answer switches pump() into raw mode: takeRaw() then writes each byte
 * straight into the image and queues a rawEnd entry after the last one. The three logs are shared
 * with other threads under mutex_, while the cutting and raw-write state belongs to the serving
 * thread.
 */
#include "sim/TrelvanLine.h"

#include "platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace sim {
namespace {

// A run this long without a line feed is noise, not a command.
constexpr std::size_t kMaxLine = 1024;

// Returns at once when tracing is off, so the hex formatting costs nothing. Only the first 64
// bytes are shown: a 300-byte reply prints 64 hex pairs, then "... (300 bytes)".
void traceText(const char* what, const std::string& bytes) {
    if (!platform::traceEnabled())
        return;
    std::string line = std::string("sim second series ") + what + ":";
    // Holds the three characters of " %02X" plus the terminating NUL.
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

// Resets the cutting and raw-write state before the serving thread starts, so a restart never
// continues a half line or a bulk write left over from the previous run.
bool TrelvanLine::start(const platform::LineSettings& settings) {
    if (isRunning())
        return server_.fail("the line is already running");
    partial_.clear();
    partialStart_.reset();
    lines_.clear();
    rawRemaining_ = 0;
    afterRaw_.clear();
    return server_.start(settings, [this] { serve(); });
}

void TrelvanLine::stop() {
    // Order: wake and join the serving thread, then close what it used.
    server_.stop();
}

std::vector<TrelvanLineEntry> TrelvanLine::lineLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<TrelvanRawByte> TrelvanLine::rawLog() const {
    std::lock_guard lock(mutex_);
    return rawLog_;
}

std::string TrelvanLine::receivedBytes() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void TrelvanLine::clearLineLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
    rawLog_.clear();
    received_.clear();
}

// Reads only when the queue is empty. Lines that send() pumped in while it paced a reply are
// already queued, and they are handled before the thread waits again.
void TrelvanLine::serve() {
    while (!server_.stopping()) {
        if (lines_.empty()) {
            if (!server_.waitForInput())
                continue;
            pump();
        }
        while (!lines_.empty() && !server_.stopping()) {
            const Incoming line = std::move(lines_.front());
            lines_.pop_front();
            handle(line);
        }
    }
}

// Everything read goes into received_ before it is cut, so receivedBytes() also keeps noise and
// words that never got their line feed.
void TrelvanLine::pump() {
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(server_.masterFd(), buf, sizeof buf);
        if (n <= 0)
            return;
        {
            std::lock_guard lock(mutex_);
            received_.append(buf, static_cast<std::size_t>(n));
        }
        const auto now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            // While a bulk write is due, bytes bypass line cutting entirely, CR and LF included,
            // because they are image bytes.
            if (rawRemaining_ > 0) {
                takeRaw(static_cast<std::uint8_t>(buf[i]), now);
                continue;
            }
            // The time of a line's first byte; handle() uses it to work out the earliest moment
            // the echo may start.
            if (!partialStart_)
                partialStart_ = now;
            partial_ += buf[i];
            if (buf[i] == '\n') {
                Incoming line;
                // length counts every byte on the wire, while text drops CR LF: "GETFV\r\n" gives
                // length 7 and text "GETFV".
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

// Bytes go to consecutive addresses from rawNext_, which handle() sets to 0. WEEPROM=3 asks for
// four bytes at addresses 0 to 3, and the fourth byte queues the trailer.
void TrelvanLine::takeRaw(std::uint8_t byte, Clock::time_point when) {
    instrument_->writeImage(rawNext_++, {byte});
    {
        std::lock_guard lock(mutex_);
        rawLog_.push_back({when, byte});
    }
    if (--rawRemaining_ > 0)
        return;
    Incoming end;
    end.rawEnd = true;
    end.text = afterRaw_;
    end.delayMs = afterRawDelayMs_;
    end.firstByte = when;
    end.end = when;
    // The trailer goes through the queue like a line, so it is sent in order after any reply still
    // being handled.
    lines_.push_back(std::move(end));
}

void TrelvanLine::handle(const Incoming& line) {
    // A rawEnd entry is not a command: it reaches neither the observer nor the line log, and only
    // its text goes out, delayMs after now.
    if (line.rawEnd) {
        traceText("raw stream complete, tx", line.text);
        if (!line.text.empty())
            send(line.text, Clock::now() + std::chrono::milliseconds(line.delayMs));
        return;
    }
    traceText("rx", line.text);
    if (lineObserver_)
        lineObserver_(line.text);
    {
        std::lock_guard lock(mutex_);
        log_.push_back({line.end, line.text});
    }
    // Called with mutex_ released, as the field comment on mutex_ requires.
    const TrelvanInstrument::Answer answer = instrument_->answer(line.text);
    const std::string bytes = answer.echo + answer.reply;
    if (answer.rawBytes > 0) {
        // From now on bytes are image bytes, also those arriving while the echo goes out.
        rawRemaining_ = answer.rawBytes;
        rawNext_ = 0;
        afterRaw_ = answer.afterRaw;
        afterRawDelayMs_ = answer.afterRawDelayMs;
    }
    // An answer with neither echo nor reply sends nothing at all.
    if (bytes.empty())
        return;
    // The instrument can only echo what has arrived: nothing goes back before the line's own
    // transmission time at this speed has passed.
    const Clock::time_point earliest = line.firstByte + server_.timing().timeOf(line.length);
    // Starts at the later of now and the line's end on the wire, plus the answer's delay. A line
    // handled late, behind a long reply, goes out at once.
    send(bytes, std::max(Clock::now(), earliest) + std::chrono::milliseconds(answer.delayMs));
}

void TrelvanLine::send(const std::string& bytes, Clock::time_point start) {
    traceText("tx", bytes);
    server_.sendPaced(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), start,
                      PtyServer::Overrun::LoseDue, [this](Clock::time_point deadline) {
                          // Lines arriving during a reply get their true times.
                          return server_.sleepUntil(deadline, [this] { pump(); });
                      });
}

} // namespace sim
