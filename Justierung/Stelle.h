#pragma once
// The value of one curve point or data-set cell, and the curve itself: an ordered map from point
// index (0 upward) to the point's value. Lookup tables, production data sets and the adjustment all
// keep their columns in this form.

#include <map>

struct Stelle {
    double Value = 0.0;

    Stelle() = default;
    Stelle(double value) : Value(value) {}
    // Curves are read as numbers wherever they are used.
    operator double() const { return Value; }
};

using TCurve = std::map<int, Stelle>;
