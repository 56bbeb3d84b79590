#pragma once
// The backup page's messages for a read or a write-back the line cut off, read back from a box's
// text.

#include <cstddef>
#include <optional>
#include <string>

namespace testsupport {

// The entries the message says were written into the instrument `serial`; none when `text` is not
// that message in the language set.
std::optional<std::size_t> EntriesSaidWritten(const std::string& text, const std::string& serial);

// Whether `text` is what the backup page tells of a read the line cut off: no set was made (1811,
// naming `serial`), or a set was made with the values it could not read marked "Error" (1431).
bool ReadToldAsCut(const std::string& text, const std::string& serial);

} // namespace testsupport
