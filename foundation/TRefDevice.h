#pragma once
// One reference device: an instrument named by its serial number, or an external measuring device
// named by a designation. The list holds copies.

#include <string>

struct TRefDevice {
    std::string Tag;      // free text of the list window's first column
    std::string SerialNo; // serial number or designation; the list's key, compared exactly
    std::string Description;
    bool ExternDevice = false;
};
