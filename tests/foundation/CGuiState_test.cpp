/*
 * Checks what CGuiState derives from a platform::IniFile. With no [Programm] section every folder
 * is the folder the test expects as the executable's, folders read from the settings get a
 * trailing slash, and an empty one falls back. The current folder follows the process working
 * folder, and the state word can be written from several threads. WorkingFolder changes the
 * process-wide working folder for one test and restores it when it goes out of scope, so later
 * tests see the old folder.
 */
#include "foundation/CGuiState.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace foundation_CGuiState_test {

namespace {

// Runs the test in another working folder and returns to the old one afterwards.
class WorkingFolder {
public:
    // saved_ is filled in the initializer list, so the old folder is recorded before the body
    // changes it.
    explicit WorkingFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Restoring in the destructor also runs when an ASSERT returns from the test early.
    ~WorkingFolder() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

} // namespace

TEST(CGuiState, WithoutProgrammSectionEveryFolderIsTheExecutablesFolder) {
    TempProgramFolder program;
    platform::IniFile settings;
    settings.setFileName(program.folder() / "get-tarvo-5.INI");
    CGuiState state(settings);

    const std::string exeFolder = program.folder().string() + "/";
    EXPECT_EQ(state.getProgramFolder(), exeFolder);
    EXPECT_EQ(state.getUpdateFolder(), exeFolder);
    EXPECT_EQ(state.getDataFolder(), exeFolder);
    EXPECT_EQ(state.getReferenceFolder(), exeFolder);
    EXPECT_EQ(state.getNewDirectoryStructure(), 0);
    EXPECT_EQ(state.getExecutableName(), "get-tarvo-5");
    EXPECT_EQ(state.getSettingsFileName(), (program.folder() / "get-tarvo-5.INI").string());
    EXPECT_EQ(state.getLanguageName(), "DEUTSCH");
    EXPECT_EQ(state.getState(), 0);
}

// Verzeichnis without a slash gains one, DatVerzeichnis already ending in one is not doubled, and
// the empty UpdateVerzeichnis falls back to the executable's folder.
TEST(CGuiState, FoldersFromTheSettingsEndInASlash) {
    TempProgramFolder program;
    platform::IniFile settings;
    settings.fromText("[Programm]\nVerzeichnis=/opt/tarvo\nDatVerzeichnis=/data/\nUpdateVerzeichnis=\n"
                      "[Init]\nNewDirectoryStructure=1\n");
    CGuiState state(settings);
    EXPECT_EQ(state.getProgramFolder(), "/opt/tarvo/");
    EXPECT_EQ(state.getDataFolder(), "/data/");
    EXPECT_EQ(state.getUpdateFolder(), program.folder().string() + "/");
    EXPECT_EQ(state.getNewDirectoryStructure(), 1);
}

TEST(CGuiState, AnotherWorkingFolderChangesOnlyTheCurrentFolder) {
    TempProgramFolder elsewhere;
    TempProgramFolder program; // the executable's folder from here on
    platform::IniFile settings;
    CGuiState here(settings);
    // Canonical form, so the expected strings match the path the working folder reports after the
    // change.
    std::filesystem::path other = std::filesystem::canonical(elsewhere.folder());
    WorkingFolder cd(other);
    CGuiState there(settings);

    EXPECT_EQ(there.getCurrentFolder(), other.string() + "/");
    EXPECT_EQ(there.getLanguageFile(), other.string() + "/Sprache.lng");
    EXPECT_NE(there.getCurrentFolder(), here.getCurrentFolder());
    EXPECT_EQ(there.getProgramFolder(), here.getProgramFolder());
    EXPECT_EQ(there.getReferenceFolder(), here.getReferenceFolder());
}

// Four threads write 2, 0, 2 and 3; the check only asks that the final word is one of the values
// written.
TEST(CGuiState, TheStateWordIsWrittenByWorkers) {
    platform::IniFile settings;
    CGuiState state(settings);
    std::vector<std::thread> workers;
    for (int value : {2, 0, 2, 3})
        workers.emplace_back([&state, value] {
            for (int i = 0; i < 1000; ++i)
                state.setState(value);
        });
    for (auto& w : workers)
        w.join();
    int last = state.getState();
    EXPECT_TRUE(last == 0 || last == 2 || last == 3);
}

} // namespace foundation_CGuiState_test
