#pragma once
// Where the program lives: its executable, its working folder and the Resources/ folder that the
// build copies beside the executable.

#include <filesystem>
#include <string>

namespace platform {

std::filesystem::path executablePath();
std::filesystem::path executableFolder();
std::string executableName();
std::filesystem::path workingFolder();
// Resources/ beside the executable; TARVO_RESOURCES overrides it.
std::filesystem::path resourcesFolder();
// The settings file: the executable's path with ".INI" appended to its name.
std::filesystem::path settingsFilePath();

// Tests pretend the executable lives elsewhere; an empty path restores the real one.
void setExecutablePathForTesting(const std::filesystem::path& path);

} // namespace platform
