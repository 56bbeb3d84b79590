// The pressure-logger project file's Data Section, the one part of it that reads a file: a channel's
// log (any bytes) copied line by line up to its first empty line. Whatever the log holds, the copy
// is written and closes with a TAB and a line feed.

#include "FuzzProgramFolder.h"
#include "foundation/DateTimes.h"
#include "pressure/TDocDataPresureLogger.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {
FuzzProgramFolder* folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    folder = &programFolder;
    std::filesystem::create_directories(folder->folder() / "logs");
    SetNowForTesting([] { return 45352.5; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TDocDataPresureLogger project;
    project.SetLogFolder(folder->folder() / "logs");
    project.AddChannel("100001");
    folder->writeBytes("logs/CH1.log", data, size);
    std::ostringstream written;
    project.WriteData(written);
    const std::string text = written.str();
    const std::size_t copy = text.find("\nChannel: 100001");
    // The copy always closes with a TAB and a line feed.
    if (copy == std::string::npos || text.size() < 2 || text.substr(text.size() - 2) != "\t\n")
        std::abort();
    return 0;
}
