#pragma once
// Where an instrument's production data file lives: below the folder of the settings key
// "DeviceDatPath" of section "Produktion" ("0" there means none), in the folder of its series, then
// the folder of its serial number's thousands, named after the serial number, the series' letter and
// its two-digit type: "Dravo Typ03/12/12345D03.dat", "Trelvan Typ02/7/7777T02.dat". Every user of
// production data files (the lookup document, the lookup export) builds the path here.
//
// The serial text comes from the instrument: it becomes part of a path only when it is nothing but
// decimal digits, so no text can lead the path out of the base folder.

#include <filesystem>
#include <optional>
#include <string>

namespace justierung {

// True for a non-empty text of the digits 0 to 9 only.
bool IsSerialNumberDigits(const std::string& text);
// "Trelvan Typ02" for type 2, "Dravo Typ03" to "Dravo Typ06" for types 3 to 6, "" for any other.
std::string ProductionSeriesFolder(int deviceType);
// The path below the base folder; nothing for a type without a series folder or a serial text that
// fails IsSerialNumberDigits. The thousands are the serial number divided by 1000 ("0" below 1000),
// however many digits it has.
std::optional<std::filesystem::path> ProductionDataRelativePath(int deviceType,
                                                                const std::string& serialText);
// The base folder from the main window's settings store; nothing without a main window, without the
// section "Produktion", or when its "DeviceDatPath" is "0" (also its default).
std::optional<std::filesystem::path> ProductionDataBase();
// The base and the path below it, when both are there.
std::optional<std::filesystem::path> ProductionDataFile(int deviceType, const std::string& serialText);

} // namespace justierung
