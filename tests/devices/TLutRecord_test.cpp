// Lookup-table records between the device layouts: which conversions change a record, the fixed
// points of layout 4, and the round trips the adjustment functions rely on.

#include "devices/TLutRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace devices_TLutRecord_test {

namespace {

// Builds a layout-4 table with entry 127 as the zero point and entry 255 as the full scale. Every
// other entry is (i − 127) × 254 + 0.25, so entry 0 is −32257.75 and entry 254 is 32258.25. The
// added quarter keeps each value off a whole number, so an exact compare catches a reordering or a
// truncation.
TLutRecord layout4Curve() {
    TLutRecord r;
    r.layout = 4;
    for (int i = 0; i < 256; ++i)
        r.values[i] = static_cast<float>((i - 127) * 254) + 0.25f;
    r.values[127] = 0.0f;
    r.values[255] = TLutRecord::kFullScale;
    return r;
}

// Same values under another tag, so each conversion starts from one known table whatever layout
// the record claims.
TLutRecord tagged(int layout) {
    TLutRecord r = layout4Curve();
    r.layout = layout;
    return r;
}

TEST(ConvertLutToDeviceType, RecordsOutsideTheConversionsAreLeftAlone) {
    struct Case {
        int from, to;
    };
    // Pairs the conversion must not touch: same layout, 3 to 2 and back, 6 to 5, 4 and 7 either
    // way, and tag 0. The whole record, tag included, is compared.
    const Case unchanged[] = {{3, 2}, {2, 2}, {2, 3}, {3, 3}, {4, 4}, {6, 5}, {4, 7}, {7, 4}, {0, 3}};
    for (const Case& c : unchanged) {
        TLutRecord r = tagged(c.from);
        const TLutRecord before = r;
        ConvertLutToDeviceType(r, c.to);
        EXPECT_EQ(r, before) << c.from << " -> " << c.to;
    }
}

TEST(ConvertLutToDeviceType, Layout2IsLayout4ReversedAndRoundTripsExactly) {
    // Each of 4, 5 and 6 goes to 2 as a pure reversal, so converting back to 4 must give bit-equal
    // values, not just close ones.
    for (int from : {4, 5, 6}) {
        const TLutRecord original = tagged(from);
        TLutRecord r = original;
        ConvertLutToDeviceType(r, 2);
        EXPECT_EQ(r.layout, 2);
        EXPECT_EQ(r.values[0], original.values[255]);
        EXPECT_EQ(r.values[255], original.values[0]);
        ConvertLutToDeviceType(r, 4);
        EXPECT_EQ(r.layout, 4);
        EXPECT_EQ(r.values, original.values);
    }
}

TEST(ConvertLutToDeviceType, Layout3ToLayout4MirrorsTheFractionsAroundTheZeroPoint) {
    TLutRecord r;
    r.layout = 3;
    // The fractions run from 0 up to 255/256.
    for (int i = 0; i < 256; ++i)
        r.values[i] = static_cast<float>(i) / 256.0f;
    const TLutRecord old = r;
    ConvertLutToDeviceType(r, 4);
    EXPECT_EQ(r.layout, 4);
    EXPECT_EQ(r.values[127], 0.0f);
    EXPECT_EQ(r.values[255], 32512.0f);
    for (int i = 128; i <= 254; ++i)
        EXPECT_EQ(r.values[i], static_cast<float>(static_cast<long double>(old.values[i - 128]) * 32512.0L));
    // The negative side mirrors the positive one around entry 127: entry 0 is −entry 254 and entry
    // 126 is −entry 128.
    for (int i = 0; i <= 126; ++i)
        EXPECT_EQ(r.values[i], -r.values[254 - i]) << i;
}

TEST(ConvertLutToDeviceType, Layout4ToLayout3KeepsThePositiveSideAndHoldsFullScale) {
    const TLutRecord original = layout4Curve();
    TLutRecord r = original;
    ConvertLutToDeviceType(r, 3);
    EXPECT_EQ(r.layout, 3);
    // Entries 128 to 255 move down to 0 to 127, divided by 32512; the last of them is also checked
    // exactly just below.
    for (int k = 0; k < 128; ++k)
        EXPECT_FLOAT_EQ(r.values[k], original.values[128 + k] / 32512.0f);
    EXPECT_EQ(r.values[127], 1.0f);
    EXPECT_EQ(r.values[128], r.values[127]) << "a generation-3 instrument takes entry 128 too";
    for (int k = 129; k < 256; ++k)
        EXPECT_EQ(r.values[k], 0.0f);

    ConvertLutToDeviceType(r, 4);
    // Back on layout 4, both the division and the multiplication round, so the positive side is
    // compared within a relative 1e-6.
    for (int i = 128; i <= 254; ++i)
        EXPECT_NEAR(r.values[i], original.values[i], std::abs(original.values[i]) * 1e-6f) << i;
    EXPECT_EQ(r.values[255], 32512.0f);
}

TEST(TLutRecord, TheLayoutTagIsTheLastCellBitForBit) {
    TLutRecord r;
    r.layout = 4;
    // Cell 256 is the layout tag as raw bits. Integer 4 read as a float is a tiny subnormal, hence
    // the check against 1e-30.
    const float cell = r.cell(256);
    EXPECT_EQ(std::bit_cast<std::int32_t>(cell), 4);
    EXPECT_LT(cell, 1e-30f) << "read as a float the tag is close to 0";
    r.setCell(256, std::bit_cast<float>(std::int32_t{3}));
    EXPECT_EQ(r.layout, 3);
    r.setCell(5, 1.5f);
    EXPECT_EQ(r.cell(5), 1.5f);
}

} // namespace

} // namespace devices_TLutRecord_test
