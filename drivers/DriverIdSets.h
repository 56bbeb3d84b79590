#pragma once
// The parameter ids that the first-series drivers of generations 4 to 6 treat specially: those never
// answered from the parameter cache, those written on every call, and those that fit one register
// and go out with function code 6. The device data is checked against them, so a register map
// cannot lose a parameter that a driver insists on reading or writing.

#include <algorithm>
#include <array>
#include <span>

namespace drivers {

// Read from the instrument on every request (live values, selectors, calibration zero points). The
// pressure PID values 196 to 199 show the set that 195 selects, so a cached one would belong to
// whichever set was shown when it was read: all four are read every time.
inline constexpr std::array kAlwaysReadGen4{
    16,  17,  20,  22,  25,  26,  31,  32,  36,  37,  39,  43,  44,  45,  47,  48,  52,  53,  62,
    66,  78,  79,  80,  81,  82,  87,  88,  91,  92,  155, 156, 158, 166, 167, 169, 184, 185, 186,
    187, 188, 191, 192, 193, 194, 195, 196, 197, 198, 199, 601, 603, 604, 605, 606, 608};
// Generation 5 caches the pressure unit (188) and adds the set-point delay.
inline constexpr std::array kAlwaysReadGen5{
    16,  17,  20,  22,  25,  26,  31,  32,  36,  37,  39,  43,  44,  45,  47,  48,  52,  53,  62,
    66,  78,  79,  80,  81,  82,  87,  88,  91,  92,  155, 156, 158, 166, 167, 169, 184, 185, 186,
    187, 191, 192, 193, 194, 195, 196, 197, 198, 199, 601, 603, 604, 605, 606, 608, 612};
inline constexpr std::array kAlwaysReadGen6{
    16,  17,  20,  22,  25,  26,  31,  32,  36,  37,  39,  43,  44,  45,  47,  48,  52,  53,  62,  66,
    78,  79,  80,  81,  82,  87,  88,  91,  92,  155, 156, 158, 166, 167, 169, 184, 185, 186, 187, 191,
    192, 193, 194, 195, 196, 197, 198, 199, 601, 603, 604, 605, 606, 608, 612, 614, 615, 616, 617, 618};

// Written on every call, whatever the cache holds: commands, selectors and values the instrument
// may change on its own. The pressure PID values 196 to 199 belong to the selected set, so every set
// is written in full even where a value's text equals what the cache held for another set.
inline constexpr std::array kAlwaysWrittenGen4{25,  26,  31,  32,  38,  39,  43,  44,  45,  52,  78,
                                               79,  80,  81,  82,  86,  87,  88,  94,  156, 157, 158,
                                               159, 185, 186, 187, 188, 191, 192, 193, 194, 195, 196,
                                               197, 198, 199, 504, 505, 601, 603, 604, 605, 606};
inline constexpr std::array kAlwaysWrittenGen5{25,  26,  31,  32,  38,  39,  43,  44,  45,  52,  78,
                                               79,  80,  81,  82,  86,  87,  88,  94,  156, 157, 158,
                                               159, 185, 186, 187, 188, 191, 192, 193, 194, 195, 196,
                                               197, 198, 199, 504, 505, 601, 603, 604, 605, 606, 612};
inline constexpr std::array kAlwaysWrittenGen6{25,  26,  31,  32,  38,  39,  43,  44,  45,  52,  78,  79,
                                               80,  81,  82,  86,  87,  88,  94,  156, 157, 158, 159, 185,
                                               186, 187, 188, 191, 192, 193, 194, 195, 196, 197, 198, 199,
                                               504, 505, 601, 603, 604, 605, 606, 612, 614, 615};

// Written with function code 6 (one register); every other parameter goes out with function code 16.
inline constexpr std::array kSingleRegisterWrites{16, 33, 36,  37,  38,  42,  44,  47, 48,
                                                  78, 88, 119, 120, 121, 123, 124, 608};

// The sets of one generation; empty for any generation these drivers do not serve.
constexpr std::span<const int> alwaysReadIds(int generation) {
    switch (generation) {
    case 4:
        return kAlwaysReadGen4;
    case 5:
        return kAlwaysReadGen5;
    case 6:
        return kAlwaysReadGen6;
    default:
        return {};
    }
}

constexpr std::span<const int> alwaysWrittenIds(int generation) {
    switch (generation) {
    case 4:
        return kAlwaysWrittenGen4;
    case 5:
        return kAlwaysWrittenGen5;
    case 6:
        return kAlwaysWrittenGen6;
    default:
        return {};
    }
}

constexpr bool containsId(std::span<const int> ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Generation 3: the parameters of one lookup table, read and written in the active one of the
// instrument's five table slots (the slot's flow table, 96, is transferred as a whole).
inline constexpr std::array kPerTableIdsGen3{21, 29, 34, 53, 54,  63,  66,  67, 74,
                                             76, 77, 83, 84, 113, 114, 115, 116};

} // namespace drivers
