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

// Whether the bit word FunctionsSelected (45) of a first-series instrument of that device type holds
// the function of that kind (2 a controller): generation 3 knows the controller alone, 4 to 6 the kinds
// up to their row's last; any other type has none. The drivers answer isFunctionAvailable by it from the
// word they read, and what the program knows of an instrument that is off from the word it last read.
bool FunctionInWord(int deviceType, int functions, int kind);

} // namespace drivers
