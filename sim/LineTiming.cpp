/*
 * Turns line settings into a character's bit count and duration and the RTU end-of-frame silence,
 * which timeOf scales to any number of characters.
 */
#include "sim/LineTiming.h"

namespace sim {

LineTiming::LineTiming(const platform::LineSettings& settings) {
    double stop = 1.0;
    if (settings.stopBits == platform::StopBits::OnePointFive)
        stop = 1.5;
    else if (settings.stopBits == platform::StopBits::Two)
        stop = 2.0;
    const double parity = settings.parity == platform::Parity::None ? 0.0 : 1.0;
    bitsPerCharacter_ = 1.0 + settings.dataBits + parity + stop;
    baudRate_ = settings.baudRate == 0 ? 9600 : settings.baudRate;
    const unsigned baud = baudRate_;
    // At 9600 Bd with 8 data bits, no parity and one stop bit this gives 10 bits, 1041666 ns a
    // character and a 3645831 ns gap; a baud rate of 0 falls back to 9600, so nothing divides by
    // zero.
    characterTime_ = Duration(static_cast<long long>(bitsPerCharacter_ * 1e9 / baud));
    if (baud > 19200)
        frameGap_ = std::chrono::microseconds(1750);
    else
        frameGap_ = Duration(characterTime_.count() * 7 / 2);
}

LineTiming::Duration LineTiming::timeOf(std::size_t characters) const {
    return Duration(static_cast<long long>(bitsPerCharacter_ * double(characters) * 1e9 / baudRate_));
}

} // namespace sim
