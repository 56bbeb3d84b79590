// The data-logger project file (TDocDataLoggerProject::ReadData with the channel blocks and the data
// parts, through the document's file decoding). A damaged file either opens, is found cut short (Open
// answers false) or throws a CExceptions; whatever was read is written again. The channels' log files are rebuilt in a folder of the target's
// own.

#include "FuzzProgramFolder.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "logger/TDocDataLoggerProject.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>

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
    folder->writeBytes("project.bprj", data, size);
    TDocDataLoggerProject project;
    project.SetLogFolder(folder->folder() / "logs");
    try {
        project.Open((folder->folder() / "project.bprj").string());
    } catch (const CExceptions&) {
        return 0;
    }
    std::ostringstream written;
    project.WriteData(written);
    return 0;
}
