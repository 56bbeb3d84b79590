#pragma once
// The program's state word and folders. The state word tells the communication timer whether it may
// touch the instruments: 0 normal, 2 busy with exclusive instrument work (a register set loading, a
// second-series mode switch), 3 a user's bus search started. Workers write it, the timer reads it on
// every tick. The folders are read once from the settings store and end in "/".

#include "platform/IniFile.h"

#include <atomic>
#include <string>

class CGuiState {
public:
    // Reads the folders from the main window's settings store, which must exist already.
    explicit CGuiState(const platform::IniFile& settingsStore);
    virtual ~CGuiState() = default;

    int getState() const { return state_.load(); }
    void setState(int state) { state_.store(state); }

    std::string getProgramFolder() const { return programFolder_; }
    std::string getUpdateFolder() const { return updateFolder_; }
    std::string getDataFolder() const { return dataFolder_; }
    std::string getReferenceFolder() const { return referenceFolder_; }
    int getNewDirectoryStructure() const { return newDirectoryStructure_; }
    // The working folder at start-up; the device database lies below it.
    std::string getCurrentFolder() const { return currentFolder_; }
    std::string getExecutableName() const { return executableName_; }
    std::string getSettingsFileName() const { return settingsFileName_; }
    std::string getLanguageName() const { return languageName_; }
    std::string getLanguageFile() const { return languageFile_; }

private:
    std::atomic<int> state_{0};
    std::string programFolder_;
    std::string updateFolder_;
    std::string dataFolder_;
    std::string referenceFolder_;
    int newDirectoryStructure_ = 0;
    std::string currentFolder_;
    std::string executableName_;
    std::string settingsFileName_;
    std::string languageName_;
    std::string languageFile_;
};
