/*
 * Tests CProcessChartData::Compute, which turns a before and an after LUT into before, after and
 * deviation point lists, a drawing kind and axis limits. The helpers build 256-point tables whose
 * tick curve 55 gives each point its index, plus one flow curve: 57 for the first series, 231 for
 * the second. They can also carry a kn_sccm scale on the table. Each test picks an instrument
 * type, which selects the drawing, and checks which indexes become points and what values they
 * get.
 */
#include "correction/CProcessChartData.h"

#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace correction_CProcessChartData_test {

namespace {

// A table whose tick axis is 0, 1 ... 255 and whose curves hold the values given by index. Every
// other point reads -1 and is skipped, except point 255, which passes the check so that a first-series
// walk stops there as it does on an instrument's full table.
LUT table(int curve, const std::map<int, double>& values, const char* scale = "1") {
    LUT lut;
    TCurve ticks;
    TCurve flows;
    for (int e = 0; e < 256; ++e) {
        ticks[e] = e;
        flows[e] = e == 255 ? 1.0 : -1.0;
    }
    for (const auto& [e, value] : values)
        flows[e] = value;
    // Curve 55 is the tick axis, so a point's x is its index.
    lut.setCurveByTableId(ticks, 55);
    lut.setCurveByTableId(flows, curve);
    // A null scale leaves kn_sccm out entirely, the "missing" case below.
    if (scale)
        lut.setParameter("kn_sccm", scale);
    return lut;
}

LUT firstSeries(const std::map<int, double>& values, const char* scale = "1") {
    return table(57, values, scale);
}

} // namespace

TEST(ProcessChartData, ABeforeTableWithoutScaleDrawsNothing) {
    // Only the before table's scale varies; the after table always has "1". A missing scale, an
    // empty one and "0" each give no drawing and no points.
    for (const char* scale : {static_cast<const char*>(nullptr), "", "0"}) {
        SCOPED_TRACE(scale ? scale : "missing");
        const auto result =
            CProcessChartData::Compute(4, firstSeries({{1, 10}}, scale), firstSeries({{1, 10}}));
        EXPECT_EQ(result.drawing, CProcessChartData::EDrawing::None);
        EXPECT_TRUE(result.before.empty());
        EXPECT_TRUE(result.deviation.empty());
    }
}

TEST(ProcessChartData, NoInstrumentOrAnotherTypeDrawsNothing) {
    // Types 0, 1 and 7 give no drawing even with good tables.
    for (int type : {0, 1, 7}) {
        const auto result = CProcessChartData::Compute(type, firstSeries({{1, 10}}), firstSeries({{1, 10}}));
        EXPECT_EQ(result.drawing, CProcessChartData::EDrawing::None) << type;
    }
}

TEST(ProcessChartData, DeviationIsZeroWithoutBeforeAndMinusHundredWithoutAfter) {
    // Both tables use scale 2. At point 1 the before value is 0, so the deviation is 0 at x = 0.
    // At point 2 the before value is 50, so x = 100, and the after value of 0 gives a deviation of
    // -100.
    const auto result = CProcessChartData::Compute(4, firstSeries({{1, 0}, {2, 50}}, "2"),
                                                   firstSeries({{1, 7}, {2, 0}}, "2"));
    ASSERT_EQ(result.drawing, CProcessChartData::EDrawing::FirstSeries);
    ASSERT_EQ(result.deviation.size(), 2u);
    EXPECT_DOUBLE_EQ(result.deviation[0].x, 0.0);
    EXPECT_DOUBLE_EQ(result.deviation[0].y, 0.0);
    EXPECT_DOUBLE_EQ(result.deviation[1].x, 100.0); // before 50 x scale 2
    EXPECT_DOUBLE_EQ(result.deviation[1].y, -100.0);
    // A before point keeps the index as x and takes value times scale as y: 50 × 2 = 100.
    EXPECT_DOUBLE_EQ(result.before[1].x, 2.0);
    EXPECT_DOUBLE_EQ(result.before[1].y, 100.0);
    EXPECT_DOUBLE_EQ(result.after[1].y, 0.0);
    // The deepest deviation, -100, puts the axis floor at -110.
    EXPECT_DOUBLE_EQ(result.axisMinimum, -110.0);
}

TEST(ProcessChartData, TheAxisMaximumOnlyWidens) {
    // Deviations are percent changes from before to after: 100 to 120 is 20 and 100 to 121 is 21.
    // The top of 21 puts the maximum at 22, and with nothing negative the minimum stays 0.
    const auto result =
        CProcessChartData::Compute(3, firstSeries({{1, 100}, {2, 100}}), firstSeries({{1, 120}, {2, 121}}));
    ASSERT_EQ(result.deviation.size(), 2u);
    EXPECT_NEAR(result.deviation[0].y, 20.0, 1e-9);
    EXPECT_NEAR(result.deviation[1].y, 21.0, 1e-9);
    EXPECT_NEAR(result.axisMaximum, 22.0, 1e-9);
    EXPECT_DOUBLE_EQ(result.axisMinimum, 0.0);
}

TEST(ProcessChartData, TheFirstSeriesStopsAtIndex255) {
    // Type 6 draws the first series. Of points 254 and 255 only 254 comes out, because the walk
    // stops at 255.
    const auto result =
        CProcessChartData::Compute(6, firstSeries({{254, 5}, {255, 5}}), firstSeries({{254, 5}, {255, 5}}));
    ASSERT_EQ(result.before.size(), 1u);
    EXPECT_DOUBLE_EQ(result.before[0].x, 254.0);
}

// Every one of the 256 values is drawn, and nothing of the layout word behind them.
TEST(ProcessChartData, TheSecondSeriesBeepsPerZeroCurvePointAndDrawsAllItsValues) {
    // The fake records the beeps that Compute makes.
    FakeScreenServices screen;
    LUT before = table(231, {{3, 0}, {4, 8}, {255, 6}});
    LUT after = table(231, {{3, 9}, {4, 0}, {255, 6}});
    TCurve b235;
    TCurve a235;
    for (int e = 0; e < 256; ++e) {
        // Curve 235 of the before table has values only at points 3, 4 and 255, while the after
        // table's is 11 everywhere. Curve 231 and the -1 fill likewise leave only those three
        // points, and here point 255 is drawn.
        b235[e] = e == 3 || e == 4 || e == 255 ? 10.0 : -1.0;
        a235[e] = 11.0;
    }
    before.setCurveByTableId(b235, 235);
    after.setCurveByTableId(a235, 235);

    const auto result = CProcessChartData::Compute(2, before, after);
    ASSERT_EQ(result.drawing, CProcessChartData::EDrawing::SecondSeries);
    ASSERT_EQ(result.before.size(), 3u);
    EXPECT_DOUBLE_EQ(result.before[0].x, 3.0);
    EXPECT_DOUBLE_EQ(result.before[2].x, 255.0);
    // Point 3's deviation comes from curve 235: (11 − 10) / 10 is 10 percent.
    EXPECT_NEAR(result.deviation[0].y, 10.0, 1e-9);
    // One beep per zero value of curve 231, before and after, among the points drawn.
    int zeros = 0;
    for (std::size_t i = 0; i < result.before.size(); ++i)
        zeros += (result.before[i].y == 0) + (result.after[i].y == 0);
    // Point 3 is zero before and point 4 is zero after, so at least two beeps are expected.
    EXPECT_GE(zeros, 2);
    EXPECT_EQ(screen.beepCount(), zeros);
}

} // namespace correction_CProcessChartData_test
