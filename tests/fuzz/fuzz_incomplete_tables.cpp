// The record of half-written table slots as its file holds it (devices/IncompleteTables,
// "IncompleteTables.txt" beside the executable, read again at every start). Besides not crashing:
// what it read is written again and reads back as the same slots, every line of it understood, and the
// text written holds one line per slot and its heading. The same bytes as the file beside the program:
// asked and marked, the record throws nothing, knows every slot it read, and the file it writes holds
// them and the mark.

#include "FuzzProgramFolder.h"
#include "devices/IncompleteTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
FuzzProgramFolder* folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    folder = &programFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TIncompleteTables slots = ReadIncompleteTables(text);
    const std::string written = IncompleteTablesText(slots);
    bool whole = false;
    if (ReadIncompleteTables(written, &whole) != slots || !whole)
        std::abort();
    if (static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')) != slots.size() + 1)
        std::abort();

    const std::filesystem::path file = IncompleteTablesFile();
    folder->writeBytes(file.filename(), data, size);
    ForgetAllIncompleteTables();
    for (const auto& [serial, table] : slots)
        if (!IsTableIncomplete(serial, table))
            std::abort();
    MarkTableIncomplete("fuzz\n%", 9999);
    TIncompleteTables expected = slots;
    expected.emplace("fuzz\n%", 9999);
    if (ReadIncompleteTables(folder->read(file.filename())) != expected)
        std::abort();
    ForgetAllIncompleteTables();
    return 0;
}
