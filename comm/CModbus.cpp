/*
 * Builds Modbus RTU request frames and converts between register bytes and value texts by cast
 * type. buildRequest lays out header and data in a local buffer, encodes values through
 * writeValue, takes the CRC from calcCRC through the crcLow_ and crcHigh_ members, and only then
 * copies the frame out. readValues walks the reply data through fixed field tables and calls
 * readValue for each field. Failures in buildRequest, readValues and readValue all end in
 * rethrowWrapped, which adds a record carrying that method's text number.
 */
#include "comm/CModbus.h"

#include "comm/ModbusFrame.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// Text numbers passed to GetText for the record that closes each failed call.
constexpr int kBuildFailed = 502;
constexpr int kReadValuesFailed = 510;
constexpr int kReadValueFailed = 511;

// The longest frame: function 16 with 123 registers is 9 + 246 bytes.
constexpr std::size_t kMaxFrame = 9 + 2 * CModbus::kMaxWriteRegisters;

// Where the fields of the live-value record lie, and by which parameter's cast type each is read.
struct TRecordField {
    // Byte position counted from the start of the reply data, which is reply index 3.
    int offset;
    // Passed to readValue as byteCount, so it must be at least the width of the field's cast type.
    int bytes;
    // Asked of the owner for the cast type this field is read with.
    enumOrderID id;
};
// Six 4-byte fields and then three 2-byte fields, 30 bytes in all.
constexpr std::array<TRecordField, 9> kLiveValues{{
    {0, 4, FlowIst},
    {4, 4, Temperatur},
    {8, 4, Totalisator},
    {12, 4, FlowSoll},
    {16, 4, AnalogInput},
    {20, 4, VentilAuslastung},
    {24, 2, Alarm},
    {26, 2, HardwareError},
    {28, 2, ControlMode},
}};

// Fields of the composite records whose cast types are fixed.
struct TFixedField {
    int offset;
    int bytes;
    enumCastType castType;
};
// Cast 15: three 8-byte texts; bytes 8 to 11 carry nothing the program shows.
constexpr std::array<TFixedField, 3> kRecord14{{{0, 8, ctText8}, {12, 8, ctText8}, {20, 8, ctText8}}};
// Covers 40 bytes: the last text starts at 32 and ends at 40.
constexpr std::array<TFixedField, 9> kRecord20{{
    {0, 2, ctUInt16},
    {2, 4, ctFloat},
    {6, 8, ctText8},
    {14, 8, ctText8},
    {22, 4, ctUInt32},
    {26, 2, ctUInt16},
    {28, 2, ctUInt16},
    {30, 2, ctUInt16},
    {32, 8, ctText8},
}};
// Covers 70 bytes: a float, a 50-byte text and two 8-byte texts.
constexpr std::array<TFixedField, 4> kRecord35{
    {{0, 4, ctFloat}, {4, 50, ctText50}, {54, 8, ctText8}, {62, 8, ctText8}}};

// The list forms hold as many fields as these, whatever the reply's byte count says.
constexpr int kFloatListItems = 3;
// Reads 128 bytes of reply data, two for each item.
constexpr int kInt16ListItems = 64;

// Every caller passes exactly three %lld values; snprintf cuts a message longer than the buffer.
std::string format(const char* fmt, long long a, long long b, long long c) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, a, b, c);
    return buffer;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The width a numeric cast type occupies in its registers; 0 for the others.
int numericWidth(int castType) {
    switch (castType) {
    case ctFloat:
    case ctUInt32:
    case ctFloat2:
        return 4;
    case ctUInt16Byte:
    case ctUInt16:
    case ctInt16:
        return 2;
    default:
        return 0;
    }
}

// The cast types of one plain value, a number or a text; the others are records and lists of fields.
bool isSingleValue(int castType) {
    return numericWidth(castType) > 0 || castType == ctText8 || castType == ctText50;
}

// Texts and non-numeric casts have width 0 and always pass; ctFloat with a byteCount of 2 is
// refused.
void requireWidth(int castType, int byteCount) {
    const int width = numericWidth(castType);
    if (byteCount < width)
        throw CExceptions(format("Cast type %lld needs %lld bytes, %lld given", castType, width, byteCount),
                          "CModbus", EXC_WHERE, 0);
}

// Bounds are inclusive; 70000 against -32768 to 65535 is refused.
void requireRange(long long value, long long lowest, long long highest) {
    if (value < lowest || value > highest)
        throw CExceptions(
            format("The value %lld does not fit the register (%lld to %lld)", value, lowest, highest),
            "CModbus", EXC_WHERE, 0);
}

// Writes the low `width` bytes, most significant first: 0x1234 at width 2 gives 12 34. A negative
// value cast to uint32 keeps its two's-complement low bytes, so -1 at width 2 gives FF FF.
void putBigEndian(std::uint8_t* bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

// Inverse of putBigEndian: the bytes 12 34 at width 2 give 0x1234.
std::uint32_t getBigEndian(const std::uint8_t* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::string floatText(std::uint32_t bits) {
    // An all-ones IEEE 754 exponent means infinity when the mantissa is zero and NaN otherwise;
    // the sign is put in front in both cases.
    const bool negative = (bits & 0x80000000u) != 0;
    if ((bits & 0x7F800000u) == 0x7F800000u)
        return std::string(negative ? "-" : "") + ((bits & 0x007FFFFFu) != 0 ? "NaN" : "INF");
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return FloatToStrF(value, TFloatFormat::General, 7, 3);
}

// The bytes up to the first zero, at most `limit` of them, as CP1252 text.
std::string cp1252Text(const std::uint8_t* bytes, int limit) {
    int length = 0;
    // The limit stops the scan in a field that has no terminating zero.
    while (length < limit && bytes[length] != 0)
        ++length;
    return platform::cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

const std::string& valueAt(const std::vector<std::string>& values, std::size_t index) {
    // Throws std::out_of_range when too few values are given; rethrowWrapped turns it into a
    // CExceptions carrying what().
    if (index >= values.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return values[index];
}

void requireCount(int functionCode, int count, int highest) {
    // For function 3, a count of 0 or 126 is refused.
    if (count < 1 || count > highest)
        throw CExceptions(
            format("Function %lld cannot carry %lld registers (1 to %lld)", functionCode, count, highest),
            "CModbus", EXC_WHERE, 0);
}

} // namespace

CModbus::CModbus(IInterfaceOwner* owner) : owner_(owner) {}

void CModbus::rethrowWrapped(int textNumber) {
    // The bare throw rethrows the exception being handled, so this must only be called from inside
    // a catch handler.
    try {
        throw;
    } catch (CExceptions& e) {
        // The caught chain is copied and extended, so earlier records stay ahead of the new one.
        CExceptions chain = e;
        chain.AddException(GetText(textNumber), ClassNameOf(*this), EXC_WHERE, 0);
        throw chain;
    } catch (const std::exception& e) {
        throw CExceptions(GetText(textNumber) + " " + e.what(), ClassNameOf(*this), EXC_WHERE, 0);
    } catch (...) {
        // Anything that is neither a CExceptions nor a std::exception gets text 481 appended.
        throw CExceptions(GetText(textNumber) + GetText(481), ClassNameOf(*this), EXC_WHERE, 0);
    }
}

int CModbus::buildRequest(std::uint8_t* frame, int slaveAddress, int functionCode, int startRegister,
                          int count, std::vector<std::string> values, int castType) {
    try {
        // Built aside and copied only when whole: a refused request leaves the send buffer as it was.
        std::array<std::uint8_t, kMaxFrame> built{};
        int length = 0;
        // `second` is the register count for functions 3 and 16 and the value itself for function
        // 6. Slave 1, function 3, start 0x10, count 2 gives 01 03 00 10 00 02.
        auto header = [&](int second) {
            built[0] = static_cast<std::uint8_t>(slaveAddress);
            built[1] = static_cast<std::uint8_t>(functionCode);
            putBigEndian(&built[2], static_cast<std::uint16_t>(startRegister), 2);
            putBigEndian(&built[4], static_cast<std::uint16_t>(second), 2);
            length = 6;
        };

        switch (functionCode) {
        case 3:
            requireCount(functionCode, count, kMaxReadRegisters);
            header(count);
            break;
        case 6: {
            // Function 6 carries its value in the header, so count and castType are not used for
            // it.
            const std::int64_t value = TextToInt64(valueAt(values, 0));
            requireRange(value, -32768, 65535);
            header(static_cast<int>(value));
            break;
        }
        case 16: {
            requireCount(functionCode, count, kMaxWriteRegisters);
            header(count);
            // A count of 4 gives 8 data bytes, 8 in the byte-count byte and a frame of 7 + 8 + 2 =
            // 17 bytes.
            const int dataBytes = 2 * count;
            built[6] = static_cast<std::uint8_t>(dataBytes);
            std::uint8_t* data = &built[7];
            switch (castType) {
            case ctRecord14:
            case ctRecord20:
                // Only the record's leading 8-byte text is written; the rest stays zero.
                writeValue(valueAt(values, 0), data, ctText8, std::min(8, dataBytes));
                break;
            case ctFloatList:
                // Each float covers two registers, so k steps by 2 and value k/2 is taken. With a
                // count of 3, k=0 copies 4 bytes and k=2 copies min(4, 6 - 4) = 2 bytes.
                for (int k = 0; k < count; k += 2) {
                    std::uint8_t item[4] = {};
                    writeValue(valueAt(values, static_cast<std::size_t>(k / 2)), item, ctFloat, 4);
                    // An odd count leaves room for the high word of the last float only.
                    std::copy_n(item, std::min(4, dataBytes - 2 * k), data + 2 * k);
                }
                break;
            case ctInt16List:
                // Needs one value for each register; a shorter list throws through valueAt.
                for (int i = 0; i < count; ++i)
                    writeValue(valueAt(values, static_cast<std::size_t>(i)), data + 2 * i, ctInt16, 2);
                break;
            default:
                // Records other than 14 and 20, and the live-value record, send their data bytes
                // as the zeros of the fresh buffer.
                if (isSingleValue(castType))
                    writeValue(valueAt(values, 0), data, castType, dataBytes);
                break;
            }
            length = 7 + dataBytes;
            break;
        }
        default:
            break;
        }

        // The CRC covers the header and data only; its two bytes then follow them.
        calcCRC(static_cast<unsigned>(length), built.data());
        built[static_cast<std::size_t>(length)] = crcLow_;
        built[static_cast<std::size_t>(length) + 1] = crcHigh_;
        length += 2;
        // The largest frame is 7 + 246 + 2 = 255 bytes, and the caller's frame buffer must hold
        // that much.
        std::copy_n(built.begin(), length, frame);
        return length;
    } catch (...) {
        // rethrowWrapped never returns, so no return statement follows.
        rethrowWrapped(kBuildFailed);
    }
}

std::vector<std::string> CModbus::readValues(const std::uint8_t* reply, int castType) {
    try {
        // For a single value this byte count becomes readValue's byteCount, so requireWidth checks
        // that the reply carries enough bytes. The record and list forms do not use it.
        const int byteCount = reply[2];
        if (byteCount == 0)
            return {"0"};
        // readValue never writes through the pointer; the interface only spells it without const.
        auto* data = const_cast<std::uint8_t*>(reply + 3);
        std::vector<std::string> texts;
        auto readFixed = [&](const auto& fields) {
            for (const TFixedField& field : fields)
                texts.push_back(readValue(data + field.offset, field.castType, field.bytes));
        };

        switch (castType) {
        case ctLiveValues:
            for (const TRecordField& field : kLiveValues) {
                // Without an owner each field reads with cast 0, which readValue turns into "".
                const int fieldCast = owner_ ? owner_->getCastType(field.id) : 0;
                texts.push_back(readValue(data + field.offset, fieldCast, field.bytes));
            }
            break;
        case ctRecord14:
            readFixed(kRecord14);
            break;
        case ctRecord20:
            readFixed(kRecord20);
            break;
        case ctRecord35:
            readFixed(kRecord35);
            break;
        case ctFloatList:
            for (int i = 0; i < kFloatListItems; ++i)
                texts.push_back(readValue(data + 4 * i, ctFloat, 4));
            break;
        case ctInt16List:
            for (int i = 0; i < kInt16ListItems; ++i)
                texts.push_back(readValue(data + 2 * i, ctInt16, 2));
            break;
        default:
            if (isSingleValue(castType))
                texts.push_back(readValue(data, castType, byteCount));
            else
                Screen().messageBox("Default Cast Type", "Default", MsgButtons::Ok, MsgIcon::None);
            break;
        }
        // Callers always get at least one text.
        if (texts.empty())
            texts.push_back("0");
        return texts;
    } catch (...) {
        rethrowWrapped(kReadValuesFailed);
    }
}

bool CModbus::checkEcho(const std::uint8_t* reply, int startRegister, int second) {
    // Compares reply bytes 2 to 5 as two big-endian words. A function-6 write of -1 echoes FF FF,
    // which reads as 65535 here.
    return static_cast<int>(getBigEndian(reply + 2, 2)) == startRegister &&
           static_cast<int>(getBigEndian(reply + 4, 2)) == second;
}

std::string CModbus::readValue(std::uint8_t* bytes, int castType, int byteCount) {
    try {
        requireWidth(castType, byteCount);
        // Sixteen characters hold any 32-bit unsigned number, which has at most 10 digits.
        char text[16];
        switch (castType) {
        case ctFloat:
        case ctFloat2:
            return floatText(getBigEndian(bytes, 4));
        case ctUInt16Byte:
        case ctUInt16:
            // ctUInt16Byte reads two bytes here, the same as ctUInt16.
            std::snprintf(text, sizeof text, "%hu", static_cast<unsigned short>(getBigEndian(bytes, 2)));
            return text;
        case ctUInt32:
            std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(getBigEndian(bytes, 4)));
            return text;
        case ctInt16:
            // The bytes FF FE read as -2.
            std::snprintf(text, sizeof text, "%hd", static_cast<short>(getBigEndian(bytes, 2)));
            return text;
        case ctText8:
            // The field keeps room for a terminating zero.
            return cp1252Text(bytes, std::min(7, byteCount));
        case ctText50:
            // Reads at most 49 bytes, which keeps the 50th byte for a terminating zero.
            return cp1252Text(bytes, std::min(49, byteCount));
        default:
            return {};
        }
    } catch (...) {
        rethrowWrapped(kReadValueFailed);
    }
}

// Has no try block of its own, so its exceptions reach the caller unwrapped; inside buildRequest
// they end in text 502.
void CModbus::writeValue(const std::string& text, std::uint8_t* bytes, int castType, int byteCount) {
    requireWidth(castType, byteCount);
    const int width = numericWidth(castType);
    switch (castType) {
    case ctFloat:
    case ctFloat2: {
        std::string upper = text;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // Any text containing INF or ERROR, in any case, is written as 0, so "-inf" becomes 0.
        if (contains(upper, "INF") || contains(upper, "ERROR"))
            upper = "0";
        const double value = TextToDouble(upper);
        // The negated comparison is also true for NaN, so NaN is refused along with magnitudes
        // above FLT_MAX such as 1e39.
        if (!(std::fabs(value) <= FLT_MAX))
            throw CExceptions("The value " + text + " is no finite single-precision number",
                              ClassNameOf(*this), EXC_WHERE, 0);
        const float single = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        putBigEndian(bytes, bits, 4);
        break;
    }
    case ctUInt16Byte:
    case ctUInt16: {
        // Only "Error" in that exact case reads as 0 here. The range lets -1 and 65535 both be
        // written as FF FF.
        const std::int64_t value = TextToInt64(contains(text, "Error") ? "0" : text);
        requireRange(value, -32768, 65535);
        putBigEndian(bytes, static_cast<std::uint32_t>(value), 2);
        break;
    }
    case ctUInt32: {
        const std::int64_t value = TextToInt64(text);
        // As with 16 bits, -1 and 4294967295 both give FF FF FF FF.
        requireRange(value, -2147483648LL, 4294967295LL);
        putBigEndian(bytes, static_cast<std::uint32_t>(value), 4);
        break;
    }
    case ctInt16: {
        const std::int32_t value = TextToRegisterValue(text, true);
        requireRange(value, -32768, 32767);
        putBigEndian(bytes, static_cast<std::uint32_t>(value), 2);
        break;
    }
    case ctText8:
    case ctText50: {
        // A byteCount of 0 or less writes nothing.
        if (byteCount <= 0)
            break;
        const std::string encoded = platform::utf8ToCp1252(text);
        const std::size_t kept = std::min(encoded.size(), static_cast<std::size_t>(byteCount));
        std::memcpy(bytes, encoded.data(), kept);
        // "ABC" into 8 bytes gives 41 42 43 followed by five zeros. An 8-byte text fills the field
        // with no terminating zero.
        std::fill(bytes + kept, bytes + byteCount, std::uint8_t{0});
        // Returns early so the numeric padding below does not run, since the text has already
        // filled every byte.
        return;
    }
    default:
        return;
    }
    // Registers declared beyond the value's width carry zeros.
    std::fill(bytes + width, bytes + std::max(width, byteCount), std::uint8_t{0});
}

void CModbus::calcCRC(unsigned count, const std::uint8_t* data) {
    // Splits the checksum so buildRequest can append the low byte first.
    const std::uint16_t crc = ModbusCrc16(data, count);
    crcLow_ = static_cast<std::uint8_t>(crc & 0xFF);
    crcHigh_ = static_cast<std::uint8_t>(crc >> 8);
}
