/*
 * Simulates the second-series instrument's text protocol: answer() takes one command line, applies
 * the injected faults that count it, and carries the line out against the EEPROM image or the flow
 * plant. create() fills the image from the database's power-up values, the configuration's values
 * and serial, then stores the checksum. GETFV reports ticks from the plant's flow and two image
 * bytes, advancing the plant to the clock's time on each request. One mutex guards the image,
 * mode, faults and plant, so the public helpers can read, write and fault the instrument from
 * other threads.
 */
#include "sim/TrelvanInstrument.h"

#include "sim/SimClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

// The device number the database gives second-series versions; the constants after it are order
// ids.
constexpr int kSecondSeries = 2;
constexpr int kSerialNumber = 17;
constexpr int kFlowDivisor = 98;
constexpr int kFlowExponent = 100;
constexpr int kImageChecksum = 241;

const std::string kCrLf = "\r\n";
const std::string kError = "ERR\r\n";

// Hexadecimal digits, either case, leading zeros allowed; nothing for anything else.
std::optional<std::size_t> parseHex(std::string_view text) {
    // Eight digits at most keeps the value within 32 bits; "1FFF" gives 8191.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + std::size_t(digit);
    }
    return value;
}

std::optional<int> parseDecimal(std::string_view text) {
    // Six digits at most keeps the value below 1000000, within int.
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string commandWordOf(std::string_view line) {
    // The text before the first '=', or the whole line when there is none: "RBEEPROM=10" gives
    // "RBEEPROM".
    return std::string(line.substr(0, line.find('=')));
}

} // namespace

std::shared_ptr<TrelvanInstrument> TrelvanInstrument::create(const TrelvanConfig& config, SimDeviceDb& db,
                                                             std::shared_ptr<const SimClock> clock,
                                                             PlantSettings plant) {
    const auto device = db.deviceOf(config.version);
    if (!device)
        throw std::invalid_argument("firmware " + config.version + " is not in the device database");
    if (*device != kSecondSeries)
        throw std::invalid_argument("firmware " + config.version + " is not of the second series");
    std::vector<SimRegister> registers = db.registers(*device);
    // Configuration values override the database's power-up values, and the serial is set last, so
    // it wins over a 17 given in the configuration too.
    std::map<int, std::string> values = db.startValues(config.version);
    for (const auto& [id, text] : config.values)
        values[id] = text;
    values[kSerialNumber] = std::to_string(config.serial);

    TrelvanImage image;
    for (const SimRegister& r : registers) {
        auto it = values.find(r.orderId);
        // Only ids with a value are written; every other byte stays erased at 0xFF.
        if (it != values.end() && !image.setValue(r, it->second))
            throw std::invalid_argument("register " + r.keyName + " does not fit the image");
    }
    // Stored after all values so it covers them; a 241 from the configuration is kept as given,
    // matching the bytes or not.
    if (config.values.count(kImageChecksum) == 0)
        image.storeChecksum();
    return std::shared_ptr<TrelvanInstrument>(
        new TrelvanInstrument(config, std::move(registers), std::move(image), std::move(clock), plant));
}

TrelvanInstrument::TrelvanInstrument(const TrelvanConfig& config, std::vector<SimRegister> registers,
                                     TrelvanImage image, std::shared_ptr<const SimClock> clock,
                                     PlantSettings plant)
    : config_(config), registers_(std::move(registers)), clock_(std::move(clock)), image_(std::move(image)),
      plant_(plant) {
    // A duplicate order id keeps the last register with that id.
    for (std::size_t i = 0; i < registers_.size(); ++i)
        index_[registers_[i].orderId] = i;
    PlantInputs in;
    in.meterFlow = config.flow;
    plant_.setInputs(in);
    // Plant time starts at the clock's time now, so the first advance covers only the time since
    // construction; without a clock it stays 0.
    lastTime_ = clock_ ? clock_->seconds() : 0.0;
}

std::optional<SimRegister> TrelvanInstrument::registerOf(int orderId) const {
    auto it = index_.find(orderId);
    if (it == index_.end())
        return std::nullopt;
    return registers_[it->second];
}

TrelvanInstrument::Answer TrelvanInstrument::answer(std::string_view line) {
    std::lock_guard lock(mutex_);
    const std::string word = commandWordOf(line);
    // Faults are taken before the line is carried out, so every counted line spends a count, even
    // one that then fails.
    const FaultPlan plan = takeFaults(word);

    Answer a;
    a.echo = std::string(line) + kCrLf;
    if (plan.wrongEcho)
        a.echo[0] = a.echo[0] == '?' ? '!' : '?';
    // An Error fault skips carryOut entirely, so the image and the mode stay as they were.
    a.reply = plan.error ? kError : carryOut(line);
    if (!plan.error && word == "WEEPROM") {
        // The bulk write answers only after its byte stream.
        const auto eq = line.find('=');
        const auto last = eq == std::string_view::npos ? std::nullopt : parseHex(line.substr(eq + 1));
        // carryOut answers ERR for this word; when the argument names a byte inside the image that
        // reply is dropped for rawBytes = last + 1 (WEEPROM=FF gives 256) and a CR LF trailer
        // delayed by any LateTrailer faults. An argument outside the image keeps the ERR.
        if (last && image_.contains(*last)) {
            a.reply.clear();
            a.rawBytes = *last + 1;
            a.afterRaw = kCrLf;
            a.afterRawDelayMs = plan.trailerDelayMs;
        }
    }
    // An Error fault wins over the flow text; the flow text replaces whatever reply the line
    // produced.
    if (plan.flowText && !plan.error)
        a.reply = *plan.flowText + kCrLf;
    // No-reply clears even the flow text and the ERR; the echo is always kept.
    if (plan.noReply)
        a.reply.clear();
    // The cut comes last, trimming whatever reply is left; a cut at or past its length changes
    // nothing.
    if (plan.cutTo && *plan.cutTo < a.reply.size())
        a.reply.resize(*plan.cutTo);
    a.delayMs = plan.delayMs;
    return a;
}

std::string TrelvanInstrument::carryOut(std::string_view line) {
    const auto eq = line.find('=');
    const std::string_view word = line.substr(0, eq);
    const std::string_view argument = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
    const bool hasArgument = eq != std::string_view::npos;

    // An empty line and SETINTERFACE, with or without an argument, are accepted with an empty
    // reply.
    if (line.empty() || word == "SETINTERFACE")
        return {};
    if (word == "SETMODE" && hasArgument) {
        const auto mode = parseDecimal(argument);
        if (!mode)
            return kError;
        // Any decimal number is stored; only kStopMode changes what GETFV reports.
        mode_ = *mode;
        return {};
    }
    if (word == "RBEEPROM" && hasArgument) {
        const auto address = parseHex(argument);
        if (!address || !image_.contains(*address))
            return kError;
        char hex[3];
        // Two uppercase hex digits, so an erased byte reads "FF".
        std::snprintf(hex, sizeof hex, "%02X", image_.bytes()[*address]);
        return hex + kCrLf;
    }
    if (word == "WBEEPROM" && hasArgument) {
        const auto comma = argument.find(',');
        if (comma == std::string_view::npos)
            return kError;
        const auto address = parseHex(argument.substr(0, comma));
        const auto value = parseHex(argument.substr(comma + 1));
        // The value must fit one byte and the address must lie in the image: "WBEEPROM=10,1FF"
        // gives ERR.
        if (!address || !value || *value > 0xFF || !image_.write(*address, {std::uint8_t(*value)}))
            return kError;
        return "OK" + kCrLf;
    }
    // Matched on the whole line, so "GETFV=1" falls through to ERR.
    if (line == "GETFV") {
        char text[16];
        // Right-aligned in six places, the width an unusable-flow text also takes.
        std::snprintf(text, sizeof text, "%6ld", ticksLocked());
        return text + kCrLf;
    }
    if (word == "REEPROM" && hasArgument) {
        const auto last = parseHex(argument);
        if (!last || !image_.contains(*last))
            return kError;
        // Bytes 0 to last as raw characters, then CR LF: "REEPROM=3" gives four bytes.
        return std::string(image_.bytes().begin(), image_.bytes().begin() + std::ptrdiff_t(*last + 1)) +
               kCrLf;
    }
    return kError;
}

TrelvanInstrument::FaultPlan TrelvanInstrument::takeFaults(const std::string& commandWord) {
    FaultPlan plan;
    std::vector<TrelvanFault> kept;
    for (auto& f : faults_) {
        if (!f.counts(commandWord)) {
            kept.push_back(std::move(f));
            continue;
        }
        // Faults of one kind combine: the last ShortReply or UnusableFlow sets the value, while
        // Delay and LateTrailer delays add up.
        switch (f.kind) {
        case TrelvanFault::Kind::NoReply:
            plan.noReply = true;
            break;
        case TrelvanFault::Kind::ShortReply:
            plan.cutTo = f.bytes;
            break;
        case TrelvanFault::Kind::WrongEcho:
            plan.wrongEcho = true;
            break;
        case TrelvanFault::Kind::Error:
            plan.error = true;
            break;
        case TrelvanFault::Kind::UnusableFlow:
            plan.flowText = f.text;
            break;
        case TrelvanFault::Kind::Delay:
            plan.delayMs += f.delayMs;
            break;
        case TrelvanFault::Kind::LateTrailer:
            plan.trailerDelayMs += f.delayMs;
            break;
        }
        // A count of 0 never runs out; otherwise one count is spent and the fault is dropped when
        // none are left, so lines = 2 spoils two counted lines.
        if (f.lines == 0 || --f.lines > 0)
            kept.push_back(std::move(f));
    }
    faults_ = std::move(kept);
    return plan;
}

std::uint8_t TrelvanInstrument::byteOf(int orderId) const {
    auto it = index_.find(orderId);
    // An unknown id reads as 0, which makes zero ticks per flow unit.
    return it == index_.end() ? 0 : image_.bytes()[registers_[it->second].address];
}

long TrelvanInstrument::ticksLocked() {
    // A fixed count skips the plant and the mode, and leaves plant time where it was, so the next
    // real count advances over the whole gap.
    if (fixedTicks_)
        return std::clamp(*fixedTicks_, kMinTicks, kMaxTicks);
    // Without a clock the plant advances by zero.
    const double now = clock_ ? clock_->seconds() : lastTime_;
    plant_.advance(now - lastTime_);
    lastTime_ = now;
    // The plant is still advanced in stop mode, so leaving it does not jump over the stopped time.
    if (mode_ == kStopMode)
        return 0;
    // The instrument counts divisor x 10^exponent ticks per flow unit; the program divides back.
    const double perUnit = double(byteOf(kFlowDivisor)) * std::pow(10.0, byteOf(kFlowExponent));
    const double ticks = plant_.outputs().flow * perUnit;
    // Clamped before rounding, so the result always lies in kMinTicks to kMaxTicks.
    return std::lround(std::clamp(ticks, double(kMinTicks), double(kMaxTicks)));
}

long TrelvanInstrument::ticks() {
    std::lock_guard lock(mutex_);
    return ticksLocked();
}

int TrelvanInstrument::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

void TrelvanInstrument::setFlow(double flow) {
    std::lock_guard lock(mutex_);
    PlantInputs in;
    in.meterFlow = flow;
    plant_.setInputs(in);
}

void TrelvanInstrument::setTicks(std::optional<long> ticks) {
    std::lock_guard lock(mutex_);
    fixedTicks_ = ticks;
}

void TrelvanInstrument::injectFault(TrelvanFault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void TrelvanInstrument::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

TrelvanImage TrelvanInstrument::image() const {
    std::lock_guard lock(mutex_);
    return image_;
}

std::vector<std::uint8_t> TrelvanInstrument::readImage(std::size_t address, std::size_t count) const {
    std::lock_guard lock(mutex_);
    return image_.read(address, count);
}

bool TrelvanInstrument::writeImage(std::size_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    return image_.write(address, bytes);
}

bool TrelvanInstrument::setValue(int orderId, std::string_view text) {
    // Looked up before taking the lock; registers_ and index_ are set only in the constructor.
    const auto reg = registerOf(orderId);
    std::lock_guard lock(mutex_);
    // An unknown id gives false with the image untouched; the stored checksum is not updated
    // either way.
    return reg && image_.setValue(*reg, text);
}

void TrelvanInstrument::storeChecksum() {
    std::lock_guard lock(mutex_);
    image_.storeChecksum();
}

} // namespace sim
