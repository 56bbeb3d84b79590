// The adjustment library's output file ("fromDLL.xml") read back into the engine's working curves
// (ReadAdjustmentOutput with ParseAdjustmentCurve on every list it takes), and each input line as a
// value list of its own. Numbers that are no numbers are boxes (recorded, then forgotten) and 0.

#include "FuzzProgramFolder.h"

#include "Justierung/AdjustmentFiles.h"
#include "Justierung/CJustierung.h"
#include "Justierung/TDocLookup.h"
#include "support/FakeScreenServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
FuzzProgramFolder* folder = nullptr;
FakeScreenServices* screen = nullptr;
const char* const kFile = "fuzz_toDLLfromDLL.xml";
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
    TDocLookup document;
    CJustierung engine(document);
    engine.flowCurveA()[0] = 1;
    ReadAdjustmentOutput(engine, (folder->folder() / kFile).string());
    ParseAdjustmentCurve(engine, std::string(reinterpret_cast<const char*>(data), size), "LookupTicks");
    screen->clear();
    return 0;
}
