#include "sim/RegisterBank.h"

namespace sim {

void RegisterBank::define(std::uint16_t address, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    registers_[address] = value;
}

bool RegisterBank::contains(std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return registers_.count(address) != 0;
}

std::optional<std::uint16_t> RegisterBank::get(std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    auto it = registers_.find(address);
    if (it == registers_.end())
        return std::nullopt;
    return it->second;
}

bool RegisterBank::set(std::uint16_t address, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    auto it = registers_.find(address);
    if (it == registers_.end())
        return false;
    it->second = value;
    return true;
}

} // namespace sim
