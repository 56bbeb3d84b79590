#pragma once
// One entry of the device list or of the bus scan's results: an instrument known by its serial-number
// text. Copied by value; a copy shares the driver with the list it came from.

#include <cstdint>
#include <memory>
#include <string>

class CDeviceNew;

struct TDeviceListEntry {
    // The serial-number text; the key of the list.
    std::string name;
    // Slave address on the bus; -1 for a second-series instrument (no addressing, the grid shows
    // "AP"). Address 0 marks an entry that the stale check and the grid leave alone.
    std::int32_t address = 0;
    // 2 second series, 3 to 6 first-series generation, 0 unknown.
    std::int32_t deviceType = 0;
    // The driver has confirmed the serial number (every listed entry); clear in first-series scan
    // results that have no driver yet.
    bool found = false;
    // The driver; none in a scan result not turned into a driver yet. Shared, so a worker that looked
    // the device up keeps it alive after the entry is removed.
    std::shared_ptr<CDeviceNew> device;
};
