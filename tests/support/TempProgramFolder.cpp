/*
 * Makes a unique folder under the system temporary folder, points the program's executable path at
 * a file inside it, and hides TARVO_RESOURCES for the object's lifetime. The destructor undoes all
 * three.
 */
#include "TempProgramFolder.h"

#include "platform/Folders.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

TempProgramFolder::TempProgramFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    // Only a variable that was set is remembered, so the destructor puts back exactly the old
    // value and leaves an unset variable unset.
    if (const char* env = std::getenv("TARVO_RESOURCES")) {
        hadResources_ = true;
        savedResources_ = env;
        unsetenv("TARVO_RESOURCES");
    }
    platform::setExecutablePathForTesting(executable());
}

TempProgramFolder::~TempProgramFolder() {
    platform::setExecutablePathForTesting({});
    if (hadResources_)
        setenv("TARVO_RESOURCES", savedResources_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void TempProgramFolder::write(const std::filesystem::path& relative, const std::string& content) const {
    std::filesystem::path path = folder_ / relative;
    // Nested relative paths such as "Resources/x/y" get their folders created before the file is
    // opened.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}
