#pragma once
// The pressure windows' rule for the instrument's answer to a write: false (a wrong echo, or
// writeValue's missing reply) is a failure like a refused request, so a sequence of writes stops
// there and nothing after it goes out on a state the instrument may not hold. The write's note says
// which of the two it was: cut by a lost line, or refused by the instrument.

#include <string>

class CDeviceNew;

namespace pressure {

// Throws a CExceptions (text 1340 and the parameter) from className when written is false: a line
// fault when the device's last write was cut by a lost line, else a refusal.
void RequireConfirmed(const CDeviceNew& device, bool written, int orderId, const std::string& className);

} // namespace pressure
