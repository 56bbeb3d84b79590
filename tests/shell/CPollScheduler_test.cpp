/*
 * Unit tests of CPollScheduler against fakes: a CCommStateMachine and the scheduler are built over
 * a fake window, device list and view, and addDevices lists PollDevice instances and fills the
 * grid as the state machine does. Each doStatePolling call advances PolledRow and reads the device
 * on that row, so tests count the order ids a device recorded to see which rows a step reached,
 * then check grid cells, overview texts, alarm state and the path each failure takes. Members are
 * constructed in declaration order, so comm exists before poll takes it.
 */
#include "shell/CPollScheduler.h"

#include "ShellTestTexts.h"
#include "comm/enumCastType.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CAlarmLedState.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/IPollView.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace shell_CPollScheduler_test {

namespace {

// An instrument whose live record, alarm word and flags come from fields, and whose reads can fail.
class PollDevice : public FakeDevice {
public:
    // Switched on from the start, because the scheduler passes over a device that is off without
    // reading it.
    explicit PollDevice(int type) {
        setType(type);
        setDeviceIsOn(true);
    }
    // The order id is recorded before `fail` may throw, so a failed read still counts in `reads`.
    std::vector<std::string> getValueList(int orderId, bool) override {
        reads.push_back(orderId);
        if (fail)
            fail();
        return values;
    }
    std::string getValueAsString(int orderId, bool) override {
        reads.push_back(orderId);
        if (fail)
            fail();
        return flowText;
    }
    // Never fails: order 37 gives the alarm word and every other order gives the flags.
    int getValueAsInt(int orderId, bool) override {
        reads.push_back(orderId);
        return orderId == 37 ? alarmWord : alarmFlags;
    }
    double getValueAsFloat(int orderId, bool) override {
        reads.push_back(orderId);
        return orderId == 184 ? pressure : 0.0;
    }
    // Only function 2 counts as available, and only while `controller` is true; the alarm mask
    // test switches between the two masks with it.
    bool isFunctionAvailable(int function) override { return function == 2 && controller; }
    // Only order 20 takes `flowCastType`; setting it to ctUInt32 makes the row show the flow as a
    // whole number, "12.3456" becoming "12".
    enumCastType getCastType(enumOrderID orderId) override {
        return orderId == 20 ? flowCastType : static_cast<enumCastType>(0);
    }

    // The live record in grid order, flow, temperature-like value, total and set-point, shown in
    // columns 5, 8, 10 and 6 as "12.346", "21.3", "1234.57" and "50".
    std::vector<std::string> values{"12.3456", "21.26", "1234.567", "50"};
    std::string flowText = "7.5";
    int alarmWord = 0;
    int alarmFlags = 0;
    double pressure = 2.5;
    bool controller = true;
    enumCastType flowCastType = static_cast<enumCastType>(0);
    // When set, it is called by the list and text reads to throw the fault under test.
    std::function<void()> fail;
    // Every order id asked, in order; a change in its size across one step shows that this step
    // reached the device.
    std::vector<int> reads;
};

// Records instead of showing: overview texts by field name, pages shown, tab images and each
// set-point handed back by a poll.
class FakePollView : public IPollView {
public:
    void setOverviewText(const std::string& field, const std::string& text) override {
        overview[field] = text;
    }
    std::string setpointFieldText() const override { return setpointField; }
    void setPollingImageTag(int row) override { pollingTag = row; }
    bool alarmImageShown() const override { return alarmShown; }
    void showAlarmImage(bool shown) override {
        alarmShown = shown;
        ++alarmImageChanges;
    }
    void setParameterTabImage(int index) override { tabImages.push_back(index); }
    // Null until `hasAlarmPage` is set, so a test can check that the scheduler feeds the alarm
    // page only once it exists.
    CAlarmLedState* alarmPage() override { return hasAlarmPage ? &page : nullptr; }
    void showPage(int p) override { pages.push_back(p); }
    void setpointPolled(const std::string& setpoint) override { polledSetpoints.push_back(setpoint); }

    std::map<std::string, std::string> overview;
    // The set-point the overview shows in pressure mode, in place of a polled value.
    std::string setpointField = "40";
    int pollingTag = 0;
    bool alarmShown = false;
    int alarmImageChanges = 0;
    std::vector<int> tabImages;
    bool hasAlarmPage = false;
    CAlarmLedState page;
    std::vector<int> pages;
    std::vector<std::string> polledSetpoints;
};

class PollSchedulerTest : public ::testing::Test {
protected:
    // The singletons are dropped so each test reads the text table and language of its own folder;
    // the '.' separator keeps expected texts such as "12.346" fixed.
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        SetDecimalSeparator('.');
        owners.Clear();
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }
    // Lists the devices and builds the grid's rows as the state machine does.
    std::vector<std::shared_ptr<PollDevice>> addDevices(const std::vector<int>& types) {
        // Addresses and names count up for every entry, second-series ones included: types {4, 2}
        // give "100001" at address 1 and "100002" at address -1, since a second-series instrument
        // has no bus address.
        std::vector<std::shared_ptr<PollDevice>> made;
        int address = 1;
        for (int type : types) {
            auto device = std::make_shared<PollDevice>(type);
            const std::string name = std::to_string(100000 + address);
            devices.list.push_back({name, type == 2 ? -1 : address, type, true, device});
            made.push_back(device);
            ++address;
        }
        // One grid row per list entry, in list order, so row n is made[n-1].
        comm.FillDeviceGrid();
        // The first step then polls row 1.
        comm.PolledRow = 0;
        return made;
    }
    std::string cell(int column, int row) const { return window.gridCell(column, row); }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeShellDeviceList devices;
    CInstrumentOwners owners;
    CCommStateMachine comm{window, devices, owners};
    FakePollView view;
    CPollScheduler poll{comm, window, devices, view};
};

// With the middle device off, PolledRow still cycles 1, 2, 3, but row 2 costs no read, so six
// steps reach rows 1, 3, 1, 3.
TEST_F(PollSchedulerTest, RowsArePolledInTurnAndASwitchedOffDeviceCostsNoRequest) {
    auto d = addDevices({4, 5, 6});
    d[1]->setDeviceIsOn(false);
    std::vector<int> order;
    for (int tick = 0; tick < 6; ++tick) {
        const std::size_t before[] = {d[0]->reads.size(), d[1]->reads.size(), d[2]->reads.size()};
        poll.doStatePolling();
        for (int i = 0; i < 3; ++i)
            if (d[i]->reads.size() != before[i])
                order.push_back(i + 1);
        EXPECT_EQ(comm.PolledRow, tick % 3 + 1);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 3, 1, 3}));
    EXPECT_TRUE(d[1]->reads.empty());
}

// Eight steps over two rows visit each row four times; a second-series row is read on its first
// and third visits, so two reads each.
TEST_F(PollSchedulerTest, EachSecondSeriesInstrumentIsReadOnEverySecondVisitOfItsOwnRow) {
    auto d = addDevices({2, 2});
    for (int tick = 0; tick < 8; ++tick)
        poll.doStatePolling();
    EXPECT_EQ(d[0]->reads.size(), 2u);
    EXPECT_EQ(d[1]->reads.size(), 2u);
}

// Row 1 is visited on steps one and three, so the mark shows "on-" then "on ". The overview shows
// the flow with fewer decimals than the grid, and only the selected row hands its set-point back,
// once per visit of that row, giving two "50".
TEST_F(PollSchedulerTest, AFirstSeriesRowShowsItsValuesAndTheOnMarkAlternates) {
    auto d = addDevices({6, 6});
    comm.SelectedRow = 1;
    poll.doStatePolling();
    EXPECT_EQ(cell(0, 1), "on-");
    EXPECT_EQ(cell(5, 1), "12.346");
    EXPECT_EQ(cell(8, 1), "21.3");
    EXPECT_EQ(cell(10, 1), "1234.57");
    EXPECT_EQ(cell(6, 1), "50");
    EXPECT_EQ(view.overview["txtDeviceInformationFlow"], "12.3");
    EXPECT_EQ(view.overview["txtDeviceInformationSetpoint"], "50");
    EXPECT_EQ(view.overview["txtDeviceInformationTotal"], "1234.57");
    EXPECT_EQ(view.overview["txtDeviceInformationSerialNumber"], "100001");
    EXPECT_EQ(view.pollingTag, 1);
    poll.doStatePolling();
    poll.doStatePolling();
    EXPECT_EQ(cell(0, 1), "on ");
    // Another row feeds neither the overview nor the filter.
    EXPECT_EQ(view.overview["txtDeviceInformationSerialNumber"], "100001");
    // The set-point the instrument holds, as read, for a set-point field waiting on it: the selected
    // row's only.
    EXPECT_EQ(view.polledSetpoints, (std::vector<std::string>{"50", "50"}));
}

TEST_F(PollSchedulerTest, AnUnsignedFlowRegisterShowsWholeNumbersAndMissingValuesShowQuestionMarks) {
    auto d = addDevices({6, 6});
    window.setDeviceGridCell(6, 2, "----");
    d[0]->flowCastType = ctUInt32;
    d[1]->values = {"3.5"};
    poll.doStatePolling();
    poll.doStatePolling();
    EXPECT_EQ(cell(5, 1), "12");
    EXPECT_EQ(cell(5, 2), "3.5");
    EXPECT_EQ(cell(8, 2), "????");
    EXPECT_EQ(cell(10, 2), "????");
    EXPECT_EQ(cell(6, 2), "----");
}

// In pressure mode the selected instrument's overview takes its set-point from the view field
// ("40") and its pressure from order 184 (2.5); once its grid row holds dashes, the overview shows
// the dashes, and no polled set-point is handed back.
TEST_F(PollSchedulerTest, AMeterRowKeepsItsDashesAndThePressureModeShowsTheFieldAndPressure) {
    auto d = addDevices({6});
    poll.PressureMode = true;
    devices.selected = "100001";
    poll.doStatePolling();
    EXPECT_EQ(view.overview["txtDeviceInformationSetpoint"], "40");
    EXPECT_EQ(view.overview["MemoDruckIstwert"], "2.5");
    window.setDeviceGridCell(6, 1, "----");
    poll.doStatePolling();
    EXPECT_EQ(cell(6, 1), "----");
    EXPECT_EQ(view.overview["txtDeviceInformationSetpoint"], "----");
    EXPECT_TRUE(view.polledSetpoints.empty()) << "the field holds the pressure set-point";
}

TEST_F(PollSchedulerTest, AnEmptySecondSeriesReadShowsQuestionMarksAndLeavesTheOverviewFlow) {
    auto d = addDevices({2});
    window.gridCurrentRow = 1;
    poll.doStatePolling();
    EXPECT_EQ(cell(5, 1), "7.5");
    // The display precision's decimals for 7.5, zeros kept as the first series' overview keeps them.
    EXPECT_EQ(view.overview["txtDevTrelvanFlow"], "7.50");
    d[0]->flowText = "";
    poll.doStatePolling(); // even visit: not read
    poll.doStatePolling();
    EXPECT_EQ(cell(5, 1), "????");
    EXPECT_EQ(view.overview["txtDevTrelvanFlow"], "7.50");
    EXPECT_EQ(view.overview["txtDevTrelvanSerialNumber"], "100001");
}

// FilterMode 1 averages the last five polled flows: after 1 to 7 that is (3+4+5+6+7)/5 = 5. A
// cleared filter then starts again from the next sample alone.
TEST_F(PollSchedulerTest,
       InMediumFilterTheOverviewFlowIsTheMeanOfTheLastFivePollsAndANewSelectionRestartsIt) {
    auto d = addDevices({6});
    poll.Precision().FilterMode = 1;
    for (int v : {1, 2, 3, 4, 5, 6, 7}) {
        d[0]->values[0] = std::to_string(v);
        poll.doStatePolling();
    }
    EXPECT_DOUBLE_EQ(poll.Precision().FilteredFlow(), 5.0); // 3..7
    poll.ClearValueFilter();
    d[0]->values[0] = "10";
    poll.doStatePolling();
    EXPECT_DOUBLE_EQ(poll.Precision().FilteredFlow(), 10.0);
}

// Rows 1 and 2 alternate, so row 1 is polled with 4 and 6 (mean 5). Showing row 2 from its grid
// cells fills the overview but adds no sample, so the next poll of row 1 with 8 gives (4+6+8)/3 =
// 6.
TEST_F(PollSchedulerTest, TheOverviewFromTheGridRowShowsTheRowWithoutFeedingTheFilter) {
    auto d = addDevices({6, 5});
    poll.Precision().FilterMode = 1;
    comm.SelectedRow = 1;
    for (int v : {4, 6}) {
        d[0]->values[0] = std::to_string(v);
        poll.doStatePolling(); // row 1
        poll.doStatePolling(); // row 2
    }
    ASSERT_DOUBLE_EQ(poll.Precision().FilteredFlow(), 5.0);
    window.setDeviceGridCell(5, 2, "12.3");
    window.setDeviceGridCell(6, 2, "40");
    window.setDeviceGridCell(10, 2, "7.5");
    comm.SelectedRow = 2;
    poll.ShowSelectedRowFromGrid();
    EXPECT_EQ(view.overview["txtDeviceInformationSerialNumber"], "100002");
    EXPECT_EQ(view.overview["txtDeviceInformationSetpoint"], "40");
    EXPECT_EQ(view.overview["txtDeviceInformationTotal"], "7.5");
    EXPECT_DOUBLE_EQ(TextToDoubleSilent(view.overview["txtDeviceInformationFlow"]), 12.3);
    EXPECT_DOUBLE_EQ(poll.Precision().FilteredFlow(), 5.0) << "a grid text is no sample";
    // The next poll of row 1 still averages only polled values.
    comm.SelectedRow = 1;
    d[0]->values[0] = "8";
    poll.doStatePolling();
    EXPECT_DOUBLE_EQ(poll.Precision().FilteredFlow(), 6.0); // 4, 6, 8
}

// Traced cases: word 0x001 raises the alarm only with the controller function, 0x020 raises it
// without, 0x600 raises none without it, and 0x400 raises it with it.
TEST_F(PollSchedulerTest, TheAlarmMaskDependsOnTheControllerFunction) {
    struct Case {
        int word;
        bool controller;
        bool alarm;
    };
    for (const Case c : {Case{0x001, false, false}, Case{0x001, true, true}, Case{0x020, false, true},
                         Case{0x600, false, false}, Case{0x400, true, true}}) {
        PollDevice device(6);
        device.alarmWord = c.word;
        device.controller = c.controller;
        poll.UpdateAlarms(device, 5);
        EXPECT_EQ(device.getAlarmActive(), c.alarm) << std::hex << c.word << " " << c.controller;
    }
}

// Repeated updates with the same state change nothing: the image changes once, and the tab image
// gets 0 on raising and -1 on clearing. Row 2 is not the selected row, so its alarm leaves the
// picture alone.
TEST_F(PollSchedulerTest, TheAlarmPictureAndTabImageChangeOnlyWhenTheAlarmStateChanges) {
    PollDevice device(6);
    comm.SelectedRow = 1;
    device.alarmWord = 0x020;
    poll.UpdateAlarms(device, 1);
    poll.UpdateAlarms(device, 1);
    EXPECT_TRUE(view.alarmShown);
    EXPECT_EQ(view.alarmImageChanges, 1);
    EXPECT_EQ(view.tabImages, (std::vector<int>{0}));
    device.alarmWord = 0;
    poll.UpdateAlarms(device, 1);
    poll.UpdateAlarms(device, 1);
    EXPECT_FALSE(view.alarmShown);
    EXPECT_EQ(view.tabImages, (std::vector<int>{0, -1}));
    // Another row's alarm marks only its device.
    device.alarmWord = 0x020;
    poll.UpdateAlarms(device, 2);
    EXPECT_FALSE(view.alarmShown);
}

// Neither a missing page nor a row other than the selected one feeds the page or the negative-flow
// counter; once both hold, the LED, the kept flags (0x3) and the counter are updated.
TEST_F(PollSchedulerTest, TheAlarmPageIsFedOnlyOnceItExistsAndOnlyForTheShownRow) {
    PollDevice device(6);
    comm.SelectedRow = 1;
    device.alarmWord = 0x021;
    device.alarmFlags = 0x3;
    poll.UpdateAlarms(device, 1);
    EXPECT_EQ(view.page.State(EAlarmLed::JvLEDPowerUpAlarm), 0);
    EXPECT_EQ(device.getNegFlowCounter(), 0);
    view.hasAlarmPage = true;
    poll.UpdateAlarms(device, 2);
    EXPECT_EQ(device.getNegFlowCounter(), 0);
    poll.UpdateAlarms(device, 1);
    EXPECT_EQ(view.page.State(EAlarmLed::JvLEDPowerUpAlarm), 1);
    EXPECT_EQ(poll.LastAlarmFlags(), 0x3);
    EXPECT_EQ(device.getNegFlowCounter(), 1);
}

// ---- failures

enum class Fault { LineFault, Int10000, Int10002, ModbusException, Code3, Code0, Code6, StdException, Text };

// Throws one exception of each kind the scheduler sorts; Code3 is a chain with a caller's entry
// added on top of the first error.
void raise(Fault fault) {
    switch (fault) {
    case Fault::LineFault:
        throw CExceptions::LineFault("no reply", "CModbus", __FILE__, __LINE__);
    case Fault::Int10000:
        throw 10000;
    case Fault::Int10002:
        throw 10002;
    case Fault::ModbusException:
        throw CExceptions("exception reply 2", "CModbus", __FILE__, __LINE__, 2);
    case Fault::Code3: {
        CExceptions chain("no answer", "CTrelvan", __FILE__, __LINE__, 3);
        chain.AddException("getValue", "CDeviceTrelvan2", __FILE__, __LINE__, 0);
        throw chain;
    }
    case Fault::Code0:
        throw CExceptions("division by zero", "CDeviceTrelvan2", __FILE__, __LINE__, 0);
    case Fault::Code6:
        throw CExceptions("bad value", "CDeviceDravo6", __FILE__, __LINE__, 6);
    case Fault::StdException:
        throw std::runtime_error("broken");
    case Fault::Text:
        throw "broken";
    }
}

// ClassifyCurrentException reads the exception in flight, so it is called inside the catch block.
TEST_F(PollSchedulerTest, EachFailureClassTakesItsPath) {
    using F = CPollScheduler::EFailure;
    const std::pair<Fault, F> cases[] = {
        {Fault::LineFault, F::MissedPoll},
        {Fault::Int10000, F::Off},
        {Fault::Int10002, F::Off},
        {Fault::ModbusException, F::Off},
        {Fault::Code3, F::Off},
        {Fault::Code0, F::Removal},
        {Fault::Code6, F::Removal},
        {Fault::StdException, F::Removal},
        {Fault::Text, F::Removal},
    };
    for (const auto& [fault, path] : cases) {
        // Overwritten in every case, since raise always throws.
        F got = F::MissedPoll;
        try {
            raise(fault);
        } catch (...) {
            got = CPollScheduler::ClassifyCurrentException(nullptr);
        }
        EXPECT_EQ(got, path) << static_cast<int>(fault);
    }
}

// After one good poll the line fault only misses the poll: the row keeps "12.346" and the
// instrument stays on.
TEST_F(PollSchedulerTest, ALineFaultIsAMissedPollThatKeepsTheRow) {
    auto d = addDevices({6});
    poll.doStatePolling();
    d[0]->fail = [] { raise(Fault::LineFault); };
    poll.doStatePolling();
    EXPECT_EQ(cell(5, 1), "12.346");
    EXPECT_TRUE(d[0]->getDeviceIsOn());
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(devices.removed.empty());
}

// Each case switches the instrument off with one box, whose first line's text depends on type and
// fault (739 only for a second-series 10000), and shows page 1. A second-series line fault is
// switched off, not missed, because its poll has already repeated the line.
TEST_F(PollSchedulerTest, AnInstrumentThatStoppedAnsweringIsSwitchedOffWithOneBox) {
    struct Case {
        int type;
        Fault fault;
        int text;
    };
    // A second-series poll has repeated its line already: its line fault switches it off too.
    for (const Case c : {Case{2, Fault::Int10000, 739}, Case{6, Fault::Int10000, 638},
                         Case{2, Fault::Int10002, 638}, Case{6, Fault::ModbusException, 638},
                         Case{2, Fault::LineFault, 638}}) {
        devices.list.clear();
        screen.clear();
        view.pages.clear();
        auto d = addDevices({c.type});
        d[0]->fail = [f = c.fault] { raise(f); };
        // A scheduler of its own for each case, so nothing the member scheduler kept from an
        // earlier case carries over.
        CPollScheduler poll{comm, window, devices, view};
        poll.doStatePolling();
        EXPECT_FALSE(d[0]->getDeviceIsOn());
        EXPECT_EQ(cell(0, 1), "off");
        EXPECT_EQ(cell(5, 1), "timeout");
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(641));
        EXPECT_EQ(screen.boxes()[0].text, GetText(c.text) + "\n" + GetText(25) + " 100001");
        EXPECT_EQ(view.pages, (std::vector<int>{1}));
        EXPECT_TRUE(devices.removed.empty());
        // Switched off, it is passed over from now on.
        const std::size_t reads = d[0]->reads.size();
        // Two further steps add no reads, since the device is now off.
        poll.doStatePolling();
        poll.doStatePolling();
        EXPECT_EQ(d[0]->reads.size(), reads);
    }
}

// A failed transfer on the port is named in the switch-off box in the system's words.
TEST_F(PollSchedulerTest, APortFailureIsNamedInWordsInTheOneBox) {
    // The box ends with the chain's entry for text 528 followed by the port's first message,
    // "Input/output error"; later steps add no second box.
    auto d = addDevices({2});
    d[0]->fail = [] {
        CExceptions chain("Input/output error", "CSerialTrelvan", __FILE__, __LINE__, 3);
        chain.AddException(GetText(528), "CSerialTrelvan", __FILE__, __LINE__, 0);
        chain.AddException(GetText(481), "CDeviceTrelvan2", __FILE__, __LINE__, 0);
        throw chain;
    };
    poll.doStatePolling();
    EXPECT_FALSE(d[0]->getDeviceIsOn());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text,
              GetText(638) + "\n" + GetText(25) + " 100001\n" + GetText(528) + ": Input/output error");
    poll.doStatePolling();
    poll.doStatePolling();
    EXPECT_EQ(screen.boxes().size(), 1u);
}

// Code0 takes the removal path: an OkCancel question comes first, and Cancel adds a second box.
// The device is removed with either answer, and every box has been shown by the time onRemove
// runs.
TEST_F(PollSchedulerTest, AFailingInstrumentIsRemovedOnlyAfterTheUserWasAsked) {
    for (MsgResult answer : {MsgResult::Ok, MsgResult::Cancel}) {
        devices.list.clear();
        devices.removed.clear();
        screen.clear();
        auto d = addDevices({6, 6});
        // Cleared so the check below sees the single idle call made during this removal.
        window.searchControlsIdle.clear();
        d[0]->fail = [] { raise(Fault::Code0); };
        std::size_t boxesAtRemoval = 0;
        devices.onRemove = [&] { boxesAtRemoval = screen.boxes().size(); };
        screen.answer(answer);
        poll.doStatePolling();
        const auto boxes = screen.boxes();
        ASSERT_EQ(boxes.size(), answer == MsgResult::Cancel ? 2u : 1u);
        EXPECT_EQ(boxes[0].caption, GetText(117));
        EXPECT_EQ(boxes[0].text, GetText(115) + "100001" + GetText(116) + "\n");
        EXPECT_EQ(boxes[0].buttons, MsgButtons::OkCancel);
        if (answer == MsgResult::Cancel) {
            EXPECT_EQ(boxes[1].text, GetText(118));
            EXPECT_EQ(boxes[1].caption, GetText(119));
        }
        EXPECT_EQ(boxesAtRemoval, boxes.size());
        EXPECT_EQ(devices.removed, (std::vector<std::pair<std::string, bool>>{{"100001", true}}));
        // The grid is rebuilt from the shortened list, so the remaining instrument moves up to row
        // 1 and row 2 is left empty.
        EXPECT_EQ(cell(2, 1), "100002");
        EXPECT_EQ(cell(2, 2), "");
        EXPECT_EQ(window.searchControlsIdle, (std::vector<bool>{true}));
    }
}

} // namespace

} // namespace shell_CPollScheduler_test
