/*
 * Maps a device type and a digit-only serial text to a series folder and a thousands folder below
 * a base folder. It finds the folders that already exist under their other spellings and picks, or
 * creates, the folder for a new file. ProductionDataFileName and thousandsOf build the names,
 * seriesFolders and ExistingProductionFolders search the disk in a fixed order, and placeFolder
 * picks the write target that FindProductionFile and MakeProductionFolder share. Every
 * path-building step first checks the type and the serial, so an unknown type or a bad serial
 * gives nothing rather than a partial path. File-system errors turn into false or empty results
 * instead of exceptions.
 */
#include "Justierung/ProductionDataPath.h"

#include "foundation/IMainWindowServices.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace justierung {

namespace fs = std::filesystem;

namespace {
// Section and key of the base folder in the settings. kNone is also passed as the default, so a
// missing key reads the same as an explicit "0".
const char* const kSection = "Produktion";
const char* const kKey = "DeviceDatPath";
const char* const kNone = "0";

// The cast to unsigned char is needed because std::tolower is undefined for negative char values
// other than EOF.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Dividing the digits by 1000 drops the last three; leading zeros go as the number would lose them.
std::string thousandsOf(const std::string& serialText) {
    // For "12345" this keeps "12". For "999", or any text of three characters or fewer, it keeps
    // nothing, which becomes "0" below.
    std::string thousands =
        serialText.size() > 3 ? serialText.substr(0, serialText.size() - 3) : std::string();
    // When the text is all zeros, find_first_not_of gives npos, and std::min clamps it to the size
    // so that everything is erased: "0999" keeps "0", then "", then "0".
    thousands.erase(0, std::min(thousands.find_first_not_of('0'), thousands.size()));
    return thousands.empty() ? std::string("0") : thousands;
}

// The series folders below the base whose name is the series' name in any letter case: the exact
// spelling first, the others by name.
std::vector<fs::path> seriesFolders(const fs::path& base, const std::string& series) {
    std::vector<fs::path> found;
    // The exact spelling is checked directly so that it comes first, whatever order the directory
    // listing has.
    if (isFolder(base / series))
        found.push_back(base / series);
    std::vector<fs::path> others;
    std::error_code error;
    // The iteration stops at its first error; a base that cannot be listed adds no other
    // spellings.
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The exact name is skipped here because it was added above. The comparison folds ASCII
        // letter case only.
        if (name != series && lowerCase(name) == lowerCase(series) && isFolder(it->path()))
            others.push_back(it->path());
    }
    // Directory iteration order is unspecified, so sorting gives the other spellings a fixed order
    // between runs.
    std::sort(others.begin(), others.end());
    found.insert(found.end(), others.begin(), others.end());
    return found;
}

// A base written with backslashes alone (a folder of the other system, such as the LUT page's
// default "N:\Device Data\") keeps them when parts are joined to it: it is shown, never opened here.
fs::path joined(const fs::path& base, const fs::path& relative) {
    std::string text = base.string();
    // Only a text with backslashes and no forward slash keeps its style. Mixed or slash-only bases
    // go through operator/.
    const bool backslashes = text.find('\\') != std::string::npos && text.find('/') == std::string::npos;
    if (!backslashes)
        return base / relative;
    // Trailing backslashes are stripped so that exactly one separator joins each part: "X:\Base\"
    // with "A/12" gives "X:\Base\A\12".
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    for (const fs::path& part : relative)
        text += '\\' + part.string();
    return fs::path(text);
}
} // namespace

bool IsSerialNumberDigits(const std::string& text) {
    // Only ASCII 0 to 9 pass; signs, blanks, dots and separators are refused. This is the check
    // that keeps a serial from adding path parts of its own.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ProductionSeriesFolder(int deviceType) {
    if (deviceType == 2)
        return "Trelvan Typ02";
    if (deviceType >= 3 && deviceType <= 6)
        return "Dravo Typ0" + std::to_string(deviceType);
    return {};
}

std::string ProductionDataFileName(int deviceType, const std::string& serialText) {
    const std::string series = ProductionSeriesFolder(deviceType);
    if (series.empty() || !IsSerialNumberDigits(serialText))
        return {};
    // The name is the serial, then the series folder's first letter, then its last two characters,
    // then ".dat": serial "12345" with type 3 gives "12345D03.dat".
    return serialText + series.front() + series.substr(series.size() - 2) + ".dat";
}

std::optional<fs::path> ProductionDataRelativePath(int deviceType, const std::string& serialText) {
    const std::string name = ProductionDataFileName(deviceType, serialText);
    if (name.empty())
        return std::nullopt;
    // For serial "12345" and type 3, the path is series folder, then "12", then "12345D03.dat"; it
    // describes where the file goes and does not check the disk.
    return fs::path(ProductionSeriesFolder(deviceType)) / thousandsOf(serialText) / name;
}

std::vector<fs::path> ExistingProductionFolders(const fs::path& base, int deviceType,
                                                const std::string& serialText) {
    std::vector<fs::path> folders;
    const std::string series = ProductionSeriesFolder(deviceType);
    if (series.empty() || !IsSerialNumberDigits(serialText))
        return folders;
    // Serial "12345" searches "12" and then "123". Serial "123" searches "0" and "123". Serial
    // "123456" searches only "123", because both spellings agree. Serial "12" searches "0" and
    // "12", since substr takes the whole shorter text.
    std::vector<std::string> thousands{thousandsOf(serialText)};
    if (const std::string firstThree = serialText.substr(0, 3); firstThree != thousands.front())
        thousands.push_back(firstThree);
    // Series spellings form the outer loop and thousands spellings the inner one, so every
    // thousands folder of the exact series spelling is searched before any other case spelling.
    for (const fs::path& seriesFolder : seriesFolders(base, series))
        for (const std::string& name : thousands)
            if (isFolder(seriesFolder / name))
                folders.push_back(seriesFolder / name);
    return folders;
}

namespace {
// The folder a missing file goes to: the first existing one, else the thousands folder below the
// first series folder of any spelling, else the new spelling below the base.
std::optional<fs::path> placeFolder(const fs::path& base, int deviceType, const std::string& serialText) {
    const std::string series = ProductionSeriesFolder(deviceType);
    if (series.empty() || !IsSerialNumberDigits(serialText))
        return std::nullopt;
    // An existing folder always wins, so a new file joins the files already kept for that serial.
    const std::vector<fs::path> existing = ExistingProductionFolders(base, deviceType, serialText);
    if (!existing.empty())
        return existing.front();
    const std::vector<fs::path> seriesFound = seriesFolders(base, series);
    if (!seriesFound.empty())
        return seriesFound.front() / thousandsOf(serialText);
    // With no series folder under any spelling, the new-style path is built; joined keeps a
    // backslash-style base in its own style.
    return joined(base, fs::path(series) / thousandsOf(serialText));
}
} // namespace

std::optional<fs::path> FindProductionFile(const fs::path& base, int deviceType,
                                           const std::string& serialText, const std::string& fileName) {
    // The name must be one plain path part: an empty name, a name with '/', or "." and ".." would
    // not name a file inside the chosen folder.
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
        return std::nullopt;
    // The first folder in search order that holds the file wins, even when a later spelling also
    // has a copy.
    for (const fs::path& folder : ExistingProductionFolders(base, deviceType, serialText))
        if (isFile(folder / fileName))
            return folder / fileName;
    const std::optional<fs::path> folder = placeFolder(base, deviceType, serialText);
    if (!folder)
        return std::nullopt;
    // The returned path may name a file that does not exist yet, so callers that read it must
    // check whether it exists.
    return joined(*folder, fileName);
}

std::optional<fs::path> MakeProductionFolder(const fs::path& base, int deviceType,
                                             const std::string& serialText) {
    // A base that is not there (a drive not mounted, a mistyped setting) is not made up here.
    if (!isFolder(base))
        return std::nullopt;
    const std::optional<fs::path> folder = placeFolder(base, deviceType, serialText);
    if (!folder)
        return std::nullopt;
    std::error_code error;
    // The error is ignored; success is judged by isFolder afterwards, so a folder that already
    // existed counts as made.
    fs::create_directories(*folder, error);
    if (!isFolder(*folder))
        return std::nullopt;
    return folder;
}

std::optional<fs::path> ProductionDataBase() {
    // Without a main window there is no settings store to read, so there is no base.
    IMainWindowServices* window = MainWindow();
    if (!window)
        return std::nullopt;
    const platform::IniFile& settings = window->settingsStore();
    if (!settings.sectionExists(kSection))
        return std::nullopt;
    // The key defaults to kNone, so a section that exists but lacks the key also gives nothing.
    const std::string base = settings.readString(kSection, kKey, kNone);
    if (base == kNone)
        return std::nullopt;
    return fs::path(base);
}

std::optional<fs::path> ProductionDataFile(int deviceType, const std::string& serialText) {
    const std::optional<fs::path> base = ProductionDataBase();
    if (!base)
        return std::nullopt;
    // An invalid type or serial gives an empty file name, which FindProductionFile refuses, so the
    // result is nothing.
    return FindProductionFile(*base, deviceType, serialText, ProductionDataFileName(deviceType, serialText));
}

} // namespace justierung
