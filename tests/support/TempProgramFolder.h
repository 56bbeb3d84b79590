#pragma once
// A throw-away program folder: the executable seems to live in a fresh temporary folder, so the
// settings file (executable + ".INI") and Resources/ are the test's own. Undone on destruction.

#include <filesystem>
#include <string>

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path executable() const { return folder_ / "get-tarvo-5"; }
    // Writes a file below the folder, creating its folders.
    void write(const std::filesystem::path& relative, const std::string& content) const;
    void writeSettings(const std::string& content) const { write("get-tarvo-5.INI", content); }

private:
    std::filesystem::path folder_;
    std::string savedResources_;
    bool hadResources_ = false;
};
