#pragma once
// The pressure windows' rule for the instrument's answer to a write: false (a wrong echo, or
// writeValue's missing reply) is a failure like a refused request, so a sequence of writes stops
// there and nothing after it goes out on a state the instrument may not hold.

#include <string>

namespace pressure {

// Throws a CExceptions (text 1340 and the parameter) from className when written is false.
void RequireConfirmed(bool written, int orderId, const std::string& className);

} // namespace pressure
