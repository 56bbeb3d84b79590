#pragma once
// One simulated second-series instrument: answers the ASCII command lines of its series from an
// EEPROM image built out of the device database, and reports the flow of its plant as ticks. It does
// no I/O: TrelvanLine puts it on a pty. Every member may be called from any thread.
//
// Each line is echoed with CR LF, then answered:
//   RBEEPROM=a    the byte at a as two upper-case hex digits, CR LF
//   WBEEPROM=a,b  stores byte b at a, "OK" CR LF
//   GETFV         the tick count right-aligned in six characters, CR LF
//   REEPROM=n     the image bytes 0 to n as they are, CR LF
//   WEEPROM=n     nothing after the echo; the next n + 1 bytes on the line are raw image bytes for
//                 addresses 0 to n, and CR LF follows the last of them (TrelvanLine does the rest)
//   SETINTERFACE=..., SETMODE=m   nothing after the echo; in mode 2 the instrument shows no flow
// Addresses are hexadecimal. A line it cannot carry out (an address outside the image, a byte above
// FF, a command it does not know) gets "ERR" CR LF after the echo.

#include "sim/Plant.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanConfig.h"
#include "sim/TrelvanFault.h"
#include "sim/TrelvanImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimClock;

class TrelvanInstrument {
public:
    // What goes back on the line for one command line.
    struct Answer {
        std::string echo;
        std::string reply; // bytes, binary for REEPROM=
        unsigned delayMs = 0;
        // Raw bytes the line takes next, into the image from address 0, and what it sends after
        // the last of them.
        std::size_t rawBytes = 0;
        std::string afterRaw;
        unsigned afterRawDelayMs = 0;
    };

    static constexpr int kPowerUpMode = 1;
    static constexpr int kStopMode = 2;
    // Six characters of tick count.
    static constexpr long kMaxTicks = 999999;
    static constexpr long kMinTicks = -99999;

    // Builds the image of the configured version. Throws std::invalid_argument when the database
    // has no such version or it is not of the second series.
    static std::shared_ptr<TrelvanInstrument> create(const TrelvanConfig& config, SimDeviceDb& db,
                                                     std::shared_ptr<const SimClock> clock,
                                                     PlantSettings plant = {});
    TrelvanInstrument(const TrelvanInstrument&) = delete;
    TrelvanInstrument& operator=(const TrelvanInstrument&) = delete;

    // One command line without its CR LF; the faults set for it act on the answer.
    Answer answer(std::string_view line);

    const TrelvanConfig& config() const { return config_; }
    // The register of an order id in the register set.
    std::optional<SimRegister> registerOf(int orderId) const;
    int mode() const;

    void setFlow(double flow);
    // A fixed tick count for GETFV instead of the plant's; nothing = the plant again.
    void setTicks(std::optional<long> ticks);
    // What GETFV answers now, faults aside.
    long ticks();

    void injectFault(TrelvanFault fault);
    void clearFaults();

    TrelvanImage image() const;
    std::vector<std::uint8_t> readImage(std::size_t address, std::size_t count) const;
    // Raw bytes; the checksum is left as it is. False when they do not fit the image.
    bool writeImage(std::size_t address, const std::vector<std::uint8_t>& bytes);
    // A value by order id, encoded by its cast type; the checksum is left as it is.
    bool setValue(int orderId, std::string_view text);
    void storeChecksum();

private:
    struct FaultPlan {
        bool noReply = false;
        std::optional<unsigned> cutTo;
        bool wrongEcho = false;
        bool error = false;
        std::optional<std::string> flowText;
        unsigned delayMs = 0;
        unsigned trailerDelayMs = 0;
        // Raw bytes the line takes next, into the image from address 0, and what it sends after
        // the last of them.
        std::size_t rawBytes = 0;
        std::string afterRaw;
    };

    TrelvanInstrument(const TrelvanConfig& config, std::vector<SimRegister> registers, TrelvanImage image,
                      std::shared_ptr<const SimClock> clock, PlantSettings plant);

    FaultPlan takeFaults(const std::string& commandWord);
    std::string carryOut(std::string_view line);
    long ticksLocked();
    std::uint8_t byteOf(int orderId) const;

    const TrelvanConfig config_;
    const std::vector<SimRegister> registers_;
    std::map<int, std::size_t> index_; // order id -> register
    const std::shared_ptr<const SimClock> clock_;

    // Guards everything below.
    mutable std::mutex mutex_;
    TrelvanImage image_;
    Plant plant_;
    double lastTime_ = 0.0;
    int mode_ = kPowerUpMode;
    std::optional<long> fixedTicks_;
    std::vector<TrelvanFault> faults_;
};

} // namespace sim
