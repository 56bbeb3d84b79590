#pragma once
// One simulated bus: a pseudo-terminal whose slave side the program under test opens, served by a
// thread that answers as the Modbus RTU instruments added to it would. Tests switch faults on and
// off per slave address and read the log of requests the bus received. start() and stop() belong
// to the owner; every other member may be called from any thread while the bus runs.

#include "platform/SerialLine.h"
#include "sim/Fault.h"
#include "sim/LineTiming.h"
#include "sim/ModbusRequest.h"
#include "sim/ModbusSlave.h"
#include "sim/PtyServer.h"
#include "sim/RegisterBank.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <set>
#include <vector>

namespace sim {

class RtuCodec;

struct BusSettings {
    // What the simulated line runs at; replies are paced at this speed.
    platform::LineSettings line{9600, 8, platform::Parity::None, platform::StopBits::Two,
                                platform::FlowControl::None};
};

// Sees every frame the bus cuts out of the line before it is judged as Modbus RTU; returns the bytes
// to send back as they are, or nothing to let the Modbus slaves have the frame. Runs on the bus thread.
using FrameHandler =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::vector<std::uint8_t>& frame)>;

// May take the line over from the Modbus slaves: sees every frame first and, when it wants the line,
// reads and writes the master side itself through the server for as long as it needs, then returns
// true (the frame is its). False lets the frame go on. Runs on the bus thread.
using LineTakeover = std::function<bool(const std::vector<std::uint8_t>& frame, PtyServer& line)>;

class SimBus {
public:
    using Clock = std::chrono::steady_clock;

    SimBus();
    ~SimBus(); // stops and joins
    SimBus(const SimBus&) = delete;
    SimBus& operator=(const SimBus&) = delete;

    // Opens the pty and starts serving; false with lastError() set when it could not.
    bool start(const BusSettings& settings = {});
    void stop();
    bool isRunning() const { return server_.isRunning(); }
    // The slave side's device path to open; empty while stopped.
    std::string path() const { return server_.path(); }
    std::string lastError() const { return server_.lastError(); }

    // Adds the slave (or finds it when present). The bank lives as long as the bus.
    RegisterBank& addSlave(std::uint8_t address);
    bool hasSlave(std::uint8_t address) const;
    // Moves a slave with its bank and request handler to another address, as an instrument does
    // when its address register is written; a request handler may call it while answering, and the
    // reply to that request still goes out from the old address. False when `from` has no slave,
    // or `to` is taken or not a slave address (1 to 247). Faults set on either address stay there.
    bool moveSlave(std::uint8_t from, std::uint8_t to);
    // The slave's handler sees each request to it (and broadcasts) before its register bank.
    void setRequestHandler(std::uint8_t address, RequestHandler handler);
    void setFrameHandler(FrameHandler handler);
    // Takeovers are asked in the order they were added.
    void addLineTakeover(LineTakeover takeover);

    // Faults pile up: all faults set on an address act on its next request together.
    void injectFault(std::uint8_t address, Fault fault);
    void clearFaults(std::uint8_t address);

    // Every intact request the bus received, for present and absent addresses, oldest first.
    std::vector<ModbusRequest> requestLog() const;
    void clearRequestLog();

    // A register whose written value the trace never shows (the access code), on any slave.
    void setSecretRegister(std::uint16_t address);

private:
    struct FaultPlan {
        bool noReply = false;
        std::optional<unsigned> cutTo;
        bool badCrc = false;
        unsigned delayMs = 0;
        std::optional<std::uint8_t> exception;
        std::vector<std::uint8_t> garbage;
        std::optional<Fault::EchoField> wrongEcho;
    };

    void serve();
    bool readFrame(std::vector<std::uint8_t>& frame, Clock::time_point& firstByte);
    void handleFrame(const std::vector<std::uint8_t>& frame, Clock::time_point firstByte);
    FaultPlan takeFaults(std::uint8_t address);
    std::shared_ptr<ModbusSlave> slaveAt(std::uint8_t address) const;
    void send(const std::vector<std::uint8_t>& bytes, Clock::time_point start);
    // Masks what a written secret register gets (the trace is for frames, not for access codes).
    void traceBytes(const char* what, const std::vector<std::uint8_t>& bytes, bool request = false) const;

    // Guards the slave table, the faults, the request log and the handlers; never held across I/O
    // or a call into a handler.
    mutable std::mutex mutex_;
    std::set<std::uint16_t> secretRegisters_;
    std::map<std::uint8_t, std::shared_ptr<ModbusSlave>> slaves_;
    std::map<std::uint8_t, std::vector<Fault>> faults_;
    std::vector<ModbusRequest> log_;
    FrameHandler frameHandler_;
    std::vector<LineTakeover> takeovers_;

    // Set by start() before the thread runs and left alone until it is joined.
    std::unique_ptr<RtuCodec> codec_;
    PtyServer server_;
};

} // namespace sim
