#pragma once
// The program's own text table for tests that run in a throw-away program folder: read from beside
// the test executable before the folder takes over, then written into it.

#include "platform/Folders.h"
#include "support/TempProgramFolder.h"

#include <fstream>
#include <sstream>
#include <string>

// A file of Resources/ beside the test executable.
inline std::string ProgramResource(const std::filesystem::path& relative) {
    std::ifstream in(platform::resourcesFolder() / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string ProgramTextTable() {
    std::ifstream in(platform::resourcesFolder() / "Languages" / "Translation.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void InstallProgramTextTable(const TempProgramFolder& program, const std::string& table) {
    program.write("Resources/Languages/Translation.xml", table);
}
