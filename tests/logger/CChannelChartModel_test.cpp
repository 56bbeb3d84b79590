// The chart rules of the channel views without a screen: which value axis each signal takes, the
// ranges from the dictionary or the instrument and what is stored back into the signals, the time
// window, the table's texts and copy, the one conversion box per batch, the view mode and the
// write-back of the scales.

#include "logger/CChannelChartModel.h"

#include "ChartTestSupport.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "logger/CChannelTable.h"
#include "logger/TDocDataLogger.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace logger_CChannelChartModel_test {

namespace {

using Model = CChannelChartModel;
// Base time for every sample here; a comment further down relies on it lying on a whole step of 4
// s.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});

// One signal to add: it is visible and has colour 0x0000FF unless the test sets otherwise.
struct SignalSpec {
    std::string name;
    bool visible = true;
    std::int32_t colour = 0x0000FF;
};

class ChartModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed day.month.year date and 24-hour time formats let the table's time texts be
        // compared literally; TearDown puts the saved formats back.
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
        // The program folder comes first since the project is built on its work folder, and the ID
        // transformer exists before any signal label is asked for.
        program.enter(window.settings);
        CreateIDTransformer();
        project = std::make_unique<FakeChartProject>(program.workFolder());
        channel = new TDocDataLogger(project.get(), "123456");
        channel->SetProperty(TDocLoggerChannel::PropChannelIndex, 2);
    }

    void TearDown() override {
        // Undone in reverse: the project goes before the device container and the transformer, and
        // the decimal separator is reset because some tests change it globally.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetDecimalSeparator('.');
        SetShortDateFormat(savedDate);
        SetLongTimeFormat(savedTime);
        program.leave();
    }

    void addSignals(const std::vector<SignalSpec>& specs) {
        // The slot AddNewSignal uses is not assumed: the new signal is looked up by name among all
        // signals before its visibility and colour are set.
        for (const SignalSpec& spec : specs) {
            channel->AddNewSignal(spec.name);
            for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
                TSignalSetup setup = channel->GetSignal(i);
                if (setup.SignalName != spec.name)
                    continue;
                setup.ShowInView = spec.visible;
                setup.Color = spec.colour;
                channel->SetSignal(i, setup);
            }
        }
    }

    // The channel's instrument in the device list, with a flow range of 500 ln/min and a pressure
    // unit of bar.
    ScriptedDevice* listInstrument() {
        // The serial matches the channel's "123456", so the chart rules can reach this
        // instrument's values once it is in the device list.
        auto device = std::make_unique<ScriptedDevice>("123456", 1, 6);
        // Listed as a search lists an instrument that answers: switched on.
        device->setDeviceIsOn(true);
        // The raw pointer stays usable after the move because the container keeps the device until
        // deleteInstance in TearDown.
        ScriptedDevice* raw = device.get();
        raw->values[FlowEinheit] = "ln/min";
        raw->values[FlowRange] = "500";
        raw->values[Press_PressUnit] = "bar";
        raw->values[Press_Scale_min] = "2";
        raw->values[Press_Scale_max] = "10";
        CDeviceContainer::getInstance()->appendDevice("123456", 1, 6, std::move(device));
        return raw;
    }

    Model::ChartPlan build(Model model = Model()) {
        // The two design titles are what an axis shows when no visible signal takes it, as the
        // invisible-signal test checks.
        return model.Build(*channel, 2, Model::kLeftDesignTitle, Model::kRightDesignTitle);
    }

    const std::string savedDate = ShortDateFormat();
    const std::string savedTime = LongTimeFormat();
    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<FakeChartProject> project;
    TDocDataLogger* channel = nullptr; // owned by the project
};

// ---------------------------------------------------------------- axes and ranges

TEST_F(ChartModelTest, UnitsTakeTheRightAxisThenTheLeftThenCustomAxesFiftyPixelsFurtherOut) {
    listInstrument();
    // In the channel's (name) order: units ln/min, ln/min, bar, degrees, percent.
    addSignals({{"FlowIst", true, 0x0000FF},
                {"FlowSoll", true, 0x00FF00},
                {"Pressure", true, 0xFF0000},
                {"Temperatur", true, 0x00FFFF},
                {"VentilAuslastung", true, 0xFF00FF}});

    // Worked: ln/min comes first and takes the right axis, so FlowSoll shares it; bar takes the
    // left; degrees and percent get custom axes 2 and 3, each 50 pixels further out at -50 and
    // -100.
    const Model::ChartPlan plan = build();

    EXPECT_EQ(plan.caption, "CH 3: 123456");
    std::vector<int> axes;
    for (const auto& series : plan.series)
        axes.push_back(series.axis);
    EXPECT_EQ(axes, (std::vector<int>{Model::kRightAxis, Model::kRightAxis, Model::kLeftAxis, 2, 3}));
    ASSERT_EQ(plan.axes.size(), 4u);
    EXPECT_EQ(plan.axes[Model::kRightAxis].title, "ln/min");
    EXPECT_EQ(plan.axes[Model::kLeftAxis].title, "bar");
    EXPECT_EQ(plan.axes[2].title, "\u00B0C");
    EXPECT_EQ(plan.axes[3].title, "%");
    EXPECT_EQ(plan.axes[2].position, -50);
    EXPECT_EQ(plan.axes[3].position, -100);
    // The margin is 5 plus 50 per custom axis: 5 + 2 * 50 = 105 here, and 5 + 50 = 55 with one.
    EXPECT_EQ(plan.marginLeft, 105);
    for (const auto& axis : plan.axes)
        EXPECT_TRUE(axis.visible);
    // The axis a signal takes gets its colour; the one it shares keeps the first signal's.
    EXPECT_EQ(plan.axes[Model::kRightAxis].colour, 0x0000FF);
    EXPECT_EQ(plan.axes[Model::kLeftAxis].colour, 0xFF0000);
    EXPECT_EQ(plan.axes[3].colour, 0xFF00FF);
    for (const auto& series : plan.series)
        EXPECT_EQ(series.width, 2);

    // Four units: one custom axis and a margin of 55.
    channel->RemoveSignal("VentilAuslastung");
    const Model::ChartPlan four = build();
    EXPECT_EQ(four.axes.size(), 3u);
    EXPECT_EQ(four.marginLeft, 55);
}

TEST_F(ChartModelTest, AnInvisibleSignalKeepsItsColumnOnTheLeftAxisAndNoVisibleSignalLeavesBothAxesHidden) {
    // The invisible signals still get a series and a table column but stay inactive on the left
    // axis, while the one visible signal's unit takes the right axis.
    addSignals({{"AnalogInput", false}, {"Temperatur", true}, {"VentilAuslastung", false}});
    Model::ChartPlan plan = build();
    ASSERT_EQ(plan.series.size(), 3u);
    EXPECT_FALSE(plan.series[0].active);
    EXPECT_EQ(plan.series[0].axis, Model::kLeftAxis);
    EXPECT_TRUE(plan.series[1].active);
    EXPECT_EQ(plan.series[1].axis, Model::kRightAxis);
    EXPECT_FALSE(plan.series[2].active);
    EXPECT_EQ(plan.series[2].axis, Model::kLeftAxis);
    EXPECT_FALSE(plan.axes[Model::kLeftAxis].visible);
    EXPECT_EQ(plan.axes[Model::kLeftAxis].title, Model::kLeftDesignTitle);
    // One header for the time column, then one label per signal, visible or not.
    EXPECT_EQ(plan.headers, (std::vector<std::string>{GetText(416), IDTransformer().GetLabel("AnalogInput"),
                                                      IDTransformer().GetLabel("Temperatur"),
                                                      IDTransformer().GetLabel("VentilAuslastung")}));
    EXPECT_EQ(plan.ranges.size(), 3u);

    // With Temperatur hidden too no signal is visible: no custom axis is built and both standard
    // axes stay hidden.
    TSignalSetup temperature = channel->GetSignal(1);
    temperature.ShowInView = false;
    channel->SetSignal(1, temperature);
    plan = build();
    EXPECT_FALSE(plan.axes[Model::kLeftAxis].visible);
    EXPECT_FALSE(plan.axes[Model::kRightAxis].visible);
    EXPECT_EQ(plan.axes.size(), 2u);
}

TEST_F(ChartModelTest, FixedAxesOpenTenPercentAboveTheMaximumAndTheScalesAreStoredIntoTheSignal) {
    listInstrument();
    addSignals({{"FlowIst"}, {"Temperatur"}, {"Totalisator"}});
    // Worked: each fixed axis runs from the range minimum to its maximum plus 10 %, so 500 becomes
    // 550, 60 becomes 66 and 10 becomes 11, and Build writes those scales into the signal.
    const Model::ChartPlan plan = build();

    struct Expected {
        std::size_t signal;
        double minimum;
        double maximum;
    };
    // FlowIst: 0 .. 500 from the instrument's flow range; Temperatur 0 .. 60 and the totaliser 0 .. 10
    // from the dictionary.
    for (Expected e : {Expected{0, 0, 550}, Expected{1, 0, 66}, Expected{2, 0, 11}}) {
        SCOPED_TRACE(e.signal);
        const Model::AxisPlan& axis = plan.axes[static_cast<std::size_t>(plan.series[e.signal].axis)];
        EXPECT_EQ(axis.scaling, Model::Scaling::Fixed);
        EXPECT_DOUBLE_EQ(axis.minimum, e.minimum);
        EXPECT_DOUBLE_EQ(axis.maximum, e.maximum);
        const TSignalSetup stored = channel->GetSignal(e.signal);
        EXPECT_DOUBLE_EQ(stored.ScaleYMin, e.minimum);
        EXPECT_DOUBLE_EQ(stored.ScaleYMax, e.maximum);
    }
    EXPECT_EQ(channel->GetSignal(0).ScaleYUnit, "ln/min");
    // The plan's range list keeps the unwidened 0 .. 10 beside the widened axis.
    EXPECT_EQ(plan.ranges[2], TMinMax(2, 0, 10));

    // The channel view's option: the totaliser's axis grows with its values above a fixed minimum,
    // and nothing is stored.
    TSignalSetup totaliser = channel->GetSignal(2);
    // A stored maximum of 7 that the run below must leave untouched.
    totaliser.ScaleYMax = 7;
    channel->SetSignal(2, totaliser);
    Model::Options channelView;
    channelView.storeScales = false;
    channelView.colourAxes = false;
    channelView.totaliserAutomaticMaximum = true;
    // These options differ from the defaults in three ways, each checked below: no scale is
    // written, the axis gets no colour, and the totaliser's axis takes an automatic maximum.
    const Model::ChartPlan other = build(Model(channelView));
    const Model::AxisPlan& axis = other.axes[static_cast<std::size_t>(other.series[2].axis)];
    EXPECT_EQ(axis.scaling, Model::Scaling::AutomaticMaximum);
    EXPECT_DOUBLE_EQ(axis.minimum, 0);
    EXPECT_FALSE(axis.colour);
    EXPECT_DOUBLE_EQ(channel->GetSignal(2).ScaleYMax, 7);
}

TEST_F(ChartModelTest, RangesFromParametersKeepTheDictionaryWhereTheyNameNoneOrTheInstrumentIsAbsent) {
    addSignals({{"FlowIst"}, {"Pressure"}});

    // Absent: the dictionary's 0 .. 0 and the units' own texts; the instrument is never asked.
    Model::ChartPlan plan = build();
    EXPECT_EQ(plan.ranges[0], TMinMax(1, 0, 0));
    EXPECT_EQ(plan.ranges[1], TMinMax(1, 0, 0));
    EXPECT_EQ(plan.axes[Model::kRightAxis].title, "Fluss Einheit");
    EXPECT_EQ(plan.axes[Model::kLeftAxis].title, "Druck Einheit");

    // Listing the instrument now lets Pressure take its scale 2 .. 10 and the unit bar from it,
    // while FlowIst keeps 0 .. 0.
    ScriptedDevice* device = listInstrument();
    device->values[FlowRange] = "0"; // a real value, not "nothing read"
    plan = build();
    // FlowIst's minimum names "None": only its maximum and unit are read.
    EXPECT_EQ(plan.ranges[0], TMinMax(1, 0, 0));
    EXPECT_EQ(plan.ranges[1], TMinMax(1, 2, 10));
    EXPECT_EQ(plan.axes[Model::kLeftAxis].title, "bar");
    // Worked: the instrument's maximum 10 plus 10 % gives 11.
    EXPECT_DOUBLE_EQ(plan.axes[Model::kLeftAxis].maximum, 11);
    // The order and number of the five reads are both checked, so reordering or adding reads in
    // the model breaks this expectation.
    EXPECT_EQ(device->callsStartingWith("get"),
              (std::vector<std::string>{"get 29", "get 21", "get 186", "get 185", "get 188"}));
}

// ---------------------------------------------------------------- time window

TEST(ChartTimeWindow, TheFirstSampleOpensTheWindowAndLaterOnesPushItOnlyPastItsEnd) {
    // The window width used in every case, the same 0.001 the fake project reports in a later
    // test.
    const double w = 0.001;
    const double x = kNoon;
    struct Case {
        const char* what;
        Model::TimeWindow before;
        std::size_t index;
        double sample;
        bool automaticTimeAxis;
        Model::TimeWindow after;
    };
    // Rules traced by the cases: index 0 opens [x, x + w]; a later sample past the end moves the
    // window to end on it with width w; one inside leaves it; an automatic time axis keeps the
    // window; switching automatic off keeps a wider window only while the sample is inside, so x +
    // 4w gives [x + 3w, x + 4w].
    const Case cases[] = {
        {"first sample", {0, 0, true}, 0, x, false, {x, x + w, false}},
        {"past the end", {x, x + w, false}, 5, x + 2 * w, false, {x + w, x + 2 * w, false}},
        {"before the end", {x, x + w, false}, 5, x + w / 2, false, {x, x + w, false}},
        {"automatic time axis", {x, x + w, false}, 5, x + 3 * w, true, {x, x + w, true}},
        {"first sample, automatic", {0, 0, true}, 0, x, true, {x, x + w, true}},
        {"automatic switched off, past the end",
         {x, x + 3 * w, true},
         9,
         x + 4 * w,
         false,
         {x + 3 * w, x + 4 * w, false}},
        {"automatic switched off, inside", {x, x + 3 * w, true}, 9, x + 2 * w, false, {x, x + 3 * w, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The automatic flag of the result follows the argument, not the flag of the window passed
        // in.
        const auto after = Model::NextTimeWindow(c.before, c.index, c.sample, w, c.automaticTimeAxis);
        EXPECT_EQ(after.automatic, c.after.automatic);
        EXPECT_DOUBLE_EQ(after.minimum, c.after.minimum);
        EXPECT_DOUBLE_EQ(after.maximum, c.after.maximum);
    }
}

TEST(ChartTimeWindow, StackedChartsShareTheSpanOfAllTheirSamplesOnWholeLabelSteps) {
    const double s = kOneSecond;
    const double step = 4 * s;
    // kNoon lies on a whole step of 4 s (counted from 1970); one millisecond beyond either end.
    const double ms = 0.001 * s;
    struct Case {
        const char* what;
        std::vector<Model::TimeWindow> spans;
        double step;
        std::optional<Model::LabelledWindow> common;
    };
    // Worked for 43 s: the union kNoon + 1 s .. kNoon + 43 s needs eleven 4 s steps and six 8 s
    // steps, but 12 s covers kNoon .. kNoon + 48 s in four; two hours give 7200 s / 5 = 1440 s. A
    // step read from a file still yields 4 s, and step 0 means no rounding and no margin.
    const Case cases[] = {
        {"no chart draws a sample", {}, step, std::nullopt},
        {"43 s and 1 s: both charts span all 43 s in at most five whole steps",
         {{kNoon + 1 * s, kNoon + 43 * s}, {kNoon + 42 * s, kNoon + 43 * s}},
         step,
         Model::LabelledWindow{{kNoon - ms, kNoon + 48 * s + ms}, 12 * s}},
        {"one sample on a step: one whole step, a label at either end",
         {{kNoon + 8 * s, kNoon + 8 * s}},
         step,
         Model::LabelledWindow{{kNoon + 8 * s - ms, kNoon + 12 * s + ms}, step}},
        {"1 s inside one step: the step around it",
         {{kNoon + 5 * s, kNoon + 6 * s}},
         step,
         Model::LabelledWindow{{kNoon + 4 * s - ms, kNoon + 8 * s + ms}, step}},
        {"two hours: five steps of 24 minutes",
         {{kNoon, kNoon + 7200 * s}},
         step,
         Model::LabelledWindow{{kNoon - ms, kNoon + 7200 * s + ms}, 1440 * s}},
        {"a width read from a file: steps of whole seconds still",
         {{kNoon + 5 * s, kNoon + 6 * s}},
         2.31481E-4 * 0.2,
         Model::LabelledWindow{{kNoon + 4 * s - ms, kNoon + 8 * s + ms}, step}},
        {"no label step: the samples' span as it is",
         {{kNoon + 5 * s, kNoon + 6 * s}, {kNoon + 2 * s, kNoon + 3 * s}},
         0,
         Model::LabelledWindow{{kNoon + 2 * s, kNoon + 6 * s}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list gives no window at all; otherwise the result is never automatic.
        const auto common = Model::CommonRefillWindow(c.spans, c.step);
        ASSERT_EQ(common.has_value(), c.common.has_value());
        if (!common)
            continue;
        EXPECT_FALSE(common->window.automatic);
        // A tolerance covers the rounding in sums of times this far from zero.
        EXPECT_NEAR(common->window.minimum, c.common->window.minimum, 1e-11);
        EXPECT_NEAR(common->window.maximum, c.common->window.maximum, 1e-11);
        EXPECT_NEAR(common->labelStep, c.common->labelStep, 1e-11);
    }
}

TEST_F(ChartModelTest, OnlyAnOwnerlessViewStandsStillWhileTheProjectIsPaused) {
    // WindowWidth gives nothing for a null project, and IgnoresNewValues is true only for run
    // state 3 with the second argument true, never for a null project.
    EXPECT_DOUBLE_EQ(Model::WindowWidth(project.get()).value(), 0.001);
    EXPECT_FALSE(Model::WindowWidth(nullptr));
    for (std::int32_t state : {1, 2, 3}) {
        project->runState = state;
        EXPECT_EQ(Model::IgnoresNewValues(project.get(), true), state == 3) << state;
        EXPECT_FALSE(Model::IgnoresNewValues(project.get(), false)) << state;
    }
    EXPECT_FALSE(Model::IgnoresNewValues(nullptr, true));
}

// ---------------------------------------------------------------- table and values

TEST_F(ChartModelTest, TheTimeEndsInThreeDigitMillisecondsAndMissingValuesShowNothing) {
    // Worked: 7 ms shows as "007" and 97 as "097", so the milliseconds are padded to three digits
    // after the separator.
    const struct {
        int millisecond;
        const char* text;
    } times[] = {{0, "000"}, {7, "007"}, {97, "097"}, {110, "110"}, {250, "250"}, {999, "999"}};
    // The separator set here appears both before the milliseconds and in a value text, checked for
    // '.' and ','.
    for (char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        const std::string sep(1, separator);
        for (const auto& t : times)
            EXPECT_EQ(CChannelTable::TimeText(EncodeDateTime({2024, 3, 1, 12, 0, 1, t.millisecond})),
                      "01.03.2024 12:00:01" + sep + t.text);
        EXPECT_EQ(CChannelTable::ValueText(12.5), "12" + sep + "5");
    }

    // Neither an absent name nor an empty text is a measured 0.
    addSignals({{"FlowIst"}, {"Temperatur"}});
    // FlowIst is absent from the sample and Temperatur is an empty text: both cells read blank and
    // no conversion box is shown.
    TDataLogValue sample;
    sample.SetX(kNoon);
    sample.SetY("Temperatur", "");
    Model model;
    CChannelTable table;
    table.Reset({"Zeit", "Flow", "Temp"});
    model.AppendSamples({sample}, {"FlowIst", "Temperatur"}, table, false);
    EXPECT_EQ(table.CellText(1, 2), "");
    EXPECT_EQ(table.CellText(2, 2), "");
    EXPECT_TRUE(CChannelTable::IsBlank(table.Value(0, 0)));
    EXPECT_TRUE(CChannelTable::IsBlank(table.Value(1, 0)));
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(ChartModelTest, ATableCopyHasOneLinePerRowEachCellFollowedByATabAndEachRowEndedByCrLf) {
    CChannelTable table;
    table.Reset({"Zeit", "FlowIst"});
    table.AppendRow(EncodeDateTime({2024, 3, 1, 12, 0, 0, 7}), {1.5});
    // Three rows: the header, an empty second line and the one appended sample; the copy shows the
    // empty line as two tabs.
    ASSERT_EQ(table.RowCount(), 3u);
    ASSERT_EQ(table.ColumnCount(), 2u);
    EXPECT_EQ(table.CopyText(), "Zeit\tFlowIst\t\r\n"
                                "\t\t\r\n"
                                "01.03.2024 12:00:00.007\t1.5\t\r\n");
    // Cells past the last column or row read as empty text.
    EXPECT_EQ(table.CellText(2, 0), "");
    EXPECT_EQ(table.CellText(0, 3), "");
}

TEST_F(ChartModelTest, ABatchOfBadValuesShowsOneBoxAndABadValueWhileTheBoxIsOpenShowsNone) {
    // A thousand samples with the same bad text must raise a single box for the batch.
    TDataLogValues samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].SetX(kNoon + static_cast<double>(i) * kOneSecond);
        samples[i].SetY("FlowIst", "abc");
    }
    Model model;
    CChannelTable table;
    table.Reset({"Zeit", "FlowIst"});

    // While the box is open, another notification's batch arrives with a bad value of its own.
    std::vector<std::size_t> boxesSeenMeanwhile;
    // The callback runs while the box is shown and appends to a second table: its bad value is
    // stored as 0 and adds no box, so the count seen there stays 1.
    screen.onMessageBox = [&](const FakeScreenServices::Box&) {
        TDataLogValue late;
        late.SetX(kNoon);
        late.SetY("FlowIst", "xyz");
        CChannelTable other;
        other.Reset({"Zeit", "FlowIst"});
        model.AppendSamples({late}, {"FlowIst"}, other, false);
        boxesSeenMeanwhile.push_back(screen.boxes().size());
        EXPECT_EQ(other.Value(0, 0), 0.0);
    };
    model.AppendSamples(samples, {"FlowIst"}, table, false);

    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(981));
    EXPECT_EQ(boxesSeenMeanwhile, (std::vector<std::size_t>{1}));
    ASSERT_EQ(table.SampleCount(), 1000u);
    // Every bad value of the batch is stored as 0.
    for (std::size_t i = 0; i < table.SampleCount(); ++i)
        ASSERT_EQ(table.Value(0, i), 0.0);

    // The next batch may show its own box; "NaN" and "None" never do.
    screen.onMessageBox = {};
    // The three samples kept still carry the bad "abc" FlowIst text, so this batch raises the
    // second box.
    samples.resize(3);
    samples[0].SetY("Temperatur", "NaN");
    samples[1].SetY("Temperatur", "None");
    model.AppendSamples(samples, {"Temperatur", "FlowIst"}, table, false);
    EXPECT_EQ(screen.boxes().size(), 2u);
}

TEST_F(ChartModelTest, ASampleAtTimeZeroIsLeftOutOnlyWhereAskedFor) {
    // samples[0] never gets SetX, so it is the sample at time zero; only with skip true is it
    // dropped, and the last row holds 2 either way.
    TDataLogValues samples(2);
    samples[0].SetY("FlowIst", "1");
    samples[1].SetX(kNoon);
    samples[1].SetY("FlowIst", "2");
    Model model;
    for (bool skip : {false, true}) {
        CChannelTable table;
        table.Reset({"Zeit", "FlowIst"});
        model.AppendSamples(samples, {"FlowIst"}, table, skip);
        EXPECT_EQ(table.SampleCount(), skip ? 1u : 2u);
        EXPECT_EQ(table.Value(0, table.SampleCount() - 1), 2.0);
    }
}

TEST_F(ChartModelTest, ARefillStraightFromTheStoreGivesTheTableOfTheSamplesReadOneByOne) {
    // Numbers in every form the store keeps as digits, texts it pools, names a sample lacks, empty
    // texts, a bad value (one box) and the action entries, enabled or not.
    const std::vector<std::string> texts = {
        "12.5", "-0.0", "0,125", "9007199254740993", "9999999999999999", "0.1234567890123456789012345",
        "-3", "1.5E-7", "", "NaN", "abc", "07", "1e400", "2.50"};
    TDataLogValues samples;
    // Worked: 3 * 14 + 4100 = 4142 samples, so each text recurs many times; sample 7 has time
    // zero, Temperatur is missing on every third sample, action 1 alternates and action 2 is
    // always "1".
    for (std::size_t i = 0; i < 3 * texts.size() + 4100; ++i) {
        TDataLogValue sample;
        sample.SetX(i == 7 ? 0.0 : kNoon + static_cast<double>(i) * kOneSecond);
        sample.SetY("FlowIst", texts[i % texts.size()]);
        if (i % 3 != 1)
            sample.SetY("Temperatur", texts[(i * 7 + 1) % texts.size()]);
        sample.SetY("xActionNo1", i % 2 ? "1" : "0");
        sample.SetY("xActionNo2", "1");
        samples.push_back(sample);
        // Each sample also goes into the channel's store, which the second path reads back.
        channel->AddLoggedValue(sample, false);
    }
    const std::vector<std::string> names = {"FlowIst", "Temperatur"};
    const std::vector<bool> enabled = {true, false};
    for (char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        for (bool refill : {true, false}) {
            SCOPED_TRACE(std::string(1, separator) + (refill ? " refill" : " new rows"));
            const std::size_t boxes = screen.boxes().size();
            // The reference path gets the same samples from index 5 on as values; the skip flag is
            // the opposite of refill, so sample 7 is dropped only when reading new rows.
            Model oneByOne(Model::ChannelViewOptions());
            CChannelTable expected;
            expected.Reset({"Zeit", "Flow", "Temp", "Alarm Nr. 1", "Alarm Nr. 2"});
            const TDataLogValues tail(samples.begin() + 5, samples.end());
            oneByOne.AppendActionSamples(tail, names, enabled, expected, !refill);
            // Each path shows exactly one box for its whole call, so the count rises by one per
            // path.
            EXPECT_EQ(screen.boxes().size(), boxes + 1);

            Model fromStore(Model::ChannelViewOptions());
            CChannelTable table;
            table.Reset(expected.Headers());
            EXPECT_EQ(fromStore.AppendChannelActionSamples(*channel, 5, names, enabled, table, !refill),
                      tail.size());
            EXPECT_EQ(screen.boxes().size(), boxes + 2);
            ASSERT_EQ(table.SampleCount(), expected.SampleCount());
            for (std::size_t r = 0; r < table.SampleCount(); ++r) {
                ASSERT_EQ(table.Time(r), expected.Time(r)) << r;
                // ColumnCount includes the time column and Value does not, hence c + 1.
                for (std::size_t c = 0; c + 1 < table.ColumnCount(); ++c) {
                    // Bit for bit: a blank stays a blank, -0 stays -0.
                    const double got = table.Value(c, r);
                    const double want = expected.Value(c, r);
                    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                        << "row " << r << " column " << c << ": " << got << " for " << want;
                }
            }
            // The disabled action's empty cells take no room, in a refill and in rows read onto it,
            // until a row brings a value.
            EXPECT_TRUE(table.Values(3).empty());
            const std::size_t refilled = table.SampleCount();
            // Reading the last three stored samples onto the refilled table adds three rows and
            // still leaves the disabled column empty.
            fromStore.AppendChannelActionSamples(*channel, samples.size() - 3, names, enabled, table, false);
            EXPECT_TRUE(table.Values(3).empty());
            const std::size_t rows = table.SampleCount();
            ASSERT_EQ(rows, refilled + 3);
            EXPECT_EQ(table.Time(rows - 1), samples.back().GetX());
            EXPECT_TRUE(CChannelTable::IsBlank(table.Value(3, rows - 1)));
            // Two blanks in the disabled action's place keep it empty; the next row's 4 fills it
            // out to rows + 2 entries, with blanks before the 4.
            table.AppendRow(kNoon, {1, 2, CChannelTable::Blank(), CChannelTable::Blank()});
            EXPECT_TRUE(table.Values(3).empty());
            table.AppendRow(kNoon, {1, 2, 3, 4});
            ASSERT_EQ(table.Values(3).size(), rows + 2);
            // CellText counts the header and empty lines too, so value row rows + 1 is text row 2
            // + rows + 1, and text column 4 is the second action after the time.
            EXPECT_EQ(table.CellText(4, 2 + rows + 1), "4");
            EXPECT_TRUE(CChannelTable::IsBlank(table.Value(3, 0)));
            EXPECT_TRUE(CChannelTable::IsBlank(table.Value(3, rows)));
        }
    }

    // Rows after the last sample: none, and nothing read.
    Model model;
    CChannelTable table;
    table.Reset({"Zeit", "Flow"});
    // Starting at the sample count reads nothing and adds no row.
    EXPECT_EQ(model.AppendChannelSamples(*channel, samples.size(), {"FlowIst"}, table, false), 0u);
    EXPECT_EQ(table.SampleCount(), 0u);
}

// ---------------------------------------------------------------- view mode and write-back

TEST_F(ChartModelTest, TheViewModeMarksTheProjectModifiedOnlyWhenItChanges) {
    // SetViewMode returns whether the mode changed, and only a change marks the project modified;
    // setting the same mode again leaves the cleared flag alone.
    EXPECT_EQ(Model::GetViewMode(*channel), 0);
    project->SetModified(false);
    EXPECT_FALSE(Model::SetViewMode(*channel, 0));
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(Model::SetViewMode(*channel, 1));
    EXPECT_EQ(Model::GetViewMode(*channel), 1);
    EXPECT_TRUE(project->IsModified());
    project->SetModified(false);
    EXPECT_FALSE(Model::SetViewMode(*channel, 1));
    EXPECT_FALSE(project->IsModified());
}

TEST_F(ChartModelTest, TheScalesOfEachSeriesAxisAreWrittenIntoItsSignal) {
    addSignals({{"FlowIst"}, {"Temperatur"}});
    // Entries go to signals by position; only two signals exist, so the third entry has none to go
    // to.
    Model::WriteBackScales(*channel, {{1, 2, "ln/min"}, {-5, 70, "\u00B0C"}, {9, 9, "ignored"}});
    EXPECT_DOUBLE_EQ(channel->GetSignal(0).ScaleYMin, 1);
    EXPECT_DOUBLE_EQ(channel->GetSignal(0).ScaleYMax, 2);
    EXPECT_EQ(channel->GetSignal(0).ScaleYUnit, "ln/min");
    EXPECT_DOUBLE_EQ(channel->GetSignal(1).ScaleYMin, -5);
    EXPECT_DOUBLE_EQ(channel->GetSignal(1).ScaleYMax, 70);
    EXPECT_EQ(channel->GetSignal(1).ScaleYUnit, "\u00B0C");
}

} // namespace

} // namespace logger_CChannelChartModel_test
