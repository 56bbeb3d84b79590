#pragma once
// One command line as the second-series instrument received it; an entry of its line log.

#include <chrono>
#include <string>

namespace sim {

struct TrelvanLineEntry {
    std::chrono::steady_clock::time_point time; // when its line feed arrived
    std::string line;                           // without CR LF
};

} // namespace sim
