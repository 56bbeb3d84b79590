/*
 * Runs a simulated Modbus RTU bus on the `PtyServer`'s thread. `serve` loops over `readFrame`,
 * which cuts frames by the silence after them. `handleFrame` then offers each frame to the line
 * takeovers, then to the raw frame handler, and otherwise has `RtuCodec` judge it, logs it and
 * lets the addressed `ModbusSlave` answer, applying any queued faults before the reply is framed
 * and paced out. Slaves, faults, handlers, takeovers, the request log and the secret registers are
 * shared with test threads under `mutex_`; handlers are copied out and run without the lock.
 * `stop` joins the bus thread before it frees the codec.
 */
#include "sim/SimBus.h"

#include "platform/Trace.h"
#include "sim/RtuCodec.h"

#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace sim {
namespace {

constexpr std::size_t kMaxFrame = 512; // longer runs are noise; no request is half that long

} // namespace

SimBus::SimBus() = default;

SimBus::~SimBus() {
    stop();
}

bool SimBus::start(const BusSettings& settings) {
    if (isRunning())
        return server_.fail("the bus is already running");
    // The codec exists before the thread starts, so `serve` can use it; if either step fails,
    // `codec_` is left null and the reason is passed to `server_.fail`.
    codec_ = std::make_unique<RtuCodec>();
    if (!codec_->ok()) {
        const std::string error(codec_->error());
        codec_.reset();
        return server_.fail(error);
    }
    if (!server_.start(settings.line, [this] { serve(); })) {
        codec_.reset();
        return false;
    }
    return true;
}

void SimBus::stop() {
    // Order: wake and join the bus thread, then close what it used.
    server_.stop();
    codec_.reset();
}

// The first call for an address creates the slave; later calls return the bank of the slave
// already there.
RegisterBank& SimBus::addSlave(std::uint8_t address) {
    std::lock_guard lock(mutex_);
    auto& slot = slaves_[address];
    if (!slot)
        slot = std::make_shared<ModbusSlave>(address);
    return slot->bank();
}

bool SimBus::hasSlave(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    return slaves_.count(address) != 0;
}

bool SimBus::moveSlave(std::uint8_t from, std::uint8_t to) {
    std::lock_guard lock(mutex_);
    // The target must be free and within 1..247. The slave object moves as it is, keeping its bank
    // and handler, but faults queued under the old address stay there.
    if (to < 1 || to > 247 || slaves_.count(to) != 0)
        return false;
    auto it = slaves_.find(from);
    if (it == slaves_.end())
        return false;
    auto slave = std::move(it->second);
    slaves_.erase(it);
    slave->setAddress(to);
    slaves_[to] = std::move(slave);
    return true;
}

// The slave is created if needed; its handler is set after `mutex_` is released.
void SimBus::setRequestHandler(std::uint8_t address, RequestHandler handler) {
    std::shared_ptr<ModbusSlave> slave;
    {
        std::lock_guard lock(mutex_);
        auto& slot = slaves_[address];
        if (!slot)
            slot = std::make_shared<ModbusSlave>(address);
        slave = slot;
    }
    slave->setRequestHandler(std::move(handler));
}

void SimBus::setFrameHandler(FrameHandler handler) {
    std::lock_guard lock(mutex_);
    frameHandler_ = std::move(handler);
}

void SimBus::addLineTakeover(LineTakeover takeover) {
    std::lock_guard lock(mutex_);
    takeovers_.push_back(std::move(takeover));
}

void SimBus::injectFault(std::uint8_t address, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[address].push_back(std::move(fault));
}

void SimBus::clearFaults(std::uint8_t address) {
    std::lock_guard lock(mutex_);
    faults_.erase(address);
}

std::vector<ModbusRequest> SimBus::requestLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void SimBus::clearRequestLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::shared_ptr<ModbusSlave> SimBus::slaveAt(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    auto it = slaves_.find(address);
    return it == slaves_.end() ? nullptr : it->second;
}

// Each call uses up one request's worth of faults. `skipped` counts requests that pass untouched,
// and `requests` counts requests the fault applies to, with 0 meaning every request. For example,
// `skipped` 1 and `requests` 2 leaves request 1 alone, faults requests 2 and 3, then drops the
// fault. When several faults apply, delays add up and garbage is joined in order, while a later
// short-reply, exception or echo fault overrides an earlier one.
SimBus::FaultPlan SimBus::takeFaults(std::uint8_t address) {
    FaultPlan plan;
    std::lock_guard lock(mutex_);
    auto it = faults_.find(address);
    if (it == faults_.end())
        return plan;
    std::vector<Fault> kept;
    for (auto& f : it->second) {
        if (f.skipped > 0) {
            --f.skipped;
            kept.push_back(std::move(f));
            continue;
        }
        switch (f.kind) {
        case Fault::Kind::NoReply:
            plan.noReply = true;
            break;
        case Fault::Kind::ShortReply:
            plan.cutTo = f.bytes;
            break;
        case Fault::Kind::BadCrc:
            plan.badCrc = true;
            break;
        case Fault::Kind::Delay:
            plan.delayMs += f.delayMs;
            break;
        case Fault::Kind::Exception:
            plan.exception = f.exceptionCode;
            break;
        case Fault::Kind::Garbage:
            plan.garbage.insert(plan.garbage.end(), f.garbage.begin(), f.garbage.end());
            break;
        case Fault::Kind::WrongEcho:
            plan.wrongEcho = f.echoField;
            break;
        }
        if (f.requests == 0 || --f.requests > 0)
            kept.push_back(std::move(f));
    }
    it->second = std::move(kept);
    // Addresses with no faults left are removed, so the map holds only pending faults.
    if (it->second.empty())
        faults_.erase(it);
    return plan;
}

void SimBus::serve() {
    std::vector<std::uint8_t> frame;
    Clock::time_point firstByte;
    while (!server_.stopping()) {
        if (readFrame(frame, firstByte))
            handleFrame(frame, firstByte);
    }
}

bool SimBus::readFrame(std::vector<std::uint8_t>& frame, Clock::time_point& firstByte) {
    frame.clear();
    if (!server_.waitForInput())
        return false;
    // The time is taken when input is first seen; it is the base for the reply's earliest start.
    firstByte = Clock::now();
    // RTU frames end with silence on the line. Judging each frame on its own is what keeps the
    // simulator in step when requests go to addresses that nobody answers.
    const int master = server_.masterFd();
    const timespec gap = PtyServer::timespecOf(server_.timing().frameGap());
    std::uint8_t buf[256];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        // Bytes past `kMaxFrame` are still read but dropped, so a long burst of noise still ends
        // at the next silence.
        if (n > 0 && frame.size() < kMaxFrame)
            frame.insert(frame.end(), buf, buf + std::min<std::size_t>(n, kMaxFrame - frame.size()));
        pollfd one{master, POLLIN, 0};
        const int rc = ::ppoll(&one, 1, &gap, nullptr);
        // A frame ends on a silent frame gap, a poll error, input that is not readable (such as a
        // hang-up), or a stop.
        if (rc <= 0 || !(one.revents & POLLIN) || server_.stopping())
            break;
    }
    return !frame.empty() && !server_.stopping();
}

void SimBus::handleFrame(const std::vector<std::uint8_t>& frame, Clock::time_point firstByte) {
    traceBytes("rx", frame, true);
    // A slave can only start its reply once the request is over on a real line: the request's own
    // transmission time plus the silence that ends it.
    const LineTiming& timing = server_.timing();
    // For an 8-byte request, the reply may start no earlier than the first byte's time plus the
    // time 8 bytes take on this line plus one frame gap.
    const Clock::time_point replyEarliest = firstByte + timing.timeOf(frame.size()) + timing.frameGap();

    FrameHandler frameHandler;
    std::vector<LineTakeover> takeovers;
    {
        std::lock_guard lock(mutex_);
        // Copies let the handlers run without `mutex_`; a takeover such as the bootloader's can
        // hold the line for a whole session.
        frameHandler = frameHandler_;
        takeovers = takeovers_;
    }
    // The first takeover that returns true owns the frame, and neither the handler nor any slave
    // sees it.
    for (const LineTakeover& takeover : takeovers)
        if (takeover(frame, server_))
            return;
    if (frameHandler) {
        // A returned vector replaces normal handling, with an empty vector meaning silence;
        // `nullopt` falls through to the slaves.
        if (auto raw = frameHandler(frame)) {
            if (!raw->empty())
                send(*raw, std::max(Clock::now(), replyEarliest));
            return;
        }
    }

    RtuCodec::Parsed parsed = codec_->parse(frame);
    // Frames with a bad CRC, malformed frames and frames addressed above 247 are all dropped
    // without a reply and are not logged.
    if (parsed.verdict != RtuCodec::Verdict::Request) {
        if (platform::traceEnabled())
            platform::trace(parsed.verdict == RtuCodec::Verdict::BadCrc ? "sim: frame with bad CRC ignored"
                                                                        : "sim: frame ignored");
        return;
    }
    ModbusRequest& request = parsed.request;
    request.time = Clock::now();
    {
        std::lock_guard lock(mutex_);
        log_.push_back(request);
    }

    // A broadcast goes to a copy of the slave list, with no faults applied and no reply.
    if (request.slave == 0) {
        // Broadcast: every slave carries it out, none answers.
        std::vector<std::shared_ptr<ModbusSlave>> all;
        {
            std::lock_guard lock(mutex_);
            for (auto& [address, slave] : slaves_)
                all.push_back(slave);
        }
        for (auto& slave : all)
            slave->answer(request);
        return;
    }

    auto slave = slaveAt(request.slave);
    // A request to an address with no slave is logged and left unanswered.
    if (!slave)
        return;
    // Faults are taken before answering, so an exception fault replaces the answer and the slave
    // never carries out the request.
    const FaultPlan plan = takeFaults(request.slave);
    std::vector<std::uint8_t> pdu = plan.exception
                                        ? ModbusSlave::exceptionPdu(request.function, *plan.exception)
                                        : slave->answer(request);
    // With `noReply` and no exception, the slave has still carried out the request, for example
    // changed its registers; only the reply is missing.
    if (pdu.empty() || plan.noReply)
        return;
    // Only replies to functions 6 and 16 are changed; an exception reply has a different function
    // byte and is left alone. A register echo of 0x0064 becomes 0x0065, and 0xFFFF wraps to
    // 0x0000.
    if (plan.wrongEcho && (pdu[0] == 6 || pdu[0] == 16) && pdu.size() >= 5) {
        // Function, register (2 bytes), count or value (2 bytes): one of the two words is off by one.
        const std::size_t at = *plan.wrongEcho == Fault::EchoField::Register ? 1 : 3;
        const std::uint16_t word = static_cast<std::uint16_t>((pdu[at] << 8 | pdu[at + 1]) + 1);
        pdu[at] = static_cast<std::uint8_t>(word >> 8);
        pdu[at + 1] = static_cast<std::uint8_t>(word & 0xFF);
    }
    std::vector<std::uint8_t> reply = codec_->frame(request.slave, pdu);
    if (reply.empty())
        return;
    // Only the last byte of the framed reply, which is part of the CRC, is altered.
    if (plan.badCrc)
        reply.back() ^= 0xA5;
    // The cut applies to the framed reply before garbage is put in front; a cut to 0 with no
    // garbage sends nothing.
    if (plan.cutTo && *plan.cutTo < reply.size())
        reply.resize(*plan.cutTo);
    reply.insert(reply.begin(), plan.garbage.begin(), plan.garbage.end());
    if (reply.empty())
        return;
    // The fault delay counts from the reply's earliest start, not from now.
    send(reply, std::max(Clock::now(), replyEarliest) + std::chrono::milliseconds(plan.delayMs));
}

void SimBus::send(const std::vector<std::uint8_t>& bytes, Clock::time_point start) {
    traceBytes("tx", bytes);
    // A client that does not read loses the rest of the reply, as on a line nobody listens to.
    server_.sendPaced(bytes.data(), bytes.size(), start, PtyServer::Overrun::LoseRest,
                      [this](Clock::time_point deadline) { return server_.sleepUntil(deadline); });
}

// Secret registers change only what the trace shows, not what the slaves do.
void SimBus::setSecretRegister(std::uint16_t address) {
    std::lock_guard lock(mutex_);
    secretRegisters_.insert(address);
}

void SimBus::traceBytes(const char* what, const std::vector<std::uint8_t>& bytes, bool request) const {
    if (!platform::traceEnabled())
        return;
    // Data bytes of a write (function 6 or 16) that touches a secret register are shown as "**".
    std::size_t maskFrom = bytes.size(), maskTo = bytes.size();
    // Only request frames of at least 8 bytes with function 6 or 16 are masked. Function 6 hides
    // from byte 4, its value; function 16 hides from byte 7, after the byte count, to the end.
    if (request && bytes.size() >= 8 && (bytes[1] == 6 || bytes[1] == 16)) {
        const unsigned start = unsigned(bytes[2]) << 8 | bytes[3];
        const unsigned count = bytes[1] == 6 ? 1 : (unsigned(bytes[4]) << 8 | bytes[5]);
        std::lock_guard lock(mutex_);
        for (std::uint16_t secret : secretRegisters_) {
            if (secret >= start && secret < start + count) {
                maskFrom = bytes[1] == 6 ? 4 : 7;
                maskTo = bytes.size(); // the CRC too: with the rest of the frame it gives the value away
                break;
            }
        }
    }
    std::string line = std::string("sim ") + what + ":";
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i >= maskFrom && i < maskTo) {
            line += " **";
            continue;
        }
        // The buffer holds " XX" and its terminator.
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        line += hex;
    }
    platform::trace(line);
}

} // namespace sim
