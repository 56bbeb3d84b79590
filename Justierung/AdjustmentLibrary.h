#pragma once
// The program's own adjustment library behind the library's two calls. It reads the input file,
// derives a correction factor c = Reference / DUT over the relative flow u = DUT / Range from the
// measurement points (linear between points, constant beyond them, equal u averaged), scales points
// 0 to 253 of both flow curves by c(|F| / 32512), and leaves the output file beside the input file.
// The axis and the points from 254 on are returned as sent.
//
// Codes: 0 success; 1 no password set, or a wrong one; 2 Range not above 0; 3 no usable point
// (DUT and Reference both finite and above 0); 4 a factor outside [0.5, 2]; 5 a flow curve strictly
// monotonic over 0 to 253 that would stop being so; 6 the output cannot be written; 7 the input
// cannot be read or lacks a curve.
//
// Threads: one adjustment at a time per instance (the password state is the instance's).

#include "Justierung/IAdjustmentLibrary.h"

#include <string>

class AdjustmentLibrary : public IAdjustmentLibrary {
public:
    enum Code : int {
        Ok = 0,
        BadPassword = 1,
        BadRange = 2,
        NoPoint = 3,
        FactorOutOfBounds = 4,
        LostMonotonicity = 5,
        CannotWrite = 6,
        BadInput = 7,
    };
    // Full scale of a flow curve in layout 4.
    static constexpr double kFullScale = 32512.0;

    // The library accepts only this password.
    explicit AdjustmentLibrary(std::string password);

    int setPassword(const char* password) override;
    int adjust(const char* inputPath) override;

private:
    std::string password_;
    bool unlocked_ = false;
};
