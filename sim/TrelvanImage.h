#pragma once
// The EEPROM image of a second-series instrument: 8 KiB addressed by byte, holding the eight lookup
// tables, the parameters, the image checksum and the texts where the register set of "2.05.5"
// places them. Numbers are stored most significant byte first; a cast-2 parameter takes one byte.
// Bytes no parameter covers read 0xFF, as an erased EEPROM does.

#include "sim/SimDeviceDb.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

class TrelvanImage {
public:
    static constexpr std::size_t kSize = 0x2000;
    static constexpr std::uint8_t kErased = 0xFF;
    // The checksum covers every byte below its own address.
    static constexpr std::size_t kChecksumAddress = 0x1044;

    TrelvanImage();

    // Bytes a parameter takes in the image: one for cast type 2, two per register otherwise.
    static std::size_t byteCount(int castType, unsigned registerCount);
    // The bytes of a value text by cast type (texts in Windows-1252, blocks as ";"-separated
    // signed 16-bit numbers), exactly byteCount() of them.
    static std::vector<std::uint8_t> encode(std::string_view text, int castType, unsigned registerCount);

    bool contains(std::size_t address, std::size_t count = 1) const;
    // Empty when any byte lies outside the image.
    std::vector<std::uint8_t> read(std::size_t address, std::size_t count) const;
    // False, and nothing written, when any byte lies outside the image.
    bool write(std::size_t address, const std::vector<std::uint8_t>& bytes);
    // Stores the value at the register's address; false when it does not fit the image.
    bool setValue(const SimRegister& reg, std::string_view text);

    // 1 plus the sum of the bytes below the checksum address, modulo 65536.
    std::uint16_t checksum() const;
    std::uint16_t storedChecksum() const;
    void storeChecksum();

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace sim
