// The alarm page against simulated instruments: which groups a controller and a meter show, the LED
// switch by firmware, what Apply writes in which order, the inputs it refuses, the hardware-error
// reset, and that a write the instrument does not confirm stops Apply with polling given back.

#include "params/CParamViewAlarmLogic.h"

#include "PageSimFixture.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "sim/Fault.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace params_CParamViewAlarmLogic_itest {

namespace {

// Counts showings only. Repaints are not recorded, because the alarm tests read the page's fields
// directly.
class QuietView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

class AlarmPageOnTheLine : public PageSim {
protected:
    // A negative function word leaves the simulated one unchanged. Otherwise 45 is overwritten as
    // a float. The logs are cleared last, so setup traffic never appears in reads or writes.
    void start(const std::string& version, bool controller, int functions = -1) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = 600001;
        config.controller = controller;
        serve(config);
        if (functions >= 0) {
            device->unlock();
            device->setValueAsFloat(45, functions, true);
        }
        clearLogs();
    }
    // The parameters written since the logs were cleared, in order.
    std::vector<int> written(const std::vector<int>& ids) const {
        std::vector<std::pair<std::size_t, int>> found;
        for (int id : ids)
            for (std::size_t at : writes(id))
                found.emplace_back(at, id);
        std::sort(found.begin(), found.end());
        std::vector<int> order;
        for (const auto& f : found)
            order.push_back(f.second);
        return order;
    }
    // One register is converted to its integer value as a float. Two are joined high word first
    // into a float bit pattern. Any other count gives -1.
    float lastFloat(int id) const {
        const std::vector<std::uint16_t> regs = lastWritten(id);
        if (regs.size() == 1)
            return regs[0];
        if (regs.size() != 2)
            return -1.0f;
        const std::uint32_t bits = (std::uint32_t{regs[0]} << 16) | regs[1];
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    QuietView view;
    CParamViewAlarmLogic page{view};
    // The ids whose relative write order the tests compare. written() ignores everything else on
    // the line.
    const std::vector<int> kWrites{211, 42, 33, 94, 617, 38};
};

// A generation-5 controller shows the detector and controller groups but neither flow group. The
// LED group stays hidden. Reading brackets polling with 8, then 3, and the view is shown once.
TEST_F(AlarmPageOnTheLine, AControllerShowsTheDetectorGroupAndNoFlowGroups) {
    start("5.4.15", true);
    page.ShowPage();
    EXPECT_TRUE(page.DetectorGroupVisible);
    EXPECT_TRUE(page.ControllerGroupVisible);
    EXPECT_FALSE(page.ReverseFlowGroupVisible);
    EXPECT_FALSE(page.MeterGroupVisible);
    EXPECT_FALSE(page.AlarmLedGroupVisible) << "never on generation 5";
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(view.shows, 1);
}

// A meter whose function word is only 0x04 shows the reverse-flow group alone, and its counter
// field reads "0".
TEST_F(AlarmPageOnTheLine, AMeterWithReverseFlowAloneShowsTheThresholdGroupOnly) {
    start("5.4.15", false, 0x04);
    page.ShowPage();
    EXPECT_FALSE(page.DetectorGroupVisible);
    EXPECT_TRUE(page.ReverseFlowGroupVisible);
    EXPECT_FALSE(page.MeterGroupVisible);
    EXPECT_EQ(page.Leds().EditNegThresholdCounter, "0");
}

// At 6.0.10 the LED switch is neither shown nor read from 617.
TEST_F(AlarmPageOnTheLine, TheLedSwitchShowsOnlyAboveFirmware6010) {
    start("6.0.10", true);
    page.ShowPage();
    EXPECT_FALSE(page.AlarmLedGroupVisible);
    EXPECT_TRUE(reads(617).empty());
}

// At 6.0.11 the switch is read once and shown checked. Unchecking it and applying writes a single
// register 0, and the read after the write keeps the box unchecked.
TEST_F(AlarmPageOnTheLine, From6011TheLedSwitchIsReadShownAndWrittenOnApply) {
    start("6.0.11", true);
    device->writeValue(617, "1", false);
    clearLogs();
    page.ShowPage();
    EXPECT_TRUE(page.AlarmLedGroupVisible);
    EXPECT_TRUE(page.AlarmLedChecked);
    EXPECT_EQ(reads(617).size(), 1u);
    page.AlarmLedChecked = false;
    clearLogs();
    page.BtnApplyClick();
    EXPECT_EQ(lastWritten(617), std::vector<std::uint16_t>{0});
    EXPECT_FALSE(page.AlarmLedChecked) << "read again after the write";
}

// Each case is refused before any request goes out, with heading 103 and one balloon at the named
// field. A threshold of 21 gives 718, an empty field gives 719 and a negative delay gives 720. A
// threshold of 20 gets past the threshold check. Afterwards the field is white again.
TEST_F(AlarmPageOnTheLine, ApplyChecksThresholdAndDelayBeforeWriting) {
    start("5.4.15", false, 0x04);
    page.ShowPage();
    struct Case {
        const char* threshold;
        const char* delay;
        const char* anchor;
        int text;
    };
    for (const Case c : {Case{"21", "5", "ReverseFlowEdit", 718}, Case{"", "5", "ReverseFlowEdit", 719},
                         Case{"20", "", "Verzug", 719}, Case{"20", "-1", "Verzug", 720}}) {
        SCOPED_TRACE(std::string(c.threshold) + "/" + c.delay);
        page.ReverseFlowEdit = c.threshold;
        page.Verzug = c.delay;
        clearLogs();
        const std::size_t before = screen.balloons().size();
        page.BtnApplyClick();
        EXPECT_TRUE(bus.requestLog().empty());
        ASSERT_EQ(screen.balloons().size(), before + 1);
        EXPECT_EQ(screen.balloons().back().anchor, c.anchor);
        EXPECT_EQ(screen.balloons().back().heading, GetText(103));
        EXPECT_EQ(screen.balloons().back().text, GetText(c.text));
        EXPECT_EQ(page.ReverseFlowColour, CParamViewAlarmLogic::kWhite) << "white once the balloon closed";
    }
}

// A delay the register cannot hold is refused at its field with the permitted range; nothing goes
// over the line, not even the access code. The largest value the register holds goes out.
class ServiceWindowsKeepTheirWord : public AlarmPageOnTheLine {};

// 65536 and 70000 exceed 16 bits, and 4294967296 also exceeds 32 bits, so none may wrap to a
// smaller accepted value. Each is refused with text 1814, shows no exception window and sends
// nothing.
TEST_F(ServiceWindowsKeepTheirWord, AnAlarmDelayOutOfRangeSendsNothing) {
    start("5.4.15", true);
    page.ShowPage();
    for (const char* delay : {"65536", "70000", "4294967296"}) {
        SCOPED_TRACE(delay);
        page.Verzug = delay;
        clearLogs();
        const std::size_t before = screen.balloons().size();
        page.BtnApplyClick();
        EXPECT_TRUE(bus.requestLog().empty());
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        ASSERT_EQ(screen.balloons().size(), before + 1);
        EXPECT_EQ(screen.balloons().back().anchor, "Verzug");
        EXPECT_EQ(screen.balloons().back().text, GetText(1814));
    }
    // 65535 is accepted and written as that float value.
    page.Verzug = "65535";
    clearLogs();
    page.BtnApplyClick();
    EXPECT_EQ(lastFloat(CParamViewAlarmLogic::kAlarmDelayId), 65535.0f);
}

// On a reverse-flow meter, Apply writes 211, 42, then 94, with 94 set to 1. Polling is off first
// and back at 3 last, and the page ends clean.
TEST_F(AlarmPageOnTheLine, AThresholdIsWrittenOncePerShowingWithASoftReset) {
    start("5.4.15", false, 0x04);
    page.ShowPage();
    page.ReverseFlowEdit = "20";
    page.Verzug = "3";
    page.BtnApplyClick();
    EXPECT_EQ(written(kWrites), (std::vector<int>{211, 42, 94}));
    EXPECT_FLOAT_EQ(lastFloat(94), 1.0f);
    EXPECT_EQ(window.commStates.front(), 8);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
    EXPECT_FALSE(page.Dirty());
}

// The loop runs both directions whatever the detector's initial state. Switching it off writes 0
// to 33 and then 94; switching it on writes 1 to 33 alone.
TEST_F(AlarmPageOnTheLine, TheDetectorSwitchedOffResetsTheInstrumentAndSwitchedOnDoesNot) {
    start("5.4.15", true);
    page.ShowPage();
    const bool wasOn = page.DetectorChecked;
    for (bool on : {!wasOn, wasOn}) {
        SCOPED_TRACE(on);
        page.DetectorChecked = on;
        clearLogs();
        page.BtnApplyClick();
        EXPECT_FLOAT_EQ(lastFloat(33), on ? 1.0f : 0.0f);
        EXPECT_EQ(written({33, 94}), on ? (std::vector<int>{33}) : (std::vector<int>{33, 94}));
    }
}

// The pending detector change proves that undo does not apply the page: only 38 is written, with
// 65535, inside one polling bracket.
TEST_F(AlarmPageOnTheLine, TheUndoButtonResetsTheHardwareErrorAlone) {
    start("5.4.15", true);
    page.ShowPage();
    page.DetectorChecked = !page.DetectorChecked;
    clearLogs();
    page.BtnUndoClickAlarm();
    EXPECT_EQ(written(kWrites), std::vector<int>{38});
    EXPECT_FLOAT_EQ(lastFloat(38), 65535.0f);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

// Fault 0 breaks the confirmation of the first request. Of the tracked writes only the delay 42
// appears, and the exception still leaves polling at 3 and the hourglass undone.
TEST_F(AlarmPageOnTheLine, AnUnconfirmedWriteStopsApplyAndGivesPollingBack) {
    start("5.4.15", true);
    page.ShowPage();
    page.DetectorChecked = !page.DetectorChecked;
    page.Verzug = "5";
    clearLogs();
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue, 0));
    EXPECT_THROW(page.BtnApplyClick(), CExceptions);
    EXPECT_EQ(written(kWrites), std::vector<int>{42}) << "nothing after the unconfirmed delay";
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
    bus.clearFaults(1);
}

// A dropped first reply makes ShowPage throw, but polling still ends at 3.
TEST_F(AlarmPageOnTheLine, AFailedReadGivesPollingBack) {
    start("5.4.15", true);
    bus.injectFault(1, sim::Fault::noReply(0));
    EXPECT_ANY_THROW(page.ShowPage());
    EXPECT_EQ(window.commStates.back(), 3);
    bus.clearFaults(1);
}

} // namespace

} // namespace params_CParamViewAlarmLogic_itest
