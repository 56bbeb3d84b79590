#pragma once
// The second series' side of the protocol interface. Its command lines belong to the driver, which
// reads and writes the instrument's EEPROM byte by byte; this class only converts between value
// texts and a parameter's EEPROM bytes by cast type, most significant byte first.

#include "comm/CProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

class CProtocolTrelvan : public CProtocol {
public:
    // A lookup table (cast type 7): this many signed 16-bit items, 2 bytes each.
    static constexpr int kTableItems = 256;

    // Nothing in the second series builds, judges or checks frames here: these do nothing
    // (buildRequest returns 0, readValues an empty list, checkEcho false).
    int buildRequest(std::uint8_t* frame, int slaveAddress, int functionCode, int startRegister, int count,
                     std::vector<std::string> values, int castType) override;
    std::vector<std::string> readValues(const std::uint8_t* reply, int castType) override;
    bool checkEcho(const std::uint8_t* reply, int startRegister, int second) override;
    void calcCRC(unsigned count, const std::uint8_t* data) override;

    // The value text of the bytes; `byteCount` is not used. Cast types without a conversion here
    // (0, 9, 10, 11 and above) read as "". The bytes are not changed.
    std::string readValue(std::uint8_t* bytes, int castType, int byteCount) override;
    // Writes the bytes of the text. Integers outside their cast's range (2: -128..255,
    // 3: -32768..65535, 4: 32 bits, 6 and the items of 7: -32768..32767) and floats beyond single
    // precision are refused with a code-0 record before any byte is written. `byteCount` is the
    // length of a text (cast types 8 and 11) and not used otherwise.
    void writeValue(const std::string& text, std::uint8_t* bytes, int castType, int byteCount) override;
};
