#pragma once
// The bootloader of a simulated first-series instrument: the line dialogue of a firmware update.
//
// After its reply to a soft reset (94 := 1) the instrument watches its bus for "QAX" for a while and
// keeps answering Modbus meanwhile. A "QAX" in that window starts the loader, which then owns the
// line until "RUN\n": no Modbus answers, its own replies paced at 57600 8N1 whatever the bus runs
// at. It answers "QAX" with "BOOTLOADER" and its version, "UPDATE\n" (after erasing) with
// "ERASING DONE", "SET XON/XOFF" and "SEND FILE", takes every byte after that as the image (pausing
// the sender with XOFF and XON as it programs), confirms it with "UPDATE OK" and starts the new
// firmware at "RUN\n". Tests set every option and fault, at any time, and read what came and went.

#include "sim/LineTiming.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class PtyServer;
class SimBus;

struct BootloaderSettings {
    using Ms = std::chrono::milliseconds;

    // ---- entry
    Ms window{3000};            // how long after a soft reset "QAX" starts the loader
    bool startInLoader = false; // the instrument is in its loader from the start (a bus with no device)
    // ---- hand-shake
    std::string version = " V1.2.3"; // the 7 characters after "BOOTLOADER"
    unsigned answerFrom = 1;         // "QAX" is answered from its n-th arrival on
    bool splitAnswer = false;        // "BOOT" now, the rest at the next "QAX"
    // ---- update command
    Ms eraseTime{200};
    unsigned refusedUpdates = 0; // the first n "UPDATE\n" get the refusal and no erase
    std::string refusal = "Error: flash not ready";
    // ---- image
    std::size_t xoffEvery = 1024; // XOFF after every so many image bytes (0: never)...
    Ms xoffPause{10};             // ...and XON after this pause
    std::size_t imageSize = 0;    // the image ends at this byte count (0: only by the gap)
    Ms imageGap{300};             // or after this long without a byte
    std::string confirmation = "UPDATE OK";
    // When set, the confirmation goes without its line end, and this rest follows after the pause.
    std::string confirmationRest;
    Ms confirmationRestAfter{20};
    // ---- run
    std::optional<std::uint16_t> versionAfterRun; // the version word the new firmware reports

    // ---- faults
    bool noLoader = false;       // "QAX" is never answered: the instrument has no loader
    bool noSendFile = false;     // the erase is reported, the image never asked for
    bool noConfirmation = false; // the image is taken and never confirmed
    bool noRunReply = false;     // "RUN\n" gets no answer and the loader stays
    // XOFF after so many image bytes and never XON again, and then no confirmation. 0: XOFF goes
    // right before "SEND FILE", so the sender is held before its first byte.
    std::optional<std::size_t> holdXoffAfter;
};

struct BootloaderLogEntry {
    enum class Direction { In, Out };
    std::chrono::steady_clock::time_point time;
    Direction direction;
    std::string bytes; // In: one wake word, one line or one whole image; Out: one reply or XON/XOFF
};

class SimBootloader : public std::enable_shared_from_this<SimBootloader> {
public:
    using Clock = std::chrono::steady_clock;
    // The instrument restarts with its new firmware (and the new version word, when one is set).
    using RunHandler = std::function<void(std::optional<std::uint16_t> versionWord)>;

    static constexpr std::uint8_t kXon = 0x11;
    static constexpr std::uint8_t kXoff = 0x13;

    explicit SimBootloader(BootloaderSettings settings = {});

    // Any thread, also while the loader runs: the next step it takes follows the new settings.
    void configure(const BootloaderSettings& settings);
    BootloaderSettings settings() const;

    // Asks the bus for its line whenever a frame comes; onRun runs on the bus thread after "RUN\n".
    void attach(SimBus& bus, RunHandler onRun);
    // The instrument has answered a soft reset: "QAX" starts the loader within the window from now.
    void softResetAnswered();
    bool inLoader() const;

    std::vector<BootloaderLogEntry> log() const;
    // What came, oldest first: wake words, lines (with their "\n") and whole images.
    std::vector<std::string> received() const;
    // The last image as received, byte for byte.
    std::vector<std::uint8_t> image() const;
    void clearLog();

private:
    enum class Phase { Command, Image };

    bool takeOver(const std::vector<std::uint8_t>& frame, PtyServer& line);
    // Owns the line until "RUN\n" or until the bus stops.
    void session(std::string input, PtyServer& line);
    // Handles what the command phase has received; false when the session ends.
    bool commands(std::string& pending, PtyServer& line);
    void wakeWord(PtyServer& line);
    void updateCommand(PtyServer& line);
    void imageBytes(std::string& pending, PtyServer& line);
    void endImage(PtyServer& line);

    void send(const std::string& bytes, PtyServer& line);
    void sendNow(std::uint8_t byte, PtyServer& line);
    // What came until the deadline (none: until something comes); empty when nothing or stopping.
    std::string readUntil(const std::optional<Clock::time_point>& deadline, PtyServer& line);
    void logEntry(BootloaderLogEntry::Direction direction, std::string bytes);

    const LineTiming timing_;
    RunHandler onRun_;

    // Guards the settings, the window, the flag and the logs; never held across I/O or onRun.
    mutable std::mutex mutex_;
    BootloaderSettings settings_;
    std::optional<Clock::time_point> windowEnd_;
    bool inLoader_ = false;
    std::vector<BootloaderLogEntry> log_;
    std::vector<std::uint8_t> lastImage_;

    // The session's own state, on the bus thread only.
    Phase phase_ = Phase::Command;
    unsigned wakeWords_ = 0;
    bool splitPending_ = false;
    unsigned updates_ = 0;
    std::vector<std::uint8_t> image_;
    Clock::time_point imageStart_;
    // The last image byte, or the XON that ended a hold of its own after it: the gap runs from here.
    Clock::time_point lastImageByte_;
    std::size_t sinceXoff_ = 0;
    bool xoffHeld_ = false;
};

} // namespace sim
