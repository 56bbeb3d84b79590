#pragma once
// Where an instrument's production data files live: below the folder of the settings key
// "DeviceDatPath" of section "Produktion" ("0" there means none), in the folder of its series, then
// the folder of its serial number's thousands: "Dravo Typ03/12/", "Trelvan Typ02/7/". Every user of
// production data files (the lookup document, the lookup export, the LUT data page) finds them here.
//
// Files were kept under more than one spelling: the series folder in either letter case ("Dravo
// typ04", "Dravo Typ04": two folders on this system) and the thousands folder either as the serial
// number divided by 1000 ("12" for 12345) or as its first three characters ("123"). Reading looks in
// every such folder that exists; a folder that has to be made is spelled "Dravo Typ04/12".
//
// The serial text comes from the instrument: it becomes part of a path only when it is nothing but
// decimal digits, so no text can lead the path out of the base folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace justierung {

// True for a non-empty text of the digits 0 to 9 only.
bool IsSerialNumberDigits(const std::string& text);
// "Trelvan Typ02" for type 2, "Dravo Typ03" to "Dravo Typ06" for types 3 to 6, "" for any other.
std::string ProductionSeriesFolder(int deviceType);
// The export's and the lookup document's file name: serial, the series' letter and two-digit type
// ("12345D03.dat"); "" for a type without series folder or a serial that is not all digits.
std::string ProductionDataFileName(int deviceType, const std::string& serialText);
// The path below the base folder as a new file is placed (series "Typ", thousands = serial / 1000,
// "0" below 1000, however many digits); nothing for a type without a series folder or a serial text
// that fails IsSerialNumberDigits.
std::optional<std::filesystem::path> ProductionDataRelativePath(int deviceType,
                                                                const std::string& serialText);
// The folders below the base that may hold the instrument's files and exist, in the order they are
// searched: the series folder as spelled, then its other spellings in letter case (by name); in each
// the thousands folder as serial / 1000, then as the serial's first three characters.
std::vector<std::filesystem::path> ExistingProductionFolders(const std::filesystem::path& base,
                                                             int deviceType, const std::string& serialText);
// Where the file of that name is read: the first existing folder that holds it; else the same name
// in the first existing folder, else in the folder a new file gets (below an existing series folder
// of any spelling when there is one). Nothing under the rules of ProductionDataRelativePath.
std::optional<std::filesystem::path> FindProductionFile(const std::filesystem::path& base, int deviceType,
                                                        const std::string& serialText,
                                                        const std::string& fileName);
// The folder FindProductionFile places a missing file in, made (with its parents below the base)
// when it does not exist yet; nothing when the base is no folder or the folder cannot be made.
std::optional<std::filesystem::path> MakeProductionFolder(const std::filesystem::path& base, int deviceType,
                                                          const std::string& serialText);
// The base folder from the main window's settings store; nothing without a main window, without the
// section "Produktion", or when its "DeviceDatPath" is "0" (also its default).
std::optional<std::filesystem::path> ProductionDataBase();
// The instrument's production data file ("...D04.dat") below the base as FindProductionFile finds it.
std::optional<std::filesystem::path> ProductionDataFile(int deviceType, const std::string& serialText);

} // namespace justierung
