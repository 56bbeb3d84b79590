/*
 * The constructor records the build's database, text table and working folder before anything
 * moves. enter copies the database and text table into the temporary folder, makes its work folder
 * current and drops both singletons. leave restores the recorded working folder and drops the
 * singletons again.
 */
#include "BuiltProgramFolder.h"

#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"

namespace fs = std::filesystem;

BuiltProgramFolder::BuiltProgramFolder()
    : builtDatabase(platform::resourcesFolder() / "DeviceDB.sqlite"),
      builtTexts(platform::resourcesFolder() / "Languages" / "Translation.xml"),
      savedWorkingFolder(fs::current_path()) {}

void BuiltProgramFolder::enter(platform::IniFile& settings) {
    fs::create_directories(folder.folder() / "Resources" / "Languages");
    // copy_file with its default options fails when the target already exists, so enter can run
    // only once per folder.
    fs::copy_file(builtTexts, folder.folder() / "Resources" / "Languages" / "Translation.xml");
    fs::create_directories(workFolder() / "Resources");
    fs::copy_file(builtDatabase, workFolder() / "Resources" / "DeviceDB.sqlite");
    fs::current_path(workFolder());
    SProjectManager::DeleteInstance();
    SLanguageManager::DeleteInstance();
    settings.setFileName(folder.executable().string() + ".INI");
}

void BuiltProgramFolder::leave() {
    fs::current_path(savedWorkingFolder);
    SProjectManager::DeleteInstance();
    SLanguageManager::DeleteInstance();
}
