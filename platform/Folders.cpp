/*
 * Derives the program's folders from the executable's path. That path is read from the
 * /proc/self/exe link unless a test has set one, and any failure yields an empty path rather than
 * an error.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {
std::mutex mutex;
std::filesystem::path testPath;
} // namespace

std::filesystem::path executablePath() {
    {
        std::lock_guard lock(mutex);
        if (!testPath.empty())
            return testPath;
    }
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path executableFolder() { return executablePath().parent_path(); }

std::string executableName() { return executablePath().filename().string(); }

std::filesystem::path workingFolder() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path resourcesFolder() {
    if (const char* env = std::getenv("TARVO_RESOURCES"); env && *env)
        return env;
    // With an empty executable path this becomes the relative path Resources, resolved against the
    // working folder.
    return executableFolder() / "Resources";
}

std::filesystem::path settingsFilePath() {
    std::filesystem::path p = executablePath();
    // Appends to the whole file name, so /opt/x/prog becomes /opt/x/prog.INI.
    p += ".INI";
    return p;
}

void setExecutablePathForTesting(const std::filesystem::path& path) {
    std::lock_guard lock(mutex);
    testPath = path;
}

} // namespace platform
