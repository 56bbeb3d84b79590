// The mix channel view's chart rules without a screen: the channel's name as caption, no action
// columns, "Press_Setpoint" 0 .. 4, ranges from the instrument that are not stored into the gas
// signals, the quiet end of a build that fails, the legend's place and the write-back of the scales.

#include "mixer/CMixChannelChart.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace mixer_CMixChannelChart_test {

namespace {

using Model = CChannelChartModel;

// Fails while the range of one named signal is read, as a failing instrument call would.
class FailingModel : public CChannelChartModel {
public:
    // Passes default chart options to the base model and keeps the one signal name whose range
    // read is made to fail.
    explicit FailingModel(std::string failing)
        : CChannelChartModel(CMixChannelChart::Options()), failing_(std::move(failing)) {}

protected:
    // Throws only for the signal named at construction and defers to the base model for every
    // other signal, so a test can make a build fail partway through its signals.
    TMinMax SignalRange(const TDocLoggerChannel& channel, TSignalSetup& signal, bool present) const override {
        if (signal.SignalName == failing_)
            throw std::runtime_error("the instrument failed");
        return CChannelChartModel::SignalRange(channel, signal, present);
    }

private:
    // Compared against each signal's SignalName, so every signal with that name fails.
    std::string failing_;
};

class MixChartTest : public ::testing::Test {
protected:
    // The program folder is entered with the window's settings before the ID transformer exists;
    // then a project opened with an empty path gets one channel for serial "123456", the serial
    // the scripted instrument later uses.
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        channel = project->AddChannel("123456");
    }
    // Undoes SetUp in reverse order: the project goes before the device container and the ID
    // transformer, and the program folder is left last.
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        program.leave();
    }

    // The set-up is found again by name in GetSignals because SetSignal needs its index. Scales of
    // -7 .. 77 and the unit "as set up" are easy to recognise, so a test can prove that a build
    // leaves the stored values alone. Every signal with that name is changed.
    void addSignal(const std::string& name, bool visible = true) {
        TGasMixSetup signal = channel->AddNewSignal(name);
        const TGasMixSetups all = channel->GetSignals();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].SignalName == name) {
                signal = all[i];
                signal.ShowInView = visible;
                signal.ScaleYMin = -7;
                signal.ScaleYMax = 77;
                signal.ScaleYUnit = "as set up";
                channel->SetSignal(i, signal);
            }
    }

    // Builds with a default model unless a test passes its own, such as FailingModel, over the
    // channel's own chart signals.
    Model::ChartPlan build(const Model& model = Model(CMixChannelChart::Options())) {
        return model.Build(*channel, CMixChannelChart::ChartSignals(*channel), 1, "left", "right");
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<TMixDocProject> project;
    TDocGasLogger* channel = nullptr;
};

// With one signal, two headers are expected: the time column and the signal, with no action
// columns added for the index set here.
TEST_F(MixChartTest, TheCaptionIsTheChannelNameAndThereAreNoActionColumns) {
    channel->SetProperty(TDocLoggerChannel::PropChannelName, std::string("Line A"));
    channel->SetProperty(TDocLoggerChannel::PropChannelIndex, 2);
    addSignal("FlowIst");
    const Model::ChartPlan plan = build();
    EXPECT_EQ(plan.caption, "Line A");
    ASSERT_EQ(plan.headers.size(), 2u) << "the time and one signal";
    EXPECT_EQ(plan.series.size(), 1u);
}

// First without any instrument: the range 0 .. 4 is fixed, and the axis reaches 4.4, above the
// upper end by a tenth of the 0 .. 4 span.
TEST_F(MixChartTest, PressSetpointIsZeroToFourAndTheGasSignalsKeepTheirScales) {
    addSignal("Press_Setpoint");
    // Without the instrument the fixed ends stay.
    Model::ChartPlan plan = build();
    EXPECT_EQ(plan.ranges[0], TMinMax(1, 0, 4));
    // A series names its axis by index, and that index is cast to reach the plan's axis list.
    const Model::AxisPlan& setpoint = plan.axes[static_cast<std::size_t>(plan.series[0].axis)];
    EXPECT_DOUBLE_EQ(setpoint.minimum, 0);
    EXPECT_DOUBLE_EQ(setpoint.maximum, 4.4);

    addSignal("Pressure");
    // The instrument matches the channel's serial "123456", with address 1 and type 6, so the
    // model finds it when the chart is built.
    auto device = std::make_unique<ScriptedDevice>("123456", 1, 6);
    device->setDeviceIsOn(true);
    ScriptedDevice* raw = device.get();
    raw->values[Press_PressUnit] = "bar";
    raw->values[Press_Scale_min] = "2";
    raw->values[Press_Scale_max] = "10";
    CDeviceContainer::getInstance()->appendDevice("123456", 1, 6, std::move(device));
    plan = build();
    // The second signal's range comes from the scripted parameters 2 and 10, not from its stored
    // -7 .. 77.
    EXPECT_EQ(plan.ranges[1], TMinMax(1, 2, 10)) << "the instrument's parameters set the ends";
    // The instrument's ends are used only for the chart: every stored signal still has the values
    // that addSignal wrote.
    for (const TGasMixSetup& signal : channel->GetSignals()) {
        EXPECT_EQ(signal.ScaleYMin, -7) << signal.SignalName;
        EXPECT_EQ(signal.ScaleYMax, 77) << signal.SignalName;
        EXPECT_EQ(signal.ScaleYUnit, "as set up") << signal.SignalName;
    }
    // Proves that the range was read from the instrument through its get calls.
    EXPECT_FALSE(raw->callsStartingWith("get").empty());
}

// The build stops at the signal whose range throws. Two series and three headers remain, ranges
// stay one per series, and no message box reaches the screen.
TEST_F(MixChartTest, AFailureWhileTheSecondSignalIsBuiltLeavesTheThirdWithoutASeriesAndShowsNoBox) {
    addSignal("FlowIst");
    addSignal("FlowSoll");
    addSignal("Temperatur");
    const Model::ChartPlan plan = build(FailingModel("FlowSoll"));
    ASSERT_EQ(plan.series.size(), 2u);
    EXPECT_EQ(plan.ranges.size(), plan.series.size());
    EXPECT_EQ(plan.headers.size(), 3u);
    EXPECT_TRUE(screen.boxes().empty());
}

// 400 / 10 = 40, and 409 / 10 = 40.9 is cut to 40. The scale triples are written onto the signals
// in order: the first gets max 2, and the second gets min 3 and unit "b".
TEST_F(MixChartTest, TheLegendStartsAtATenthOfTheChartAndScalesAreWrittenIntoTheGasSignals) {
    EXPECT_EQ(CMixChannelChart::LegendLeft(400), 40);
    EXPECT_EQ(CMixChannelChart::LegendLeft(409), 40);
    addSignal("FlowIst");
    addSignal("FlowSoll");
    CMixChannelChart::WriteBackScales(*channel, {{1, 2, "a"}, {3, 4, "b"}});
    const TGasMixSetups signals = channel->GetSignals();
    EXPECT_EQ(signals[0].ScaleYMax, 2);
    EXPECT_EQ(signals[1].ScaleYMin, 3);
    EXPECT_EQ(signals[1].ScaleYUnit, "b");
}

} // namespace

} // namespace mixer_CMixChannelChart_test
