// The production data file (DatFile): Read with every data set's columns and reference texts, the
// next numbers, the list of flow data sets, and the lookup document reading a set as points. A file
// without sections is the reader's CExceptions; a number that is no number is a box (recorded, then
// forgotten). The next numbers lie above every set and table read. A set rebuilt from its columns and
// written, read back and written again twice, gives the same section text both times.

#include "FuzzProgramFolder.h"

#include "Justierung/DATA.h"
#include "Justierung/DatFile.h"
#include "Justierung/TDocLookupVonDat.h"
#include "foundation/CExceptions.h"
#include "platform/ProfileFile.h"
#include "support/FakeScreenServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {
FuzzProgramFolder* folder = nullptr;
FakeScreenServices* screen = nullptr;

// The columns a set gets back through its setters (TempIn, TempOut and TempAmb have none).
DATA rebuilt(DATA source, int number) {
    DATA set;
    set.SetNumber(number);
    for (const auto& [i, value] : source.GetSetFlow())
        set.SetSetFlow(i, value);
    for (const auto& [i, value] : source.GetFlowRef())
        set.SetFlowRef(i, value);
    for (const auto& [i, value] : source.GetFlowDevice())
        set.SetFlowDevice(i, value);
    for (const auto& [i, value] : source.GetTempDevice())
        set.SetTempDevice(i, value);
    for (const auto& [i, value] : source.GetPressureIn())
        set.SetPressureIn(i, value);
    for (const auto& [i, value] : source.GetPressureOut())
        set.SetPressureOut(i, value);
    for (const auto& [i, value] : source.GetPressureAmb())
        set.SetPressureAmb(i, value);
    for (const auto& [i, value] : source.GetHumidity())
        set.SetHumidity(i, value);
    for (const auto& [i, text] : source.GetRefUsed())
        set.SetRefUsed(i, text);
    set.SetParameter("Mode", source.GetParameter("Mode"));
    return set;
}

// Written into its own fresh file, read back: the section's lines and the set read.
std::vector<std::string> writtenAndRead(const DATA& set, const std::string& path, DATA& readBack) {
    std::filesystem::remove(path);
    set.WriteIni(path);
    DatFile file(path);
    file.Read();
    const DATA* read = file.GetDataSet(set.GetNumber());
    if (!read)
        std::abort();
    readBack = *read;
    return platform::ProfileFile::read(path).sectionLines(DATA::SectionName(set.GetNumber()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeScreenServices fakeScreen;
    folder = &programFolder;
    screen = &fakeScreen;
    // The lookup document makes its "lookup/" folder below the working folder: the target's own.
    std::filesystem::current_path(programFolder.folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen->clear();
    folder->writeBytes("fuzz.dat", data, size);
    const std::string path = (folder->folder() / "fuzz.dat").string();

    DatFile file(path);
    try {
        file.Read();
    } catch (const CExceptions&) {
        return 0;
    }
    (void)file.GetDataSetList();
    const int nextData = file.GetNextDataNumber();
    const int nextLut = file.GetNextLutNumber();
    constexpr int kLargest = std::numeric_limits<int>::max();
    for (const auto& [number, set] : file.GetDataSets())
        if (number >= nextData && number != kLargest)
            std::abort();
    for (const auto& [number, table] : file.GetLuts())
        if (number >= nextLut && number != kLargest)
            std::abort();

    const std::string once = (folder->folder() / "once.dat").string();
    const std::string twice = (folder->folder() / "twice.dat").string();
    // Every write reaches the disk: two sets of an input are round trip enough.
    int roundTrips = 0;
    int documentReads = 0;
    for (const auto& [number, set] : file.GetDataSets()) {
        if (roundTrips++ == 2)
            break;
        DATA first;
        DATA second;
        DATA third;
        writtenAndRead(rebuilt(set, number), once, first);
        const std::vector<std::string> a = writtenAndRead(rebuilt(first, number), twice, second);
        const std::vector<std::string> b = writtenAndRead(rebuilt(second, number), once, third);
        if (a != b)
            std::abort();

        if (number >= 0 && documentReads++ < 2) {
            TDocLookupVonDat doc;
            doc.SetPropertyByName("File", path);
            doc.SetPropertyByName("DataIndex", number);
            doc.ReadData();
            DATA copy = set;
            if (doc.GetElementList().size() != copy.GetSetFlow().size())
                std::abort();
        }
    }
    return 0;
}
