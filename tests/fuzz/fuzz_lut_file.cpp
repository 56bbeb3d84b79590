// The lookup-table file readers of LUT: a table's section "LOOKUP00" of a lookup file read for the
// second series (2), generation 3 (3) and generations 4 to 6 (5) by readFromIni, each temperature
// curve of the second series by readTemperatureCurve, and the lists of a lookup document's
// parameter lines ("key=value", one a line) parsed by getNamedCurve. Numbers that are no numbers are
// boxes (recorded, then forgotten) and 0.

#include "FuzzProgramFolder.h"

#include "Justierung/LUT.h"
#include "platform/ProfileFile.h"
#include "support/FakeScreenServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {
FuzzProgramFolder* folder = nullptr;
FakeScreenServices* screen = nullptr;

const char* const kFile = "fuzz.lookup";
const char* const kSection = "LOOKUP00";
const char* const kNamedCurves[] = {"FlowValues", "LookupTicks", "FlowTicks_0x4000", "FlowTicks_0xC000"};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeScreenServices fakeScreen;
    folder = &programFolder;
    screen = &fakeScreen;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    folder->writeBytes(kFile, data, size);
    const std::string path = (folder->folder() / kFile).string();

    for (int type : {2, 3, 5}) {
        LUT table;
        table.setNumber(0);
        table.readFromIni(path, type);
    }

    const platform::ProfileFile ini = platform::ProfileFile::fromBytes(bytes);
    LUT curves;
    for (int id = 229; id <= 236; ++id)
        curves.readTemperatureCurve(id, ini, kSection);

    LUT document;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        document.setParameterFromLine(std::string(bytes.substr(start, end - start)));
        start = end + 1;
    }
    for (const char* name : kNamedCurves)
        document.getNamedCurve(name);

    screen->clear();
    return 0;
}
