#pragma once
// The lookup-table record the drivers exchange with the adjustment functions: 256 single-precision
// values, entry 0 first, then the layout tag naming the device type whose layout they are in (2
// second series, 3 generation 3, 4 to 6 generations 4 to 6, which share one layout). The adjustment
// functions see it as 257 cells of 32 bits, the last one the tag; cell() and setCell() copy the
// tag's bits rather than reinterpret them.
//
// Layouts: 2 is layout 4 in reverse order. 3 holds the positive side as fractions of full scale
// (value / 32512) from entry 0 on. 4 holds the curve with the zero point at entry 127 and full
// scale (32512) at entry 255, the negative side mirrored below it.

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

struct TLutRecord {
    static constexpr int kValueCount = 256;
    static constexpr int kCellCount = kValueCount + 1;
    static constexpr float kFullScale = 32512.0f;

    std::array<float, kValueCount> values{};
    std::int32_t layout = 0;

    // Cells 0 to 255 are the values, cell 256 the tag's bits read as a float.
    float cell(int i) const { return i < kValueCount ? values[i] : std::bit_cast<float>(layout); }
    void setCell(int i, float value) {
        if (i < kValueCount)
            values[i] = value;
        else
            layout = std::bit_cast<std::int32_t>(value);
    }

    bool operator==(const TLutRecord&) const = default;
};

static_assert(std::is_standard_layout_v<TLutRecord>);
static_assert(sizeof(TLutRecord) == TLutRecord::kCellCount * 4, "257 cells of 32 bits, no padding");

// Converts the record in place into the layout of the target device type; see the .cpp for the rules.
// A record already in the target layout, or one the target cannot take, is left as it is.
void ConvertLutToDeviceType(TLutRecord& record, int targetType);
