#pragma once
// Reads off the program's side of a simulated line every reply the simulator still owes, so that a
// test that gave replies up early (a shortened time-out) or lost its line for a while does not have
// a late one taken for the reply to its next request: Modbus RTU cannot tell two replies of the same
// shape apart. No waiting for a quiet spell of some length: a marker frame goes over the line behind
// everything sent so far, and the bus answers it itself; the bus answers frames in turn, so once the
// marker's answer has been read, nothing before it is owed any more. A marker that a starved bus read
// run together with the frame before it is no frame and gets no answer: the next marker goes after
// it, and only the last one's answer counts.
// Takes the bus's frame handler while it runs and leaves none; the line's time-outs are put back.

#include <cstddef>

namespace platform {
class SerialLine;
}
namespace sim {
class SimBus;
}

namespace testsupport {

// True once the line is drained; false when the bus did not answer a marker within `limitMs`.
// The bytes read off (late replies) are counted in `dropped` when given.
bool DrainLine(sim::SimBus& bus, platform::SerialLine& line, std::size_t* dropped = nullptr,
               int limitMs = 20000);

} // namespace testsupport
