// The pressure-PID tuning without a screen: the step list and its clicks, both set-point fields'
// limits, keys and spin steps, the bar ranges by firmware, the PID read and write orders on a scripted
// instrument (an unconfirmed write stops the rest), the set change, and the tuning window's choices.

#include "pressure/CPressurePidTuning.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageWait.h"
#include "platform/Clock.h"
#include "pressure/CTuningWindowLogic.h"
#include "pressure/IPressurePidTuningView.h"
#include "pressure/ITuningRecorder.h"
#include "shell/CInstrumentOwners.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pressure_PressurePidTuning_test {

namespace {

// The serial the scripted instrument answers with; it is also served as the SerialNumber value, so
// the logic's read of the serial matches the device it was given.
constexpr const char* kSerial = "600010";

// Stands in for the running recording and keeps what the tuning logic hands it: the last flow set
// point, every pressure set point in order and every thread state. IsRecording is always true, so
// nothing is skipped for want of a recording.
class FakeRecorder : public ITuningRecorder {
public:
    void SetFlowSetpoint(float value) override { flow = value; }
    void SetPressureSetpoint(float value) override { pressures.push_back(value); }
    void QueueDeviceWrite(const std::string&, const std::string&, int) override {}
    // Each state is logged so tests can check the {4, 1} pair around a held write or read. While
    // the last state is 4, GetThreadState reports -1, which is how a hook checks that it runs
    // inside the hold.
    void SetThreadState(int value) override {
        states.push_back(value);
        state = value == 4 ? -1 : value;
    }
    int GetThreadState() const override { return state; }
    bool IsRecording() const override { return true; }

    // Stays empty until SetFlowSetpoint is called; the pressure tests never expect it to be set.
    std::optional<float> flow;
    std::vector<float> pressures;
    std::vector<int> states;
    int state = 1;
};

// Plays the tuning window. The logic reads the two set-point fields and the PID box index back
// from here and writes the unit, step rows, bar ranges, PID texts and bar positions into it.
class FakeView : public IPressurePidTuningView {
public:
    std::string FieldText(int f) const override { return fields[f]; }
    void SetFieldText(int f, const std::string& text) override { fields[f] = text; }
    void FocusField(int f) override { focused.push_back(f); }
    void SetUnitText(const std::string& text) override { unit = text; }
    void ShowStepRows(const std::vector<std::string>& r) override { rows = r; }
    void ShowBarRanges(const TPidBarRanges& r) override { ranges = r; }
    void ShowPidText(int f, const std::string& text) override { texts[f] = text; }
    void ShowPidBars(int p, int i, int d, int n) override { bars = {p, i, d, n}; }
    int PidBoxIndex() const override { return pidBox; }
    void SetPidBoxIndex(int index) override { pidBox = index; }

    // Indexed by the field number the logic passes, 0 or 1; field 1 is the one whose balloons
    // anchor at "EditSollwert2".
    std::string fields[2];
    std::vector<int> focused;
    std::string unit;
    std::vector<std::string> rows;
    TPidBarRanges ranges;
    std::string texts[4];
    // Empty until the first ShowPidBars, then holds P, I, D and N in that order, which is the
    // order of the PidField indices used below.
    std::vector<int> bars;
    // -1 until Load or a test sets the box, so an assertion on 2 proves Load chose the set.
    int pidBox = -1;
};

// Each test runs on a fresh scripted instrument built by serve, and on one fake view, recorder and
// screen that outlive every serve call in the test.
class PressureTuning : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        platform::setInstantSleepForTesting(true);
        // Each page wait is recorded with the number of device calls made so far, or 0 before any
        // device exists, so a test can tell which call a pause followed.
        params::SetPageWaitForTesting([this](unsigned ms) {
            waits.push_back({ms, device ? device->calls().size() : 0});
        });
        SetDecimalSeparator('.');
        // Owner claims are process-wide, so a claim left by one test would refuse the window in
        // another; TearDown clears them again.
        CInstrumentOwners::Instance().Clear();
    }
    void TearDown() override {
        CInstrumentOwners::Instance().Clear();
        params::SetPageWaitForTesting(nullptr);
        platform::setInstantSleepForTesting(false);
        // Tests switch to ',' in loops, so the separator is put back for the tests that follow.
        SetDecimalSeparator('.');
        program.leave();
    }

    // A generation-6 pressure controller in mode 5: firmware 6.0.10, scale 1..11 bar, set 2 holding
    // 120/30/5/10, the lookup table 1 in use.
    void serve(int type = 6, const std::string& versionWord = "1546") {
        // Calling serve again replaces the instrument and points the logic at the new one; the
        // recorder stays, so its logs carry over unless a test clears them.
        device = std::make_shared<ScriptedDevice>(kSerial, 6, type);
        // On, as a search lists it: nothing is sent to an instrument that is off.
        device->setDeviceIsOn(true);
        device->controller = true;
        device->pressureController = true;
        device->values = {{SoftwareVersion, versionWord},
                          {Press_Scale_max, "11"},
                          {Press_Scale_min, "1"},
                          {Press_Setpoint, "5.25"},
                          {Press_PressUnit, "bar"},
                          {ControlMode, "5"},
                          {LutSelect, "1"},
                          {Press_PIDSelect, "2"},
                          {Press_Kp, "120"},
                          {Press_Ki, "30"},
                          {Press_Kd, "5"},
                          {Press_N, "10"},
                          {SerialNumber, kSerial}};
        logic.SetDevice(device);
        logic.SetRecorder(&recorder);
    }
    // Load's own reads and writes, balloons and set points are dropped, so each test sees only
    // what the action under test produced. The recorder's states are kept; tests that count them
    // clear them first.
    void load() {
        logic.Load();
        device->clearCalls();
        screen.clear();
        recorder.pressures.clear();
    }
    // Keeps the calls that start with "set", which also catches "setf" writes; rfind from position
    // 0 is a prefix test.
    std::vector<std::string> writes() const {
        std::vector<std::string> found;
        for (const std::string& call : device->calls())
            if (call.rfind("set", 0) == 0)
                found.push_back(call);
        return found;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    FakeView view;
    FakeRecorder recorder;
    CPressurePidTuning logic{view};
    std::shared_ptr<ScriptedDevice> device;
    // One page wait: the milliseconds asked for and how many device calls had been logged at that
    // moment.
    struct Wait {
        unsigned ms;
        std::size_t afterCalls;
    };
    std::vector<Wait> waits;
};

// ---------------------------------------------------------------- tables

TEST_F(PressureTuning, TheStepListKeepsItsBlanksAndAddsTheRowOfThePressureMode) {
    // Both separators are tried because a fractional row value is shown with the current one. For
    // example, 25% of 1..11 is 1 + 0.25 × 10 = 3.5, while whole values show no decimals.
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        SetDecimalSeparator(separator);
        const std::string half = std::string("3") + separator + "5";
        const std::vector<std::string> mode5 = CPressurePidTuning::StepRows(11, 1, "bar", 5);
        EXPECT_EQ(mode5, (std::vector<std::string>{" 100%  =  11 bar", "  90%  =  10 bar", "  80%  =  9 bar",
                                                   "  70%  =  8 bar", "  60%  =  7 bar", "  50%  =  6 bar",
                                                   "  40%  =  5 bar", "  25%  =  " + half + " bar",
                                                   "  20%  =  3 bar", "    0%  =  1 bar"}));
        // Mode 6 still has ten rows, with 10% = 1 + 0.1 × 10 = 2 bar as the ninth. Mode 0 has nine
        // rows ending at 0% = 1 bar.
        const std::vector<std::string> mode6 = CPressurePidTuning::StepRows(11, 1, "bar", 6);
        ASSERT_EQ(mode6.size(), 10u);
        EXPECT_EQ(mode6[8], "  10%  =  2 bar");
        const std::vector<std::string> mode0 = CPressurePidTuning::StepRows(11, 1, "bar", 0);
        ASSERT_EQ(mode0.size(), 9u);
        EXPECT_EQ(mode0[8], "    0%  =  1 bar");
    }
}

TEST_F(PressureTuning, AStepClickHandsOverItsShareOfTheRangeAndLeavesTheFields) {
    serve();
    load();
    view.fields[0] = "kept";
    const struct {
        int row;
        float expected;
    } cases[] = {{0, 11.0f}, {5, 6.0f}, {7, 3.5f}, {8, 3.0f}, {9, 1.0f}, {-1, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        recorder.pressures.clear();
        logic.SetListClick(c.row);
        if (c.row < 0) {
            EXPECT_TRUE(recorder.pressures.empty());
            continue;
        }
        ASSERT_EQ(recorder.pressures.size(), 1u);
        EXPECT_FLOAT_EQ(recorder.pressures[0], c.expected);
    }
    EXPECT_EQ(view.fields[0], "kept");
    EXPECT_TRUE(device->calls().empty()) << "steps go through the recording only";
}

// "10.0.00" must count as wide, which a text comparison would get wrong because "1" sorts before
// "4". "4.3.05" itself stays narrow and "4.3.06" is the first wide version.
TEST_F(PressureTuning, TheBarsWidenAbove4305ComparedAsVersions) {
    const struct {
        const char* version;
        int max;
        const char* label;
    } cases[] = {
        {"4.3.05", 100, "P"}, {"4.3.06", 10000, "Kp"}, {"10.0.00", 10000, "Kp"}, {"2.2.00", 100, "P"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const TPidBarRanges ranges = CPressurePidTuning::BarRanges(c.version);
        EXPECT_EQ(ranges.bars[0].max, c.max);
        EXPECT_EQ(ranges.bars[0].label, c.label);
        EXPECT_EQ(ranges.bars[0].min, 0) << "no 1..256 variant";
        // The fourth bar follows the first: 100 on narrow firmware, 8000 on wide.
        EXPECT_EQ(ranges.bars[3].max, c.max == 100 ? 100 : 8000);
    }
}

// ---------------------------------------------------------------- the set-point fields

TEST_F(PressureTuning, FieldTwoRefusesValuesOutsideTheRangeAndTextsThatAreNoNumber) {
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        SetDecimalSeparator(separator);
        // Writes expected values with '.' and swaps in the current separator, so one set of
        // expectations serves both locales.
        const auto local = [separator](std::string text) {
            for (char& c : text)
                if (c == '.')
                    c = separator;
            return text;
        };
        serve();
        load();
        std::size_t seen = screen.balloons().size();
        // The balloons shown since the last call.
        const auto shown = [&] {
            const auto all = screen.balloons();
            std::vector<FakeScreenServices::Balloon> fresh(all.begin() + static_cast<long>(seen), all.end());
            seen = all.size();
            return fresh;
        };
        view.fields[0] = "field one";

        // 12.55 is above the maximum 11. The balloon heads with text 23 plus the typed value, and
        // the field becomes the maximum with the two typed decimals, "11.00".
        view.fields[1] = local("12.55");
        logic.ApplyPressureSetpoint(1);
        auto balloons = shown();
        ASSERT_EQ(balloons.size(), 1u);
        EXPECT_EQ(balloons[0].anchor, "EditSollwert2");
        EXPECT_EQ(balloons[0].heading, GetText(23) + local("12.55"));
        EXPECT_EQ(balloons[0].text, GetText(616) + "11");
        EXPECT_EQ(view.fields[1], local("11.00"));

        // 0.5 is below the minimum 1. The message fills text 1069 with "1.0" and the unit, yet the
        // field is set to zero, not to the minimum.
        view.fields[1] = local("0.5");
        logic.ApplyPressureSetpoint(1);
        balloons = shown();
        ASSERT_EQ(balloons.size(), 1u);
        EXPECT_EQ(balloons[0].text, FormatIntegers(GetText(1069), {local("1.0"), std::string("bar")}));
        EXPECT_NE(balloons[0].text.find(local("1.0") + " bar"), std::string::npos) << balloons[0].text;
        EXPECT_EQ(view.fields[1], local("0.0")) << "zero with the typed decimals, not the minimum";

        view.fields[1] = "abc";
        logic.ApplyPressureSetpoint(1);
        balloons = shown();
        ASSERT_EQ(balloons.size(), 1u);
        EXPECT_EQ(balloons[0].heading, GetText(620));
        EXPECT_EQ(balloons[0].text, GetText(619) + "abc");

        // None of the three refused entries reaches the recording or the instrument, and field 0
        // is never touched by work on field 1.
        EXPECT_TRUE(recorder.pressures.empty());
        EXPECT_EQ(view.fields[0], "field one");
        EXPECT_TRUE(device->calls().empty());

        view.fields[1] = local("5.25");
        // Key 38 raises 5.25 by one step of its last decimal to 5.26, hands that on at once and
        // focuses field 1.
        logic.EditSollwertKeyUp(1, 38);
        EXPECT_EQ(view.fields[1], local("5.26"));
        ASSERT_EQ(recorder.pressures.size(), 1u);
        EXPECT_FLOAT_EQ(recorder.pressures[0], 5.26f);
        EXPECT_EQ(view.fields[0], "field one");
        EXPECT_EQ(view.focused.back(), 1);
    }
}

TEST_F(PressureTuning, TheLimitsThemselvesAreHandedOverAndTheMaximumKeepsTheTypedDecimals) {
    serve();
    load();
    // The limits themselves are accepted as typed, with no balloon.
    for (const char* text : {"1", "11", "11.0"}) {
        view.fields[0] = text;
        logic.ApplyPressureSetpoint(0);
    }
    EXPECT_EQ(recorder.pressures, (std::vector<float>{1.0f, 11.0f, 11.0f}));
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12", "11"}, {"12.", "11"}, {"12.5", "11.0"}, {"12.1234567", "11"}};
    for (const auto& c : cases) {
        view.fields[0] = c.typed;
        logic.ApplyPressureSetpoint(0);
        EXPECT_EQ(view.fields[0], c.shown) << c.typed;
    }
    EXPECT_EQ(screen.balloons().size(), 4u);
}

TEST_F(PressureTuning, KeysActOnTheirOwnFieldThenEveryKeyIsJudged) {
    serve();
    load();
    view.fields[0] = "5";
    view.fields[1] = "7.5";
    // Key 40 lowers field 0 from 5 to 4 and leaves field 1 alone; Enter on field 1 then hands on
    // 7.5 as it stands.
    logic.EditSollwertKeyUp(0, 40);
    EXPECT_EQ(view.fields[0], "4");
    EXPECT_EQ(view.fields[1], "7.5");
    logic.EditSollwertKeyUp(1, 13);
    EXPECT_EQ(recorder.pressures, (std::vector<float>{4.0f, 7.5f}));
    EXPECT_TRUE(screen.balloons().empty()) << "arrows and Enter are number keys";
    // A letter is judged as a key: the balloon uses heading 620 and text 621 followed by the
    // field's text.
    logic.EditSollwertKeyUp(1, 'X');
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "EditSollwert2");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(620));
    EXPECT_EQ(screen.balloons()[0].text, GetText(621) + "7.5");
    // A digit key raises no balloon and hands nothing on, so typing alone never tests the value.
    logic.EditSollwertKeyUp(0, '7');
    EXPECT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(recorder.pressures.size(), 2u) << "no value test on a key";
}

// ---------------------------------------------------------------- loading and the PID set

TEST_F(PressureTuning, LoadingMakesTheBoxesSetAccessibleBeforeReadingItsGains) {
    serve();
    logic.Load();
    // Load writes the table select 52 and then the box's set 2 to 195; the set must be accessible
    // before Kp is read with "get 196".
    EXPECT_EQ(writes(), (std::vector<std::string>{"set 52 1", "set 195 2"}));
    const std::vector<std::string> calls = device->calls();
    const auto position = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(position("set 195 2"), position("get 196"));
    EXPECT_EQ(view.fields[0], "5.25");
    EXPECT_EQ(view.fields[1], "5.25");
    EXPECT_EQ(view.bars, (std::vector<int>{120, 30, 5, 10}));
    EXPECT_EQ(view.texts[0], "120");
    EXPECT_EQ(view.texts[3], "10");
    EXPECT_EQ(view.pidBox, 2);
    EXPECT_EQ(view.unit, "bar");
    EXPECT_EQ(view.rows.size(), 10u);
    EXPECT_EQ(view.ranges.bars[0].max, 10000);

    // Generation 3 makes nothing accessible but the lookup table.
    serve(3);
    logic.Load();
    // Generation 3 writes only the table select; no set access is written.
    EXPECT_EQ(writes(), (std::vector<std::string>{"set 52 1"}));
}

TEST_F(PressureTuning, AGainThatReadsZeroIsReadUpToThreeTimesAndNotANumberIsZero) {
    serve();
    load();
    int kpReads = 0;
    // The hook runs on every device call. Kp changes on the third "get 196" and the logic ends
    // with 77, so it reads a zero gain again, up to three times.
    device->hook = [&](const std::string& call) {
        if (call == "get 196" && ++kpReads == 3)
            device->values[Press_Kp] = "77";
    };
    device->values[Press_Kp] = "0";
    // "-NaN" is taken as 0 and shown as "0", not kept as a number that is no number.
    device->values[Press_Ki] = "-NaN";
    logic.ReadPidSet();
    EXPECT_EQ(kpReads, 3);
    EXPECT_FLOAT_EQ(logic.Pid(CPressurePidTuning::kP), 77.0f);
    EXPECT_FLOAT_EQ(logic.Pid(CPressurePidTuning::kI), 0.0f);
    EXPECT_EQ(view.texts[1], "0");
    EXPECT_TRUE(writes().empty()) << "no access id is touched";
}

// The flow view's rule in the pressure view: a whole number moves its bar (beyond the range: the bar's
// end, shown), anything else leaves the bar with one balloon at the field, and Apply repeats it and
// sends nothing while the field holds no number.
TEST_F(PressureTuning, APidFieldTakesAWholeNumberOnItsBarAndApplyRefusesAnythingElse) {
    using P = CPressurePidTuning;
    // bar is set when the text is accepted and gives the bar's expected position; shown is the
    // field's new text when the logic rewrites it; refusal is the text id of Apply's balloon.
    struct Row {
        P::PidField field;
        const char* text;
        std::optional<int> bar;
        const char* shown;
        int refusal = 0;
    };
    const Row rows[] = {
        {P::kP, "150", 150, nullptr},    {P::kD, "20000", 10000, "10000"}, {P::kP, "3.7", {}, nullptr, 96},
        {P::kI, "12a", {}, nullptr, 96}, {P::kI, "", {}, nullptr, 719},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.field) + " := '" + row.text + "'");
        serve();
        load();
        const std::size_t seen = screen.balloons().size();
        const std::vector<int> barsBefore = view.bars;
        const std::string before = view.texts[row.field];
        logic.EditChange(row.field, row.text);
        EXPECT_EQ(view.texts[row.field], row.shown ? row.shown : before);
        if (row.bar) {
            EXPECT_EQ(screen.balloons().size(), seen);
            ASSERT_EQ(view.bars.size(), 4u);
            EXPECT_EQ(view.bars[std::size_t(row.field)], *row.bar);
            logic.BitBtn1Click();
            // The first two writes are the set access, so the edited gain is write 2 + field, at
            // address 196 + field.
            EXPECT_EQ(writes().at(2 + std::size_t(row.field)),
                      "set " + std::to_string(196 + row.field) + " " + std::to_string(*row.bar));
            continue;
        }
        EXPECT_EQ(view.bars, barsBefore);
        // Nothing typed yet is no mistake; a text that is no whole number is told at once.
        EXPECT_EQ(screen.balloons().size(), seen + (*row.text ? 1 : 0));
        logic.BitBtn1Click();
        EXPECT_TRUE(device->calls().empty()) << device->calls().front();
        ASSERT_FALSE(screen.balloons().empty());
        const FakeScreenServices::Balloon refused = screen.balloons().back();
        EXPECT_EQ(refused.anchor, P::kPidAnchors[row.field]);
        EXPECT_EQ(refused.heading, GetText(23) + row.text);
        EXPECT_EQ(refused.text, GetText(row.refusal));
        EXPECT_TRUE(screen.boxes().empty());
        EXPECT_TRUE(screen.exceptionsWindows().empty());
    }
}

TEST_F(PressureTuning, ApplyWritesTheSetInOrderWithThePauseInsideTheHold) {
    serve();
    load();
    logic.EditChange(CPressurePidTuning::kP, "150");
    EXPECT_EQ(view.bars[0], 150);
    logic.BitBtn1Click();
    // The gains go in P, I, D, N order between the set access and the final "set 195 0"; Ki, Kd
    // and N keep their loaded 30, 5 and 10.
    EXPECT_EQ(writes(), (std::vector<std::string>{"set 52 1", "set 195 2", "set 196 150", "set 197 30",
                                                  "set 198 5", "set 199 10", "set 195 0"}))
        << "LutAccess goes back on the selected table, never to table 0";
    // Exactly one 200 ms pause, taken right after "set 195 2", and the recorder is held (4) and
    // released (1) once around the whole write.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].ms, 200u);
    const std::vector<std::string> calls = device->calls();
    EXPECT_EQ(calls[waits[0].afterCalls - 1], "set 195 2") << "the pause follows the set's access";
    EXPECT_EQ(recorder.states, (std::vector<int>{4, 1}));
    EXPECT_EQ(screen.hourglassOnCount(), 1);
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PressureTuning, AnUnconfirmedOrRefusedGainStopsTheWritesAndShowsOneWindow) {
    // Both ways of failing are tried: an unconfirmed Ki write, where the write returns false, and
    // a write the instrument refuses with an exception.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        serve();
        load();
        recorder.states.clear();
        device->hook = [&](const std::string& call) {
            if (call.rfind("set 197", 0) == 0) {
                if (refused)
                    throw CExceptions("exception reply 2", "CModbus", "CModbus", 1, 2);
                device->writeResult = false;
            }
        };
        logic.BitBtn1Click();
        // No write follows the failed Ki. There is one exceptions window, and the hold and the
        // hourglass are still released.
        EXPECT_EQ(writes().back().rfind("set 197", 0), 0u) << "nothing after the failed write";
        EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
        EXPECT_EQ(recorder.states, (std::vector<int>{4, 1}));
        EXPECT_FALSE(screen.hourglassShown());
    }
}

TEST_F(PressureTuning, ASetChangeSelectsAndAccessesTheSetThenReadsItInsideTheHold) {
    serve();
    load();
    recorder.states.clear();
    device->hook = [&](const std::string& call) {
        // The set access is written while the recorder reports -1, so the change is held. Kp
        // becomes 300 there, which proves the gains are read after the access.
        if (call == "setf 195 3") {
            EXPECT_EQ(recorder.state, -1) << "inside the hold";
            device->values[Press_Kp] = "300";
        }
    };
    view.pidBox = 3;
    logic.PIDBoxChange();
    // The change writes the table select and then both set words with setf, and reads the set
    // through N ("get 199") last.
    EXPECT_EQ(writes(), (std::vector<std::string>{"set 52 1", "setf 192 3", "setf 195 3"}));
    EXPECT_EQ(device->calls().back(), "get 199");
    EXPECT_EQ(view.bars[0], 300);
    EXPECT_EQ(logic.PidSet(), 3);
    EXPECT_EQ(recorder.states, (std::vector<int>{4, 1}));

    device->clearCalls();
    // With the box still on 3, a second change writes nothing.
    logic.PIDBoxChange();
    EXPECT_TRUE(writes().empty()) << "the same set again";

    // On generation 3 neither the set change nor Apply writes anything.
    serve(3);
    load();
    view.pidBox = 1;
    logic.PIDBoxChange();
    logic.BitBtn1Click();
    EXPECT_TRUE(writes().empty()) << "generation 3 writes no set";
}

// ---------------------------------------------------------------- the tuning window's choices

TEST_F(PressureTuning, ThePressureViewNeedsFunctionFourAndAPressureMode) {
    const struct {
        bool function4;
        const char* mode;
        bool pressure;
    } cases[] = {{true, "5", true}, {true, "6", true}, {true, "0", false}, {false, "5", false}};
    for (const auto& c : cases) {
        serve();
        device->pressureController = c.function4;
        device->values[ControlMode] = c.mode;
        EXPECT_EQ(CTuningWindowLogic::PressureMode(*device), c.pressure) << c.mode << c.function4;
    }
}

TEST_F(PressureTuning, OnlyAnotherRecordingsClaimRefusesTheWindow) {
    CInstrumentOwners& owners = CInstrumentOwners::Instance();
    EXPECT_FALSE(CTuningWindowLogic::RefusedByOtherRecording());
    // The pressure logger's own claim does not refuse the window. A Mix claim does, even alongside
    // it, and so does a DataLogger claim on its own.
    owners.Claim(EInstrumentHolder::PressureLogger);
    EXPECT_FALSE(CTuningWindowLogic::RefusedByOtherRecording());
    owners.Claim(EInstrumentHolder::Mix);
    EXPECT_TRUE(CTuningWindowLogic::RefusedByOtherRecording());
    owners.Clear();
    owners.Claim(EInstrumentHolder::DataLogger);
    EXPECT_TRUE(CTuningWindowLogic::RefusedByOtherRecording());
}

} // namespace

} // namespace pressure_PressurePidTuning_test
