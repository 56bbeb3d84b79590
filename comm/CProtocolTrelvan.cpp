/*
 * Converts between value texts and second-series EEPROM bytes; the frame methods are empty.
 * readValue decodes by cast type, most significant byte first, and calls itself once for each item
 * of the 256-item table. writeValue checks each value against its cast's range through
 * checkedInteger or checkedRegisterValue, which throw through refuse before any byte is written.
 * Read failures are wrapped with one fixed message, while write failures reach the caller as
 * thrown.
 */
#include "comm/CProtocolTrelvan.h"

#include "comm/enumCastType.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {

// Message of the record that readValue appends, the same for every failure.
constexpr const char* kReadFailed = "CModbus::readValue: failed";

// Reads exactly four bytes with no length check; the caller must supply them.
std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::uint16_t bigEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void putBigEndian32(std::uint32_t value, std::uint8_t* bytes) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

void putBigEndian16(std::uint32_t value, std::uint8_t* bytes) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

// Same handling as CModbus's float text: the sign is put in front of NaN or INF. The last
// FloatToStrF argument is 2 here.
std::string floatText(std::uint32_t bits) {
    const bool negative = (bits & 0x80000000u) != 0;
    if ((bits & 0x7F800000u) == 0x7F800000u) {
        const std::string text = (bits & 0x007FFFFFu) != 0 ? "NaN" : "INF";
        return negative ? "-" + text : text;
    }
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return FloatToStrF(value, TFloatFormat::General, 7, 2);
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Changes only the ASCII letters a to z, so any other character keeps its case.
std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
}

[[noreturn]] void refuse(const std::string& text, int castType, const std::string& range) {
    throw CExceptions("The value \"" + text + "\" does not fit cast type " + std::to_string(castType) + " (" +
                          range + ")",
                      "CProtocolTrelvan", EXC_WHERE, 0);
}

// Bounds are inclusive; 256 for cast 2 is refused with the range "-128 to 255".
std::int64_t checkedInteger(const std::string& text, int castType, std::int64_t low, std::int64_t high) {
    const std::int64_t value = TextToInt64(text);
    if (value < low || value > high)
        refuse(text, castType, std::to_string(low) + " to " + std::to_string(high));
    return value;
}

// A signed 16-bit register value (cast type 6 and the items of 7): a decimal text is cut toward zero.
std::int32_t checkedRegisterValue(const std::string& text, int castType) {
    const std::int32_t value = TextToRegisterValue(text, true);
    // A value of 32768 is refused.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        refuse(text, castType, "-32768 to 32767");
    return value;
}

} // namespace

int CProtocolTrelvan::buildRequest(std::uint8_t* /*frame*/, int /*slaveAddress*/, int /*functionCode*/,
                                   int /*startRegister*/, int /*count*/, std::vector<std::string> /*values*/,
                                   int /*castType*/) {
    return 0;
}

std::vector<std::string> CProtocolTrelvan::readValues(const std::uint8_t* /*reply*/, int /*castType*/) {
    return {};
}

bool CProtocolTrelvan::checkEcho(const std::uint8_t* /*reply*/, int /*startRegister*/, int /*second*/) {
    return false;
}

void CProtocolTrelvan::calcCRC(unsigned /*count*/, const std::uint8_t* /*data*/) {}

std::string CProtocolTrelvan::readValue(std::uint8_t* bytes, int castType, int /*byteCount*/) {
    try {
        switch (castType) {
        case ctFloat:
        case ctFloat2:
            return floatText(bigEndian32(bytes));
        case ctUInt16Byte:
            // Reads only the first byte, unlike CModbus, so FF gives "255".
            return std::to_string(bytes[0]);
        case ctUInt16:
            return std::to_string(bigEndian16(bytes));
        case ctUInt32:
            return std::to_string(bigEndian32(bytes));
        case ctInt16:
            // The bytes FF FE read as -2.
            return std::to_string(static_cast<std::int16_t>(bigEndian16(bytes)));
        case ctBlock256: {
            std::string text;
            // Covers 512 bytes, and every item is followed by ";". The items 00 01 FF FF give
            // "1;-1;". The 0 passed as byteCount is ignored.
            for (int i = 0; i < kTableItems; ++i)
                text += readValue(bytes + 2 * i, ctInt16, 0) + ";";
            return text;
        }
        case ctText8: {
            // At most 7 characters: the eighth byte counts as the end whatever it holds.
            std::array<char, 8> copy{};
            // Exactly 7 bytes are copied, and the eighth element of the zeroed array ends the
            // string; an earlier zero byte ends it sooner.
            std::memcpy(copy.data(), bytes, 7);
            return platform::cp1252ToUtf8(copy.data());
        }
        default:
            return "";
        }
    } catch (CExceptions& e) {
        // The caught chain is copied and extended, so earlier records stay ahead of this one.
        CExceptions chain = e;
        chain.AddException(kReadFailed, ClassNameOf(*this), EXC_WHERE, 0);
        throw chain;
    } catch (const std::exception& e) {
        throw CExceptions(std::string(kReadFailed) + " " + e.what(), ClassNameOf(*this), EXC_WHERE, 0);
    } catch (...) {
        // Exceptions of any other type get the fixed message followed by text 481.
        throw CExceptions(kReadFailed + GetText(481), ClassNameOf(*this), EXC_WHERE, 0);
    }
}

void CProtocolTrelvan::writeValue(const std::string& text, std::uint8_t* bytes, int castType, int byteCount) {
    switch (castType) {
    case ctFloat:
    case ctFloat2: {
        std::string upper = upperCase(text);
        // NAN or INF anywhere in the text writes 0; any other value that is not finite after
        // conversion is refused.
        if (contains(upper, "NAN") || contains(upper, "INF"))
            upper = "0";
        const float value = static_cast<float>(TextToDouble(upper));
        if (!std::isfinite(value))
            refuse(text, castType, "a finite single-precision value");
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        putBigEndian32(bits, bytes);
        return;
    }
    case ctUInt16Byte:
        // One byte only; -1 and 255 both give FF.
        bytes[0] = static_cast<std::uint8_t>(checkedInteger(text, castType, -128, 255));
        return;
    case ctUInt16:
        putBigEndian16(static_cast<std::uint32_t>(checkedInteger(text, castType, -32768, 65535)), bytes);
        return;
    case ctUInt32:
        // The range runs from the lowest int32 to the highest uint32, so -1 gives FF FF FF FF.
        putBigEndian32(static_cast<std::uint32_t>(checkedInteger(text, castType,
                                                                 std::numeric_limits<std::int32_t>::min(),
                                                                 std::numeric_limits<std::uint32_t>::max())),
                       bytes);
        return;
    case ctInt16:
        putBigEndian16(static_cast<std::uint32_t>(checkedRegisterValue(text, castType)), bytes);
        return;
    case ctBlock256: {
        // Items as readValue writes them, each ended by ";". A last item without its ";" still counts;
        // items past the end of the list are 0. Every item is checked before any byte is written.
        std::array<std::uint8_t, 2 * kTableItems> table{};
        std::string rest = text;
        // "1;-1" gives item 0 = 1 and item 1 = -1, and the 254 empty items that follow become 0.
        for (int i = 0; i < kTableItems; ++i) {
            std::string item;
            const std::size_t end = rest.find(';');
            if (end == std::string::npos) {
                item = rest;
                rest.clear();
            } else {
                item = rest.substr(0, end);
                rest.erase(0, end + 1);
            }
            // Only these exact spellings and an empty item become 0; any other text goes through
            // the range check.
            if (item == "NAN" || item == "-NaN" || item.empty())
                item = "0";
            putBigEndian16(static_cast<std::uint32_t>(checkedRegisterValue(item, castType)),
                           table.data() + 2 * i);
        }
        // Writes all 512 bytes, so the destination must hold that many.
        std::copy(table.begin(), table.end(), bytes);
        return;
    }
    case ctText8:
    case ctText50: {
        // A byteCount of 0 or less writes nothing.
        if (byteCount <= 0)
            return;
        const std::string encoded = platform::utf8ToCp1252(text);
        const std::size_t count = static_cast<std::size_t>(byteCount);
        const std::size_t copied = std::min(encoded.size(), count);
        std::memcpy(bytes, encoded.data(), copied);
        // "AB" into 8 bytes gives 41 42 followed by six zeros; a longer text is cut at byteCount.
        std::fill(bytes + copied, bytes + count, std::uint8_t{0});
        return;
    }
    default:
        return;
    }
}
