// The pressure controller's set-up and zero-point shift windows without a screen, against a simulated
// generation-6 pressure controller (6.0.11): which PID sets load, the control-mode prompt, the input
// checks, Save's order of writes and where an unconfirmed write stops it; the zero coefficient written
// from the slider and from Save, and the live readings' failures.

#include "pressure/CAnalogZeroShiftLogic.h"
#include "pressure/CPressureControllerFormLogic.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "sim/Fault.h"
#include "sim/SimInstrument.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pressure_PressureSetupWindows_itest {

namespace {

// Fixture serving one simulated pressure controller configured in SetUp, with helpers that read
// the request log and the screen's balloons counting only what happened since the last clearLogs
// call.
class PressureSetupOnTheLine : public PageSim {
protected:
    // The balloons are kept by the screen across clears: only those since the last clear count.
    void clearLogs() {
        PageSim::clearLogs();
        // Remember how many balloons the screen already holds, so newBalloons skips them; the
        // screen's own list is left as it is.
        balloonMark = screen.balloons().size();
    }
    std::vector<FakeScreenServices::Balloon> newBalloons() const {
        auto all = screen.balloons();
        // Drops the first balloonMark entries; min keeps the erase in range if the screen holds
        // fewer than the mark, e.g. a mark of 3 with 2 balloons erases both instead of running
        // past end.
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(balloonMark, all.size())));
        return all;
    }
    std::size_t balloonMark = 0;
    void SetUp() override {
        PageSim::SetUp();
        sim::InstrumentConfig config;
        config.version = "6.0.11";
        config.serial = 600011;
        config.pressureController = true;
        // Every test starts against a controller with this version, serial and pressure control
        // enabled.
        serve(config);
    }
    // Writes with confirmation and fails the test on refusal, then clears the logs so this
    // preparatory write never shows in the test's own request or balloon checks.
    void store(int orderId, const std::string& value) {
        ASSERT_TRUE(device->setValue(orderId, value, true));
        clearLogs();
    }
    // The balloons since the last clear, as "anchor|heading|text".
    std::vector<std::string> balloonTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : newBalloons())
            texts.push_back(b.anchor + "|" + b.heading + "|" + b.text);
        return texts;
    }
    // Builds the expected entry in the same "anchor|heading|text" form as balloonTexts, looking
    // both texts up in the current language.
    static std::string balloon(const std::string& anchor, int heading, int text) {
        return anchor + "|" + GetText(heading) + "|" + GetText(text);
    }
    // The order ids of the writes in the request log, in order (registers the test knows).
    std::vector<int> writtenIds(const std::vector<int>& known) const {
        // Pairs each write of a known id with its log position and sorts by position, giving the
        // write order across registers; an id written twice appears twice, and ids not passed are
        // ignored.
        std::vector<std::pair<std::size_t, int>> found;
        for (int id : known)
            for (std::size_t at : writes(id))
                found.emplace_back(at, id);
        std::sort(found.begin(), found.end());
        std::vector<int> ids;
        for (const auto& [at, id] : found)
            ids.push_back(id);
        return ids;
    }
};

using Form = CPressureControllerFormLogic;

// With set 2 active, loading reads only set 2 (a single selector write of 2); set 1 is read the
// first time it is chosen, and its edits survive switching away and back.
TEST_F(PressureSetupOnTheLine, TheActiveSetLoadsAndAnotherLoadsWhenFirstChosenKeepingItsEdits) {
    store(Press_PIDSelect, "2");
    Form form(device);
    int prompts = 0;
    // The timer start stands for the control-mode prompt, so counting calls shows whether
    // LoadValues asked for one.
    form.StartTimer1 = [&prompts] { ++prompts; };
    form.LoadValues();
    EXPECT_EQ(form.SetIndex, 2);
    EXPECT_EQ(lastWritten(Press_PIDAccess), std::vector<std::uint16_t>{2});
    EXPECT_EQ(writes(Press_PIDAccess).size(), 1u) << "only the active set";
    EXPECT_TRUE(form.Panel(2).Loaded());
    EXPECT_FALSE(form.Panel(1).Loaded());
    EXPECT_EQ(form.Panel(2).EditKp, "100");
    EXPECT_EQ(prompts, 0) << "the simulator starts in flow control mode 0: shown, not prompted";
    EXPECT_EQ(form.ModeIndex, 2);
    EXPECT_EQ(form.FlowMode, 0);
    EXPECT_EQ(form.ModeTexts, (std::vector<std::string>{GetText(797), GetText(798), GetText(800)}));

    clearLogs();
    form.SelectSet(1);
    EXPECT_EQ(lastWritten(Press_PIDAccess), std::vector<std::uint16_t>{1});
    EXPECT_TRUE(form.Panel(1).Loaded());
    form.Panel(1).EditKp = "77";
    // Edited is called as the screen would after typing, so the panel holds an edit that a later
    // re-read would overwrite.
    form.Panel(1).Edited();
    form.SelectSet(2);
    // Cleared after switching back to 2, so the next check covers only the second choice of set 1.
    clearLogs();
    form.SelectSet(1);
    EXPECT_TRUE(bus.requestLog().empty()) << "a set shown before is not read again";
    EXPECT_EQ(form.Panel(1).EditKp, "77");
    EXPECT_TRUE(newBalloons().empty());
}

// A selector value of 7 lies outside sets 0 to 4, so the form falls back to set 0 and loads it;
// control mode 5 maps to the first mode entry, and the balloon sits on the mode anchor.
TEST_F(PressureSetupOnTheLine, ASelectedSetOutsideTheFiveShowsSetZeroWithTheBalloon) {
    store(Press_PIDSelect, "7");
    store(ControlMode, "5");
    Form form(device);
    form.LoadValues();
    EXPECT_EQ(form.SetIndex, 0);
    EXPECT_TRUE(form.Panel(0).Loaded());
    EXPECT_EQ(form.ModeIndex, 0);
    EXPECT_EQ(balloonTexts(), std::vector<std::string>{balloon(Form::kModeAnchor, 93, 951)});
}

// Control mode 7 matches no entry: ModeIndex stays -1 with only two mode texts and a pending
// prompt that shows its balloon only when Timer1Timer runs; Save then writes the work mode but
// leaves ControlMode untouched.
TEST_F(PressureSetupOnTheLine, AnUnknownControlModeIsPromptedByTheTimerAndSaveWritesNone) {
    store(ControlMode, "7");
    Form form(device);
    form.LoadValues();
    EXPECT_EQ(form.ModeIndex, -1);
    EXPECT_EQ(form.ModeTexts.size(), 2u);
    EXPECT_EQ(form.PendingPrompt, 1);
    EXPECT_TRUE(newBalloons().empty()) << "not before the timer";
    form.Timer1Timer();
    EXPECT_EQ(balloonTexts(), std::vector<std::string>{balloon(Form::kModeAnchor, 91, 951)});
    clearLogs();
    form.btnSaveClick();
    EXPECT_FALSE(writes(Press_WorkMode).empty()) << "saved";
    EXPECT_TRUE(writes(ControlMode).empty());
}

// Each case loads a fresh form, spoils one field and saves: nothing reaches the bus, one balloon
// appears on that field, and the field is red while the balloon is open.
TEST_F(PressureSetupOnTheLine, RefusedInputsTurnTheirFieldRedUntilTheBalloonClosesAndSendNothing) {
    Form form(device);
    form.LoadValues();
    struct Case {
        const char* what;
        std::string Form::*field;
        const char* text;
        const char* anchor;
        int heading;
        int message;
    };
    const Case cases[] = {
        {"filter 26", &Form::FilterText, "26", Form::kFilterField, 23, 1641},
        {"filter 30", &Form::FilterText, "30", Form::kFilterField, 23, 1641},
        {"filter -1", &Form::FilterText, "-1", Form::kFilterField, 23, 1641},
        {"filter abc", &Form::FilterText, "abc", Form::kFilterField, 23, 1003},
        {"filter 2.5", &Form::FilterText, "2.5", Form::kFilterField, 23, 1003},
        {"scale abc", &Form::ScaleMax, "abc", Form::kScaleMaxField, 23, 1003},
        {"empty k0", &Form::K0, "", Form::kK0Field, 23, 719},
        {"empty unit before an empty k0", &Form::PressUnit, "", Form::kUnitField, 23, 719},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form fresh(device);
        fresh.LoadValues();
        // Pointer-to-member assignment puts the case's text into whichever string field the case
        // names.
        fresh.*(c.field) = c.text;
        // Clearing K0 as well makes both fields empty; the expected balloon on the unit field
        // shows the unit is checked before K0.
        if (c.field == &Form::PressUnit)
            fresh.K0.clear();
        std::vector<std::vector<std::string>> redSeen;
        // Snapshots RedFields at every change notice, so both the red state under the balloon and
        // the state after it closes can be inspected.
        fresh.Changed = [&] { redSeen.emplace_back(fresh.RedFields.begin(), fresh.RedFields.end()); };
        clearLogs();
        fresh.btnSaveClick();
        EXPECT_TRUE(bus.requestLog().empty());
        EXPECT_EQ(balloonTexts(), std::vector<std::string>{balloon(c.anchor, c.heading, c.message)});
        // Red under the balloon, white once it has closed (the fake closes it at once).
        ASSERT_GE(redSeen.size(), 2u);
        // The snapshot before last is taken while the balloon is open and must hold exactly the
        // refused field.
        EXPECT_EQ(redSeen[redSeen.size() - 2], std::vector<std::string>{c.anchor});
        EXPECT_TRUE(redSeen.back().empty());
    }
    // 25 passes where 26 was refused above, and reaches register 601 as the single word 25.
    form.FilterText = "25";
    clearLogs();
    form.btnSaveClick();
    EXPECT_EQ(lastWritten(601), std::vector<std::uint16_t>{25});
    EXPECT_TRUE(newBalloons().empty());
}

// An unparsable Ki in set 3 is found on Save even while set 0 is shown: the form switches SetIndex
// to 3, sends nothing and anchors the balloon on set 3's Ki field.
TEST_F(PressureSetupOnTheLine, AnEditedGainThatIsNoNumberSelectsItsSetAndIsRefused) {
    Form form(device);
    form.LoadValues();
    form.SelectSet(3);
    form.Panel(3).EditKi = "1x";
    form.Panel(3).Edited();
    form.SelectSet(0);
    clearLogs();
    form.btnSaveClick();
    EXPECT_EQ(form.SetIndex, 3);
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(balloonTexts(), std::vector<std::string>{balloon(Form::GainFieldName("EditKi", 3), 23, 96)});
}

// The work mode starts at 39 each pass; the expected writes of 5 without invert and 39 with it
// show that invert decides only the bits in which the two differ (39 - 5 = 34), while the bits of
// 5 survive.
TEST_F(PressureSetupOnTheLine, SaveWritesInItsOrderAndKeepsTheWorkModesOtherBits) {
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        store(Press_WorkMode, "39");
        store(Press_PIDSelect, "1");
        Form form(device);
        form.LoadValues();
        form.SelectSet(4);
        form.Panel(4).EditKd = invert ? "9" : "8";
        form.Panel(4).Edited();
        form.SelectSet(1);
        form.Invert = invert;
        // Mode index 1 is expected to reach the device as ControlMode 6.
        form.ModeIndex = 1;
        bool closed = false;
        form.CloseWindow = [&closed] { closed = true; };
        clearLogs();
        form.btnSaveClick();
        EXPECT_TRUE(closed);
        const std::vector<int> order =
            writtenIds({Password, Press_k0, Press_k1, Press_Scale_min, Press_Scale_max, LutAccess,
                        Press_PIDAccess, Press_Kp, Press_Ki, Press_Kd, Press_PIDSelect, Press_PressUnit, 601,
                        Press_WorkMode, ControlMode});
        // Unlock first, then the coefficients and scale, then set 4's selector and gains, the
        // selector back to the active set, the select, unit, 601, work mode and control mode; the
        // last two entries come from the reload after saving.
        const std::vector<int> expected{Password, Press_k0, Press_k1, Press_Scale_min, Press_Scale_max,
                                        LutAccess, Press_PIDAccess, Press_Kp, Press_Ki, Press_Kd,
                                        Press_PIDAccess, Press_PIDSelect, Press_PressUnit, 601,
                                        Press_WorkMode, ControlMode,
                                        // LoadValues after the save: the active set again
                                        LutAccess, Press_PIDAccess};
        EXPECT_EQ(order, expected);
        // The edited set 4's selector, then 195 and 192 := the active set 1 (also with no edit of it).
        const auto log = bus.requestLog();
        const std::vector<std::size_t> access = writes(Press_PIDAccess);
        // Three selector writes: 4 for the edited set, 1 for the active set, then the reload's.
        ASSERT_EQ(access.size(), 3u);
        EXPECT_EQ(log[access[0]].values, std::vector<std::uint16_t>{4});
        EXPECT_EQ(log[access[1]].values, std::vector<std::uint16_t>{1});
        EXPECT_EQ(lastWritten(Press_PIDSelect), std::vector<std::uint16_t>{1});
        EXPECT_EQ(lastWritten(Press_WorkMode),
                  std::vector<std::uint16_t>{static_cast<std::uint16_t>(invert ? 39 : 5)});
        EXPECT_EQ(lastWritten(ControlMode), std::vector<std::uint16_t>{6});
        EXPECT_FALSE(reads(Press_WorkMode).empty());
        // The work mode is read before it is written, so the kept bits come from the device rather
        // than from the form.
        EXPECT_LT(reads(Press_WorkMode).front(), writes(Press_WorkMode).front()) << "read, then written";
    }
}

TEST_F(PressureSetupOnTheLine, AWrongEchoStopsSaveThereAndLeavesTheWindowOpen) {
    Form form(device);
    form.LoadValues();
    form.ScaleMax = "12";
    bool closed = false;
    form.CloseWindow = [&closed] { closed = true; };
    clearLogs();
    // unlock 86, 193, 194, 186, then 185.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(4));
    EXPECT_THROW(form.btnSaveClick(), CExceptions);
    // Faults are cleared right after the throw so the checks' own reads and the teardown are
    // unaffected.
    bus.clearFaults(1);
    EXPECT_FALSE(closed);
    EXPECT_EQ(writes(Press_Scale_max).size(), 1u);
    // None of the registers written after the scale in Save's order may appear once its echo was
    // wrong.
    EXPECT_EQ(writtenIds({Press_PIDAccess, Press_PIDSelect, Press_PressUnit, 601, Press_WorkMode}),
              std::vector<int>{})
        << "nothing after the unconfirmed write";
}

// ---------------------------------------------------------------------------------------------
// The zero-point shift

class ZeroShiftOnTheLine : public PressureSetupOnTheLine {};

// In voltage mode the slider spans ±150 around the coefficient, here 0; moving it to 40 writes the
// voltage coefficient once.
TEST_F(ZeroShiftOnTheLine, TheSliderRangeCentresOnTheCoefficientAndAMoveWritesItOnce) {
    store(VoltageOutActive, "1");
    CAnalogZeroShiftLogic window(device);
    EXPECT_TRUE(window.VoltageMode()) << "101 reads 1";
    EXPECT_EQ(window.CoefficientId(), AdcVoltage_k0);
    EXPECT_EQ(window.SliderMin, -150);
    EXPECT_EQ(window.SliderMax, 150);
    EXPECT_EQ(window.LabelMin, "-150");
    EXPECT_EQ(window.SliderPosition, 0);
    window.TimerNullpunktVerschiebungTimer();
    const double before = TextToDouble(window.EditPressure);
    clearLogs();
    window.JvxSliderNullPunktChanged(40);
    EXPECT_EQ(writes(AdcVoltage_k0).size(), 1u);
    EXPECT_EQ(lastWritten(AdcVoltage_k0), std::vector<std::uint16_t>{40});
    EXPECT_EQ(window.EditAnalogNullpunktVerschiebung, "40");
    window.TimerNullpunktVerschiebungTimer();
    // Worked: 40 counts on a span of 10 over kAdcFullScale counts should move the shown pressure
    // by 400 / kAdcFullScale, within 1e-4.
    EXPECT_NEAR(TextToDouble(window.EditPressure) - before, 40 * 10.0 / sim::SimInstrument::kAdcFullScale,
                1e-4)
        << "the shift shows in the pressure";
}

// Save with 40 unlocks once before the coefficient, writes it twice, and recentres the slider: 40
// - 150 = -110 to 40 + 150 = 190, position 40.
TEST_F(ZeroShiftOnTheLine, SaveUnlocksWritesTheVoltageCoefficientTwiceAndCentresTheSlider) {
    store(VoltageOutActive, "1");
    CAnalogZeroShiftLogic window(device);
    window.EditAnalogNullpunktVerschiebung = "40";
    clearLogs();
    window.btnSaveClick();
    ASSERT_EQ(writes(Password).size(), 1u);
    const std::vector<std::size_t> coefficient = writes(AdcVoltage_k0);
    ASSERT_EQ(coefficient.size(), 2u) << "the cached write, then the register";
    EXPECT_LT(writes(Password)[0], coefficient[0]);
    EXPECT_EQ(window.SliderMin, -110);
    EXPECT_EQ(window.SliderMax, 190);
    EXPECT_EQ(window.SliderPosition, 40);
    EXPECT_TRUE(screen.boxes().empty());
}

// Current mode targets AdcCurrent_k0 with a single write; the range recentres on -7, so its
// minimum is -7 - 150 = -157.
TEST_F(ZeroShiftOnTheLine, InCurrentModeSaveWritesTheCurrentCoefficientOnce) {
    store(VoltageOutActive, "0");
    CAnalogZeroShiftLogic window(device);
    EXPECT_EQ(window.CoefficientId(), AdcCurrent_k0);
    window.EditAnalogNullpunktVerschiebung = "-7";
    clearLogs();
    window.btnSaveClick();
    EXPECT_EQ(writes(AdcCurrent_k0).size(), 1u);
    EXPECT_TRUE(writes(AdcVoltage_k0).empty());
    EXPECT_EQ(window.SliderMin, -157);
}

TEST_F(ZeroShiftOnTheLine, AnEntryThatIsNoWholeNumberIsRefusedWithOneMessageAndNoRequest) {
    // The empty text, a number with trailing junk and letters are each refused before any request
    // is sent.
    for (const char* text : {"", "4x", "abc"}) {
        SCOPED_TRACE(text);
        CAnalogZeroShiftLogic window(device);
        window.EditAnalogNullpunktVerschiebung = text;
        std::vector<bool> red;
        window.Changed = [&] { red.push_back(window.EditRed); };
        clearLogs();
        window.btnSaveClick();
        EXPECT_TRUE(bus.requestLog().empty());
        EXPECT_TRUE(screen.boxes().empty()) << "no box besides the balloon";
        const auto balloons = newBalloons();
        ASSERT_EQ(balloons.size(), 1u);
        EXPECT_EQ(balloons[0].heading, GetText(981));
        // The message must quote the refused text, e.g. '' for the empty entry or '4x'.
        EXPECT_NE(balloons[0].text.find(std::string("'") + text + "'"), std::string::npos)
            << "names the refused text: " << balloons[0].text;
        EXPECT_EQ(balloons[0].anchor, CAnalogZeroShiftLogic::kEditName);
        EXPECT_EQ(red.front(), true);
        EXPECT_FALSE(window.EditRed) << "white again once the balloon closed";
        // Exactly one wait, its first value 600, accompanies the balloon.
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits.front().first, 600u);
    }
}

// An exception reply on the coefficient write ends in one box with text 854 and caption 91, and
// the slider keeps its old range.
TEST_F(ZeroShiftOnTheLine, AnExceptionReplyOnTheCoefficientShowsBox854) {
    CAnalogZeroShiftLogic window(device);
    window.EditAnalogNullpunktVerschiebung = "12";
    clearLogs();
    // after(1) lets the unlock pass, so the coefficient write is the one answered with exception
    // code 2.
    bus.injectFault(1, sim::Fault::exception(2).after(1));
    window.btnSaveClick();
    bus.clearFaults(1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(854));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(window.SliderMin, -150) << "not centred on what failed";
}

// A missing reply leaves the timer running and the shown input unchanged; an exception reply turns
// the timer off without any box or exceptions window.
TEST_F(ZeroShiftOnTheLine, AMissedReadingKeepsTheTimerAndARefusalStopsItSilently) {
    CAnalogZeroShiftLogic window(device);
    window.TimerNullpunktVerschiebungTimer();
    const std::string shown = window.EditAnalogEingang;
    bus.injectFault(1, sim::Fault::noReply());
    window.TimerNullpunktVerschiebungTimer();
    EXPECT_TRUE(window.TimerOn);
    EXPECT_EQ(window.EditAnalogEingang, shown);
    bus.injectFault(1, sim::Fault::exception(2));
    window.TimerNullpunktVerschiebungTimer();
    bus.clearFaults(1);
    EXPECT_FALSE(window.TimerOn);
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

} // namespace

} // namespace pressure_PressureSetupWindows_itest
