// The program's adjustment library reading an input file ("_toDLL.xml"): its points, range and
// curves, and the output file it leaves, which the engine's reader then takes back.

#include "FuzzProgramFolder.h"

#include "Justierung/AdjustmentFiles.h"
#include "Justierung/AdjustmentLibrary.h"
#include "Justierung/CJustierung.h"
#include "Justierung/TDocLookup.h"
#include "support/FakeScreenServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
FuzzProgramFolder* folder = nullptr;
FakeScreenServices* screen = nullptr;
const char* const kFile = "fuzz_toDLL.xml";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeScreenServices fakeScreen;
    folder = &programFolder;
    screen = &fakeScreen;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    folder->writeBytes(kFile, data, size);
    const std::string path = (folder->folder() / kFile).string();
    AdjustmentLibrary library("fuzz1234");
    library.setPassword("fuzz1234");
    const int code = library.adjust(path.c_str());
    if (code < 0 || code > AdjustmentLibrary::BadInput)
        std::abort();
    if (code == AdjustmentLibrary::Ok) {
        TDocLookup document;
        CJustierung engine(document);
        // What the library writes is always read back whole.
        if (!ReadAdjustmentOutput(engine, CJustierung::OutputPath(path)))
            std::abort();
    }
    screen->clear();
    return 0;
}
