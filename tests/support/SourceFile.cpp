#include "SourceFile.h"

namespace testsupport {

std::filesystem::path SourceFile(const char* file) {
    const std::filesystem::path path(file);
    if (path.is_absolute())
        return path;
    return (std::filesystem::path(TARVO_COMPILE_FOLDER) / path).lexically_normal();
}

} // namespace testsupport
