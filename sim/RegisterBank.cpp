/*
 * Holds a mutex-guarded map of register addresses to values in which only defined addresses exist.
 * define and defineRange create registers, while set and write only change ones already there.
 * read and write take a whole block or nothing, which allMapped checks under the same lock.
 */
#include "sim/RegisterBank.h"

namespace sim {

void RegisterBank::define(std::uint16_t address, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    registers_[address] = value;
}

void RegisterBank::defineRange(std::uint16_t first, std::uint32_t count, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    // The loop runs in 32 bits and stops at 0xFFFF: first 0xFFF0 with count 100 defines only the
    // 16 addresses up to 0xFFFF instead of wrapping to 0.
    for (std::uint32_t a = first; a < std::uint32_t(first) + count && a <= 0xFFFF; ++a)
        registers_[std::uint16_t(a)] = value;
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

std::optional<std::vector<std::uint16_t>> RegisterBank::read(std::uint16_t first, std::uint32_t count) const {
    std::lock_guard lock(mutex_);
    if (!allMapped(first, count))
        return std::nullopt;
    std::vector<std::uint16_t> values;
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        values.push_back(registers_.at(std::uint16_t(first + i)));
    return values;
}

bool RegisterBank::write(std::uint16_t first, const std::vector<std::uint16_t>& values) {
    std::lock_guard lock(mutex_);
    // Nothing is written unless every target is mapped, so a write touching one unknown register
    // changes none.
    if (!allMapped(first, std::uint32_t(values.size())))
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        registers_[std::uint16_t(first + i)] = values[i];
    return true;
}

// Both callers hold the mutex. Blocks running past 0xFFFF fail before the loop: first 0xFFFF with
// count 2 reaches 0x10001.
bool RegisterBank::allMapped(std::uint32_t first, std::uint32_t count) const {
    if (first + count > 0x10000)
        return false;
    for (std::uint32_t a = first; a < first + count; ++a)
        if (registers_.count(std::uint16_t(a)) == 0)
            return false;
    return true;
}

} // namespace sim
