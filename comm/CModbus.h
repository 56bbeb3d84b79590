#pragma once
// Modbus RTU for the first instrument series: builds the request frames of functions 3, 6 and 16
// with their CRC, checks write echoes, and converts between a parameter's register bytes and its
// value text by cast type, the live-value record included. Values that a register cannot hold and
// counts past the Modbus limits are refused before any frame is built.

#include "comm/CProtocol.h"
#include "comm/IInterfaceOwner.h"

#include <cstdint>
#include <string>
#include <vector>

class CModbus : public CProtocol {
public:
    // The most registers one request may read (function 3) or write (function 16).
    static constexpr int kMaxReadRegisters = 125;
    static constexpr int kMaxWriteRegisters = 123;

    // `owner` (not owned, may be null) gives the cast types of the live-value record's fields.
    explicit CModbus(IInterfaceOwner* owner);

    // Writes the whole frame, CRC included, to `frame` and returns its length; on a failure (a
    // refused value or count, too few values) `frame` is left untouched and a CExceptions whose last
    // record is text 502 is raised. Function codes other than 3, 6 and 16 give the bare CRC (2 bytes).
    int buildRequest(std::uint8_t* frame, int slaveAddress, int functionCode, int startRegister, int count,
                     std::vector<std::string> values, int castType) override;
    // The value texts of a function-3 reply by cast type (byte count at index 2, data from index 3);
    // a reply with byte count 0 reads as "0". Never writes into the reply. Failures end in text 510.
    std::vector<std::string> readValues(const std::uint8_t* reply, int castType) override;
    // True when the echo repeats the start register and the count (function 16) or the value (6).
    bool checkEcho(const std::uint8_t* reply, int startRegister, int second) override;
    // A numeric cast reads exactly its width (4 bytes for 1, 4, 5; 2 for 2, 3, 6) from the first
    // byte, most significant first; a smaller byteCount is an error. Failures end in text 511.
    std::string readValue(std::uint8_t* bytes, int castType, int byteCount) override;
    // Writes byteCount bytes: a numeric cast its width, most significant first, then zeros; a text
    // its CP1252 bytes cut at byteCount, then zeros. A value the register cannot hold is refused.
    void writeValue(const std::string& text, std::uint8_t* bytes, int castType, int byteCount) override;
    // CRC-16/MODBUS of the bytes, kept in the CRC fields.
    void calcCRC(unsigned count, const std::uint8_t* data) override;

    // The result of the last calcCRC; the low byte goes first in a frame.
    std::uint8_t getCRCLow() const { return crcLow_; }
    std::uint8_t getCRCHigh() const { return crcHigh_; }

private:
    [[noreturn]] void rethrowWrapped(int textNumber);

    std::uint8_t crcLow_ = 0xFF;
    std::uint8_t crcHigh_ = 0xFF;
    IInterfaceOwner* owner_;
};
