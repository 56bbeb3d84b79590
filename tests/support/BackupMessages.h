#pragma once
// The backup page's messages for a read or a write-back the line cut off, read back from a box's
// text.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// What the message of a write-back cut off says it left in the instrument `serial`.
struct TWriteCutSaid {
    // The entries it says the instrument confirmed.
    std::size_t confirmed = 0;
    // The parameter numbers of what it says went out without a valid reply (an entry, or the restart).
    std::vector<int> sentWithoutReply;
    // The slot it says the instrument now measures with and may hold part of a table, with the way
    // back; none when it names no such slot.
    std::optional<int> slotMeasuredWith;
};

// That message read back; none when `text` is not that message in the language set.
std::optional<TWriteCutSaid> WriteCutSaid(const std::string& text, const std::string& serial);

// The entries the message says were written into the instrument `serial` and confirmed; none when
// `text` is not that message in the language set.
std::optional<std::size_t> EntriesSaidWritten(const std::string& text, const std::string& serial);

// Whether `text` is what the backup page tells of a read the line cut off: no set was made (1811,
// naming `serial`), or a set was made with the values it could not read marked "Error" (1431).
bool ReadToldAsCut(const std::string& text, const std::string& serial);

} // namespace testsupport
