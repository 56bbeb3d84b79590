#pragma once
// What tells the first-series drivers of generations 4, 5 and 6 apart. Everything else (frames,
// waits, texts, the cache rules) is one implementation, TDravoDriver, that reads this table.

#include <span>
#include <string_view>

namespace drivers {

struct TDravoGeneration {
    int deviceType;
    // Class name in the driver's error records and texts, and the source name they carry.
    std::string_view className;
    // The register set a driver starts with, and the version it saves until it learns another.
    std::string_view defaultVersion;
    // Parameter ids never answered from the cache, and ids written whatever the cache holds.
    std::span<const int> alwaysRead;
    std::span<const int> alwaysWritten;
    // isFunctionAvailable knows the kinds 2 to this one.
    int lastFunctionKind;
    // saveSettings reads SoftwareVersion and saves that instead of the held version text.
    bool refreshVersionOnSave;
};

// The row of generation 4, 5 or 6; throws std::out_of_range for any other.
const TDravoGeneration& DravoGeneration(int deviceType);

} // namespace drivers
