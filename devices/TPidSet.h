#pragma once
// One PID set of an instrument as the drivers write it: four signed 16-bit values in register order.
// Instruments hold five flow sets and five pressure sets.

#include <array>
#include <cstdint>

struct TPidSet {
    std::int16_t Kp = 0;
    std::int16_t Kd = 0;
    std::int16_t Ki = 0;
    std::int16_t N = 0;

    bool operator==(const TPidSet&) const = default;
};

using TPidSets = std::array<TPidSet, 5>;
