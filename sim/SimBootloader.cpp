/*
 * Runs the loader dialogue of a simulated instrument on the bus thread. `attach` registers
 * `takeOver` with the bus; `takeOver` decides for each frame whether the loader claims the line,
 * and if so `session` loops over reads from the pty, handing input to `commands` in the Command
 * phase and to `imageBytes` in the Image phase until "RUN\n" or until the bus stops. Settings, the
 * entry window, the in-loader flag and the logs are shared with test threads under `mutex_`, while
 * the phase, counters and image being received belong to the session alone. Each step reads
 * `settings()` afresh, so `configure` takes effect at the next step. Replies are paced by the
 * loader's own line timing, but XON and XOFF are written at once.
 */
#include "sim/SimBootloader.h"

#include "platform/Trace.h"
#include "sim/PtyServer.h"
#include "sim/SimBus.h"

#include <algorithm>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace sim {
namespace {

constexpr char kWakeWord[] = "QAX";
constexpr std::size_t kWakeWordLength = 3;
constexpr char kCrLf[] = "\r\n";
// Input that holds neither a wake word nor a line end is noise; a wake word split over two reads
// still needs its first two bytes kept.
constexpr std::size_t kMaxPending = 256;

// These settings feed `timing_`, so `send` paces every reply by them whatever line settings the
// bus itself was started with.
platform::LineSettings loaderLine() {
    return {57600, 8, platform::Parity::None, platform::StopBits::One, platform::FlowControl::XonXoff};
}

} // namespace

SimBootloader::SimBootloader(BootloaderSettings settings)
    : timing_(loaderLine()), settings_(std::move(settings)) {
    // With `startInLoader` set, `takeOver` skips the window and wake-word check, so the first
    // frame on the bus already starts a session.
    inLoader_ = settings_.startInLoader;
}

void SimBootloader::configure(const BootloaderSettings& settings) {
    std::lock_guard lock(mutex_);
    // Starting in the loader is a state of the instrument, not a step: it takes effect at once.
    if (settings.startInLoader && !settings_.startInLoader)
        inLoader_ = true;
    // Clearing `startInLoader` does not take the instrument out of the loader; only "RUN\n" clears
    // `inLoader_`.
    settings_ = settings;
}

BootloaderSettings SimBootloader::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void SimBootloader::attach(SimBus& bus, RunHandler onRun) {
    onRun_ = std::move(onRun);
    // A weak pointer keeps the bus's stored takeover from keeping the loader alive; once the
    // loader is gone the lambda returns false and the bus answers Modbus as usual. The object must
    // be owned by a `shared_ptr`, otherwise `weak_from_this` is empty and the loader never takes
    // the line.
    std::weak_ptr<SimBootloader> self = weak_from_this();
    bus.addLineTakeover([self](const std::vector<std::uint8_t>& frame, PtyServer& line) {
        auto loader = self.lock();
        return loader && loader->takeOver(frame, line);
    });
}

void SimBootloader::softResetAnswered() {
    std::lock_guard lock(mutex_);
    // Each answered soft reset restarts the window from now; with `noLoader` no window opens at
    // all.
    if (!settings_.noLoader)
        windowEnd_ = Clock::now() + settings_.window;
}

bool SimBootloader::inLoader() const {
    std::lock_guard lock(mutex_);
    return inLoader_;
}

std::vector<BootloaderLogEntry> SimBootloader::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> SimBootloader::received() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> in;
    for (const auto& entry : log_)
        if (entry.direction == BootloaderLogEntry::Direction::In)
            in.push_back(entry.bytes);
    return in;
}

std::vector<std::uint8_t> SimBootloader::image() const {
    std::lock_guard lock(mutex_);
    return lastImage_;
}

// Only the logged history and the last finished image are cleared; an image still being received
// in `image_` is kept.
void SimBootloader::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
    lastImage_.clear();
}

// The trace shows only the direction and the byte count, never the bytes themselves.
void SimBootloader::logEntry(BootloaderLogEntry::Direction direction, std::string bytes) {
    if (platform::traceEnabled())
        platform::trace(std::string("sim loader ") +
                        (direction == BootloaderLogEntry::Direction::In ? "rx " : "tx ") +
                        std::to_string(bytes.size()) + " bytes");
    std::lock_guard lock(mutex_);
    log_.push_back({Clock::now(), direction, std::move(bytes)});
}

// ------------------------------------------------------------------------------------------------
// Entry

bool SimBootloader::takeOver(const std::vector<std::uint8_t>& frame, PtyServer& line) {
    std::string input(frame.begin(), frame.end());
    {
        std::lock_guard lock(mutex_);
        if (settings_.noLoader)
            return false;
        if (!inLoader_) {
            // Outside an open window, or inside one but without the wake word, the frame is left
            // to the bus so Modbus is still answered.
            const bool watching = windowEnd_ && Clock::now() < *windowEnd_;
            if (!watching || input.find(kWakeWord) == std::string::npos)
                return false;
            inLoader_ = true;
        }
        // Closing the window on entry means that after "RUN\n" a new soft reset is needed before
        // "QAX" works again.
        windowEnd_.reset();
    }
    // The whole frame, including any bytes before the wake word, becomes the session's first
    // input; the bus thread is held here until the session ends.
    session(std::move(input), line);
    return true;
}

// ------------------------------------------------------------------------------------------------
// The session

void SimBootloader::session(std::string pending, PtyServer& line) {
    // Counters start over for each session, so `answerFrom` and `refusedUpdates` count from this
    // entry into the loader.
    phase_ = Phase::Command;
    wakeWords_ = 0;
    splitPending_ = false;
    updates_ = 0;
    while (!line.stopping()) {
        // Image bytes are taken before commands are parsed, so when `imageSize` ends the image in
        // the middle of a read, the leftover bytes are parsed as commands in the same pass.
        if (phase_ == Phase::Image)
            imageBytes(pending, line);
        if (phase_ == Phase::Command && !commands(pending, line))
            return;
        std::optional<Clock::time_point> deadline;
        // Only the Image phase has a deadline; in the Command phase `readUntil` waits until input
        // arrives or the bus is woken.
        if (phase_ == Phase::Image)
            deadline = lastImageByte_ + settings().imageGap;
        std::string more = readUntil(deadline, line);
        // An empty read past the deadline ends the image by its gap: with `imageGap` at 300 ms and
        // the last byte at t, no byte by t+300 ms calls `endImage`.
        if (more.empty() && phase_ == Phase::Image && deadline && Clock::now() >= *deadline)
            endImage(line);
        pending += more;
    }
}

bool SimBootloader::commands(std::string& pending, PtyServer& line) {
    for (;;) {
        const std::size_t wake = pending.find(kWakeWord);
        const std::size_t end = pending.find('\n');
        // A wake word is handled before the first line end that follows it: "xQAXUPDATE\n" logs
        // "x", then "QAX", then the line "UPDATE\n".
        if (wake != std::string::npos && (end == std::string::npos || wake < end)) {
            if (wake > 0)
                logEntry(BootloaderLogEntry::Direction::In, pending.substr(0, wake));
            logEntry(BootloaderLogEntry::Direction::In, kWakeWord);
            pending.erase(0, wake + kWakeWordLength);
            wakeWord(line);
            continue;
        }
        if (end == std::string::npos)
            break;
        // The line keeps its "\n" and must match exactly, so for example "UPDATE\r\n" counts as an
        // unknown line and is ignored.
        const std::string text = pending.substr(0, end + 1);
        pending.erase(0, end + 1);
        logEntry(BootloaderLogEntry::Direction::In, text);
        if (text == "UPDATE\n") {
            updateCommand(line);
            if (phase_ == Phase::Image) {
                // What came before "SEND FILE" went out is no image.
                if (!pending.empty())
                    logEntry(BootloaderLogEntry::Direction::In, pending);
                pending.clear();
                return true;
            }
        } else if (text == "RUN\n") {
            // With `noRunReply` the line is logged and nothing else happens: the loader stays and
            // keeps reading.
            if (settings().noRunReply)
                continue;
            send(std::string("RUN") + kCrLf, line);
            // The version word is read before the flag is cleared, and `onRun_` runs after the
            // lock is released, so the handler may call back into this object.
            const auto versionWord = settings().versionAfterRun;
            {
                std::lock_guard lock(mutex_);
                inLoader_ = false;
            }
            if (onRun_)
                onRun_(versionWord);
            return false;
        }
        // A lone "\n" and anything else: the loader waits for a command it knows.
    }
    // When pending input grows too long without a line end, all but its last two bytes are logged
    // and dropped. Those two bytes could be the start of a wake word split across reads: 300 bytes
    // pending leaves 2.
    if (pending.size() > kMaxPending) {
        logEntry(BootloaderLogEntry::Direction::In,
                 pending.substr(0, pending.size() - (kWakeWordLength - 1)));
        pending.erase(0, pending.size() - (kWakeWordLength - 1));
    }
    return true;
}

void SimBootloader::wakeWord(PtyServer& line) {
    const BootloaderSettings s = settings();
    ++wakeWords_;
    // With `answerFrom` at 3, the first two wake words get no answer and the third is answered.
    if (wakeWords_ < s.answerFrom)
        return;
    const std::string rest = "LOADER" + s.version + kCrLf;
    // With `splitAnswer`, one answered wake word gets "BOOT" and the next gets the rest; a rest
    // that is already owed is still sent even if `splitAnswer` has since been turned off.
    if (splitPending_) {
        splitPending_ = false;
        send(rest, line);
    } else if (s.splitAnswer) {
        splitPending_ = true;
        send("BOOT", line);
    } else {
        send("BOOT" + rest, line);
    }
}

void SimBootloader::updateCommand(PtyServer& line) {
    const BootloaderSettings s = settings();
    // Refusals also count in `updates_`: with `refusedUpdates` at 2, the third "UPDATE\n" is the
    // one that erases.
    if (updates_ < s.refusedUpdates) {
        ++updates_;
        send(s.refusal + kCrLf, line);
        return;
    }
    ++updates_;
    if (!line.sleepUntil(Clock::now() + s.eraseTime))
        return;
    // What the sender wrote while the flash was erased is not part of the image.
    std::string meanwhile;
    // With a deadline of now, each read takes only what is already waiting; the loop stops at the
    // first read that returns nothing.
    for (std::string more; !(more = readUntil(Clock::now(), line)).empty();)
        meanwhile += more;
    if (!meanwhile.empty())
        logEntry(BootloaderLogEntry::Direction::In, meanwhile);

    std::string reply = std::string("ERASING DONE") + kCrLf + "SET XON/XOFF" + kCrLf;
    if (s.noSendFile) {
        send(reply, line);
        return;
    }
    image_.clear();
    sinceXoff_ = 0;
    xoffHeld_ = false;
    // `holdXoffAfter` of 0 sends XOFF before "SEND FILE"; because `xoffHeld_` is then set, the
    // per-block XOFFs and the confirmation are skipped for this image.
    if (s.holdXoffAfter && *s.holdXoffAfter == 0) {
        // Ahead of the request, so that the sender is held before it can write a byte.
        send(reply, line);
        sendNow(kXoff, line);
        xoffHeld_ = true;
        reply.clear();
    }
    send(reply + "SEND FILE" + kCrLf, line);
    phase_ = Phase::Image;
    // The gap is timed from the request, so a sender that never writes ends the image after
    // `imageGap` with no bytes.
    imageStart_ = lastImageByte_ = Clock::now();
}

void SimBootloader::imageBytes(std::string& pending, PtyServer& line) {
    if (pending.empty())
        return;
    const BootloaderSettings s = settings();
    std::size_t take = pending.size();
    if (s.imageSize > 0)
        take = std::min(take, s.imageSize - std::min(s.imageSize, image_.size()));
    image_.insert(image_.end(), pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(take));
    pending.erase(0, take);
    lastImageByte_ = Clock::now();
    // Once this hold is set, no XON ever follows it.
    if (!xoffHeld_ && s.holdXoffAfter && image_.size() >= *s.holdXoffAfter) {
        sendNow(kXoff, line);
        xoffHeld_ = true;
    }
    if (!xoffHeld_ && s.xoffEvery > 0) {
        // The flash takes a block at a time; the sender waits meanwhile.
        sinceXoff_ += take;
        // One read can span several blocks: with `xoffEvery` at 1024 and 2500 bytes taken, two
        // XOFF/XON pairs go out and `sinceXoff_` is left at 452.
        while (sinceXoff_ >= s.xoffEvery) {
            sinceXoff_ -= s.xoffEvery;
            sendNow(kXoff, line);
            // If the bus stops during the pause, the session returns without sending XON.
            if (!line.sleepUntil(Clock::now() + s.xoffPause))
                return;
            sendNow(kXon, line);
            // Its own hold is no gap of the sender's: the gap runs from the XON.
            lastImageByte_ = Clock::now();
        }
    }
    if (s.imageSize > 0 && image_.size() >= s.imageSize)
        endImage(line);
}

void SimBootloader::endImage(PtyServer& line) {
    phase_ = Phase::Command;
    {
        std::lock_guard lock(mutex_);
        // Readers of `image()` get a copy made under the lock, because `image_` itself is only
        // touched on the bus thread.
        lastImage_ = image_;
    }
    logEntry(BootloaderLogEntry::Direction::In, std::string(image_.begin(), image_.end()));
    const BootloaderSettings s = settings();
    if (s.noConfirmation || xoffHeld_)
        return;
    if (s.confirmationRest.empty()) {
        send(s.confirmation + kCrLf, line);
        return;
    }
    // The confirmation goes without its line end, and the rest follows after
    // `confirmationRestAfter`.
    send(s.confirmation, line);
    if (!line.sleepUntil(Clock::now() + s.confirmationRestAfter))
        return;
    send(s.confirmationRest + kCrLf, line);
}

// ------------------------------------------------------------------------------------------------
// The line

void SimBootloader::send(const std::string& bytes, PtyServer& line) {
    if (bytes.empty())
        return;
    logEntry(BootloaderLogEntry::Direction::Out, bytes);
    // Waiting through `line.sleepUntil` lets a stop cut the pacing short; with `LoseRest`, bytes
    // the client does not read are dropped.
    line.sendPaced(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), Clock::now(),
        PtyServer::Overrun::LoseRest,
        [&line](Clock::time_point deadline) { return line.sleepUntil(deadline); }, timing_);
}

void SimBootloader::sendNow(std::uint8_t byte, PtyServer& line) {
    logEntry(BootloaderLogEntry::Direction::Out, std::string(1, static_cast<char>(byte)));
    // The byte is written straight to the master, without pacing, so a flow-control byte is not
    // queued behind a reply; the result of the write is not checked.
    [[maybe_unused]] const ssize_t n = ::write(line.masterFd(), &byte, 1);
}

std::string SimBootloader::readUntil(const std::optional<Clock::time_point>& deadline, PtyServer& line) {
    // The wake descriptor lets a bus stop interrupt a read that has no deadline.
    pollfd fds[2] = {{line.masterFd(), POLLIN, 0}, {line.wakeFd(), POLLIN, 0}};
    timespec ts{};
    const timespec* timeout = nullptr;
    if (deadline) {
        ts = PtyServer::timespecOf(*deadline - Clock::now());
        timeout = &ts;
    }
    const int ready = ::ppoll(fds, 2, timeout, nullptr);
    // The result is empty on timeout, on error, on stop, or when only the wake descriptor or a
    // hang-up is signalled.
    if (ready <= 0 || line.stopping() || !(fds[0].revents & POLLIN)) {
        if (ready > 0 && !(fds[0].revents & POLLIN) && !line.stopping() && !deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a hang-up: nobody on the line
        return {};
    }
    std::string bytes;
    std::uint8_t buffer[4096];
    // Reads until `read` reports nothing more, so everything already waiting is returned at once.
    for (;;) {
        const ssize_t n = ::read(line.masterFd(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace sim
