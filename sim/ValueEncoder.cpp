/*
 * Converts between text or numbers and 16-bit register words by cast type. encodeText parses text
 * and passes the numeric types to encodeNumber, packs the text types two Windows-1252 bytes per
 * word, and splits the block types at ";". Each encoder pads with zeros or cuts its result to
 * exactly count words. decodeNumber reads back only the numeric layouts encodeNumber writes.
 */
#include "sim/ValueEncoder.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace sim {
namespace {

// Skips leading spaces and one '+', which from_chars does not accept. Anything after the number is
// ignored and unparsable text gives 0: " +12.5x" gives 12.5, and "abc" gives 0.
double parseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

// Stores single-precision bits, high word first: 1.0 is 0x3F800000, giving 0x3F80 then 0x0000.
void putFloat(std::vector<std::uint16_t>& out, double value) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    out.push_back(std::uint16_t(bits >> 16));
    out.push_back(std::uint16_t(bits & 0xFFFF));
}

// NaN gives 0; other values are clamped before rounding, so they saturate. 70000 in a 16-bit
// unsigned type becomes 65535, and -3.6 becomes 0.
std::int64_t rounded(double value, double min, double max) {
    if (std::isnan(value))
        return 0;
    return static_cast<std::int64_t>(std::llround(std::clamp(value, min, max)));
}

bool isFloat(int castType) {
    return castType == 1 || castType == 5;
}

} // namespace

std::vector<std::uint16_t> encodeNumber(double value, int castType, unsigned count) {
    std::vector<std::uint16_t> out;
    if (isFloat(castType)) {
        putFloat(out, value);
    } else if (castType == 2 || castType == 3) {
        out.push_back(std::uint16_t(rounded(value, 0, 65535)));
    } else if (castType == 4) {
        const auto v = std::uint32_t(rounded(value, 0, 4294967295.0));
        out.push_back(std::uint16_t(v >> 16));
        out.push_back(std::uint16_t(v & 0xFFFF));
    } else if (castType == 6) {
        // Negatives keep their two's-complement bits, so -1 is stored as 0xFFFF.
        out.push_back(std::uint16_t(std::int16_t(rounded(value, -32768, 32767))));
    }
    // A float with count 1 keeps only its high word here, and cast types not handled above give
    // count zeros.
    out.resize(count, 0);
    return out;
}

std::vector<std::uint16_t> encodeText(std::string_view text, int castType, unsigned count) {
    std::vector<std::uint16_t> out;
    switch (castType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return encodeNumber(parseNumber(text), castType, count);
    case 6:
        // A decimal text is cut toward zero, as the instrument's own parser does.
        return encodeNumber(std::trunc(parseNumber(text)), castType, count);
    case 8:
    case 11: {
        const std::string bytes = platform::utf8ToCp1252(text);
        // Word i holds byte 2i in the high half and byte 2i+1 in the low half: "ABC" with count 2
        // gives 0x4142 and 0x4300. Bytes beyond 2*count are dropped.
        for (unsigned i = 0; i < count; ++i) {
            const auto byteAt = [&](std::size_t k) {
                return k < bytes.size() ? std::uint8_t(bytes[k]) : std::uint8_t(0);
            };
            out.push_back(std::uint16_t(byteAt(2 * i) << 8 | byteAt(2 * i + 1)));
        }
        return out;
    }
    case 7:
    case 9:
    case 10:
    case 12:
    case 14:
    case 18: {
        std::size_t pos = 0;
        // Each ";" item fills one word, or two for type 18, until count is reached; an empty item
        // such as in "1;;3" gives 0.
        while (pos < text.size() && out.size() < count) {
            std::size_t end = text.find(';', pos);
            if (end == std::string_view::npos)
                end = text.size();
            const double v = parseNumber(text.substr(pos, end - pos));
            if (castType == 18)
                putFloat(out, v);
            else
                out.push_back(std::uint16_t(std::int16_t(rounded(std::trunc(v), -32768, 32767))));
            pos = end + 1;
        }
        break;
    }
    default:
        break;
    }
    out.resize(count, 0);
    return out;
}

// Mirrors encodeNumber's layouts. A float or 32-bit type with fewer than two words, or any
// non-numeric type, gives 0.
double decodeNumber(const std::vector<std::uint16_t>& words, int castType) {
    const auto wide = [&] { return std::uint32_t(words[0]) << 16 | words[1]; };
    if (isFloat(castType) && words.size() >= 2)
        return std::bit_cast<float>(wide());
    if (castType == 4 && words.size() >= 2)
        return wide();
    if ((castType == 2 || castType == 3) && !words.empty())
        return words[0];
    if (castType == 6 && !words.empty())
        return std::int16_t(words[0]);
    return 0.0;
}

} // namespace sim
