#pragma once
// Controllers that keep a set-point because nothing could set it to zero (switched off, their line
// gone, their write not confirmed): gas may still be flowing through them, and the user is told which
// ones, each with the set-point it was last given, in one message. The runs (the mix's Stop, a run's
// notice) and the overview's "all set-points zero" say it in the same words.

#include <optional>
#include <string>
#include <vector>

// A controller that keeps a set-point: its serial number and the set-point it was last given, when
// the program knows one.
struct TKeptSetpoint {
    std::string serial;
    std::optional<float> setpoint;
    bool operator==(const TKeptSetpoint&) const = default;
};

// That these instruments kept their set-point and gas may still be flowing (1640), each named with
// its set-point (2251) where it has one; "" for none.
std::string KeptSetpointsText(const std::vector<TKeptSetpoint>& kept);
