/*
 * Named constructors for simulated bus faults. Each one starts from a default Fault, sets the
 * kind, the requests count and only the field that kind uses. after() works on any of them.
 */
#include "sim/Fault.h"

#include <utility>

namespace sim {

Fault Fault::noReply(unsigned requests) {
    Fault f;
    f.kind = Kind::NoReply;
    f.requests = requests;
    return f;
}

Fault Fault::shortReply(unsigned bytes, unsigned requests) {
    Fault f;
    f.kind = Kind::ShortReply;
    f.bytes = bytes;
    f.requests = requests;
    return f;
}

Fault Fault::badCrc(unsigned requests) {
    Fault f;
    f.kind = Kind::BadCrc;
    f.requests = requests;
    return f;
}

Fault Fault::delay(unsigned delayMs, unsigned requests) {
    Fault f;
    f.kind = Kind::Delay;
    f.delayMs = delayMs;
    f.requests = requests;
    return f;
}

Fault Fault::exception(std::uint8_t code, unsigned requests) {
    Fault f;
    f.kind = Kind::Exception;
    f.exceptionCode = code;
    f.requests = requests;
    return f;
}

// The vector is taken by value and moved in, so it is not copied a second time.
Fault Fault::garbageBefore(std::vector<std::uint8_t> bytes, unsigned requests) {
    Fault f;
    f.kind = Kind::Garbage;
    f.garbage = std::move(bytes);
    f.requests = requests;
    return f;
}

Fault Fault::wrongEcho(EchoField field, unsigned requests) {
    Fault f;
    f.kind = Kind::WrongEcho;
    f.echoField = field;
    f.requests = requests;
    return f;
}

// This returns a changed copy, so one preset can be reused with different skips. For example,
// Fault::noReply(2).after(3) has kind NoReply, requests 2 and skipped 3.
Fault Fault::after(unsigned requests) const {
    Fault f = *this;
    f.skipped = requests;
    return f;
}

} // namespace sim
