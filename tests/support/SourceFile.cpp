/*
 * Resolves a test's source path against the build folder compiled in as TARVO_COMPILE_FOLDER, and
 * lists the program's sources by walking a fixed set of top-level folders.
 */
#include "SourceFile.h"

#include <algorithm>

namespace testsupport {

std::filesystem::path SourceFile(const char* file) {
    const std::filesystem::path path(file);
    if (path.is_absolute())
        return path;
    // lexically_normal folds away "." and ".." without touching the disk, so a relative
    // "../src/a_test.cpp" becomes "<build folder's parent>/src/a_test.cpp".
    return (std::filesystem::path(TARVO_COMPILE_FOLDER) / path).lexically_normal();
}

std::vector<std::filesystem::path> ProgramSourceFiles(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"foundation", "comm", "devices", "drivers", "shell", "params", "logger",
                               "Justierung", "correction", "mixer", "pressure", "platform"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                files.push_back(entry.path());
        }
    // Sorted so the list comes out in the same order on every run, whatever order the directory
    // walk yields.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace testsupport
