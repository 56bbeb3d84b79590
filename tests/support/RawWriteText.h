#pragma once
// The text of a value that a write by register address sends with a chosen word in one of its
// registers, `offset` registers after its start, for the cast types such a write takes: a number by
// its bit pattern (the float as the shortest text of that single), a text by the two characters of
// the word (so only a word whose two bytes are characters, such as two blanks, 0x2020).

#include "comm/enumCastType.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace testsupport {

inline std::string RawWriteText(int castType, int offset, std::uint16_t word) {
    if (castType == ctText8 || castType == ctText50)
        return std::string(static_cast<std::size_t>(2 * offset), 'x') + char(word >> 8) + char(word & 0xFF);
    const std::uint32_t pair = offset == 1 ? std::uint32_t{word} : std::uint32_t{word} << 16;
    if (castType == ctFloat) {
        float single = 0;
        std::memcpy(&single, &pair, sizeof single);
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(single));
        return text;
    }
    if (castType == ctUInt32)
        return std::to_string(pair);
    return std::to_string(word);
}

} // namespace testsupport
