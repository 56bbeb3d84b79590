#pragma once
// One command line as the second-series instrument received it; an entry of its line log. And one
// raw byte of a bulk write; an entry of the raw log.

#include <chrono>
#include <cstdint>
#include <string>

namespace sim {

struct TrelvanLineEntry {
    std::chrono::steady_clock::time_point time; // when its line feed arrived
    std::string line;                           // without CR LF
};

// One byte of a bulk write's raw stream ("WEEPROM="), with when it arrived; an entry of the raw log.
struct TrelvanRawByte {
    std::chrono::steady_clock::time_point time;
    std::uint8_t value = 0;
};

} // namespace sim
