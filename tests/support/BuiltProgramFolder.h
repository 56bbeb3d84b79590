#pragma once
// A throw-away program folder holding the build's text table, with the build's device database below
// a working folder of its own (the program opens the database below the working folder and keeps its
// register files below the executable's). For tests that run drivers against the simulator.

#include "TempProgramFolder.h"

#include "platform/IniFile.h"

#include <filesystem>

class BuiltProgramFolder {
public:
    BuiltProgramFolder();

    // Copies the resources, enters the working folder, starts the program singletons afresh and
    // points the settings store at the folder's settings file.
    void enter(platform::IniFile& settings);
    // Goes back to the working folder of before and drops the singletons again.
    void leave();

    std::filesystem::path workFolder() const { return folder.folder() / "work"; }

    // Taken before the program folder moves: the build's own files.
    const std::filesystem::path builtDatabase;
    const std::filesystem::path builtTexts;
    const std::filesystem::path savedWorkingFolder;
    TempProgramFolder folder;
};
