#pragma once
// The holding registers of one simulated instrument, by register address.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

class RegisterBank {
public:
    void define(std::uint16_t address, std::uint16_t value = 0);
    bool contains(std::uint16_t address) const;
    std::optional<std::uint16_t> get(std::uint16_t address) const;
    // False when the address is not mapped.
    bool set(std::uint16_t address, std::uint16_t value);

private:
    mutable std::mutex mutex_;
    std::map<std::uint16_t, std::uint16_t> registers_;
};

} // namespace sim
