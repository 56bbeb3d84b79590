#pragma once
// Modbus RTU framing for the simulator, done by libmodbus so that the simulator is an independent
// implementation of the protocol: libmodbus judges each received frame (length by function code,
// CRC) and puts the CRC on each reply.
//
// libmodbus reads and writes a file descriptor of its own; here that is one end of a socket pair.
// The bus hands it one frame at a time, cut out of the line by silence, and takes the reply bytes
// back from the other end, so faults can be put on them and they can be paced before they go out.

#include "sim/ModbusRequest.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _modbus modbus_t;

namespace sim {

class RtuCodec {
public:
    enum class Verdict {
        Request,   // intact request to address 0..247
        BadCrc,    // complete frame whose CRC does not match
        Malformed, // too short, too long or unknown shape
        NotOurs,   // addressed above 247: no slave may answer
    };

    struct Parsed {
        Verdict verdict = Verdict::Malformed;
        ModbusRequest request;
    };

    RtuCodec();
    ~RtuCodec();
    RtuCodec(const RtuCodec&) = delete;
    RtuCodec& operator=(const RtuCodec&) = delete;

    // False when libmodbus or the socket pair could not be set up; error() says why.
    bool ok() const { return ctx_ != nullptr; }
    const std::string& error() const { return error_; }

    Parsed parse(const std::vector<std::uint8_t>& frame);
    // Address + pdu + CRC; empty when the pdu is empty.
    std::vector<std::uint8_t> frame(std::uint8_t slave, const std::vector<std::uint8_t>& pdu);

private:
    bool resetContext();
    static void drain(int fd);

    modbus_t* ctx_ = nullptr;
    int libraryEnd_ = -1; // the end libmodbus reads and writes
    int ourEnd_ = -1;
    std::string error_;
};

} // namespace sim
