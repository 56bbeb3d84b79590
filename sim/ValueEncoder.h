#pragma once
// The simulator's own conversion between values and 16-bit registers by cast type: numbers most
// significant word and byte first, texts in Windows-1252 with the first character in the high byte.
// Written apart from the program's protocol layer on purpose, so that a byte-order fault there
// shows against the simulator instead of cancelling out.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

// Exactly `count` registers holding the text as the cast type stores it: a number for the numeric
// types, the characters for the texts, ";"-separated numbers for the blocks (one per register;
// two registers per float in the 258-register flow table). Whatever the text leaves free is 0.
std::vector<std::uint16_t> encodeText(std::string_view text, int castType, unsigned count);
// A number in a numeric cast type (floats, 16-bit, 32-bit); rounded and clamped for the integers.
// Other cast types give `count` zeros.
std::vector<std::uint16_t> encodeNumber(double value, int castType, unsigned count);
// The number in the first registers by a numeric cast type; 0 for others or too few registers.
double decodeNumber(const std::vector<std::uint16_t>& words, int castType);

} // namespace sim
