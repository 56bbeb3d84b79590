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
        WrongEcho,  // a write (6, 16) is carried out, its echo repeats another register or count/value
    };
    // What a wrong echo gets wrong.
    enum class EchoField { Register, CountOrValue };

    Kind kind = Kind::NoReply;
    // How many of the slave's next requests it spoils; 0 = every request until cleared.
    unsigned requests = 1;
    unsigned bytes = 0;
    unsigned delayMs = 0;
    std::uint8_t exceptionCode = 0;
    std::vector<std::uint8_t> garbage;
    EchoField echoField = EchoField::CountOrValue;
    // Requests of the slave that pass untouched before the fault starts to count.
    unsigned skipped = 0;

    static Fault noReply(unsigned requests = 1);
    static Fault shortReply(unsigned bytes, unsigned requests = 1);
    static Fault badCrc(unsigned requests = 1);
    static Fault delay(unsigned delayMs, unsigned requests = 1);
    static Fault exception(std::uint8_t code, unsigned requests = 1);
    static Fault garbageBefore(std::vector<std::uint8_t> bytes, unsigned requests = 1);
    // The echo is framed with a valid CRC, so only its contents can give it away. Replies to reads
    // and exception replies pass unchanged (the request still counts).
    static Fault wrongEcho(EchoField field = EchoField::CountOrValue, unsigned requests = 1);

    // The same fault, starting only after the slave's next `requests` requests: after(2) spoils the
    // third one.
    Fault after(unsigned requests) const;
};

} // namespace sim
