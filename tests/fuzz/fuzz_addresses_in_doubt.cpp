// The record of slave addresses sent without a reply as its file holds it (devices/AddressesInDoubt,
// "AddressesInDoubt.txt" beside the executable, read at every start). Besides not crashing: what it
// read is written again and reads back as the same notes, every line of it understood, and the text
// written holds one line per note and its heading. The same bytes as the file beside the program:
// asked and noted, the record throws nothing, knows every note it read, and the file it writes holds
// them and the new note.

#include "FuzzProgramFolder.h"
#include "devices/AddressesInDoubt.h"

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
    const TAddressesInDoubt doubts = ReadAddressesInDoubt(text);
    const std::string written = AddressesInDoubtText(doubts);
    bool whole = false;
    if (ReadAddressesInDoubt(written, &whole) != doubts || !whole)
        std::abort();
    if (static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')) != doubts.size() + 1)
        std::abort();
    for (const auto& [serial, doubt] : doubts)
        if (doubt.sent < 1 || doubt.sent > 247 || doubt.held < 1 || doubt.held > 247)
            std::abort();

    const std::filesystem::path file = AddressesInDoubtFile();
    folder->writeBytes(file.filename(), data, size);
    ForgetAllAddressesInDoubt();
    if (AllAddressesInDoubt() != doubts)
        std::abort();
    NoteAddressInDoubt("fuzz\t%", {247, 1});
    TAddressesInDoubt expected = doubts;
    expected["fuzz\t%"] = {247, 1};
    if (ReadAddressesInDoubt(folder->read(file.filename())) != expected)
        std::abort();
    ForgetAllAddressesInDoubt();
    return 0;
}
