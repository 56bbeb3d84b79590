/*
 * Tests how the communication state machine builds and rebuilds the device grid, switches its
 * timer by state and instrument claims, and runs bus searches from the search button and after an
 * update, including dialog cancel, removal and serial-number readback. FakeCommDevices stands in
 * for the device list and records every request, and the window and screen fakes record grid
 * cells, timer switches, balloons and message boxes. Most tests drive the machine with
 * TimerCommunicationTimer ticks or button handlers and then read the recorded state.
 */
#include "shell/CCommStateMachine.h"

#include "ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "shell/CInstrumentOwners.h"
#include "shell/ICommDeviceList.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace shell_CCommStateMachine_test {

namespace {

// Answers come from public fields that the test sets, and each call is logged so a test can assert
// what the machine asked the device list to do.
class FakeCommDevices : public ICommDeviceList {
public:
    bool restoreDevices() override {
        ++restores;
        return restoreAnswer;
    }
    // duringScan runs synchronously inside the scan, so a test can tick the machine or press stop
    // as if the scan were still running. The scan always reports success.
    bool scanBus(const CInterfaceSettings& settings, int series, bool stopAfterFirst) override {
        scans.push_back({settings.getPortName(), series, stopAfterFirst});
        if (duringScan)
            duringScan();
        return true;
    }
    void stopScan() override { ++stops; }
    bool isScanning() const override { return scanning; }
    std::vector<TDeviceListEntry> getScanResults() const override { return scanResults; }
    std::vector<TDeviceListEntry> getDeviceList() const override { return list; }
    bool removeDevice(const std::string& name, bool) override {
        removed.push_back(name);
        return true;
    }
    void setSelectedDevice(const std::string& name) override { selected = name; }
    // The selected name is looked up in list, and nullptr comes back when no entry matches,
    // including when nothing was selected.
    std::shared_ptr<CDeviceNew> getSelectedDevice() const override {
        for (const TDeviceListEntry& e : list)
            if (e.name == selected)
                return e.device;
        return nullptr;
    }

    struct Scan {
        std::string port;
        int series;
        bool stopAfterFirst;
    };
    bool restoreAnswer = true;
    int restores = 0;
    std::vector<Scan> scans;
    std::function<void()> duringScan;
    int stops = 0;
    bool scanning = false;
    std::vector<TDeviceListEntry> scanResults;
    std::vector<TDeviceListEntry> list;
    std::vector<std::string> removed;
    std::string selected;
};

// Each entry gets a new FakeDevice whose type matches the entry's type, so type-dependent display
// (for example "AP" for type 2) can be checked.
TDeviceListEntry entry(const std::string& name, int address, int type = 4) {
    auto device = std::make_shared<FakeDevice>();
    device->setType(type);
    return {name, address, type, true, device};
}

class CommStateMachineTest : public ::testing::Test {
protected:
    // The singletons are deleted so project and language state cannot leak between tests. The text
    // table and English are installed so GetText resolves, and each test starts with the timer off
    // and no instrument claims.
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        window.timerEnabled = false;
        owners.Clear();
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }
    // gridRows counts a header row, so an empty list, which leaves gridRows at 2, has one data
    // row.
    int dataRows() const { return window.gridRows - 1; }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeCommDevices devices;
    CInstrumentOwners owners;
    // Declared after window, devices and owners so those are constructed before the machine that
    // holds references to them.
    CCommStateMachine comm{window, devices, owners};
};

// With an empty list, the first tick restores once, ends idle with the timer still on and leaves
// data row 1 without a serial.
TEST_F(CommStateMachineTest, StartUpWithoutDevicesEndsIdleWithTheTimerTickingAndNoDataRow) {
    devices.list.clear();
    window.timerEnabled = true;
    comm.TimerCommunicationTimer();
    EXPECT_EQ(comm.GetCommState(), THREAD_STATE_IDLE);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(window.gridCell(2, 1), "");
    EXPECT_EQ(devices.restores, 1);
}

TEST_F(CommStateMachineTest, StartUpWhileARegisterSetLoadsRestoresNothing) {
    devices.list = {entry("123456", 3)};
    // With the project's GUI state set to 2, the first tick ends idle without calling
    // restoreDevices at all.
    SProjectManager::GetInstance()->GetGuiState()->setState(2);
    comm.TimerCommunicationTimer();
    EXPECT_EQ(comm.GetCommState(), THREAD_STATE_IDLE);
    EXPECT_EQ(devices.restores, 0);
}

TEST_F(CommStateMachineTest, StartUpWithDevicesPollsFromRowOneWithTheTimerOn) {
    devices.list = {entry("123456", 3), entry("234567", 5)};
    int clicks = 0;
    // The machine chooses row 1's device through the grid-click hook, so counting clicks shows
    // that it happened once.
    comm.hooks.GridMouseUp = [&](int, int) { ++clicks; };
    comm.TimerCommunicationTimer();
    EXPECT_EQ(comm.GetCommState(), THREAD_STATE_POLLING);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(window.gridCell(2, 2), "234567");
    EXPECT_EQ(window.gridCurrentRow, 1);
    EXPECT_EQ(comm.PolledRow, 1);
    EXPECT_EQ(clicks, 1) << "the grid's click chooses row 1's device";
}

// An entry at slave address 0 gets a row from LoadDeviceGrid (address "0", serial in column 2),
// but FillDeviceGrid leaves it out and keeps only the one empty data row.
TEST_F(CommStateMachineTest, ASlaveZeroEntryGetsARowFromTheRestoreButNoneFromTheRebuild) {
    devices.list = {entry("123456", 0)};
    EXPECT_TRUE(comm.LoadDeviceGrid());
    EXPECT_EQ(window.gridCell(1, 1), "0");
    EXPECT_EQ(window.gridCell(2, 1), "123456");
    comm.FillDeviceGrid();
    EXPECT_EQ(window.gridCell(2, 1), "");
    EXPECT_EQ(window.gridRows, 2);
}

TEST_F(CommStateMachineTest, ARebuiltGridKeepsEachInstrumentsPolledValuesInItsOwnRow) {
    devices.list = {entry("111111", 3), entry("222222", 4), entry("333333", 5)};
    comm.FillDeviceGrid();
    // Columns 5, 8 and 10 get 10*row+column, for example "28" in row 2 column 8, so after the
    // first entry goes, row 1 must show row 2's old "25", "28" and "30" and row 3 must be empty.
    for (int row = 1; row <= 3; ++row)
        for (int column : {5, 8, 10})
            window.setDeviceGridCell(column, row, std::to_string(10 * row + column));
    // The first instrument goes while polling is off (a recording): the others move up a row.
    devices.list.erase(devices.list.begin());
    comm.FillDeviceGrid();
    EXPECT_EQ(window.gridCell(2, 1), "222222");
    EXPECT_EQ(window.gridCell(2, 2), "333333");
    for (int row = 1; row <= 2; ++row)
        for (int column : {5, 8, 10})
            EXPECT_EQ(window.gridCell(column, row), std::to_string(10 * (row + 1) + column)) << row << " " << column;
    EXPECT_EQ(window.gridCell(5, 3), "");
}

TEST_F(CommStateMachineTest, AnEmptyListLeavesOneEmptyDataRow) {
    comm.FillDeviceGrid();
    EXPECT_EQ(window.gridRows, 2);
    EXPECT_EQ(comm.PolledRow, 0);
}

// Address -1 with type 2 shows "AP" in the address column instead of a number.
TEST_F(CommStateMachineTest, TheSecondSeriesShowsAsAP) {
    devices.list = {entry("123456", -1, 2)};
    comm.FillDeviceGrid();
    EXPECT_EQ(window.gridCell(1, 1), "AP");
}

TEST_F(CommStateMachineTest, SetCommStateSwitchesTheTimerByStateAndClaims) {
    struct Step {
        int state;
        bool claim;
        bool release;
        bool timer;
    };
    // States 1 and 3 keep the timer on, but state 3 turns it off while Mix holds a claim and back
    // on after the release. States 8 and 9 always turn it off.
    const Step steps[] = {
        {1, false, false, true},  {3, false, false, true}, {3, true, false, false},
        {3, false, true, true},   {8, false, false, false}, {9, false, false, false},
    };
    for (const Step& step : steps) {
        if (step.claim)
            owners.Claim(EInstrumentHolder::Mix);
        if (step.release)
            owners.Release(EInstrumentHolder::Mix);
        comm.SetCommState(step.state);
        EXPECT_EQ(window.timerEnabled, step.timer) << step.state;
        EXPECT_EQ(comm.GetCommState(), step.state);
    }
    // In state 9 a tick changes neither the state, the grid size nor the timer.
    const auto rows = window.gridRows;
    comm.TimerCommunicationTimer();
    EXPECT_EQ(comm.GetCommState(), 9);
    EXPECT_EQ(window.gridRows, rows);
    EXPECT_FALSE(window.timerEnabled);
}

// IsClaimedByOtherThan is true only when some holder other than the one named holds a claim.
// Release returns false for a holder that never claimed.
TEST_F(CommStateMachineTest, TheOwnerRegistryRecordsItsHolders) {
    owners.Claim(EInstrumentHolder::DataLogger);
    EXPECT_FALSE(owners.IsClaimedByOtherThan(EInstrumentHolder::DataLogger));
    owners.Claim(EInstrumentHolder::PressureLogger);
    EXPECT_TRUE(owners.IsClaimedByOtherThan(EInstrumentHolder::DataLogger));
    EXPECT_TRUE(owners.Release(EInstrumentHolder::PressureLogger));
    EXPECT_FALSE(owners.Release(EInstrumentHolder::TableProcessing));
    EXPECT_TRUE(owners.Release(EInstrumentHolder::DataLogger));
    EXPECT_FALSE(owners.IsClaimed());
}

// With an empty port box, the search shows one balloon on the port combo for 5000 ms, starts no
// scan and leaves state 8 unchanged.
TEST_F(CommStateMachineTest, ASearchWithoutAPortShowsOnlyTheBalloon) {
    window.comPort = "";
    comm.SetCommState(8);
    comm.btnSearchStartClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "cboComPort");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(91));
    EXPECT_EQ(screen.balloons()[0].text, GetText(757));
    EXPECT_EQ(screen.balloons()[0].showMs, 5000);
    EXPECT_TRUE(devices.scans.empty());
    EXPECT_EQ(comm.GetCommState(), 8);
}

TEST_F(CommStateMachineTest, TicksDuringTheScanCopyRowsAndTheEndPolls) {
    window.comPort = "/dev/ttyA";
    std::vector<int> rowsSeen;
    // Each pass adds one scan result and ticks the machine, so the data rows grow 2, 3, 4 for 1,
    // 2, 3 results because one empty row stays below the copied ones. The list takes the results
    // only once scanning ends.
    devices.duringScan = [&] {
        devices.scanning = true;
        for (const char* serial : {"111111", "222222", "333333"}) {
            devices.scanResults.push_back(entry(serial, static_cast<int>(devices.scanResults.size()) + 3));
            comm.TimerCommunicationTimer();
            rowsSeen.push_back(dataRows());
        }
        devices.scanning = false;
        devices.list = devices.scanResults;
    };
    comm.btnSearchStartClick();
    EXPECT_EQ(rowsSeen, (std::vector<int>{2, 3, 4})); // one empty row stays below
    EXPECT_EQ(window.gridCell(0, 1), "on");
    EXPECT_EQ(comm.GetCommState(), THREAD_STATE_USER_SEARCH);
    // The tick after the scan moves to polling, trims the grid to the three instruments plus
    // header and selects row 1. The port had no section, so it was scanned as series 1.
    comm.TimerCommunicationTimer();
    EXPECT_EQ(comm.GetCommState(), THREAD_STATE_POLLING);
    EXPECT_EQ(window.gridRows, 4);
    EXPECT_EQ(window.gridCurrentRow, 1);
    ASSERT_EQ(devices.scans.size(), 1u);
    EXPECT_EQ(devices.scans[0].series, 1);
}

// A scan that finds nothing makes the next tick end idle and re-enable the search controls exactly
// once.
TEST_F(CommStateMachineTest, ASearchThatFindsNothingEndsIdleWithTheControlsEnabled) {
    comm.btnSearchStartClick();
    window.searchControlsIdle.clear();
    comm.TimerCommunicationTimer();
    EXPECT_EQ(comm.GetCommState(), THREAD_STATE_IDLE);
    EXPECT_EQ(window.searchControlsIdle, std::vector<bool>{true});
}

TEST_F(CommStateMachineTest, AnotherPortInTheBoxIsSearchedWithItsOwnSection) {
    // /dev/ttyB has a section with protocol=0, so its scan runs as series 2 and stops after the
    // first instrument, unlike /dev/ttyA, which has no section.
    window.settings.fromText("[/dev/ttyB]\nprotocol=0\n");
    window.comPort = "/dev/ttyA";
    comm.btnSearchStartClick();
    comm.TimerCommunicationTimer();
    window.comPort = "/dev/ttyB";
    comm.btnSearchStartClick();
    ASSERT_EQ(devices.scans.size(), 2u);
    EXPECT_EQ(devices.scans[1].port, "/dev/ttyB");
    EXPECT_EQ(devices.scans[1].series, 2);
    EXPECT_TRUE(devices.scans[1].stopAfterFirst);
}

// The search leaves settings in place first, so the null result from the dialog factory visibly
// clears them. The machine sits in state 8 while the dialog is open and ends in state 3.
TEST_F(CommStateMachineTest, CancelledDialogLeavesNoSettingsAndPollingResumes) {
    comm.btnSearchStartClick();
    ASSERT_NE(comm.ConnectionSettings(), nullptr);
    int stateInDialog = -2;
    comm.btnConfigComClick([&] {
        stateInDialog = comm.GetCommState();
        return std::unique_ptr<CInterfaceSettings>();
    });
    EXPECT_EQ(stateInDialog, 8);
    EXPECT_EQ(comm.ConnectionSettings(), nullptr);
    EXPECT_EQ(comm.GetCommState(), 3);
}

TEST_F(CommStateMachineTest, TheSearchAfterAnUpdateGoesOverEachPortAndNamesThemWhenNothingIsFound) {
    struct Case {
        const char* name;
        bool found; // the list holds an instrument at the end
        bool stopDuringFirst;
        std::size_t scans;
        bool box;
    };
    // Both ports are scanned in every case, even when the user stops the first scan. A box listing
    // the ports appears only when nothing was found and no scan was stopped.
    const Case cases[] = {
        {"nothing found", false, false, 2, true},
        {"found", true, false, 2, false},
        {"one port's scan stopped by the user", false, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCommDevices list;
        FakeScreenServices boxes;
        // Each case gets its own device list, screen fake and machine, so the logged scans and
        // boxes belong to that case alone.
        CCommStateMachine machine(window, list, owners);
        window.comPort = "/dev/ttyC";
        list.duringScan = [&] {
            if (c.stopDuringFirst && list.scans.size() == 1) {
                list.scanning = true;
                machine.btnSearchEndClick();
                list.scanning = false;
            }
            if (c.found)
                list.list = {entry("600010", 6)};
        };
        // The second port has no section: its instruments' settings say how it is searched.
        CInterfaceSettings first("/dev/ttyA");
        first.protocol = 1;
        CInterfaceSettings second("/dev/ttyB");
        second.protocol = 0;
        // Protocol 1 maps ttyA to series 1 and protocol 0 maps ttyB to series 2. Afterwards the
        // port box shows ttyA, not the ttyC it held before.
        machine.SearchPorts({first, second});

        ASSERT_EQ(list.scans.size(), c.scans);
        EXPECT_EQ(list.scans[0].port, "/dev/ttyA");
        EXPECT_EQ(list.scans[0].series, 1);
        if (c.scans > 1) {
            EXPECT_EQ(list.scans[1].port, "/dev/ttyB");
            EXPECT_EQ(list.scans[1].series, 2);
            EXPECT_EQ(window.comPort, "/dev/ttyA") << "the port box names the updated instrument's bus";
        }
        ASSERT_EQ(boxes.boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            // The box text is text 1981 followed by each searched port on its own line, in search
            // order.
            EXPECT_EQ(boxes.boxes()[0].text, GetText(1981) + "\n/dev/ttyA\n/dev/ttyB");
            EXPECT_EQ(boxes.boxes()[0].caption, GetText(114));
        }
    }
}

// The stop calls stopScan once and enables the search controls once, even with no scan running.
TEST_F(CommStateMachineTest, StopEndsTheScanAndEnablesTheControls) {
    comm.btnSearchEndClick();
    EXPECT_EQ(devices.stops, 1);
    EXPECT_EQ(window.searchControlsIdle, std::vector<bool>{true});
}

// Removal moves state 3 to 8 and passes the serial to the device list, but records no timer
// switch.
TEST_F(CommStateMachineTest, RemoveDeviceGoesIdleWithoutTouchingTheTimer) {
    comm.SetCommState(3);
    window.timerSwitches.clear();
    comm.RemoveDevice("123456");
    EXPECT_EQ(comm.GetCommState(), 8);
    EXPECT_TRUE(window.timerSwitches.empty());
    EXPECT_EQ(devices.removed, std::vector<std::string>{"123456"});
}

// FillDeviceGrid calls the refresh hook first and then clicks at (-1,-1), a point in no cell.
TEST_F(CommStateMachineTest, ARebuiltGridIsRefreshedAndThenClickedOutsideEveryCell) {
    devices.list = {entry("123456", 3, 6)};
    std::vector<std::string> calls;
    comm.hooks.RefreshDeviceGrid = [&] { calls.push_back("refresh"); };
    comm.hooks.GridMouseUp = [&](int x, int y) {
        calls.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    };
    comm.FillDeviceGrid();
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "click -1,-1"}));
}

class ScriptedSerialDevice : public FakeDevice {
public:
    // Reads cycle through answers by index modulo their count, so every fourth read repeats the
    // first answer.
    std::string getSerialNumber(bool) override { return answers.at(next++ % answers.size()); }
    std::vector<std::string> answers;
    std::size_t next = 0;
};

// One mismatch among the four reads returns false and shows no box.
TEST_F(CommStateMachineTest, OneWrongSerialReadOfFourIsTolerated) {
    ScriptedSerialDevice device;
    device.answers = {"123456", "123456", "999", "123456"};
    EXPECT_FALSE(comm.CheckSerialNumberReadback(5, "123456", &device));
    EXPECT_TRUE(screen.boxes().empty());
}

// Two mismatches return true and show a box captioned with text 725 plus "SN:" and the serial,
// whose text contains the address 5 and the expected serial.
TEST_F(CommStateMachineTest, TwoWrongSerialReadsOfFourWarn) {
    ScriptedSerialDevice device;
    device.answers = {"123456", "654321", "abc", "123456"};
    EXPECT_TRUE(comm.CheckSerialNumberReadback(5, "123456", &device));
    ASSERT_FALSE(screen.boxes().empty());
    const auto box = screen.boxes().back();
    EXPECT_EQ(box.caption, GetText(725) + "SN:123456");
    EXPECT_NE(box.text.find("5"), std::string::npos);
    EXPECT_NE(box.text.find("123456"), std::string::npos);
}

} // namespace

} // namespace shell_CCommStateMachine_test
