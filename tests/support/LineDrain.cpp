/*
 * Sends numbered marker frames and reads until the bus's own answer to the latest marker turns up,
 * keeping every byte read on the way. The bus handler answers well-formed markers and returns
 * nothing for any other frame.
 */
#include "support/LineDrain.h"

#include "platform/SerialLine.h"
#include "sim/SimBus.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

namespace {

// Function 0x41 at address 247: no request of the program's, and no slave of the simulator's would
// take it for one of its own (the bus's handler sees it first).
constexpr std::uint8_t kAddress = 247;
constexpr std::uint8_t kFunction = 0x41;

// The complement lets the handler tell a whole marker from frames that only start the same way;
// number 1 gives 247, 0x41, 1, 0xFE.
std::vector<std::uint8_t> Marker(std::uint8_t number) {
    return {kAddress, kFunction, number, static_cast<std::uint8_t>(~number)};
}

// Five bytes, with number and complement swapped and 0x5A added, so an answer never equals a
// marker; for number 1 that is 247, 0x41, 0xFE, 1, 0x5A.
std::vector<std::uint8_t> Answer(std::uint8_t number) {
    return {kAddress, kFunction, static_cast<std::uint8_t>(~number), number, 0x5A};
}

} // namespace

bool DrainLine(sim::SimBus& bus, platform::SerialLine& line, std::size_t* dropped, int limitMs) {
    using Clock = std::chrono::steady_clock;
    bus.setFrameHandler([](const std::vector<std::uint8_t>& frame) -> std::optional<std::vector<std::uint8_t>> {
        if (frame.size() == 4 && frame[0] == kAddress && frame[1] == kFunction &&
            frame[3] == static_cast<std::uint8_t>(~frame[2]))
            return Answer(frame[2]);
        return std::nullopt;
    });
    // Holding the transaction lock for the whole drain keeps other requests from going out between
    // markers.
    std::lock_guard lock(line.transactionLock());
    const platform::Timeouts usual = line.timeouts();
    platform::Timeouts polling;
    // A 20 ms read limit lets the inner loop check both deadlines often.
    polling.readTotalConstant = 20;
    line.setTimeouts(polling);

    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    // A marker unanswered this long went with a frame the bus read together with it.
    constexpr auto kResend = std::chrono::milliseconds(1000);
    std::vector<std::uint8_t> read;
    std::uint8_t number = 0;
    bool drained = false;
    bool failed = false;
    // A new marker goes out each second until one is answered, a write or read fails, or the limit
    // passes.
    while (!drained && !failed && Clock::now() < limit) {
        ++number;
        const std::vector<std::uint8_t> marker = Marker(number);
        failed = line.write(marker.data(), marker.size()) != static_cast<long>(marker.size());
        const auto resend = Clock::now() + kResend;
        while (!drained && !failed && Clock::now() < resend && Clock::now() < limit) {
            std::uint8_t buffer[256];
            const long n = line.read(buffer, sizeof buffer);
            failed = n < 0;
            if (n > 0)
                read.insert(read.end(), buffer, buffer + n);
            const std::vector<std::uint8_t> answer = Answer(number);
            // Searching everything read so far still finds an answer that arrived split over
            // reads; an earlier marker's answer alone does not end the drain.
            drained = std::search(read.begin(), read.end(), answer.begin(), answer.end()) != read.end();
        }
    }
    // Time-outs and handler are put back on every way out, failure included.
    line.setTimeouts(usual);
    bus.setFrameHandler(nullptr);
    if (dropped) {
        // The late replies, without the markers' answers.
        std::size_t answers = 0;
        // Each answer found takes five bytes off; with 14 bytes read and the answers to markers 2
        // and 3 found, 4 bytes are dropped.
        for (std::uint8_t k = 1; k != static_cast<std::uint8_t>(number + 1); ++k) {
            const std::vector<std::uint8_t> answer = Answer(k);
            answers += std::search(read.begin(), read.end(), answer.begin(), answer.end()) != read.end() ? 1 : 0;
        }
        *dropped = read.size() - answers * Answer(0).size();
    }
    return drained;
}

} // namespace testsupport
