#pragma once
// A fault the second-series instrument puts on its answers to the next N command lines, or until
// cleared. Faults set together act together on the next line they count.

#include <string>

namespace sim {

struct TrelvanFault {
    enum class Kind {
        NoReply,      // the line is carried out and echoed, nothing follows the echo
        ShortReply,   // only the first `bytes` bytes of the reply follow the echo
        WrongEcho,    // the echo comes back with its first character changed; the line is carried out
        Error,        // the line is refused: "ERR" CR LF after the echo, nothing changes
        UnusableFlow, // "GETFV" answers `text` instead of the tick count (counts "GETFV" lines only)
        Delay,        // the echo and the reply start `delayMs` later than usual
        LateTrailer,  // a bulk write's two closing bytes come `delayMs` after its stream (counts "WEEPROM")
    };

    Kind kind = Kind::NoReply;
    // How many of the lines it counts it spoils; 0 = every line until cleared.
    unsigned lines = 1;
    unsigned bytes = 0;
    unsigned delayMs = 0;
    std::string text;
    // Only lines of this command ("RBEEPROM", "GETFV", ...) count; empty = every line.
    std::string command;

    static TrelvanFault noReply(unsigned lines = 1);
    static TrelvanFault shortReply(unsigned bytes, unsigned lines = 1);
    static TrelvanFault wrongEcho(unsigned lines = 1);
    static TrelvanFault error(unsigned lines = 1);
    // `text` is sent in the six places of the tick count, cut or filled with blanks to six.
    static TrelvanFault unusableFlow(unsigned lines = 1, std::string text = "  ----");
    static TrelvanFault delay(unsigned delayMs, unsigned lines = 1);
    static TrelvanFault lateTrailer(unsigned delayMs, unsigned lines = 1);

    // The same fault, counting only lines of `commandWord`.
    TrelvanFault on(std::string commandWord) const;
    // Whether a line with this command word counts toward the fault.
    bool counts(const std::string& commandWord) const;
};

} // namespace sim
