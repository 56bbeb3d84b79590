// The tuning chart before its first sample: the time axis spans the recording's width from now with a
// few labels apart from each other, not the plot's own range of days whose labels lie on each other.

#include "pressure/ui/TPressureView.h"

#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "logger/ui/TViewChannelLogger.h"
#include "pressure/TDocDataPresureLogger.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class EmptyTuningChart : public ::testing::Test {
protected:
    EmptyTuningChart() {
        program.enter(window.settings);
        CreateIDTransformer();
        project.Open("");
        project.AddChannel("100001")->AddNewSignal("FlowIst");
    }
    ~EmptyTuningChart() override {
        DestroyIDTransformer();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocDataPresureLogger project;
};

TEST_F(EmptyTuningChart, TheTimeAxisSpansTheRecordingsWidthFromNowWithAFewLabels) {
    TPressureView frame(nullptr, &project);
    frame.resize(800, 300);
    frame.show();
    const double before = Now();
    frame.RebuildChart();
    QApplication::processEvents();
    ASSERT_NE(frame.ChannelView(), nullptr);
    CChart& chart = *frame.ChannelView()->Chart2;
    chart.requestReplot();
    QApplication::processEvents();
    CChartAxis& time = chart.bottomAxis();
    EXPECT_GE(time.minimum(), before);
    EXPECT_GT(time.maximum(), time.minimum());
    EXPECT_LE(time.maximum() - time.minimum(), 1.0 / 24) << "an hour at most";
    EXPECT_GE(time.tickLabels().size(), 2);
    EXPECT_LE(time.tickLabels().size(), 12);
}

} // namespace
