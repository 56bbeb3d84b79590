// The flow-PID tuning without a screen: the chart frames' buttons, pause, stop and readings; the step
// list and the set-point entry; the bar ranges by firmware and the control-mode list; the PID read,
// write and set selection on a scripted instrument; and the recorder hold.

#include "pressure/CFlowPidTuning.h"

#include "comm/enumOrderID.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "logger/ChannelTestSupport.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "pressure/CRecorderHold.h"
#include "pressure/CTuningChartControl.h"
#include "pressure/FlowPidTuningRules.h"
#include "pressure/IFlowPidTuningView.h"
#include "pressure/ITuningRecorder.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CSetpointEntry.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pressure_FlowPidTuning_test {

namespace {

// Fixed time returned by the fixture's clock, so times shown by the logic do not depend on when
// the tests run.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
// Serial of each scripted controller; it also starts every queued valve write.
constexpr const char* kSerial = "100001";

// A project that only keeps RunState and records what it sends, with the RunState at that moment.
class FakeProject : public TDocument {
public:
    // Only RunState is kept here, under property number 19; every other name and number goes to
    // TDocument.
    int FindProperty(const std::string& name) const override {
        return name == "RunState" ? 19 : TDocument::FindProperty(name);
    }
    int GetProperty(int number, TPropertyValue& value) const override {
        if (number != 19)
            return TDocument::GetProperty(number, value);
        value = runState;
        return number;
    }
    bool SetProperty(int number, const TPropertyValue& value) override {
        if (number != 19)
            return TDocument::SetProperty(number, value);
        // std::get throws std::bad_variant_access when the value holds another type, so the chart
        // must send RunState as a 32-bit int.
        runState = std::get<std::int32_t>(value);
        return true;
    }
    void UpdateAllViews(int message, bool flag, const TDocument* sender) override {
        // Logs each message with the RunState at that moment, so a test can tell whether the state
        // was set before or after the views were told.
        sent.emplace_back(message, runState);
        TDocument::UpdateAllViews(message, flag, sender);
    }
    // -1 until a chart sets it: the constructor test expects 2 straight after construction.
    std::int32_t runState = -1;
    std::vector<std::pair<int, std::int32_t>> sent;
};

class FakeRecorder : public ITuningRecorder {
public:
    void SetFlowSetpoint(float value) override { flow = value; }
    void SetPressureSetpoint(float value) override { pressure = value; }
    // Records "serial value orderId", the form the valve test compares.
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) override {
        writes.push_back(serial + " " + value + " " + std::to_string(orderId));
    }
    // Every requested state is logged in order, so a hold shows as {4, 1}; with answers false the
    // state stays 4 and the hold has to run out its rounds.
    void SetThreadState(int value) override {
        state = value;
        states.push_back(value);
        // A worker that answers the hold at once, unless told to stay silent.
        if (value == 4 && answers)
            state = -1;
    }
    int GetThreadState() const override { return state; }
    bool IsRecording() const override { return recording; }

    // Optional, so the lack of any handover can be told apart from a handover of 0.
    std::optional<float> flow;
    std::optional<float> pressure;
    std::vector<std::string> writes;
    std::vector<int> states;
    // 1 is the state a hold puts back when it ends.
    int state = 1;
    bool answers = true;
    bool recording = true;
};

class FakeView : public IFlowPidTuningView {
public:
    std::string SetpointText() const override { return field; }
    void SetSetpointText(const std::string& text) override { field = text; }
    void FocusSetpoint() override { ++focused; }
    void SetUnitText(const std::string& text) override { unit = text; }
    void ShowStepRows(const std::vector<std::string>& r) override { rows = r; }
    void ShowBarRanges(const TPidBarRanges& r) override { ranges = r; }
    // Texts are indexed by PID field: P, I, D, N in that order.
    void ShowPidText(int f, const std::string& text) override { texts[f] = text; }
    void ShowPidBars(int p, int i, int d, int n) override {
        bars = {p, i, d, n};
        // Counts the calls so a test can see whether the bars were updated even when a read fails.
        ++barUpdates;
    }
    int PidBoxIndex() const override { return pidBox; }
    void SetPidBoxIndex(int index) override { pidBox = index; }
    int ModeIndex() const override { return mode; }
    void SetModeIndex(int index) override { mode = index; }
    void MarkModeChosen() override { ++modeMarks; }
    void ShowSetpointControls(const TSetpointControls& c) override { controls = c; }

    std::string field;
    int focused = 0;
    std::string unit;
    std::vector<std::string> rows;
    TPidBarRanges ranges;
    std::string texts[4];
    std::vector<int> bars;
    int barUpdates = 0;
    // -1 means the logic never chose a set or a mode; the mode test relies on that.
    int pidBox = -1;
    int mode = -1;
    int modeMarks = 0;
    std::optional<TSetpointControls> controls;
};

class Tuning : public ::testing::Test {
protected:
    void SetUp() override {
        // Enters a built program folder with the window's settings, fixes the clock, makes sleeps
        // return at once so holds finish quickly, and forces '.' as the decimal separator so the
        // expected texts do not depend on the locale.
        program.enter(window.settings);
        SetNowForTesting([] { return kNoon; });
        platform::setInstantSleepForTesting(true);
        SetDecimalSeparator('.');
    }
    void TearDown() override {
        // Undoes SetUp in reverse order.
        platform::setInstantSleepForTesting(false);
        SetNowForTesting(nullptr);
        program.leave();
    }

    // A generation-6 controller: firmware 6.0.10, FlowRange 100 ln/min, limit 12, PID set 2.
    std::shared_ptr<ScriptedDevice> controller(int type = 6, const std::string& versionWord = "1546") {
        // The version word is the raw SoftwareVersion value: 1546 reads as 6.0.10 and 1077 as
        // 4.3.05, as the tests below state.
        auto device = std::make_shared<ScriptedDevice>(kSerial, 1, type);
        // On, as a search lists it: nothing is sent to an instrument that is off.
        device->setDeviceIsOn(true);
        device->controller = true;
        // The scripted values a load reads: range 100 ln/min, limit 12, table 1, PID set 2, gains
        // 120, 30 and 5 with N 10, and control mode 0.
        device->values = {{SoftwareVersion, versionWord},
                          {FlowEinheit, "ln/min"},
                          {FlowRange, "100"},
                          {MessdynamikLimitierung, "12"},
                          {FlowSoll, "0"},
                          {LutSelect, "1"},
                          {PidSelect, "2"},
                          {Kp, "120"},
                          {Ki, "30"},
                          {Kd, "5"},
                          {N, "10"},
                          {ControlMode, "0"},
                          {SerialNumber, kSerial}};
        return device;
    }

    void load(std::shared_ptr<ScriptedDevice> device) {
        // Keeps the device so the tests can inspect its calls; the recorder is set before
        // LoadController runs.
        device_ = std::move(device);
        logic.SetDevice(device_);
        logic.SetRecorder(&recorder);
        logic.LoadController();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    FakeView view;
    FakeRecorder recorder;
    // Declared after view, which it takes at construction, so view is built first.
    CFlowPidTuning logic{view};
    std::shared_ptr<ScriptedDevice> device_;
};

// ---------------------------------------------------------------- chart frames

TEST(TuningChart, TheButtonsFollowTheRunStateAndAnUnknownStateLeavesThem) {
    using B = CTuningChartControl::TButtons;
    // -1 disables all three buttons; a state outside the known ones gives an empty result, so the
    // caller leaves the buttons as they are.
    EXPECT_EQ(CTuningChartControl::ButtonsFor(-1), (B{false, false, false}));
    EXPECT_EQ(CTuningChartControl::ButtonsFor(1), (B{false, true, true}));
    EXPECT_EQ(CTuningChartControl::ButtonsFor(2), (B{true, false, false}));
    EXPECT_EQ(CTuningChartControl::ButtonsFor(3), (B{false, true, false}));
    EXPECT_FALSE(CTuningChartControl::ButtonsFor(7));
}

TEST(TuningChart, ACreatedChartStopsTheProjectAndPauseTogglesRunningAndPaused) {
    FakeProject project;
    CTuningChartControl chart(&project);
    // Creating the chart already sets RunState 2.
    EXPECT_EQ(project.runState, 2);
    project.runState = 1;
    // From 1, Pause moves to 3 and returns false; the next Pause goes back to 1 and returns true,
    // which the frame takes as a cue to refresh.
    EXPECT_FALSE(chart.Pause());
    EXPECT_EQ(project.runState, 3);
    EXPECT_TRUE(chart.Pause()) << "resumed: the frame refreshes";
    EXPECT_EQ(project.runState, 1);
}

TEST(TuningChart, StopSetsTheStateBeforeTellingTheViewsTickThenUnlock) {
    FakeProject project;
    CTuningChartControl chart(&project);
    project.runState = 1;
    chart.Stop();
    // Both messages carry state 2, so Stop set the state before telling any view, and the two
    // updates come in this order.
    EXPECT_EQ(project.sent, (std::vector<std::pair<int, std::int32_t>>{{2036, 2}, {2043, 2}}));
}

TEST(TuningChart, AnythingButTheRecorderTakesNoHandOver) {
    FakeProject project;
    CTuningChartControl chart(&project);
    // A plain document is no recorder: the setpoint and the write go nowhere, Recorder() is null
    // and the thread state reads as stopped.
    chart.SetFlowSetpoint(3.0f);
    chart.QueueDeviceWrite(kSerial, "5", 92);
    EXPECT_EQ(chart.Recorder(), nullptr);
    EXPECT_EQ(chart.GetThreadState(), TDocDataPresureLogger::kThreadStop);
}

TEST_F(Tuning, AFlowSetpointMakesThePressureSetpointNone) {
    TDocDataPresureLogger project;
    project.Open("");
    CTuningChartControl chart(&project);
    project.SetPressureSetpoint(4.0f);
    chart.SetFlowSetpoint(12.5f);
    EXPECT_EQ(project.GetFlowSetpoint(), 12.5f);
    // A flow setpoint replaces the pressure setpoint with -6e7, which the logger treats as none.
    EXPECT_EQ(project.GetPressureSetpoint(), -6e7f);
}

TEST_F(Tuning, ReadingsShowTheLastSampleOrOnlyTheCurrentTime) {
    TDocDataPresureLogger project;
    project.Open("");
    CFlowPidTuning::SetupChannel(project, kSerial, true);
    CTuningChartControl chart(&project);
    // The clock is moved so that the time of the empty channel can be told apart from the samples'
    // time.
    SetNowForTesting([] { return EncodeDateTime({2024, 3, 1, 9, 8, 7, 0}); });
    CTuningChartControl::TReadings none = chart.Readings(true);
    EXPECT_EQ(none.time, "09:08:07");
    // No sample yet: only the time, taken from the clock, and every reading empty.
    EXPECT_FALSE(none.flow);
    EXPECT_FALSE(none.valve);
    EXPECT_FALSE(none.pressure);

    for (const char* flow : {"1.5", "2.5"}) {
        TDataLogValue sample;
        sample.SetX(EncodeDateTime({2024, 3, 1, 13, 14, 15, 0}));
        sample.SetY("FlowIst", flow);
        sample.SetY("VentilAuslastung", "40");
        sample.SetY("Pressure", "1.2");
        project.GetChannel(0)->AddLoggedValue(sample, false);
    }
    // The later of two samples wins; the flow frame (false) leaves pressure out while the pressure
    // frame shows it, and the time comes from the sample.
    const CTuningChartControl::TReadings flowFrame = chart.Readings(false);
    EXPECT_EQ(flowFrame.flow, "2.5");
    EXPECT_EQ(flowFrame.valve, "40");
    EXPECT_FALSE(flowFrame.pressure);
    EXPECT_EQ(flowFrame.time, "13:14:15");
    EXPECT_EQ(chart.Readings(true).pressure, "1.2");

    // The flow field shows the reading as the grid and the pressure page do, never in exponent form.
    const std::pair<const char*, const char*> shown[] = {
        {"1.9331E-013", "0.0"}, {"12.34567", "12.346"}, {"80", "80.0"}};
    // 1.9331E-013 rounds to 0.0, 12.34567 to 12.346, and 80 gains one decimal.
    for (const auto& [recorded, text] : shown) {
        TDataLogValue sample;
        sample.SetX(EncodeDateTime({2024, 3, 1, 13, 14, 16, 0}));
        sample.SetY("FlowIst", recorded);
        project.GetChannel(0)->AddLoggedValue(sample, false);
        EXPECT_EQ(chart.Readings(false).flow, text) << recorded;
    }
}

// ---------------------------------------------------------------- step list and entry

TEST(FlowSteps, TheListEndsWithTheLimitAndZeroRowsForFirstSeriesTypesOnly) {
    // Range 100, limit 12, type 6: eight percent rows from 100 down to 5, then a limit row at 10%
    // and a zero row, ten in all.
    const std::vector<std::string> rows = FlowStepRows(100.0f, "ln/min", 12.0f, 6);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "100%  =  100 ln/min");
    EXPECT_EQ(rows[4], "  50%  =  50 ln/min");
    EXPECT_EQ(rows[7], "    5%  =  5 ln/min");
    // The exact spacing before each percentage is part of the compared text.
    EXPECT_EQ(rows[8], "    10%  =  10 ln/min");
    EXPECT_EQ(rows[9], "    0%  =  0 ln/min");
    EXPECT_EQ(FlowStepRows(100.0f, "ln/min", 12.0f, 3)[8], rows[8]);
    // Types 2 and 7 get neither extra row; type 3 gets the same limit row as type 6.
    EXPECT_EQ(FlowStepRows(100.0f, "ln/min", 12.0f, 2).size(), 8u);
    EXPECT_EQ(FlowStepRows(100.0f, "ln/min", 12.0f, 7).size(), 8u);
    // Without a limit (0), type 5 gets only the zero row, so row 8 is 0% with fraction 0; with
    // limit 12 the same row is the 10% limit row, fraction 0.1.
    const std::vector<std::string> noLimit = FlowStepRows(100.0f, "ln/min", 0.0f, 5);
    ASSERT_EQ(noLimit.size(), 9u);
    EXPECT_EQ(noLimit[8], "    0%  =  0 ln/min");
    EXPECT_EQ(FlowStepFraction(8, 100.0f, 0.0f, 5), 0.0f);
    EXPECT_FLOAT_EQ(FlowStepFraction(8, 100.0f, 12.0f, 5), 0.1f);
    // 3 ml/min at 95% is 2.85, shown with its decimals.
    EXPECT_EQ(FlowStepRows(3.0f, "ml/min", 0.0f, 2)[1], "  95%  =  2.85 ml/min");
}

TEST_F(Tuning, AStepRowShowsItsSetpointAndHandsItOver) {
    load(controller());
    ASSERT_EQ(view.rows.size(), 10u);
    // Row 4 is 50% of 100: the field shows 50.00 and 50 is handed to the recorder; -1 selects
    // nothing and hands nothing over; row 9, the zero row, hands over 0.
    logic.SetListClick(4);
    EXPECT_EQ(view.field, "50.00");
    EXPECT_EQ(recorder.flow, 50.0f);
    recorder.flow.reset();
    logic.SetListClick(-1);
    EXPECT_FALSE(recorder.flow);
    logic.SetListClick(9);
    EXPECT_EQ(recorder.flow, 0.0f);
}

TEST_F(Tuning, FlowSetpointsOutsideTheRangeOrNoNumberAreRefusedWithABalloon) {
    auto device = controller();
    device->values[FlowRange] = "10";
    load(device);
    // 12.5 is above 10, so the field shows the full scale 10.0; -3.25 is below 0 and shows 0.00;
    // text that is no float, including 1e39 and nan, stays as typed with the invalid balloon.
    struct Case {
        const char* typed;
        std::string heading;
        std::string hint;
        std::string field;
    } cases[] = {
        {"12.5", GetText(23) + "12.5", GetText(616) + "10", "10.0"},
        {"-3.25", GetText(23) + "-3.25", GetText(615), "0.00"},
        {"abc", GetText(620), GetText(619) + "abc", "abc"},
        // No number a single holds.
        {"1e39", GetText(620), GetText(619) + "1e39", "1e39"},
        {"nan", GetText(620), GetText(619) + "nan", "nan"},
    };
    for (const Case& c : cases) {
        const std::size_t before = screen.balloons().size();
        view.field = c.typed;
        logic.ApplySetpoint(view.field);
        ASSERT_EQ(screen.balloons().size(), before + 1) << c.typed;
        const FakeScreenServices::Balloon balloon = screen.balloons().back();
        EXPECT_EQ(balloon.anchor, "EditSollwert");
        EXPECT_EQ(balloon.heading, c.heading);
        EXPECT_EQ(balloon.text, c.hint);
        EXPECT_EQ(view.field, c.field);
        // No refused value reaches the recorder.
        EXPECT_FALSE(recorder.flow) << c.typed;
    }
    // The full scale itself is on the accepted side of the bound.
    view.field = "10";
    logic.ApplySetpoint(view.field);
    EXPECT_EQ(recorder.flow, 10.0f) << "the full scale itself is taken";
}

// Either separator; what is handed over is what the field then shows (1e-50 as the 0 its single is).
TEST_F(Tuning, AFlowSetpointIsHandedOverAsTheNumberTypedWhicheverTheSeparator) {
    auto device = controller();
    device->values[FlowRange] = "10";
    load(device);
    // A comma and a dot both parse; the field is rewritten in the dot form, 7.50 keeps its typed
    // zero, and 1e-50 underflows to the single 0 and shows as 0.
    struct Case {
        const char* typed;
        float handed;
        const char* field;
    } cases[] = {{"8,5", 8.5f, "8.5"}, {"7.25", 7.25f, "7.25"}, {"7.50", 7.5f, "7.50"}, {"1e-50", 0.0f, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t before = screen.balloons().size();
        recorder.flow.reset();
        view.field = c.typed;
        logic.ApplySetpoint(view.field);
        EXPECT_EQ(screen.balloons().size(), before);
        EXPECT_EQ(recorder.flow, c.handed);
        EXPECT_EQ(view.field, c.field);
    }
}

TEST_F(Tuning, TheSpinButtonsStepTheLastTypedDecimalAndApply) {
    load(controller());
    // The step is one unit of the last typed decimal: 1.25 up is 1.26; 7 and 7. have no decimal,
    // so they step by 1 to 8; 2.5 down is 2.4.
    struct Case {
        const char* text;
        int direction;
        const char* expected;
    } cases[] = {{"1.25", +1, "1.26"}, {"7", +1, "8"}, {"7.", +1, "8"}, {"2.5", -1, "2.4"}};
    for (const Case& c : cases) {
        view.field = c.text;
        if (c.direction > 0)
            logic.SpinUpClick();
        else
            logic.SpinDownClick();
        EXPECT_EQ(view.field, c.expected) << c.text;
        // The value applied is the one the field then shows.
        EXPECT_FLOAT_EQ(*recorder.flow, std::stof(c.expected));
    }
    EXPECT_EQ(CSetpointEntry::SpinText("1.25", +1), "1.26");
}

TEST_F(Tuning, ValveValuesGoToThePendingWriteAndAbove100TheFieldShows99) {
    load(controller());
    // Mode 10 is the valve mode, in which the entry is a percentage.
    logic.ShowControlMode(10);
    ASSERT_TRUE(logic.ValveMode());
    view.field = "100.5";
    logic.ApplySetpoint(view.field);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(616) + "100%");
    // 100.5 exceeds 100% and the field shows 99.0 with the balloon; the following 101 leaves 100
    // in the field, and neither value queues a write.
    EXPECT_EQ(view.field, "99.0");
    view.field = "101";
    logic.ApplySetpoint(view.field);
    EXPECT_EQ(view.field, "100");
    EXPECT_TRUE(recorder.writes.empty());
    view.field = "50";
    logic.ApplySetpoint(view.field);
    // A valve value goes out as a queued write of order 92 for this serial, never as a flow
    // setpoint.
    EXPECT_EQ(recorder.writes, std::vector<std::string>{std::string(kSerial) + " 50 92"});
    EXPECT_FALSE(recorder.flow);
}

TEST_F(Tuning, KeysOutsideTheFieldsListWarnOnLettersOnlyAndANegativeValueBecomesZero) {
    load(controller());
    view.field = "4x";
    // A letter key with 4x in the field gives heading 620 and a hint with the field's text.
    logic.EditSollwertKeyUp('X');
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].heading, GetText(620));
    EXPECT_EQ(screen.balloons()[0].text, GetText(621) + "4x");
    logic.EditSollwertKeyUp(8); // backspace: neither taken nor a letter
    EXPECT_EQ(screen.balloons().size(), 1u);
    // -2 becomes 0, with the same balloon as a negative setpoint, as soon as a digit key comes up.
    view.field = "-2";
    logic.EditSollwertKeyUp('2');
    ASSERT_EQ(screen.balloons().size(), 2u);
    EXPECT_EQ(screen.balloons()[1].text, GetText(615));
    EXPECT_EQ(view.field, "0");
    view.field = "3";
    // Key 13 applies the field and hands 3 over.
    logic.EditSollwertKeyUp(13);
    EXPECT_EQ(recorder.flow, 3.0f);
}

// ---------------------------------------------------------------- firmware and modes

TEST(FlowPidRanges, TheFirmwareVersionChoosesTheBarsByNumber) {
    // 2.1.09 gets the first bar design, with labels P and N on bars 0 and 3.
    const TPidBarRanges design = PidBarRanges("2.1.09");
    EXPECT_EQ(design.bars[0], (TPidBar{0, 100, 10, "P", "0", "255"}));
    EXPECT_EQ(design.bars[3], (TPidBar{0, 100, 10, "N", "0", "255"}));
    for (const char* version : {"2.2.00", "3.1.09", "4.3.05"}) {
        const TPidBarRanges r = PidBarRanges(version);
        EXPECT_EQ(r.bars[0], (TPidBar{1, 256, 2, "K", "1", "256"})) << version;
        EXPECT_EQ(r.bars[1], design.bars[1]) << version;
        EXPECT_TRUE(KiInThousandths(version));
    }
    // From 4.3.06 on, 10.0.00 included, the Kp and N bars change and Ki is a whole number; 10.0.00
    // shows the parts are compared as numbers, since as text it would sort before 4.3.06.
    for (const char* version : {"4.3.06", "6.0.10", "10.0.00"}) {
        const TPidBarRanges r = PidBarRanges(version);
        EXPECT_EQ(r.bars[0], (TPidBar{0, 10000, 500, "Kp", "0", "10000"})) << version;
        EXPECT_EQ(r.bars[1].label, "Ki");
        EXPECT_EQ(r.bars[2].label, "Kd");
        EXPECT_EQ(r.bars[3], (TPidBar{0, 8000, 400, "N", "0", "8000"})) << version;
        EXPECT_FALSE(KiInThousandths(version));
    }
}

TEST(FlowPidModes, TheListMapsItsModesBothWaysAndNoOthers) {
    // List index i maps to modes[i] and back; any mode missing from the list, whether negative,
    // between entries or beyond them, maps to index -1.
    const int modes[] = {0, 1, 2, 10, 20, 21, 22, 23};
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(ControlModeOfIndex(index), modes[index]);
        EXPECT_EQ(IndexOfControlMode(modes[index]), index);
    }
    for (int mode : {5, 6, 7, 3, 24, -1})
        EXPECT_EQ(IndexOfControlMode(mode), -1) << mode;
}

TEST(FlowPidModes, TheModeDecidesWhatTheSetpointControlsOffer) {
    // Mode 10 is valve mode in % with the step list off and the entry on; 21 also turns the list
    // off, 22 shows %, and 7 offers no entry.
    const TSetpointControls valve = SetpointControlsForMode(10, "ln/min");
    EXPECT_TRUE(valve.valveMode);
    EXPECT_EQ(valve.unitText, "%");
    EXPECT_EQ(valve.listEnabled, false);
    EXPECT_EQ(valve.entryEnabled, true);
    EXPECT_EQ(SetpointControlsForMode(1, "ln/min").entryEnabled, true);
    EXPECT_EQ(SetpointControlsForMode(21, "ln/min").listEnabled, false);
    EXPECT_EQ(SetpointControlsForMode(22, "ln/min").unitText, "%");
    EXPECT_FALSE(SetpointControlsForMode(7, "ln/min").entryEnabled);
}

// ---------------------------------------------------------------- the instrument

TEST_F(Tuning, LoadingReadsTheSetAndWritesItsSelectionAndTheModeInOrder) {
    load(controller());
    EXPECT_EQ(view.bars, (std::vector<int>{120, 30, 5, 10}));
    EXPECT_EQ(view.texts[0], "120");
    EXPECT_EQ(view.pidBox, 2);
    EXPECT_EQ(view.mode, 0);
    // The access goes back on the selected table by the driver's sync, never to table 0.
    const std::vector<std::string> pidRead = {"write 52 1", "write 78 2", "write 78 0"};
    std::vector<std::string> expected = pidRead;
    expected.push_back("write 52 1");
    expected.push_back("write 88 2");
    expected.insert(expected.end(), pidRead.begin(), pidRead.end());
    expected.push_back("set 39 0");
    std::vector<std::string> writes;
    for (const std::string& call : device_->calls())
        if (call.rfind("write", 0) == 0 || call.rfind("set", 0) == 0)
            writes.push_back(call);
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(device_->callsStartingWith("get 20").empty());
}

TEST_F(Tuning, EachPidValueIsReadTwiceAndAThirdTimeWhenTheyDiffer) {
    auto device = controller();
    int kpReads = 0;
    // Each get 80 changes the scripted Kp, first to 40 and then to 41.2, so successive reads
    // disagree.
    device->hook = [&](const std::string& call) {
        if (call == "get 80")
            device->values[Kp] = ++kpReads == 1 ? "40" : "41.2";
    };
    device->values[Kd] = "-NaN";
    load(device);
    device->clearCalls();
    kpReads = 0;
    logic.ReadPidSet();
    // The disagreeing Kp is read three times, Ki twice as usual, and Kd only once because -NaN is
    // taken as final and shown as 0.
    EXPECT_EQ(device->callsStartingWith("get 80").size(), 3u);
    EXPECT_EQ(device->callsStartingWith("get 81").size(), 2u);
    EXPECT_EQ(device->callsStartingWith("get 79").size(), 1u) << "-NaN is not read again";
    EXPECT_EQ(logic.Pid(CFlowPidTuning::kP), 42);
    EXPECT_EQ(view.texts[0], "42");
    EXPECT_EQ(logic.Pid(CFlowPidTuning::kD), 0);
    EXPECT_EQ(view.texts[2], "0");
}

TEST_F(Tuning, AReadBackThatDiffersTwiceLeavesTheBoxOnTheSetReadOrTheFirst) {
    auto device = controller();
    load(device);
    // Set 3 is asked for but 7 comes back, so the selection is written twice and the box falls to
    // the first entry, 0; when 1 is asked for and 4 comes back, the box moves to 4.
    device->values[PidSelect] = "7";
    device->clearCalls();
    view.pidBox = 3;
    logic.PIDBoxChange();
    EXPECT_EQ(device->callsStartingWith("write 88").size(), 2u);
    EXPECT_EQ(view.pidBox, 0);
    device->values[PidSelect] = "4";
    view.pidBox = 1;
    logic.PIDBoxChange();
    EXPECT_EQ(view.pidBox, 4);
    // The selection leaves the recorder running (state 1).
    EXPECT_EQ(recorder.state, 1);
}

TEST_F(Tuning, OldFirmwareKeepsKiInThousandthsThroughReadApplyAndTyping) {
    auto device = controller(4, "1077"); // 4.3.05
    device->values[Ki] = "0.05";
    load(device);
    EXPECT_EQ(logic.FirmwareVersion(), "4.3.05");
    EXPECT_EQ(view.bars[1], 50);
    EXPECT_EQ(view.texts[1], "0.05");
    device->clearCalls();
    logic.ButtonChangePIDClick();
    EXPECT_EQ(device->callsStartingWith("setf 81"), std::vector<std::string>{"setf 81 0.05"});
    logic.EditChange(CFlowPidTuning::kI, "0.075");
    EXPECT_EQ(view.bars[1], 75);
}

// What a PID field takes as it is typed: a number moves its bar, one beyond the bar's range (or finer
// than the thousandths of Ki on old firmware) shows the number the bar holds; a text that is no such
// number leaves the bar where it was with one balloon at the field, never the conversion box, and
// Apply then gives that balloon again and sends nothing, the hold not even asked for.
TEST_F(Tuning, APidFieldTakesANumberOnItsBarAndAnythingElseLeavesTheBarAndApplyRefused) {
    using F = CFlowPidTuning;
    struct Row {
        const char* versionWord; // 1546: 6.0.10; 1077: 4.3.05, Ki in thousandths and P 1..256
        F::PidField field;
        const char* text;
        std::optional<int> bar; // none: refused
        const char* shown;      // the field afterwards; none: as typed
        int refusal = 0;
    };
    // 40000 stops at the Kp bar's 10000 and 9000 at N's 8000; 3.7, 1,5, a lone comma, abc and 1e3
    // get refusal 96; on 4.3.05, 0.0755 rounds to 76 thousandths shown as 0.076, 1 is past the bar
    // and shows its top 100 as 0.1, and P 0 rises to the bar's bottom 1.
    const Row rows[] = {
        {"1546", F::kP, "150", 150, nullptr},      {"1546", F::kP, "0150", 150, nullptr},
        {"1546", F::kP, "40000", 10000, "10000"},  {"1546", F::kN, "9000", 8000, "8000"},
        {"1546", F::kP, "3.7", {}, nullptr, 96},   {"1546", F::kD, "1,5", {}, nullptr, 96},
        {"1546", F::kI, ",", {}, nullptr, 96},     {"1546", F::kN, "abc", {}, nullptr, 96},
        {"1546", F::kP, "1e3", {}, nullptr, 96},   {"1077", F::kI, "0.075", 75, nullptr},
        {"1077", F::kI, "0,075", 75, nullptr},     {"1077", F::kI, "0.0755", 76, "0.076"},
        {"1077", F::kI, "1", 100, "0.1"},          {"1077", F::kI, ".", {}, nullptr, 1003},
        {"1077", F::kI, "inf", {}, nullptr, 1003}, {"1077", F::kP, "0", 1, "1"},
        {"1077", F::kP, "2.5", {}, nullptr, 96},
    };
    // The screen keeps every balloon shown: those since the row began.
    std::size_t seen = 0;
    // Only balloons after index seen count, so each row and the Apply that follows it see only
    // their own.
    const auto balloons = [&] {
        const std::vector<FakeScreenServices::Balloon> all = screen.balloons();
        return std::vector<FakeScreenServices::Balloon>(all.begin() + std::ptrdiff_t(seen), all.end());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.versionWord) + " field " + std::to_string(row.field) + " := '" +
                     row.text + "'");
        // Each row loads a fresh controller with its firmware, then clears the device calls, the
        // screen and the logged states before typing.
        load(controller(6, row.versionWord));
        device_->clearCalls();
        screen.clear();
        seen = screen.balloons().size();
        recorder.states.clear();
        const std::vector<int> barsBefore = view.bars;
        const std::string before = view.texts[row.field];
        logic.EditChange(row.field, row.text);
        // No row may open the conversion message box, whether it is refused or not.
        EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
        if (row.shown)
            EXPECT_EQ(view.texts[row.field], row.shown);
        else
            EXPECT_EQ(view.texts[row.field], before) << "the field is left as typed";
        if (row.bar) {
            EXPECT_TRUE(balloons().empty()) << balloons().front().text;
            ASSERT_EQ(view.bars.size(), 4u);
            EXPECT_EQ(view.bars[std::size_t(row.field)], *row.bar);
            EXPECT_EQ(logic.Pid(row.field), *row.bar);
            continue;
        }
        // A refused text leaves all four bars as they were and gives a single balloon at the
        // field's name, with heading 23 followed by the text.
        EXPECT_EQ(view.bars, barsBefore) << "the bar stays where it was";
        const std::vector<FakeScreenServices::Balloon> typed = balloons();
        ASSERT_EQ(typed.size(), 1u);
        EXPECT_EQ(typed[0].anchor, kPidFieldNames[row.field]);
        EXPECT_EQ(typed[0].heading, GetText(23) + row.text);
        EXPECT_EQ(typed[0].text, GetText(row.refusal));
        // Apply after a refusal sends no call and asks for no hold; it only repeats the field's
        // balloon.
        logic.ButtonChangePIDClick();
        EXPECT_TRUE(device_->calls().empty()) << device_->calls().front();
        EXPECT_TRUE(recorder.states.empty());
        const std::vector<FakeScreenServices::Balloon> applied = balloons();
        ASSERT_EQ(applied.size(), 2u);
        EXPECT_EQ(applied[1].anchor, typed[0].anchor);
        EXPECT_EQ(applied[1].text, typed[0].text);
    }
    // Emptied to type anew: no balloon yet, the bar stays; Apply asks for a value.
    load(controller());
    seen = screen.balloons().size();
    device_->clearCalls();
    // An emptied field is not refused yet and keeps D at 5; Apply then sends nothing and asks for
    // a value with balloon 719.
    logic.EditChange(F::kD, "");
    EXPECT_TRUE(balloons().empty());
    EXPECT_EQ(logic.Pid(F::kD), 5);
    logic.ButtonChangePIDClick();
    EXPECT_TRUE(device_->calls().empty());
    ASSERT_EQ(balloons().size(), 1u);
    EXPECT_EQ(balloons()[0].text, GetText(719));
}

TEST_F(Tuning, ApplyWritesTheSetInsideTheHoldInTheInstrumentsOrder) {
    load(controller());
    device_->clearCalls();
    recorder.states.clear();
    logic.EditChange(CFlowPidTuning::kP, "150");
    logic.ButtonChangePIDClick();
    std::vector<std::string> writes;
    for (const std::string& call : device_->calls())
        if (call.rfind("write", 0) == 0 || call.rfind("set", 0) == 0)
            writes.push_back(call);
    // Apply selects table 1 and set 2, writes Ki with set and then Kd, Kp and N with setf in this
    // order, and closes with 78 0; P carries the edited 150.
    EXPECT_EQ(writes, (std::vector<std::string>{"write 52 1", "write 78 2", "set 81 30", "setf 79 5",
                                                "setf 80 150", "setf 82 10", "write 78 0"}));
    // The writes run inside a hold, 4 requested and 1 restored, with no hourglass left showing.
    EXPECT_EQ(recorder.states, (std::vector<int>{4, 1}));
    EXPECT_FALSE(screen.hourglassShown());
}

TEST_F(Tuning, AFailingReadStillSetsTheBarsAndAFailingApplyEndsTheHold) {
    auto device = controller();
    load(device);
    device->values[Kp] = "77";
    // Kp is scripted as 77 and get 81, the Ki read, throws.
    device->hook = [](const std::string& call) {
        if (call == "get 81")
            throw std::runtime_error("no reply");
    };
    const int before = view.barUpdates;
    EXPECT_THROW(logic.ReadPidSet(), std::runtime_error);
    // The read throws, yet the bars were updated once, with the Kp already read.
    EXPECT_EQ(view.barUpdates, before + 1);
    EXPECT_EQ(view.bars[0], 77);
    device->hook = [](const std::string& call) {
        if (call.rfind("setf", 0) == 0)
            throw std::runtime_error("refused");
    };
    recorder.states.clear();
    EXPECT_THROW(logic.ButtonChangePIDClick(), std::runtime_error);
    // A failed setf still ends the hold: the last state is 1 and the hourglass is gone.
    EXPECT_EQ(recorder.states.back(), 1);
    EXPECT_FALSE(screen.hourglassShown());
}

TEST_F(Tuning, ModesWithoutAnEntryAreNeverWrittenAndPressureControlSaysSo) {
    for (const char* mode : {"5", "7"}) {
        FakeView modeView;
        // A fresh view and logic for each mode, so the mode index starts at -1; the screen is
        // shared, so balloons are counted from before the load.
        CFlowPidTuning modeLogic(modeView);
        auto device = controller();
        device->values[ControlMode] = mode;
        modeLogic.SetDevice(device);
        const std::size_t before = screen.balloons().size();
        modeLogic.LoadController();
        EXPECT_EQ(modeView.mode, -1) << mode;
        EXPECT_TRUE(device->callsStartingWith("set 39").empty()) << mode;
        // Neither mode is in the list, so the box stays at -1 and no set 39 is sent; only mode 5
        // shows a balloon, at the mode combo box.
        EXPECT_EQ(screen.balloons().size(), before + (std::string(mode) == "5" ? 1u : 0u)) << mode;
    }
    EXPECT_EQ(screen.balloons()[0].anchor, "ComboBoxRegelModus");
}

// ---------------------------------------------------------------- the hold

TEST_F(Tuning, AHoldNobodyAnswersRunsTheWorkAfterItsLastRoundAndEndsRunning) {
    const std::filesystem::path trace = std::filesystem::temp_directory_path() / "w214_hold_trace.log";
    std::filesystem::remove(trace);
    // Trace output goes to a temporary file so that the hold's waiting rounds can be counted.
    platform::setTraceTarget(trace.string());
    recorder.answers = false;
    int stateDuringWork = 0;
    // With answers false the state stays at 4, so the hold waits out its rounds before running the
    // work, which still sees state 4.
    CRecorderHold::Run(&recorder, CRecorderHold::kRoundMs, [&] { stateDuringWork = recorder.state; });
    platform::setTraceTarget("");
    EXPECT_EQ(stateDuringWork, 4);
    EXPECT_EQ(recorder.state, 1);
    std::ifstream in(trace);
    int rounds = 0;
    for (std::string line; std::getline(in, line);)
        rounds += line.find("Warten.........") != std::string::npos;
    // kRoundMs gives 101 waiting rounds, each traced as one line with the marker, and the hold
    // still ends in state 1.
    EXPECT_EQ(rounds, 101);
    std::filesystem::remove(trace);
}

TEST_F(Tuning, AHoldWaitsNotWhileNothingRecords) {
    const std::filesystem::path trace = std::filesystem::temp_directory_path() / "w214_idle_trace.log";
    platform::setTraceTarget(trace.string());
    recorder.answers = false;
    // Nothing is recording, so the hold does not wait: the work runs between the 4 and the 1, and
    // no waiting line is traced.
    recorder.recording = false;
    bool worked = false;
    CRecorderHold::Run(&recorder, CRecorderHold::kModeRoundMs, [&] { worked = true; });
    platform::setTraceTarget("");
    EXPECT_TRUE(worked);
    EXPECT_EQ(recorder.states, (std::vector<int>{4, 1}));
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("Warten"), std::string::npos);
    std::filesystem::remove(trace);
}

} // namespace

} // namespace pressure_FlowPidTuning_test
