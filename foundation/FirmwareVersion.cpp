/*
 * Parses "x.y.z" version texts into three numbers and compares them part by part, ranking any
 * unreadable text below every readable one.
 */
#include "foundation/FirmwareVersion.h"

#include <array>
#include <charconv>
#include <optional>

namespace {

std::optional<std::array<long, 3>> parse(const std::string& text) {
    std::array<long, 3> parts{};
    const char* p = text.data();
    const char* const end = p + text.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        // Digits only: from_chars would take a sign.
        if (p == end || *p < '0' || *p > '9')
            return std::nullopt;
        // A part too large for a long makes from_chars report an error, and the whole text then
        // counts as unreadable.
        const auto [next, error] = std::from_chars(p, end, parts[i]);
        if (error != std::errc())
            return std::nullopt;
        p = next;
    }
    if (p != end)
        return std::nullopt;
    return parts;
}

} // namespace

int CompareFirmwareVersions(const std::string& a, const std::string& b) {
    const auto left = parse(a);
    const auto right = parse(b);
    if (!left || !right)
        return (left ? 1 : 0) - (right ? 1 : 0);
    for (std::size_t i = 0; i < left->size(); ++i)
        if ((*left)[i] != (*right)[i])
            return (*left)[i] < (*right)[i] ? -1 : 1;
    return 0;
}
