// The lookup export's two readers of outside input: a production data file asked for its lowest free
// data set number (TExportData::GetFreeDataNumber), and clipboard text imported into one column of a
// lookup document (TExportData::ImportColumn). The input is split at its first zero byte: the file
// before, the clipboard after. The number found is free and every lower one taken; an import is all
// or nothing: after it the document has one point per clipboard line and no box was shown, otherwise
// its points are as they were and at most one box says why.

#include "FuzzProgramFolder.h"
#include "Justierung/DATA.h"
#include "Justierung/TDocLookup.h"
#include "correction/TExportData.h"
#include "foundation/SLanguageManager.h"
#include "platform/ProfileFile.h"
#include "support/FakeScreenServices.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
FuzzProgramFolder* folder = nullptr;

bool taken(const platform::ProfileFile& file, int n) {
    return file.sectionExists(DATA::SectionName(n)) ||
           (n < 10 && file.sectionExists("DATA0" + std::to_string(n)));
}

std::size_t lineCount(const std::string& text) {
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n')
        ++lines;
    return lines;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    folder = &programFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string fileBytes = input.substr(0, split);
    const std::string clipboard = split < input.size() ? input.substr(split + 1) : std::string();

    folder->write("sets.dat", fileBytes);
    const std::string path = (folder->folder() / "sets.dat").string();
    const int number = TExportData::GetFreeDataNumber(path);
    const platform::ProfileFile file = platform::ProfileFile::read(path);
    if (number < 0xFFFF && taken(file, number))
        std::abort();
    for (int n = 0; n < number; ++n)
        if (!taken(file, n))
            std::abort();

    FakeScreenServices screen;
    TDocLookup doc;
    doc.GetColumns()[2] = TListRowElement("DUT", 536, 537, false, true, false, true, {}, 2, "", 0);
    doc.GetColumns()[10] = TListRowElement("RefInstr", 552, 553, true, true, false, true, {}, 3, "", 0);
    doc.GetElementList() = {TListElement(&doc, 10), TListElement(&doc, 20), TListElement(&doc, 30)};
    TExportData exporter;
    exporter.SetDocument(&doc);
    screen.setClipboardText(clipboard);
    // The DUT column's or the reference instrument's heading, in the program's language.
    const std::string header = GetText((size % 2) ? 537 : 553);
    const bool imported = exporter.ImportColumn(header, 0);
    if (imported && (doc.GetElementList().size() != lineCount(clipboard) || !screen.boxes().empty()))
        std::abort();
    if (!imported) {
        if (screen.boxes().size() > 1 || doc.GetElementList().size() != 3)
            std::abort();
        for (const TListElement& point : doc.GetElementList())
            if (point.GetDUT() != 0 || !point.GetRefInstr().empty())
                std::abort();
    }
    exporter.BuildExportText();
    return 0;
}
