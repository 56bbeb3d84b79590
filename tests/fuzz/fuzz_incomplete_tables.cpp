// The record of half-written table slots as its file holds it (devices/IncompleteTables,
// "IncompleteTables.txt" beside the executable, read again at every start). Besides not crashing:
// what it read is written again and reads back as the same slots, and the text written holds one line
// per slot and its heading.

#include "devices/IncompleteTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TIncompleteTables slots = ReadIncompleteTables(text);
    const std::string written = IncompleteTablesText(slots);
    if (ReadIncompleteTables(written) != slots)
        std::abort();
    if (static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')) != slots.size() + 1)
        std::abort();
    return 0;
}
