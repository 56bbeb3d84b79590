#pragma once
// The holding registers of one simulated instrument, by register address. Sparse: only defined
// addresses exist, so a request that touches a gap is refused like on the instrument.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class RegisterBank {
public:
    void define(std::uint16_t address, std::uint16_t value = 0);
    // Defines count registers from first on, all holding value.
    void defineRange(std::uint16_t first, std::uint32_t count, std::uint16_t value = 0);
    bool contains(std::uint16_t address) const;
    std::optional<std::uint16_t> get(std::uint16_t address) const;
    // False when the address is not mapped.
    bool set(std::uint16_t address, std::uint16_t value);

    // All count registers from first on, or nothing when any of them is not mapped.
    std::optional<std::vector<std::uint16_t>> read(std::uint16_t first, std::uint32_t count) const;
    // Writes all values from first on, or none of them when any address is not mapped.
    bool write(std::uint16_t first, const std::vector<std::uint16_t>& values);

private:
    bool allMapped(std::uint32_t first, std::uint32_t count) const;

    mutable std::mutex mutex_;
    std::map<std::uint16_t, std::uint16_t> registers_;
};

} // namespace sim
