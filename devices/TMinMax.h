#pragma once
// The value range of a signal, as the logger's charts scale their axes.

#include <cstdint>

struct TMinMax {
    // 0: fixed range; 1: taken from the parameters that the dictionary's custom range names for the
    // signal (a bound named "None" keeps the value here); 2: the totaliser.
    std::int32_t kind = 0;
    double minimum = 0.0;
    double maximum = 0.0;

    TMinMax() = default;
    TMinMax(std::int32_t kind, double minimum, double maximum)
        : kind(kind), minimum(minimum), maximum(maximum) {}

    bool operator==(const TMinMax&) const = default;
};
