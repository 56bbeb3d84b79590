#pragma once
// The parameters of the instrument that hold a signal's range, for ranges of kind 1.

#include <string>

struct TCustomMinMax {
    // "None" where the bound is not taken from a parameter.
    std::string minimumParameter;
    std::string maximumParameter;

    bool operator==(const TCustomMinMax&) const = default;
};
