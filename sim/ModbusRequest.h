#pragma once
// One intact request as the simulator received it off the line; also an entry of the request log.

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

struct ModbusRequest {
    std::chrono::steady_clock::time_point time; // when the frame ended on the line
    std::uint8_t slave = 0;                     // 0 = broadcast
    std::uint8_t function = 0;
    std::uint16_t start = 0;           // first register (3, 6, 16)
    std::uint16_t count = 0;           // registers asked for or written
    std::vector<std::uint16_t> values; // values written (6, 16)
    std::vector<std::uint8_t> pdu;     // function code and data, without address and CRC
};

} // namespace sim
