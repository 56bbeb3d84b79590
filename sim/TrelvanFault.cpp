/*
 * Factories that build each kind of fault with its line count and the fields that kind uses, and
 * the filter that decides which command lines a fault counts. A fault is a plain value: on()
 * returns a changed copy, and the instrument that holds it spends its count.
 */
#include "sim/TrelvanFault.h"

#include <utility>

namespace sim {
namespace {

TrelvanFault make(TrelvanFault::Kind kind, unsigned lines) {
    TrelvanFault f;
    f.kind = kind;
    f.lines = lines;
    return f;
}

} // namespace

TrelvanFault TrelvanFault::noReply(unsigned lines) {
    return make(Kind::NoReply, lines);
}

TrelvanFault TrelvanFault::shortReply(unsigned bytes, unsigned lines) {
    TrelvanFault f = make(Kind::ShortReply, lines);
    f.bytes = bytes;
    return f;
}

TrelvanFault TrelvanFault::wrongEcho(unsigned lines) {
    return make(Kind::WrongEcho, lines);
}

TrelvanFault TrelvanFault::error(unsigned lines) {
    return make(Kind::Error, lines);
}

TrelvanFault TrelvanFault::unusableFlow(unsigned lines, std::string text) {
    TrelvanFault f = make(Kind::UnusableFlow, lines);
    // Pads with blanks at the end, or cuts, to exactly six characters so the text fills the tick
    // count's six places; "--" becomes "--" and four blanks.
    text.resize(6, ' ');
    f.text = std::move(text);
    f.command = "GETFV";
    return f;
}

TrelvanFault TrelvanFault::delay(unsigned delayMs, unsigned lines) {
    TrelvanFault f = make(Kind::Delay, lines);
    f.delayMs = delayMs;
    return f;
}

TrelvanFault TrelvanFault::lateTrailer(unsigned delayMs, unsigned lines) {
    TrelvanFault f = make(Kind::LateTrailer, lines);
    f.delayMs = delayMs;
    f.command = "WEEPROM";
    return f;
}

TrelvanFault TrelvanFault::on(std::string commandWord) const {
    TrelvanFault f = *this;
    // An UnusableFlow fault stays bound to "GETFV", the only command whose reply holds a tick
    // count to replace.
    if (kind != Kind::UnusableFlow)
        f.command = std::move(commandWord);
    return f;
}

bool TrelvanFault::counts(const std::string& commandWord) const {
    // A fault with no command counts every line, whatever its word.
    return command.empty() || command == commandWord;
}

} // namespace sim
