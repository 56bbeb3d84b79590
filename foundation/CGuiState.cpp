/*
 * Builds the program's folder and file settings once, from the settings store and the running
 * process. Each folder key left empty in the store falls back to the executable's folder. Every
 * folder comes out ending in "/".
 */
#include "foundation/CGuiState.h"

#include "platform/Folders.h"

namespace {

// Adds "/" unless it is already last, so "data" becomes "data/"; an empty text becomes "/".
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

CGuiState::CGuiState(const platform::IniFile& settingsStore) {
    const std::string exeFolder = withSlash(platform::executableFolder().string());
    executableName_ = platform::executableName();
    settingsFileName_ = settingsStore.fileName();

    auto folder = [&](const char* key) {
        std::string value = settingsStore.readString("Programm", key, "");
        // An empty or missing key gives the executable's folder rather than the root "/".
        return value.empty() ? exeFolder : withSlash(value);
    };
    programFolder_ = folder("Verzeichnis");
    updateFolder_ = folder("UpdateVerzeichnis");
    dataFolder_ = folder("DatVerzeichnis");
    referenceFolder_ = folder("RefVerzeichnis");
    newDirectoryStructure_ = settingsStore.readInteger("Init", "NewDirectoryStructure", 0);

    currentFolder_ = withSlash(platform::workingFolder().string());
    languageName_ = "DEUTSCH";
    languageFile_ = currentFolder_ + "Sprache.lng";
}
