/*
 * Judges Modbus RTU replies in pure byte functions. The CRC-16 is a table lookup, with both tables
 * built at compile time. CheckModbusReply tests length first, then the CRC, then the request's
 * address, function and function-specific length, and returns the first failure.
 * IsModbusExceptionFrame and FrameCheckText build on that verdict.
 */
#include "comm/ModbusFrame.h"

#include <array>

namespace {

constexpr std::uint8_t kExceptionFlag = 0x80;
constexpr int kExceptionFrameLength = 5;
constexpr int kWriteEchoLength = 8;

// The pair of byte tables of the Modbus reference implementation (one per CRC byte), derived from
// the reflected polynomial 0xA001 rather than typed in.
struct CrcTables {
    std::array<std::uint8_t, 256> high{};
    std::array<std::uint8_t, 256> low{};
};

// Each index is shifted right eight times, with 0xA001 XORed in whenever a 1 bit drops out.
constexpr CrcTables makeCrcTables() {
    CrcTables tables;
    for (unsigned index = 0; index < 256; ++index) {
        unsigned crc = index;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        // The reference names each table after the CRC byte sent first ("high"), which is the low
        // byte of the register.
        tables.high[index] = static_cast<std::uint8_t>(crc & 0xFFu);
        tables.low[index] = static_cast<std::uint8_t>(crc >> 8);
    }
    return tables;
}

constexpr CrcTables kCrcTables = makeCrcTables();

} // namespace

std::uint16_t ModbusCrc16(const std::uint8_t* data, std::size_t count) {
    // Both CRC bytes start at 0xFF, and each data byte picks its table entry through the running
    // first-sent byte.
    std::uint8_t high = 0xFF;
    std::uint8_t low = 0xFF;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t index = high ^ data[i];
        high = static_cast<std::uint8_t>(low ^ kCrcTables.high[index]);
        low = kCrcTables.low[index];
    }
    // `high` holds the byte sent first.
    return static_cast<std::uint16_t>(static_cast<unsigned>(low) << 8 | high);
}

TFrameCheck CheckModbusReply(const std::uint8_t* reply, int length, const TModbusRequest* request) {
    if (length < 4)
        return TFrameCheck::TooShort;
    // The CRC covers all but the last two bytes. For an 8-byte reply, bytes 0 to 5 are hashed,
    // byte 6 must equal the CRC's low byte and byte 7 its high byte.
    const std::uint16_t crc = ModbusCrc16(reply, static_cast<std::size_t>(length - 2));
    if (reply[length - 2] != (crc & 0xFF) || reply[length - 1] != (crc >> 8))
        return TFrameCheck::Crc;
    if (!request)
        return TFrameCheck::Ok;
    if (reply[0] != request->address)
        return TFrameCheck::Address;

    const std::uint8_t function = reply[1];
    // A flagged function counts as an exception reply only when the request's own function lacks
    // bit 7. Its 5 bytes are address, function, exception code and CRC.
    if (function == (request->function | kExceptionFlag) && (request->function & kExceptionFlag) == 0)
        return length == kExceptionFrameLength ? TFrameCheck::Ok : TFrameCheck::Length;
    if (function != request->function)
        return TFrameCheck::Function;
    switch (function) {
    case 3: {
        // Two registers asked give a byte count of 4 and a length of 9: address, function, count,
        // 4 data bytes and 2 CRC bytes.
        const int byteCount = reply[2];
        if (byteCount != 2 * request->registers)
            return TFrameCheck::ByteCount;
        return length == 5 + byteCount ? TFrameCheck::Ok : TFrameCheck::Length;
    }
    case 6:
    case 16:
        return length == kWriteEchoLength ? TFrameCheck::Ok : TFrameCheck::Length;
    // Other functions pass once CRC, address and function match.
    default:
        return TFrameCheck::Ok;
    }
}

bool IsModbusExceptionFrame(const std::uint8_t* reply, int length, const TModbusRequest* request) {
    return length == kExceptionFrameLength && (reply[1] & kExceptionFlag) != 0 &&
           CheckModbusReply(reply, length, request) == TFrameCheck::Ok;
}

const char* FrameCheckText(TFrameCheck check) {
    switch (check) {
    case TFrameCheck::Ok:
        return "valid frame";
    case TFrameCheck::TooShort:
        return "too short for a frame";
    case TFrameCheck::Crc:
        return "wrong CRC";
    case TFrameCheck::Address:
        return "foreign slave address";
    case TFrameCheck::Function:
        return "foreign function code";
    case TFrameCheck::ByteCount:
        return "wrong byte count";
    case TFrameCheck::Length:
        return "wrong length";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}
