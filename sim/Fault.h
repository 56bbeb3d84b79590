#pragma once
// A fault the simulator puts on one slave's replies, for its next N requests or until cleared.

#include <cstdint>
#include <vector>

namespace sim {

struct Fault {
    enum class Kind {
        NoReply,    // the request is carried out, the reply never comes
        ShortReply, // only the first `bytes` bytes of the reply are sent
        BadCrc,     // the reply's CRC is spoiled
        Delay,      // the reply starts `delayMs` later than usual
        Exception,  // the request is refused with exception `exceptionCode` and not carried out
        Garbage,    // `garbage` goes on the line before the reply
    };

    Kind kind = Kind::NoReply;
    // How many of the slave's next requests it spoils; 0 = every request until cleared.
    unsigned requests = 1;
    unsigned bytes = 0;
    unsigned delayMs = 0;
    std::uint8_t exceptionCode = 0;
    std::vector<std::uint8_t> garbage;

    static Fault noReply(unsigned requests = 1);
    static Fault shortReply(unsigned bytes, unsigned requests = 1);
    static Fault badCrc(unsigned requests = 1);
    static Fault delay(unsigned delayMs, unsigned requests = 1);
    static Fault exception(std::uint8_t code, unsigned requests = 1);
    static Fault garbageBefore(std::vector<std::uint8_t> bytes, unsigned requests = 1);
};

} // namespace sim
