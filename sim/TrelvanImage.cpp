/*
 * Holds the instrument's EEPROM as a byte vector that starts erased, turns value texts into their
 * stored bytes, and checks every read and write against the image bounds. setValue goes through
 * encode and write. The checksum is recomputed only when storeChecksum is called, so later writes
 * leave the stored checksum unchanged until it is called again.
 */
#include "sim/TrelvanImage.h"

#include "sim/ValueEncoder.h"

#include <algorithm>
#include <numeric>

namespace sim {

TrelvanImage::TrelvanImage() : bytes_(kSize, kErased) {}

std::size_t TrelvanImage::byteCount(int castType, unsigned registerCount) {
    // Cast type 2 gives one byte whatever the register count; otherwise e.g. three registers give
    // six bytes.
    return castType == 2 ? 1 : std::size_t(registerCount) * 2;
}

std::vector<std::uint8_t> TrelvanImage::encode(std::string_view text, int castType, unsigned registerCount) {
    const std::vector<std::uint16_t> words = encodeText(text, castType, registerCount);
    std::vector<std::uint8_t> out;
    if (castType == 2) {
        // One byte on this series: what a 16-bit word would hold, cut to its low byte.
        out.push_back(words.empty() ? 0 : std::uint8_t(words[0] & 0xFF));
        return out;
    }
    for (std::uint16_t w : words) {
        // Most significant byte first: word 0x1234 gives 0x12, then 0x34.
        out.push_back(std::uint8_t(w >> 8));
        out.push_back(std::uint8_t(w & 0xFF));
    }
    return out;
}

bool TrelvanImage::contains(std::size_t address, std::size_t count) const {
    // Tests address first so kSize - address cannot go below zero, and compares count to the room
    // left instead of adding, so a huge count cannot wrap; contains(0x1FFE, 2) is true,
    // contains(0x1FFE, 3) false.
    return address < kSize && count <= kSize - address;
}

std::vector<std::uint8_t> TrelvanImage::read(std::size_t address, std::size_t count) const {
    if (!contains(address, count))
        return {};
    return {bytes_.begin() + std::ptrdiff_t(address), bytes_.begin() + std::ptrdiff_t(address + count)};
}

bool TrelvanImage::write(std::size_t address, const std::vector<std::uint8_t>& bytes) {
    if (!contains(address, bytes.size()))
        return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(address));
    return true;
}

bool TrelvanImage::setValue(const SimRegister& reg, std::string_view text) {
    return write(reg.address, encode(text, reg.castType, reg.count));
}

std::uint16_t TrelvanImage::checksum() const {
    // Sums the 0x1044 (4164) bytes from address 0 up to 0x1043, starting at 1. An all-erased image
    // gives 1 + 4164 × 255 = 1061821, kept as its low 16 bits 13245 (0x33BD).
    const unsigned sum = std::accumulate(bytes_.begin(), bytes_.begin() + kChecksumAddress, 1u);
    return std::uint16_t(sum & 0xFFFF);
}

std::uint16_t TrelvanImage::storedChecksum() const {
    // Reads the two stored bytes high first, the order storeChecksum writes them.
    return std::uint16_t(bytes_[kChecksumAddress] << 8 | bytes_[kChecksumAddress + 1]);
}

void TrelvanImage::storeChecksum() {
    const std::uint16_t sum = checksum();
    bytes_[kChecksumAddress] = std::uint8_t(sum >> 8);
    bytes_[kChecksumAddress + 1] = std::uint8_t(sum & 0xFF);
}

} // namespace sim
