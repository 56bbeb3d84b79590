#pragma once
// The unit of a signal: either a fixed text, or the current value of another parameter of the
// instrument (the flow unit, the pressure unit), in which case the text is only its caption.

#include <cstdint>
#include <string>

struct TUnit {
    // 0: `text` is the unit; 1: the unit is the value of `unitParameter`, `text` its caption.
    std::int32_t kind = 0;
    std::string text;
    // "None" for a fixed unit.
    std::string unitParameter;

    bool operator==(const TUnit&) const = default;
};
