#pragma once
// What tells one simulated second-series instrument apart from another of its firmware version.

#include <cstdint>
#include <map>
#include <string>

namespace sim {

struct TrelvanConfig {
    // The only second-series register set the device database holds.
    std::string version = "2.05.5";
    std::uint32_t serial = 200505; // at 1000; 0 gives an instrument without a serial number
    double flow = 0.0;             // what the meter sees, in its flow unit
    // Order id -> value text, over the database's power-up values (e.g. 98, 99, 100, 238). The
    // checksum is computed after them unless 241 is given here.
    std::map<int, std::string> values;
};

} // namespace sim
