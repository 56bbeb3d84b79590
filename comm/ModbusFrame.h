#pragma once
// Modbus RTU framing shared by the protocol and the first-series port: the CRC-16 and the judgement
// of a reply against the request it answers. Pure functions over byte buffers, no I/O.

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS of the bytes; in a frame its low byte goes first.
std::uint16_t ModbusCrc16(const std::uint8_t* data, std::size_t count);

// What a reply is judged against: the address, function and register count of the request sent.
struct TModbusRequest {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    // Registers asked by a function-3 request; 0 for the others.
    std::uint16_t registers = 0;
};

// The first check a reply fails, or Ok.
enum class TFrameCheck {
    Ok,
    TooShort,  // fewer than 4 bytes: not even address, function and CRC
    Crc,       // the CRC does not match the bytes before it
    Address,   // another slave's reply
    Function,  // a reply to another function, or a flagged function outside a 5-byte exception frame
    ByteCount, // a function-3 byte count that is not 2 x the registers asked
    Length,    // a length the function's reply does not have
};

// Judges the `length` bytes of `reply`. With no request (none sent since the last reply) only the
// CRC is checked.
TFrameCheck CheckModbusReply(const std::uint8_t* reply, int length, const TModbusRequest* request);

// A valid exception frame: 5 bytes, function with bit 7 set, right CRC (and, with a request, its
// address and function).
bool IsModbusExceptionFrame(const std::uint8_t* reply, int length, const TModbusRequest* request);

// The check in words, for error messages: "wrong CRC", "foreign slave address", ...
const char* FrameCheckText(TFrameCheck check);
