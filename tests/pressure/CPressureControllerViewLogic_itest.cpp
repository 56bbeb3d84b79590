// The pressure-controller page without a screen against a simulated generation-6 pressure controller
// (6.0.10 and 6.0.11): the live-value cycle and the communication states, the set-point's limits and
// spin steps, Save's checks and order of writes, the extended group by firmware, and the failures that
// give polling back.

#include "pressure/CPressureControllerViewLogic.h"

#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "sim/Fault.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace pressure_CPressureControllerViewLogic_itest {

namespace {

// Both ids are taken from the page class itself, so the order checks below follow whatever ids it
// uses for the start-up set-point and the control behaviour.
constexpr int kStartupId = CPressureControllerViewLogic::kStartupSetpointId;
constexpr int kControlBehaviourId = CPressureControllerViewLogic::kControlBehaviourId;

// A view that only counts how often the page asks to be shown; ShowPage is expected to ask once.
class CountingView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

class PressurePageOnTheLine : public PageSim {
protected:
    // The balloons are kept by the screen across clears: only those since the last clear count.
    void clearLogs() {
        // Balloons before the mark are dropped by newBalloons, so each phase of a test sees only
        // its own.
        PageSim::clearLogs();
        balloonMark = screen.balloons().size();
    }
    std::vector<FakeScreenServices::Balloon> newBalloons() const {
        auto all = screen.balloons();
        // The min keeps the erase inside the list when the screen was cleared and now holds fewer
        // balloons than the mark.
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(balloonMark, all.size())));
        return all;
    }
    std::size_t balloonMark = 0;
    // Serves a simulated pressure controller whose serial follows the version (600010 for 6.0.10,
    // 600011 otherwise) and hooks the page's timer and window calls so the tests can see them.
    void serveVersion(const std::string& version) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = version == "6.0.10" ? 600010 : 600011;
        config.pressureController = true;
        serve(config);
        page.SwitchTimer2 = [this](bool on) { timer.push_back(on); };
        // Records whether the setup window got the fixture's own device and the communication
        // state while it was open; it returns false without opening anything.
        page.OpenSetupWindow = [this](std::shared_ptr<CDeviceNew> d) {
            setupOpened = d == device;
            stateInWindow = window.commState;
            return false;
        };
        page.OpenTuningWindow = [this] {
            tuningOpened = true;
            stateInWindow = window.commState;
        };
    }
    void store(int orderId, const std::string& value) {
        // Writes through the device so the instrument holds the value before ShowPage, then clears
        // the logs so this write is not counted among the page's requests.
        ASSERT_TRUE(device->setValue(orderId, value, true));
        clearLogs();
    }
    static float floatOf(const std::vector<std::uint16_t>& words) {
        // The first word holds the high 16 bits: {0x4080, 0x0000} gives 0x40800000, which memcpy
        // copies into the float 4.0.
        const std::uint32_t bits = (std::uint32_t(words.at(0)) << 16) | words.at(1);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The order ids of the writes in the request log, in order.
    std::vector<int> writtenIds(const std::vector<int>& known) const {
        // Collects a (request position, id) pair for every write of each known id; sorting by
        // position lists the ids in the order they were sent, with repeats kept.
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
    std::vector<std::string> balloonTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : newBalloons())
            texts.push_back(b.anchor + "|" + b.heading + "|" + b.text);
        return texts;
    }

    CountingView view;
    CPressureControllerViewLogic page{view};
    // Each Timer2 switch the page asks for, in order: true when it turns on, false when it turns
    // off.
    std::vector<bool> timer;
    bool setupOpened = false;
    bool tuningOpened = false;
    // The communication state seen inside whichever window opened last.
    int stateInWindow = 0;
};

TEST_F(PressurePageOnTheLine, TheLiveCycleReadsOnTwoTicksOfThreeWithPollingStopped) {
    serveVersion("6.0.11");
    // ShowPage alone sets state 8, starts the timer and shows the view once.
    page.ShowPage();
    EXPECT_EQ(window.commState, 8);
    EXPECT_EQ(timer, std::vector<bool>{true});
    EXPECT_EQ(view.shows, 1);
    struct Tick {
        bool reads;
        int state;
    };
    // After ShowPage the ticks go read, read, read, then one tick that reads nothing and puts the
    // state to 3; from there two reading ticks and one idle tick repeat.
    const Tick ticks[] = {{true, 8}, {true, 8}, {true, 8}, {false, 3}, {true, 8}, {true, 8}, {false, 3}};
    int n = 0;
    for (const Tick t : ticks) {
        SCOPED_TRACE(++n);
        clearLogs();
        page.Timer2Timer();
        EXPECT_EQ(window.commState, t.state);
        for (int id : {Pressure, FlowIst, PwmSignal})
            EXPECT_EQ(reads(id).size(), t.reads ? 1u : 0u) << id;
        if (t.reads) {
            ASSERT_FALSE(window.marks.empty());
            // The last mark recorded before the reads must have 0 as its second value, which this
            // test takes as polling stopped.
            EXPECT_EQ(window.marks.back().second, 0u) << "polling stopped before the reads";
        }
    }
    EXPECT_EQ(page.PressureText, device->getValueAsString(Pressure, true));
    // FlowText is compared with a fixed "0.0", the grid's format of the simulated flow, and not
    // with the device's string.
    EXPECT_EQ(page.FlowText, "0.0") << "the flow as the grid's flow column shows it";
    page.HidePage();
    // Hiding gives polling back (state 3) and turns the timer off.
    EXPECT_EQ(window.commState, 3);
    EXPECT_EQ(timer.back(), false);
}

TEST_F(PressurePageOnTheLine, AMissedReadingKeepsTheFieldsAndARefusalGoesOn) {
    serveVersion("6.0.11");
    page.ShowPage();
    page.Timer2Timer();
    page.PressureText = "kept";
    bus.injectFault(1, sim::Fault::noReply());
    // A missing reply lets no exception out of the tick and leaves the fields as they were.
    EXPECT_NO_THROW(page.Timer2Timer());
    EXPECT_EQ(page.PressureText, "kept");
    // A refusal is no missed reading: it is shown, once per tick, and the next tick still reads.
    bus.injectFault(1, sim::Fault::exception(2));
    screen.clear();
    EXPECT_NO_THROW(page.Timer2Timer());
    // A refusal, unlike a missing reply, opens exactly one exception window for the tick.
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(page.PressureText, "kept");
    bus.clearFaults(1);
}

TEST_F(PressurePageOnTheLine, TheSetPointIsWrittenWithinItsLimitsAndOtherwiseShowsTheLimit) {
    serveVersion("6.0.11");
    // Only the lower limit is stored here, as 1; the upper limit 10 in the expected balloon comes
    // from the served instrument.
    store(Press_Scale_min, "1");
    page.ShowPage();
    struct Case {
        const char* text;
        const char* shown;       // the field afterwards
        float written;           // NaN: nothing written
        const char* balloonText; // empty: no balloon
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const std::string below = GetText(1104) + "1";
    const std::string above = GetText(616) + "10";
    const std::string invalid = GetText(619) + "abc";
    // Worked cases: 0.5 is below 1, so the field shows the limit 1; 10.505 is above 10 and shows
    // 10.000, the limit with the three decimals typed; abc stays as typed with the invalid-number
    // balloon.
    const Case cases[] = {
        {"1", "1", 1.0f, ""},
        {"10", "10", 10.0f, ""},
        {"0.5", "1", none, below.c_str()},
        {"10.505", "10.000", none, above.c_str()},
        {"abc", "abc", none, invalid.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearLogs();
        page.SetpointText = c.text;
        page.Button1Click();
        EXPECT_EQ(page.SetpointText, c.shown);
        if (std::isnan(c.written)) {
            EXPECT_TRUE(writes(Press_Setpoint).empty());
            ASSERT_EQ(newBalloons().size(), 1u);
            EXPECT_EQ(newBalloons()[0].anchor, "EditSollWert");
            EXPECT_EQ(newBalloons()[0].text, c.balloonText);
            // A number out of range gets heading 23 followed by the typed text; text that is no
            // number gets heading 620.
            EXPECT_EQ(newBalloons()[0].heading,
                      std::strcmp(c.text, "abc") == 0 ? GetText(620) : GetText(23) + c.text);
        } else {
            EXPECT_FLOAT_EQ(floatOf(lastWritten(Press_Setpoint)), c.written);
            EXPECT_TRUE(newBalloons().empty());
        }
        // No case, accepted or refused, may open a message box.
        EXPECT_TRUE(screen.boxes().empty());
    }
}

TEST_F(PressurePageOnTheLine, EachSpinClickWritesTheNextStepInTheLastDecimal) {
    serveVersion("6.0.11");
    page.ShowPage();
    struct Case {
        const char* text;
        bool up;
        const char* shown;
        float written;
    };
    // The step is one unit in the last typed decimal and keeps the typed width: 5.25 down is 5.24,
    // 0.00009 up is 0.00010, and 5 with no decimals steps by 1 to 4.
    for (const Case c : {Case{"5.25", false, "5.24", 5.24f}, Case{"0.00009", true, "0.00010", 0.0001f},
                         Case{"5", false, "4", 4.0f}}) {
        SCOPED_TRACE(c.text);
        clearLogs();
        page.SetpointText = c.text;
        if (c.up)
            page.CSpinButtonSollwertUpClick();
        else
            page.CSpinButtonSollwertDownClick();
        EXPECT_EQ(page.SetpointText, c.shown);
        EXPECT_FLOAT_EQ(floatOf(lastWritten(Press_Setpoint)), c.written);
    }
}

TEST_F(PressurePageOnTheLine, AnActiveFlowLimitThatIsNoNumberAboveZeroIsRefusedWithoutARequest) {
    serveVersion("6.0.11");
    page.ShowPage();
    // Ticking the limit box makes Save check the limit field.
    page.chkPControlFLimitClick(true);
    for (const char* text : {"0", "0.0", "abc"}) {
        SCOPED_TRACE(text);
        page.FlowLimitText = text;
        clearLogs();
        page.btnSavePressClick();
        // Each refused limit stops Save before any request at all, then gives Save, the timer and
        // the cursor back.
        EXPECT_TRUE(bus.requestLog().empty());
        EXPECT_EQ(balloonTexts(), std::vector<std::string>{"txtPControlFLimit|" + GetText(103) + "|" +
                                                           GetText(956) + "\n" + GetText(957)});
        EXPECT_TRUE(page.SaveEnabled);
        EXPECT_EQ(timer.back(), true) << "Timer2 back on";
        EXPECT_EQ(screen.hourglassDepth, 0);
    }
}

TEST_F(PressurePageOnTheLine, ATagIsSavedOnlyWhereTheInstrumentGivesItBackWhole) {
    serveVersion("6.0.11");
    page.ShowPage();
    // P-12345 has seven characters and is taken; P-123456 with eight and the fifty-digit tag are
    // refused with a balloon that formats 7 into its text.
    const struct {
        const char* tag;
        bool taken;
    } cases[] = {{"P-12345", true}, {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", true}, {"P-123456", false},
                 {"01234567890123456789012345678901234567890123456789", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        page.TagName = c.tag;
        page.SetpointText = "4";
        clearLogs();
        page.btnSavePressClick();
        if (!c.taken) {
            EXPECT_TRUE(bus.requestLog().empty()) << "nothing written";
            EXPECT_EQ(balloonTexts(), std::vector<std::string>{"txtPControlPTagName|" + GetText(103) + "|" +
                                                               FormatIntegers(GetText(2137), {7LL})});
            EXPECT_TRUE(page.SaveEnabled);
            continue;
        }
        EXPECT_TRUE(newBalloons().empty());
        // Forgetting the held values makes ShowPage read the tag from the instrument again, so the
        // comparison checks what the instrument stored.
        device->forgetInstrumentValues();
        page.ShowPage();
        EXPECT_EQ(page.TagName, c.tag) << "read back whole";
    }
}

TEST_F(PressurePageOnTheLine, SaveWritesEveryFieldInItsOrderThenTheSetPointAndReloads) {
    serveVersion("6.0.11");
    // Work mode 6 has bit 0 clear, so the limit box starts unticked and the limit field hidden;
    // behaviour 2 selects the first radio button.
    store(Press_WorkMode, "6");
    store(kControlBehaviourId, "2");
    page.ShowPage();
    EXPECT_TRUE(page.RadioVisible);
    EXPECT_EQ(page.RadioIndex, 0) << "2 is flow control";
    EXPECT_TRUE(page.StartupGroupVisible);
    EXPECT_FALSE(page.FlowLimitVisible);
    page.TagName = "P-NEW";
    page.chkPControlFLimitClick(true);
    page.FlowLimitText = "55";
    page.CheckBoxDruckAufstartSollwertAktivClick(true);
    page.StartupText = "3.5";
    page.SetpointText = "4";
    clearLogs();
    page.btnSavePressClick();
    // Lists every write of these ids by request position, so the expectation covers both which
    // fields were written and their order.
    EXPECT_EQ(writtenIds({Press_Tag, Press_WorkMode, Press_FlowLimit, PowerUp, kStartupId,
                          kControlBehaviourId, Press_Setpoint}),
              (std::vector<int>{Press_Tag, Press_WorkMode, Press_FlowLimit, PowerUp, kStartupId,
                                kControlBehaviourId, Press_Setpoint}));
    // 6 with bit 0 set by the ticked limit box gives 7.
    EXPECT_EQ(lastWritten(Press_WorkMode), std::vector<std::uint16_t>{7});
    EXPECT_EQ(lastWritten(kControlBehaviourId), std::vector<std::uint16_t>{1}) << "written back as 1";
    EXPECT_FLOAT_EQ(floatOf(lastWritten(Press_Setpoint)), 4.0f);
    EXPECT_GT(reads(Press_Tag).size() + reads(Press_Setpoint).size(), 0u) << "reloaded";
    // The last set-point read comes after the last set-point write, so the reload follows Save.
    EXPECT_GT(reads(Press_Setpoint).back(), writes(Press_Setpoint).back());
    EXPECT_EQ(page.TagName, "P-NEW");
    EXPECT_TRUE(page.SaveEnabled);
    EXPECT_EQ(timer.back(), true);
    EXPECT_EQ(screen.hourglassDepth, 0);
    EXPECT_TRUE(newBalloons().empty());
}

TEST_F(PressurePageOnTheLine, AClearedLimitBoxKeepsBitsOneToFourAndLeavesTheStoredLimitAlone) {
    serveVersion("6.0.11");
    // Cleared at ShowPage: the limit is never read, and its empty field writes nothing.
    store(Press_WorkMode, "38");
    page.ShowPage();
    // 38 is bits 1, 2 and 5; with bit 0 clear the box starts unticked.
    EXPECT_FALSE(page.FlowLimitChecked);
    EXPECT_TRUE(page.FlowLimitText.empty()) << "never read";
    clearLogs();
    page.btnSavePressClick();
    // Keeping bits one to four of 38 gives 6; no limit write follows because the field is empty.
    EXPECT_EQ(lastWritten(Press_WorkMode), std::vector<std::uint16_t>{6});
    EXPECT_TRUE(writes(Press_FlowLimit).empty());
    EXPECT_TRUE(newBalloons().empty());
    EXPECT_TRUE(screen.boxes().empty());

    // Cleared by the user: 39 loses bit 0 and bit 5; the limit read at ShowPage is the one stored.
    store(Press_WorkMode, "39");
    page.ShowPage();
    EXPECT_TRUE(page.FlowLimitChecked);
    page.chkPControlFLimitClick(false);
    clearLogs();
    page.btnSavePressClick();
    EXPECT_EQ(lastWritten(Press_WorkMode), std::vector<std::uint16_t>{6});
    EXPECT_TRUE(writes(Press_FlowLimit).empty()) << "the driver skips the text it holds";
    EXPECT_TRUE(newBalloons().empty());
}

// Parameter true serves 6.0.11, false serves 6.0.10.
class ExtendedGroup : public PressurePageOnTheLine, public ::testing::WithParamInterface<bool> {};

TEST_P(ExtendedGroup, TheStartUpAndBehaviourGroupShowAboveFirmware6010Only) {
    const bool extended = GetParam();
    serveVersion(extended ? "6.0.11" : "6.0.10");
    EXPECT_EQ(CPressureControllerViewLogic::HasExtendedFunctions(*device), extended);
    page.ShowPage();
    EXPECT_EQ(page.RadioVisible, extended);
    EXPECT_EQ(page.StartupGroupVisible, extended);
    EXPECT_EQ(page.StartupText.empty(), !extended);
    // The start-up box is forced ticked so that only the firmware decides whether PowerUp is
    // written; the work mode is written once either way.
    page.StartupChecked = true;
    clearLogs();
    page.btnSavePressClick();
    EXPECT_EQ(writes(PowerUp).empty(), !extended);
    EXPECT_EQ(writes(Press_WorkMode).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Firmware, ExtendedGroup, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) -> std::string {
                             // Names the instances by firmware rather than by the bool.
                             return info.param ? "Above6010" : "Up6010";
                         });

TEST_F(PressurePageOnTheLine, AFailedShowPageGivesPollingBack) {
    serveVersion("6.0.11");
    // A refusal while ShowPage talks to the instrument must still give polling back (state 3)
    // before the exception leaves.
    bus.injectFault(1, sim::Fault::exception(2));
    EXPECT_THROW(page.ShowPage(), CExceptions);
    bus.clearFaults(1);
    EXPECT_EQ(window.commState, 3);
}

TEST_F(PressurePageOnTheLine, AFailedSaveEnablesSaveAndTimer2Again) {
    serveVersion("6.0.11");
    page.ShowPage();
    page.TagName = "OTHER";
    clearLogs();
    // Save reads the pressure scale to check the set-point first; the tag is its first write.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(2));
    EXPECT_THROW(page.btnSavePressClick(), CExceptions);
    bus.clearFaults(1);
    // Save stops at the unconfirmed tag, so the work mode that follows it is never written.
    EXPECT_TRUE(writes(Press_WorkMode).empty()) << "nothing after the unconfirmed tag";
    EXPECT_TRUE(page.SaveEnabled);
    EXPECT_EQ(timer.back(), true);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

TEST_F(PressurePageOnTheLine, SettingsAskFirstAndTheWindowsRunWithPollingStopped) {
    serveVersion("6.0.11");
    page.ShowPage();
    clearLogs();
    // Answering No must leave the instrument untouched and enable Settings again.
    screen.answer(MsgResult::No);
    page.btnPressSettingsClick();
    EXPECT_FALSE(setupOpened);
    EXPECT_TRUE(bus.requestLog().empty()) << "no write, no reload";
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(795) + "\n" + GetText(796) + "\n\n" + GetText(193));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(194));
    EXPECT_TRUE(page.SettingsEnabled);

    screen.answer(MsgResult::Yes);
    page.btnPressSettingsClick();
    EXPECT_TRUE(setupOpened);
    // The setup window runs in state 8, and afterwards the page is shown again, which reads the
    // set-point.
    EXPECT_EQ(stateInWindow, 8);
    EXPECT_FALSE(reads(Press_Setpoint).empty()) << "shown again";

    timer.clear();
    page.ButtonGraphToolClick();
    EXPECT_TRUE(tuningOpened);
    EXPECT_EQ(stateInWindow, 8);
    // The tuning window is framed by the timer going off, then on.
    EXPECT_EQ(timer, (std::vector<bool>{false, true}));
}

} // namespace

} // namespace pressure_CPressureControllerViewLogic_itest
