// The channel view's own rules without a screen: its chart options, the action lamps with their
// colour lines, the action columns of its table, the axis widening of new samples and the legend
// steps.

#include "logger/CActionLamps.h"

#include "ChartTestSupport.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "logger/CChannelChartModel.h"
#include "logger/CChannelTable.h"
#include "logger/TDocDataLogger.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace logger_CActionLamps_test {

namespace {

using Model = CChannelChartModel;

class ChannelViewRulesTest : public ::testing::Test {
protected:
    // The program folder is entered with the window's settings before the ID transformer and the
    // fake project exist. The channel is made with the project as its owner, so no test deletes it
    // itself.
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        project = std::make_unique<FakeChartProject>(program.workFolder());
        channel = new TDocDataLogger(project.get(), "123456");
    }

    // Teardown runs in reverse order of setup. The project goes first and takes the channel with
    // it, then the device container and ID transformer instances, and the program folder is left
    // last.
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        program.leave();
    }

    // The new signal is looked up by name rather than by an assumed index. If an earlier signal
    // has the same name, it is recoloured and its visibility changed as well.
    void addSignal(const std::string& name, std::int32_t colour, bool visible = true) {
        channel->AddNewSignal(name);
        for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
            TSignalSetup setup = channel->GetSignal(i);
            if (setup.SignalName == name) {
                setup.Color = colour;
                setup.ShowInView = visible;
                channel->SetSignal(i, setup);
            }
        }
    }

    // The reference stays text, so a test can pass one that is no number; every action compares
    // with ">".
    static TSigAction action(const std::string& signal, bool enabled, const std::string& reference = "1") {
        TSigAction a;
        a.SignalName = signal;
        a.Enabled = enabled;
        a.Reference = reference;
        a.Comparison = ">";
        return a;
    }

    // Each call plans from the channel's current signals and actions with default view options. A
    // signal or action added after the call is not in the returned plan.
    Model::ChartPlan build() {
        return Model(Model::ChannelViewOptions())
            .Build(*channel, 1, Model::kLeftDesignTitle, Model::kRightDesignTitle);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<FakeChartProject> project;
    TDocDataLogger* channel = nullptr; // owned by the project
};

// The axis maximum 4.4 is the range's 4 widened by ten percent. Building the plan must leave the
// stored ScaleYMax as it was, and neither the series' axis nor the left axis takes a colour.
TEST_F(ChannelViewRulesTest, ThePressureSetpointIsDrawnZeroToFourAndNothingIsStoredOrColoured) {
    addSignal("Press_Setpoint", 0x0000FF);
    addSignal("Temperatur", 0x00FF00);
    TSignalSetup before = channel->GetSignal(0);
    const Model::ChartPlan plan = build();
    EXPECT_EQ(plan.ranges[0], TMinMax(1, 0, 4));
    const Model::AxisPlan& axis = plan.axes[static_cast<std::size_t>(plan.series[0].axis)];
    EXPECT_DOUBLE_EQ(axis.maximum, 4.4);
    EXPECT_FALSE(axis.colour);
    EXPECT_FALSE(plan.axes[Model::kLeftAxis].colour);
    EXPECT_DOUBLE_EQ(channel->GetSignal(0).ScaleYMax, before.ScaleYMax);
}

// The first header is compared with itself, so only the signal title and the three "Alarm Nr."
// columns are checked. Lamps sit 12 pixels apart at 0, 12 and 24, so the panel is 36 wide, 24
// after one removal and 0 when empty.
TEST_F(ChannelViewRulesTest, ThreeActionsGiveThreeLampsTwelvePixelsApartAndThreeAlarmColumns) {
    addSignal("Temperatur", 0x00FF00);
    for (int i = 0; i < 3; ++i)
        channel->AddAction(action("Temperatur", true));
    const Model::ChartPlan plan = build();
    EXPECT_EQ(plan.headers, (std::vector<std::string>{plan.headers[0], plan.series[0].title, "Alarm Nr. 1",
                                                      "Alarm Nr. 2", "Alarm Nr. 3"}));

    CActionLamps lamps;
    for (const TSigAction& a : channel->GetActions())
        lamps.Add(a, plan);
    ASSERT_EQ(lamps.Count(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(lamps.At(k).caption, std::to_string(k + 1));
        EXPECT_EQ(lamps.At(k).left, 12 * static_cast<int>(k));
    }
    EXPECT_EQ(lamps.PanelWidth(), 36);
    lamps.RemoveLast();
    EXPECT_EQ(lamps.PanelWidth(), 24);
    lamps.RemoveAll();
    EXPECT_EQ(lamps.PanelWidth(), 0);
}

// An enabled action gives a coloured lamp with an active line at its reference. A disabled one is
// flat and inactive but still takes its signal's axis and colour. An action on a signal the plan
// lacks, or with no name, gets no axis, colour 0 and its reference 1. None of these shows a box.
TEST_F(ChannelViewRulesTest, EachLampsLineTakesItsSignalsAxisAndColourAtTheReference) {
    addSignal("AnalogInput", 0x0000FF);
    addSignal("Temperatur", 0x00FF00);
    const Model::ChartPlan plan = build();

    struct Case {
        TSigAction action;
        bool flat;
        bool active;
        std::optional<int> axis;
        std::int32_t colour;
        double value;
    };
    const std::vector<Case> cases = {
        {action("Temperatur", true, "25.5"), false, true, plan.series[1].axis, 0x00FF00, 25.5},
        {action("AnalogInput", false, "3"), true, false, plan.series[0].axis, 0x0000FF, 3},
        {action("FlowIst", true), false, true, std::nullopt, 0, 1},
        {action("", true), false, true, std::nullopt, 0, 1},
    };
    CActionLamps lamps;
    for (const Case& c : cases)
        lamps.Add(c.action, plan);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        const CActionLamps::Lamp& lamp = lamps.At(k);
        EXPECT_EQ(lamp.flat, cases[k].flat);
        EXPECT_EQ(lamp.line.active, cases[k].active);
        EXPECT_EQ(lamp.line.axis, cases[k].axis);
        EXPECT_EQ(lamp.line.colour, cases[k].colour);
        EXPECT_DOUBLE_EQ(lamp.line.value, cases[k].value);
    }
    EXPECT_TRUE(screen.boxes().empty());

    // The dialog enabled the second action: its lamp turns coloured and its line is drawn.
    lamps.Refresh(1, action("AnalogInput", true, "3"));
    EXPECT_FALSE(lamps.At(1).flat);
    EXPECT_TRUE(lamps.At(1).line.active);

    // A reference that is no number: the conversion box, the line at 0.
    lamps.Add(action("Temperatur", true, "abc"), plan);
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_DOUBLE_EQ(lamps.At(4).line.value, 0);
}

// Each Follow call moves the lamp count at most one step toward the asked count and returns that
// step: +1, +1, then 0 once three lamps exist. Follow(1) removes only one lamp, leaving two. The
// second lamp is flat because only the first action is enabled.
TEST_F(ChannelViewRulesTest, ARefillAddsOrRemovesAtMostOneLamp) {
    addSignal("Temperatur", 0x00FF00);
    for (int i = 0; i < 3; ++i)
        channel->AddAction(action("Temperatur", i == 0));
    const Model::ChartPlan plan = build();
    const TSigActions actions = channel->GetActions();
    CActionLamps lamps;
    lamps.Add(actions[0], plan);
    EXPECT_EQ(lamps.Follow(3, actions, plan), 1);
    EXPECT_EQ(lamps.Count(), 2u);
    EXPECT_EQ(lamps.Follow(3, actions, plan), 1);
    EXPECT_EQ(lamps.Count(), 3u);
    EXPECT_EQ(lamps.Follow(3, actions, plan), 0);
    EXPECT_EQ(lamps.Follow(1, actions, plan), -1);
    EXPECT_EQ(lamps.Count(), 2u);
    EXPECT_TRUE(lamps.At(1).flat);
}

// The entry names count from 1, so "xActionNo2" sets the lamp at index 1. The empty entry for the
// third action changes nothing, and ApplySample returns only the index it set.
TEST_F(ChannelViewRulesTest, ASampleSetsALampOnlyThroughANonEmptyEntry) {
    addSignal("Temperatur", 0x00FF00);
    const Model::ChartPlan plan = build();
    CActionLamps lamps;
    for (int i = 0; i < 3; ++i)
        lamps.Add(action("Temperatur", true), plan);

    TDataLogValue sample;
    sample.SetX(1.0);
    sample.SetY("xActionNo2", "1");
    sample.SetY("xActionNo3", "");
    EXPECT_EQ(lamps.ApplySample(sample), (std::vector<std::size_t>{1}));
    EXPECT_EQ(lamps.At(0).state, 0);
    EXPECT_EQ(lamps.At(1).state, 1);
    EXPECT_EQ(lamps.At(2).state, 0);
}

TEST_F(ChannelViewRulesTest, ACellTheSampleDoesNotHoldIsEmptyInARefillAndInNewRowsAlike) {
    addSignal("Temperatur", 0x00FF00);
    Model model(Model::ChannelViewOptions());
    // Action 2 is disabled (its entry ignored), action 3 enabled but absent from the sample, as in
    // every row recorded after a pause or a re-plugged line.
    TDataLogValue sample;
    sample.SetX(EncodeDateTime({2024, 3, 1, 12, 0, 0, 0}));
    sample.SetY("Temperatur", "21.5");
    sample.SetY("xActionNo1", "1");
    sample.SetY("xActionNo2", "1");
    const std::vector<std::string> names{"Temperatur"};
    const std::vector<bool> enabled{true, false, true};

    // Both passes must give the same cells. Column 1 holds the temperature text and column 2 the
    // first action's "1". Column 3 is empty because the second action is disabled although its
    // entry is "1", and column 4 is empty because the sample has no entry for the third action.
    for (bool skipZeroTimes : {false, true}) {
        SCOPED_TRACE(skipZeroTimes ? "new rows" : "refill");
        CChannelTable rows;
        rows.Reset({"t", "T", "Alarm Nr. 1", "Alarm Nr. 2", "Alarm Nr. 3"});
        model.AppendActionSamples({sample}, names, enabled, rows, skipZeroTimes);
        EXPECT_EQ(rows.CellText(1, 2), "21.5");
        EXPECT_EQ(rows.CellText(2, 2), "1");
        EXPECT_EQ(rows.CellText(3, 2), "");
        EXPECT_EQ(rows.CellText(4, 2), "");
    }
}

// With range 0 to 100, a value of 500 above the axis opens it to 110, which is 1.1 times the range
// maximum and not the value. A value of -5 below the axis returns the minimum to 0 and keeps the
// maximum. A range whose first field is 2 leaves the axis 0 to 5 unchanged even for 500.
TEST(ChannelViewAxis, AValueAboveTheAxisOpensItTenPercentAboveTheRangeAndATotaliserNeverMoves) {
    const TMinMax range(0, 0, 100);
    struct Case {
        TMinMax range;
        Model::AxisRange axis;
        double value;
        Model::AxisRange expected;
    };
    const std::vector<Case> cases = {
        {range, {0, 50}, 500, {0, 110}},  // even when the value is beyond 1.1 times the maximum
        {range, {0, 110}, 50, {0, 110}},  // inside: unchanged
        {range, {10, 110}, -5, {0, 110}}, // below: back to the range's minimum
        {TMinMax(2, 0, 10), {0, 5}, 500, {0, 5}},
    };
    for (const Case& c : cases) {
        const Model::AxisRange got = Model::WidenAxis(c.range, c.axis, c.value);
        EXPECT_DOUBLE_EQ(got.minimum, c.expected.minimum);
        EXPECT_DOUBLE_EQ(got.maximum, c.expected.maximum);
    }
}

// Each call is fed the step field returned by the one before. The third press returns step 0, so a
// fourth press starts the cycle again at Series with picture "Legend2.bmp".
TEST(ChannelViewLegend, ThreePressesGiveSeriesLastValuesAndHidden) {
    Model::LegendStep step = Model::NextLegendStep(0);
    EXPECT_EQ(step.look, Model::LegendLook::Series);
    EXPECT_STREQ(step.picture, "Legend2.bmp");
    EXPECT_EQ(step.hint, 983);
    step = Model::NextLegendStep(step.step);
    EXPECT_EQ(step.look, Model::LegendLook::LastValues);
    EXPECT_EQ(step.hint, 984);
    step = Model::NextLegendStep(step.step);
    EXPECT_EQ(step.look, Model::LegendLook::Hidden);
    EXPECT_STREQ(step.picture, "Legend1.bmp");
    EXPECT_EQ(step.hint, 982);
    EXPECT_EQ(step.step, 0);
}

} // namespace

} // namespace logger_CActionLamps_test
