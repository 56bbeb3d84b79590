#include "Justierung/ProductionDataPath.h"

#include "foundation/IMainWindowServices.h"

#include <algorithm>

namespace justierung {

namespace {
const char* const kSection = "Produktion";
const char* const kKey = "DeviceDatPath";
const char* const kNone = "0";
} // namespace

bool IsSerialNumberDigits(const std::string& text) {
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

std::optional<std::filesystem::path> ProductionDataRelativePath(int deviceType,
                                                                const std::string& serialText) {
    const std::string series = ProductionSeriesFolder(deviceType);
    if (series.empty() || !IsSerialNumberDigits(serialText))
        return std::nullopt;
    // Dividing the digits by 1000 drops the last three; leading zeros go as the number would lose them.
    std::string thousands =
        serialText.size() > 3 ? serialText.substr(0, serialText.size() - 3) : std::string();
    thousands.erase(0, std::min(thousands.find_first_not_of('0'), thousands.size()));
    if (thousands.empty())
        thousands = "0";
    const std::string name = serialText + series.front() + series.substr(series.size() - 2) + ".dat";
    return std::filesystem::path(series) / thousands / name;
}

std::optional<std::filesystem::path> ProductionDataBase() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return std::nullopt;
    const platform::IniFile& settings = window->settingsStore();
    if (!settings.sectionExists(kSection))
        return std::nullopt;
    const std::string base = settings.readString(kSection, kKey, kNone);
    if (base == kNone)
        return std::nullopt;
    return std::filesystem::path(base);
}

std::optional<std::filesystem::path> ProductionDataFile(int deviceType, const std::string& serialText) {
    const std::optional<std::filesystem::path> base = ProductionDataBase();
    if (!base)
        return std::nullopt;
    const std::optional<std::filesystem::path> relative = ProductionDataRelativePath(deviceType, serialText);
    if (!relative)
        return std::nullopt;
    return *base / *relative;
}

} // namespace justierung
