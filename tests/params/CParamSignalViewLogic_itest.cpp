// The signals page against simulated instruments: the output entry chosen by code and voltage
// switch and what Apply writes for it in which order, generation 3's ranges from the type code and
// its positions, the control-mode list with the pressure modes, the empty user-defined range, the
// question, a meter's Apply, and a write the instrument does not confirm.

#include "params/CParamSignalViewLogic.h"

#include "PageSimFixture.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "sim/Fault.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace params_CParamSignalViewLogic_itest {

namespace {

// Records the colours of the range fields each time the page repaints.
class ColourView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    // Stores the pair of range-field colours at every repaint, so a test can later find that a
    // field was red at some moment even if its colour changes again before Apply returns. Until
    // SetUp links the page, repaints record nothing.
    void ModelChanged() override {
        if (page)
            colours.emplace_back(page->EditSetPointMinColour, page->EditSetPointMaxColour);
    }
    // Set in SetUp and not in a constructor, because the fixture builds the view before the page
    // that refers to it.
    const CParamSignalViewLogic* page = nullptr;
    int shows = 0;
    std::vector<std::pair<int, int>> colours;
};

// Runs the signals page against a simulated instrument. Each test first calls start, then seeds
// parameters through store before it shows the page.
class SignalPageOnTheLine : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        // Links the view back to the page so that ModelChanged can read the page's colour fields.
        view.page = &page;
    }
    // Defaults to a controller without the pressure function. The serial is fixed, so every test
    // talks to the same simulated instrument.
    void start(const std::string& version, bool controller = true, bool pressure = false) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = 600002;
        config.controller = controller;
        config.pressureController = pressure;
        serve(config);
    }
    void store(int id, const std::string& value) {
        // Unlocks the device before each seed write. The ASSERT reports the id if the simulator
        // refuses the value. Clearing the logs afterwards keeps seed writes out of the write order
        // and register values that the tests check.
        device->unlock();
        ASSERT_TRUE(device->setValue(id, value, true)) << id;
        clearLogs();
    }
    // The parameters written since the logs were cleared, in order (each write once).
    std::vector<int> written(const std::vector<int>& ids) const {
        // Pairs each logged write position with its id, then sorts by position to get one order
        // across all the ids. For example, 48 logged at 2, 32 at 5 and 101 at 7 give {48, 32,
        // 101}. An id written twice appears twice.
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
    // Decodes the registers of the last write. One register is taken as an unsigned integer. Two
    // are read as a float with the high word first: {0x4040, 0x0000} gives 3.0. Any other count,
    // including no write at all, gives -1.
    double lastNumber(int id) const {
        const std::vector<std::uint16_t> regs = lastWritten(id);
        if (regs.size() == 1)
            return regs[0];
        if (regs.size() != 2)
            return -1.0;
        const std::uint32_t bits = (std::uint32_t{regs[0]} << 16) | regs[1];
        float value = 0.0f;
        // Copies the bit pattern instead of casting pointers, which keeps the reinterpretation
        // well defined in C++.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Collects the text ids of the mode rows, so a test can compare which rows exist without
    // comparing translated strings.
    std::vector<int> modeTexts() const {
        std::vector<int> texts;
        for (const auto& row : page.ModusRows)
            texts.push_back(row.text);
        return texts;
    }

    ColourView view;
    // Declared after the view because it takes the view by reference at construction.
    CParamSignalViewLogic page{view};
};

// With 101=1 and 48=3 the output entry is the 0..10 V one. With 101=0 and 48=1 it is 4..20 mA.
// Reading brackets polling with 8, then 3.
TEST_F(SignalPageOnTheLine, TheOutputEntryFollowsCodeAndVoltageSwitchAndApplyWritesItsThreeValuesInOrder) {
    start("5.4.15");
    store(101, "1");
    store(48, "3");
    page.ShowPage();
    ASSERT_EQ(page.MesswertItems.size(), 6u) << "no negative-flow measurement";
    EXPECT_EQ(page.MesswertItems[static_cast<std::size_t>(page.MesswertIndex)], "0..10  V");
    EXPECT_FALSE(page.UserDefinedVisible);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));

    store(101, "0");
    store(48, "1");
    page.ShowPage();
    EXPECT_EQ(page.MesswertItems[static_cast<std::size_t>(page.MesswertIndex)], "4..20 mA");
    // Choosing entry 4 and answering Yes must write 48, then 32, then 101. The text's first
    // letter, the two numbers and the read-back all show the 0..10 V setting.
    page.SetMesswertausgabe(4);
    EXPECT_TRUE(page.Dirty());
    clearLogs();
    screen.answer(MsgResult::Yes);
    page.BtnApplyClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The question joins texts 921 and 922 by a line break and adds text 193 after a blank line.
    EXPECT_EQ(screen.boxes()[0].text, GetText(921) + "\n" + GetText(922) + "\n\n" + GetText(193));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    const std::vector<int> order = written({48, 32, 101});
    // Only the first three writes of these ids are compared, so later rewrites of the same ids do
    // not fail the test.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{48, 32, 101}));
    EXPECT_DOUBLE_EQ(lastNumber(48), 3.0);
    EXPECT_DOUBLE_EQ(lastNumber(101), 1.0);
    EXPECT_EQ(device->getValueAsString(32, true).substr(0, 1), "F");
    EXPECT_EQ(page.MesswertItems[static_cast<std::size_t>(page.MesswertIndex)], "0..10  V") << "read back";
    // After Apply the grid refreshes once, polling returns to 3, every hourglass is undone and the
    // page is clean again.
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
    EXPECT_FALSE(page.Dirty());
}

// Generation 3 with an empty type code lists the three current output ranges whatever 213 holds.
// The input list drops its NE43 entry only when 213 is 1.
TEST_F(SignalPageOnTheLine, Generation3TakesTwentyMilliampsFromAnEmptyTypeCodeAndWritesPositions) {
    start("3.1.09");
    store(32, "");
    for (const int analogIn : {1, 0}) {
        SCOPED_TRACE(analogIn);
        store(213, std::to_string(analogIn));
        page.ShowPage();
        EXPECT_EQ(page.MesswertItems,
                  (std::vector<std::string>{"0..20 mA", "4..20 mA", "4..20mA Namur NE43"}));
        std::vector<std::string> inputs{"0..20 mA", "4..20 mA"};
        if (analogIn == 0)
            inputs.push_back("4..20mA Namur NE43");
        EXPECT_EQ(page.SollwertItems, inputs);
    }
    // On generation 3, Apply writes the chosen position itself to 48 (entry 2 gives 2) and leaves
    // type code 32 unwritten.
    page.SetMesswertausgabe(2);
    clearLogs();
    screen.answer(MsgResult::Yes);
    page.BtnApplyClick();
    EXPECT_DOUBLE_EQ(lastNumber(48), 2.0);
    EXPECT_TRUE(writes(32).empty()) << "generation 3 keeps its type code";
}

// The type code "FD" turns both lists into two voltage entries each, with different upper ends for
// output and input.
TEST_F(SignalPageOnTheLine, Generation3TakesVoltageRangesFromTheTypeCodesLetters) {
    start("3.1.09");
    store(32, "FD");
    page.ShowPage();
    EXPECT_EQ(page.MesswertItems, (std::vector<std::string>{"0..10 V", "4..10 V"}));
    EXPECT_EQ(page.SollwertItems, (std::vector<std::string>{"0..5 V", "4..5 V"}));
}

// Mode 5 on a controller without the pressure function still selects row 8 of all ten rows. It
// warns once at the mode box, and opening the list adds no further balloon.
TEST_F(SignalPageOnTheLine, APressureModeWithoutThePressureFunctionWarnsAndKeepsItsRows) {
    start("5.4.15");
    store(39, "5");
    page.ShowPage();
    EXPECT_EQ(page.ModusIndex, 8);
    EXPECT_EQ(page.ModusRows.size(), 10u);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "ModusBox");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(91));
    EXPECT_EQ(screen.balloons()[0].text, GetText(992));
    page.ModusBoxDropDown();
    EXPECT_EQ(screen.balloons().size(), 1u) << "no further hint";
}

// With the pressure function, showing the page raises no balloon. Opening the list explains the
// mode at the group with texts 952, 797 and 953.
TEST_F(SignalPageOnTheLine, APressureControllerInAPressureModeExplainsItWhenTheListOpens) {
    start("5.4.15", true, true);
    store(39, "5");
    page.ShowPage();
    EXPECT_EQ(page.ModusIndex, 8);
    EXPECT_TRUE(screen.balloons().empty());
    page.ModusBoxDropDown();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "ModusGroup");
    EXPECT_EQ(screen.balloons()[0].text, GetText(952) + GetText(797) + "\n" + GetText(953));
}

// Mode 3 has no row, so the index is -1 and only the eight rows 650..657 remain. Apply still
// writes 3 back.
TEST_F(SignalPageOnTheLine, AModeOutsideTheListSelectsNoRowDropsThePressureRowsAndIsWrittenBack) {
    start("5.4.15");
    store(39, "3");
    page.ShowPage();
    EXPECT_EQ(page.ModusIndex, -1);
    EXPECT_EQ(modeTexts(), (std::vector<int>{650, 651, 652, 653, 654, 655, 656, 657}));
    screen.answer(MsgResult::Yes);
    page.BtnApplyClick();
    EXPECT_DOUBLE_EQ(lastNumber(39), 3.0);
    // The next showing puts the rows back before it selects.
    store(39, "1");
    // The ten rows must be rebuilt before selecting: 39=1 selects row 1, and choosing row 3 yields
    // control mode 10, so a row index is not the mode value.
    page.ShowPage();
    EXPECT_EQ(page.ModusIndex, 1);
    page.ModusBoxSelect(3);
    EXPECT_EQ(page.ControlMode(), 10);
}

// Function word 9 adds the negative-flow entries, giving eight outputs. Choosing the user-defined
// current entry reads 108 into the minimum field with polling switched off around the read.
TEST_F(SignalPageOnTheLine, AnEmptyUserRangeShowsBothBalloonsApartAndSendsNothing) {
    start("5.4.15");
    store(45, "9"); // controller and negative-flow measurement
    page.ShowPage();
    ASSERT_EQ(page.MesswertItems.size(), 8u);
    clearLogs();
    page.SetMesswertausgabe(CParamSignalViewLogic::kUserCurrentEntry);
    EXPECT_TRUE(page.UserDefinedVisible);
    EXPECT_EQ(page.EditSetPointMin, device->getValueAsString(108, true));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3})) << "the click reads with polling off";
    // Both fields emptied: Apply must send nothing and ask nothing. It shows one balloon per
    // field, minimum first, each with heading 103 and text 661, and records one wait.
    page.EditSetPointMin.clear();
    page.EditSetPointMax.clear();
    clearLogs();
    view.colours.clear();
    page.BtnApplyClick();
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_TRUE(screen.boxes().empty()) << "no question";
    const auto balloons = screen.balloons();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[0].anchor, "EditSetPointMin");
    EXPECT_EQ(balloons[1].anchor, "EditSetPointMax");
    for (const auto& balloon : balloons) {
        EXPECT_EQ(balloon.heading, GetText(103));
        EXPECT_EQ(balloon.text, GetText(661));
    }
    EXPECT_EQ(waits, (std::vector<std::pair<unsigned, std::size_t>>{{600u, 0u}}));
    // The test's balloons close at once, so each field is red when its balloon shows.
    const int red = CParamSignalViewLogic::kRed;
    // Takes a predicate on a colour pair and reports whether any recorded repaint satisfied it.
    auto turnedRed = [this](auto field) {
        return std::any_of(view.colours.begin(), view.colours.end(), field);
    };
    EXPECT_TRUE(turnedRed([red](const auto& c) { return c.first == red; }));
    EXPECT_TRUE(turnedRed([red](const auto& c) { return c.second == red; }));
}

// Answering No leaves the bus untouched and never switches polling.
TEST_F(SignalPageOnTheLine, NoToTheQuestionSendsNothing) {
    start("5.4.15");
    page.ShowPage();
    page.SetMesswertausgabe(0);
    clearLogs();
    screen.answer(MsgResult::No);
    page.BtnApplyClick();
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_TRUE(window.commStates.empty());
}

// A meter hides the mode, setpoint and start-value groups. Apply writes none of the controller
// parameters, and entry 5 writes code 4 to 48, so an entry's position is not its code.
TEST_F(SignalPageOnTheLine, AMetersApplyWritesNoControllerValues) {
    start("5.4.15", false);
    page.ShowPage();
    EXPECT_FALSE(page.ModusGroupVisible);
    EXPECT_FALSE(page.SollwertvorgabeVisible);
    EXPECT_FALSE(page.AufstartwertVisible);
    page.SetMesswertausgabe(5);
    clearLogs();
    screen.answer(MsgResult::Yes);
    page.BtnApplyClick();
    EXPECT_EQ(written({39, 47, 49, 50, 102}), std::vector<int>{});
    EXPECT_DOUBLE_EQ(lastNumber(48), 4.0);
}

// The fault hits the fourth request, the write of 48. That write is logged once, but 32 and 101
// never follow. The thrown CExceptions still leaves polling at 3 and the hourglass undone.
TEST_F(SignalPageOnTheLine, AWrongEchoOnTheOutputCodeStopsTheWritesAndGivesPollingBack) {
    start("5.4.15");
    page.ShowPage();
    page.SetMesswertausgabe(4);
    clearLogs();
    // Read 87, write 52, read 32, then the write of 48.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue).after(3));
    screen.answer(MsgResult::Yes);
    EXPECT_THROW(page.BtnApplyClick(), CExceptions);
    // Faults are cleared only after the throw is checked, so the assertions below run against a
    // healthy bus.
    bus.clearFaults(1);
    EXPECT_EQ(writes(48).size(), 1u);
    EXPECT_TRUE(writes(32).empty());
    EXPECT_TRUE(writes(101).empty());
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

// Fault 0 drops the very first reply. ShowPage throws, yet polling is set back to 3 and the
// hourglass depth returns to 0.
TEST_F(SignalPageOnTheLine, AFailedReadGivesPollingBack) {
    start("5.4.15");
    bus.injectFault(1, sim::Fault::noReply(0));
    EXPECT_ANY_THROW(page.ShowPage());
    bus.clearFaults(1);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(screen.hourglassDepth, 0);
}

} // namespace

} // namespace params_CParamSignalViewLogic_itest
