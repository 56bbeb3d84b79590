#pragma once
// What the device grid's row of an instrument names of its table, set by a page without a request.

#include <string>

class CDeviceNew;

namespace params {

// The row of the instrument names this table (gas and range, unit): after a cut that left the
// instrument's selection confirmed, on a line that may be silent, and ahead of the grid's own refresh.
void ShowTableInGrid(CDeviceNew& device, const std::string& gas, double range, const std::string& unit);

} // namespace params
