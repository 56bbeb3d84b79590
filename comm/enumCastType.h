#pragma once
// How a parameter lies in the instrument's 16-bit registers. The protocol layers convert between
// register bytes and value texts by it; the register count of each type is in TCastSetMb.
// Register files and the database carry these as plain numbers, so any other number may arrive
// and reaches the protocol's default branch.

#include <cstdint>

enum enumCastType : std::int32_t {
    ctFloat = 1,
    // Unsigned 16-bit on the first series; the second series keeps it in a single EEPROM byte.
    ctUInt16Byte = 2,
    ctUInt16 = 3,
    ctUInt32 = 4,
    // Converted exactly as ctFloat.
    ctFloat2 = 5,
    ctInt16 = 6,
    // A whole lookup table; the second series writes it as 256 signed 16-bit values, each ended by ";".
    ctBlock256 = 7,
    // Zero-terminated texts of 8 and 50 bytes.
    ctText8 = 8,
    ctBlock8 = 9,
    ctBlock16 = 10,
    ctText50 = 11,
    ctBlock7 = 12,
    // The live-value record, read in one request.
    ctLiveValues = 13,
    ctBlock10 = 14,
    ctRecord14 = 15,
    ctRecord20 = 16,
    ctRecord35 = 17,
    ctBlock258 = 18,

    // List forms known only to the first-series protocol, never to a register file: three floats in
    // six registers (lookup-table frames of generation 3), and one signed 16-bit value per register.
    ctFloatList = 99999998,
    ctInt16List = 99999999,
};

// The most characters a 50-byte text register gives back whole: the instrument keeps its last byte
// for the terminating zero, so a 50th character is cut off on reading.
inline constexpr int kText50Characters = 49;

