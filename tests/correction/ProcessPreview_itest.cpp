// The process window's preview of a correction against known tables in simulated instruments of
// both series: a correction list whose point at 40 reads 41 on the reference gives the instrument's
// table before in flow, the adjusted table after, and a deviation of about +2.5 % between them. Ticks
// and flows only: no number read as the bits of another kind of number.

#include "Justierung/LutSimFixture.h"

#include "Justierung/CJustierung.h"
#include "Justierung/JustierungWait.h"
#include "Justierung/TDocLookupVonHand.h"
#include "correction/CProcessChartData.h"
#include "drivers/CDeviceDravo5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace correction_ProcessPreview_itest {

namespace {

using EDrawing = CProcessChartData::EDrawing;
using TPoint = CProcessChartData::TPoint;

// The known table: curve point j holds 250 x (j - 127), zero flow at point 127.
std::int16_t knownCurve(int j) {
    return static_cast<std::int16_t>(250 * (j - 127));
}

// The workbench's correction list for a range of 100: every point as the instrument reads it, the
// one at 40 read as 41 on the reference.
void correctionList(TDocLookup& doc) {
    for (TListElement& point : doc.GetElementList()) {
        const auto flow = static_cast<float>(point.GetNominal());
        point.SetDUT(flow);
        point.SetReference(flow == 40.0f ? 41.0f : flow);
    }
}

TDocLookup::TLutCopies preview(TDocLookupVonHand& doc, FakeScreenServices& screen) {
    doc.LocateFile();
    doc.OpenFile(doc.GetPropertyText("File"));
    correctionList(doc);
    doc.SetAdjustmentEngineFactory([](TDocLookup& d) { return std::make_unique<CJustierung>(d, nullptr); });
    EXPECT_TRUE(doc.PreViewLookup()) << ::testing::PrintToString(screen.boxes().size());
    return doc.CopyLuts();
}

// The drawn points are the known table's from its zero point on, tick by tick, in flow.
void expectKnownBefore(const std::vector<TPoint>& before, const std::vector<double>& ticks, double scale,
                       std::size_t count) {
    ASSERT_EQ(before.size(), count);
    for (std::size_t k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(before[k].x, ticks[127 + k]);
        // The scale is kept as a single-precision text.
        const double flow = knownCurve(static_cast<int>(127 + k)) * scale;
        EXPECT_NEAR(before[k].y, flow, std::abs(flow) * 1e-6);
    }
}

// The largest deviation is about +2.5 %, where the flow is about 40 (second series: in the
// instrument's unit) or 40 % of the range (first series: the flow axis is the table's); it is not 0
// elsewhere by accident of a flat line.
void expectDeviationAt(const CProcessChartData::TResult& chart, double flowAt40) {
    const auto top = std::max_element(chart.deviation.begin(), chart.deviation.end(),
                                      [](const TPoint& a, const TPoint& b) { return a.y < b.y; });
    ASSERT_NE(top, chart.deviation.end());
    EXPECT_NEAR(top->y, 2.5, 0.3);
    EXPECT_NEAR(top->x, flowAt40, flowAt40 * 0.3);
    EXPECT_GE(chart.axisMaximum, top->y);
}

class SecondSeriesPreview : public lutsim::SecondSeriesLut {
protected:
    void SetUp() override {
        SecondSeriesLut::SetUp();
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        serve();
        // Every table kept from its last point down, as the instrument keeps it.
        for (int k = 0; k < 8; ++k)
            for (int p = 0; p < 256; ++p) {
                const auto word = static_cast<std::uint16_t>(knownCurve(255 - p));
                line->instrument().writeImage(static_cast<std::size_t>(k * 0x200 + 2 * p),
                                              {static_cast<std::uint8_t>(word >> 8),
                                               static_cast<std::uint8_t>(word & 0xFF)});
            }
        line->instrument().storeChecksum();
        connect();
        ASSERT_TRUE(CDeviceContainer::getInstance()->addTrelvanDevice(true, std::move(driver), "123456"));
        CDeviceContainer::getInstance()->setSelectedDevice("123456");
    }
    void TearDown() override {
        justierung::SetJustierungWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        SecondSeriesLut::TearDown();
    }
};

TEST_F(SecondSeriesPreview, TheTablesAreDrawnInFlowWithTheDeviationNear40) {
    TDocLookupVonHand doc;
    const TDocLookup::TLutCopies tables = preview(doc, screen);
    const auto chart = CProcessChartData::Compute(2, tables.before, tables.after);
    ASSERT_EQ(chart.drawing, EDrawing::SecondSeries);
    // The instrument's tick axis: (j - 127) x 256; the range of 100 is full scale 32512.
    std::vector<double> ticks;
    for (int j = 0; j < 256; ++j)
        ticks.push_back((j - 127) * 256.0);
    expectKnownBefore(chart.before, ticks, 100.0 / 32512, 129);
    ASSERT_EQ(chart.after.size(), chart.before.size());
    expectDeviationAt(chart, 40.0);
}

class FirstSeriesPreview : public lutsim::FirstSeriesLut {
protected:
    static constexpr int kSlot = 2;
    void SetUp() override {
        FirstSeriesLut::SetUp();
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        serve("5.4.15");
        std::vector<std::uint16_t> axis;
        std::vector<std::uint16_t> flows;
        for (int j = 0; j < 256; ++j) {
            const int tick = j == 255 ? 32767 : (j - 127) * 256;
            axis.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(tick)));
            flows.push_back(static_cast<std::uint16_t>(knownCurve(j)));
        }
        instrument().setTableWords(55, kSlot, axis);
        instrument().setTableWords(56, kSlot, flows);
        instrument().setTableWords(57, kSlot, flows);
        connect<CDeviceDravo5>();
        ASSERT_TRUE(driver->setValueAsFloat(87, kSlot, true));
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", 1, 5, std::move(driver)));
        CDeviceContainer::getInstance()->setSelectedDevice("123456");
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        FirstSeriesLut::TearDown();
    }
};

TEST_F(FirstSeriesPreview, TheTablesAreDrawnInFlowWithTheDeviationNear40) {
    TDocLookupVonHand doc;
    const TDocLookup::TLutCopies tables = preview(doc, screen);
    const auto chart = CProcessChartData::Compute(5, tables.before, tables.after);
    ASSERT_EQ(chart.drawing, EDrawing::FirstSeries);
    std::vector<double> ticks;
    for (int j = 0; j < 256; ++j)
        ticks.push_back((j - 127) * 256.0);
    // kn_sccm 1: the table's own numbers; the drawing stops before point 255.
    expectKnownBefore(chart.before, ticks, 1.0, 128);
    ASSERT_EQ(chart.after.size(), chart.before.size());
    // 40 % of the calibration range of 125 in the table's numbers, full scale 32512.
    expectDeviationAt(chart, 40.0 / 125.0 * 32512);
}

} // namespace

} // namespace correction_ProcessPreview_itest
