#pragma once
// Firmware version texts ("4.3.06", as FormatVersionWord writes them) compared by their numbers, so
// that "4.10.00" counts as newer than "4.3.06". Every page that gates a feature on the instrument's
// firmware compares through here.

#include <string>

// Below 0, 0 or above 0 as a is older than, the same as or newer than b. A text that is not three
// whole numbers joined by "." is older than every version (and the same as any other such text).
int CompareFirmwareVersions(const std::string& a, const std::string& b);

inline bool FirmwareVersionBelow(const std::string& version, const std::string& reference) {
    return CompareFirmwareVersions(version, reference) < 0;
}
