#pragma once
// How long characters take on a serial line with given settings, and the silence that ends an RTU
// frame. A pty moves bytes at once; the simulator uses these figures to hold its bytes back.

#include "platform/SerialLine.h"

#include <chrono>
#include <cstddef>

namespace sim {

class LineTiming {
public:
    using Duration = std::chrono::nanoseconds;

    explicit LineTiming(const platform::LineSettings& settings);

    // Start bit + data bits + parity bit if any + stop bits (1.5 counted as 1.5).
    double bitsPerCharacter() const { return bitsPerCharacter_; }
    Duration characterTime() const { return characterTime_; }
    Duration timeOf(std::size_t characters) const;
    // 3.5 character times; above 19200 Bd the fixed 1.75 ms that RTU prescribes instead.
    Duration frameGap() const { return frameGap_; }

private:
    unsigned baudRate_;
    double bitsPerCharacter_;
    Duration characterTime_;
    Duration frameGap_;
};

} // namespace sim
