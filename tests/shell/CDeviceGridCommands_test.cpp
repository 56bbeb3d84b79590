// The device grid's behaviour over fake devices: the refresh of the static columns and what its
// failures do, the click and Enter, the context menu's entry states and commands, and each cell's look.

#include "shell/CDeviceGridCommands.h"

#include "ShellTestTexts.h"
#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPageRoutine.h"
#include "shell/SProjectManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakePageRoutineView.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace shell_CDeviceGridCommands_test {

namespace {

// Fixture that builds the real grid commands over fake window, screen, device list and view, with
// the real comm state machine and page routine between them. The hooks installed in SetUp only
// record or forward, so each test can count what a command reached without opening a window.
class GridCommands : public ::testing::Test {
protected:
    // Both singletons are deleted first so no project or language state carries over from an
    // earlier test, and the decimal point is fixed to '.' because the expected cells, such as
    // "42.5" and "N2 1.50", are written with it.
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        SetDecimalSeparator('.');
        // Wired as the main window wires them.
        comm.hooks.RefreshDeviceGrid = [this] { commands.RefreshDeviceGrid(); };
        // Clicks that arrive through the state machine's hook are counted here, and the tests read
        // that count as the number of grid rebuilds. The fixture's click() calls the handler
        // directly and is never counted.
        comm.hooks.GridMouseUp = [this](int x, int y) {
            ++gridClicks;
            commands.StringGridDeviceConnectionsMouseUp(x, y);
        };
        // A removal asked for by the window is routed back through the state machine, so the
        // rebuild after it follows the same path the main window takes.
        window.onRemoveDevice = [this](const std::string& serial) { comm.RemoveDevice(serial); };
        commands.hooks.ClearValueFilter = [this] { ++filterClears; };
        commands.hooks.OpenAlarmPage = [this] { ++alarmPages; };
        // Each zoom request is kept as (serial, unit, tag, controller), so a test can compare the
        // whole request at once.
        commands.hooks.ShowZoomWindow = [this](const std::string& serial, const std::string& unit,
                                               const std::string& tag, bool controller) {
            zooms.emplace_back(serial, unit, tag, controller);
        };
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    // A device listed and in the next grid row (column 0 as polling left it).
    std::shared_ptr<ScriptedDevice> addDevice(int type, bool on = true, bool controller = true) {
        // Rows are numbered from 1 because row 0 is the header. The serial is 100000 plus the row,
        // so the first device added is row 1 with serial "100001". This only holds if devices.list
        // is cleared between cases. The type-code parts have seven and five letters, which is
        // enough to show all three groups of FormatTypeCode.
        const int row = static_cast<int>(devices.list.size()) + 1;
        const std::string serial = std::to_string(100000 + row);
        auto device = std::make_shared<ScriptedDevice>(serial, row, type);
        device->setDeviceIsOn(on);
        device->controller = controller;
        device->values = {{TypeCode1, "ABCDEFG"},    {TypeCode2, "HIJKL"},
                          {FlowEinheit, "ml/min"},   {TempUnit, "C"},
                          {Totalisatoreinheit, "l"}, {GasMediumShort, "N2"},
                          {FlowRange, "1.5"},        {TagName, "TAG" + std::to_string(row)}};
        devices.list.push_back({serial, row, type, true, device});
        // Columns 0 to 2 are filled by hand as polling would leave them. gridRows is one more than
        // the last device row to allow for the header.
        window.setDeviceGridCell(0, row, on ? "on" : "off");
        window.setDeviceGridCell(1, row, std::to_string(row));
        window.setDeviceGridCell(2, row, serial);
        window.gridRows = row + 1;
        return device;
    }
    std::string cell(int column, int row) const { return window.gridCell(column, row); }
    // Moves the grid's current row and then calls the mouse-up handler directly, bypassing the
    // counted hook. The default y of 25 is a height at which ColumnAt returns a column.
    void click(int row, int x, int y = 25) {
        window.gridCurrentRow = row;
        commands.StringGridDeviceConnectionsMouseUp(x, y);
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeShellDeviceList devices;
    CInstrumentOwners owners;
    // Members are built in the order they are declared, so comm must stay before routine, and
    // routine before commands, because each later object is built from the ones above it.
    CCommStateMachine comm{window, devices, owners};
    FakePageRoutineView view;
    CPageRoutine routine{window, devices, comm, view};
    CDeviceGridCommands commands{window, devices, comm, routine, view};
    // Counters and the zoom list are written only by the hooks set in SetUp, and each test reads
    // them after its commands run.
    int gridClicks = 0;
    int filterClears = 0;
    int alarmPages = 0;
    std::vector<std::tuple<std::string, std::string, std::string, bool>> zooms;
};

TEST(GridCommandsRules, TheTypeCodeIsGroupedThreeFourAndTheRest) {
    // The first part is split after three and then after seven letters, and a dash is added only
    // before a part that is not empty. For example, "ABCDEFG" and "H" give "ABC" + "DEFG" + "H",
    // that is "ABC-DEFG-H". A first part of exactly three letters gives no middle group, so "FMC"
    // and "CC" become "FMC-CC".
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"ABCDEFG", "HIJKL", "ABC-DEFG-HIJKL"}, {"FMC", "CC", "FMC-CC"},     {"ABC", "", "ABC"},
        {"ABCDEFG", "H", "ABC-DEFG-H"},         {"ABCDEFG", "", "ABC-DEFG"}, {"", "", ""}};
    for (const auto& [first, second, expected] : cases)
        EXPECT_EQ(CDeviceGridCommands::FormatTypeCode(first, second), expected);
}

TEST(GridCommandsRules, AClicksColumnComesFromTheFixedWidths) {
    // The columns have fixed widths. x 0 to 21 is column 0 and 22 starts column 1. 614 is still
    // column 11, and 615 to 793 is column 12. From 794 on, or for any negative x or y, the result
    // is -1. A y of 0 still yields a column.
    const std::vector<std::tuple<int, int, int>> cases{{-1, 5, -1},  {0, 5, 0},    {21, 5, 0},   {22, 5, 1},
                                                       {60, 0, 2},   {614, 5, 11}, {615, 5, 12}, {793, 5, 12},
                                                       {794, 5, -1}, {100, -1, -1}};
    for (const auto& [x, y, column] : cases)
        EXPECT_EQ(CDeviceGridCommands::ColumnAt(x, y), column) << x << "," << y;
}

// ---------------------------------------------------------------- refresh

TEST_F(GridCommands, TheRefreshFillsEachKindsStaticColumns) {
    // One device of each kind is added in rows 1 to 5, and row 5 is off. Cells are preset where
    // the refresh should leave them alone, and row 2's old tag is preset to show that it gets
    // overwritten with the empty tag of a device that is not a controller.
    auto gen6 = addDevice(6);
    auto gen3 = addDevice(3, true, false);
    auto second = addDevice(2);
    auto external = addDevice(7);
    // Off: passed over without a request, its row keeps what it showed.
    auto off = addDevice(5, false);
    gen6->values[FlowRange] = "2";
    gen6->values[FlowSoll] = "42.5";
    gen3->values[FlowRange] = "1.50";
    window.setDeviceGridCell(12, 2, "old tag");
    window.setDeviceGridCell(12, 3, "kept");
    window.setDeviceGridCell(3, 4, "kept");
    window.setDeviceGridCell(0, 5, "on");
    window.setDeviceGridCell(3, 5, "kept");
    window.setDeviceGridCell(12, 5, "kept");
    commands.RefreshDeviceGrid();

    // Each list gives the expected columns 0, 3, 4, 6, 7, 9, 11 and 12 for one row. Row 3 (type 2)
    // shows a shorter type code, shows "----" for the set point, temperature and total units, and
    // keeps its tag. Row 4 (type 7) has only its type-code cell left as it was, while the other
    // checked cells come back empty.
    const std::vector<std::vector<std::string>> rows{
        {"on", "ABC-DEFG-HIJKL", "N2 2", "42.5", "ml/min", "C", "l", "TAG1"},
        {"on", "ABC-DEFG-HIJKL", "N2 1.50", "----", "ml/min", "C", "l", ""},
        {"on", "ABC-DEFG-HIJK", "N2 1.5", "----", "ml/min", "----", "----", "kept"},
        {"on", "kept", "", "", "", "", "", ""},
        {"off", "kept", "", "", "", "", "", "kept"},
    };
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto& expected = rows[static_cast<std::size_t>(row - 1)];
        EXPECT_EQ(cell(0, row), expected[0]);
        EXPECT_EQ(cell(3, row), expected[1]);
        EXPECT_EQ(cell(4, row), expected[2]);
        EXPECT_EQ(cell(6, row), expected[3]);
        EXPECT_EQ(cell(7, row), expected[4]);
        EXPECT_EQ(cell(9, row), expected[5]);
        EXPECT_EQ(cell(11, row), expected[6]);
        EXPECT_EQ(cell(12, row), expected[7]);
    }
    // Row 3's columns 8 and 10 are also filled with the "----" placeholder.
    EXPECT_EQ(cell(8, 3), "----");
    EXPECT_EQ(cell(10, 3), "----");
    // The range is read once as a number for the type-6 row, which shows "2". The type-3 row keeps
    // its text "1.50" exactly as the device gave it.
    EXPECT_EQ(gen6->callsStartingWith("getFloat 29").size(), 1u) << "the range of 4 to 6 as a number";
    EXPECT_TRUE(off->calls().empty()) << ::testing::PrintToString(off->calls());
}

TEST_F(GridCommands, TheRefreshPutsBackTheStateItFound) {
    // The hook records the comm state at the moment the device is asked for "get 31", while the
    // refresh is in progress.
    auto device = addDevice(6);
    std::vector<int> during;
    device->hook = [&](const std::string& call) {
        if (call == "get 31")
            during.push_back(comm.GetCommState());
    };
    // The refresh starts once from state 3 and once from state 8. In both runs the device sees
    // state 8 during the read, and afterwards the state it started from is back.
    for (int state : {3, 8}) {
        comm.SetCommState(state);
        commands.RefreshDeviceGrid();
        EXPECT_EQ(comm.GetCommState(), state);
    }
    EXPECT_EQ(during, (std::vector<int>{8, 8}));
    EXPECT_FALSE(window.timerEnabled) << "state 8 found and put back: the timer stays off";
}

// A lost line the refresh meets is judged as an instrument's timer judges it: a missed reading is
// missed quietly, the row keeping its texts; the port's integer (the instrument stopped answering) or
// a request that could not go out switches the instrument off with polling's one box, never the
// removal's question. Either way the row says whether its instrument is on, and the refresh goes on.
TEST_F(GridCommands, ALostLineIsJudgedAsATimersTickJudgesItAndTheRefreshGoesOn) {
    // Each case throws a different failure at the first device's "get 21" read. switchedOff
    // records whether the instrument must end up off with a single polling box.
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool switchedOff;
    };
    const Case cases[] = {
        {"a missed reading", [] { throw CExceptions::LineFault("no reply", "CModbus", "CModbus", 1); },
         false},
        {"the port's limit of missed replies", [] { throw 10000; }, true},
        {"the second series' limit of empty requests", [] { throw 10002; }, true},
        {"a request that could not go out", [] { throw CExceptions("not sent", "CModbus", "CModbus", 1, 3); },
         true},
    };
    // Everything is reset for each case so the devices land again in rows 1 and 2 with serials
    // 100001 and 100002.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.list.clear();
        screen.closeNotices();
        screen.clear();
        window.removedDevices.clear();
        auto first = addDevice(6);
        auto second = addDevice(5);
        // As a rebuilt grid leaves the rows before the refresh reads them.
        window.setDeviceGridCell(0, 1, "");
        // Row 1's column 0 is blanked, so the test can only see "on" or "off" there if the refresh
        // writes it.
        window.setDeviceGridCell(3, 1, "old");
        window.setDeviceGridCell(3, 2, "old");
        first->hook = [&](const std::string& call) {
            if (call == "get 21")
                c.fail();
        };
        comm.SetCommState(3);
        commands.RefreshDeviceGrid();
        // Row 1's type code stays "old", so a failed read leaves the row's texts as they were. Row
        // 2 is filled anyway, so the failure did not end the refresh. In every case no device is
        // removed and no exceptions window appears.
        EXPECT_EQ(cell(3, 1), "old") << "a row is written only once every read of it succeeded";
        EXPECT_EQ(cell(0, 1), c.switchedOff ? "off" : "on");
        EXPECT_EQ(first->getDeviceIsOn(), !c.switchedOff);
        EXPECT_EQ(cell(3, 2), "ABC-DEFG-HIJKL") << "the refresh went on";
        EXPECT_EQ(comm.GetCommState(), 3);
        EXPECT_TRUE(window.removedDevices.empty());
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        if (c.switchedOff) {
            // An instrument that was switched off gets exactly one box, with polling's caption,
            // and the box names the instrument's serial.
            ASSERT_EQ(screen.boxes().size(), 1u);
            EXPECT_EQ(screen.boxes()[0].caption, GetText(641));
            EXPECT_NE(screen.boxes()[0].text.find("100001"), std::string::npos) << screen.boxes()[0].text;
        } else {
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
        }
    }
}

TEST_F(GridCommands, ARefusingDeviceIsRemovedAfterTheUserWasToldAndTheGridRebuiltOnce) {
    // Both answers to the removal box are tried, and the device is removed either way. Cancel only
    // adds a second box with its own text and caption.
    for (MsgResult answer : {MsgResult::Ok, MsgResult::Cancel}) {
        devices.list.clear();
        devices.removed.clear();
        window.removedDevices.clear();
        window.searchControlsIdle.clear();
        screen.clear();
        gridClicks = 0;
        auto failing = addDevice(6);
        auto other = addDevice(4);
        window.setDeviceGridCell(3, 2, "old");
        // An exception reply: the instrument answered, and said no.
        failing->hook = [](const std::string& call) {
            // This exception is built with a different last argument (2) from the one that
            // switched the device off (3) and from the one that ends the refresh (6).
            if (call == "get 32")
                throw CExceptions("refused", "CDeviceDravo6", "TDravoDriver", 1, 2);
        };
        screen.answer(answer);
        comm.SetCommState(3);
        commands.RefreshDeviceGrid();

        const auto boxes = screen.boxes();
        ASSERT_EQ(boxes.size(), answer == MsgResult::Cancel ? 2u : 1u);
        // The question box is made of texts 115 and 116 around the serial, followed by a newline,
        // and it offers OK and Cancel.
        EXPECT_EQ(boxes[0].text, GetText(115) + "100001" + GetText(116) + "\n");
        EXPECT_EQ(boxes[0].caption, GetText(117));
        EXPECT_EQ(boxes[0].buttons, MsgButtons::OkCancel);
        if (answer == MsgResult::Cancel) {
            EXPECT_EQ(boxes[1].text, GetText(118));
            EXPECT_EQ(boxes[1].caption, GetText(119));
        }
        // The device is removed from the window and from the list once, the search controls are
        // set idle once, and there is one counted rebuild. After that, the other device moves up
        // to row 1 and has its type code filled, and row 2 is empty.
        EXPECT_EQ(window.removedDevices, std::vector<std::string>{"100001"});
        EXPECT_EQ(devices.removed, (std::vector<std::pair<std::string, bool>>{{"100001", true}}));
        EXPECT_EQ(window.searchControlsIdle, std::vector<bool>{true});
        EXPECT_EQ(gridClicks, 1) << "rebuilt once";
        EXPECT_EQ(cell(2, 1), "100002") << "no row names the removed device";
        EXPECT_EQ(cell(3, 1), "ABC-DEFG-HIJKL");
        EXPECT_EQ(cell(2, 2), "");
        EXPECT_EQ(comm.GetCommState(), 3);
    }
}

TEST_F(GridCommands, AnyOtherChainEndsTheRefreshAndALibraryErrorIsShownAndPassedOver) {
    // Two devices of the same type are added. The first one throws at its "get 31" read: first
    // with a CExceptions that is not a line failure, and then with a std::runtime_error.
    auto first = addDevice(6);
    auto second = addDevice(6);
    first->hook = [](const std::string& call) {
        if (call == "get 31")
            throw CExceptions("protocol error", "CModbus", "CModbus", 1, 6);
    };
    comm.SetCommState(3);
    // The CExceptions leaves the refresh, but the comm state is still restored to 3 and row 2 is
    // never reached, so its type code stays empty.
    EXPECT_THROW(commands.RefreshDeviceGrid(), CExceptions);
    EXPECT_EQ(comm.GetCommState(), 3);
    EXPECT_EQ(cell(3, 2), "") << "the refresh ended at the failing row";
    EXPECT_TRUE(window.removedDevices.empty());

    first->hook = [](const std::string& call) {
        if (call == "get 31")
            throw std::runtime_error("bad text");
    };
    // A std::runtime_error is caught instead. Its message is shown in one exceptions window and
    // the refresh goes on to fill row 2.
    commands.RefreshDeviceGrid();
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(screen.exceptionsWindows()[0].message, "bad text");
    EXPECT_EQ(cell(3, 2), "ABC-DEFG-HIJKL");
}

// ---------------------------------------------------------------- click and Enter

TEST_F(GridCommands, TheAlarmCellOfADeviceInAlarmOpensTheAlarmPage) {
    // x 10 falls in column 0. With the device's alarm active, a click there switches to the
    // parameter page, calls the alarm hook once and selects the device.
    auto device = addDevice(6);
    routine.CurrentTabSet = &routine.Tabs().TabSetDravo;
    device->setAlarmActive(true);
    click(1, 10);
    EXPECT_EQ(routine.PageToActivate, tsParameter);
    EXPECT_EQ(view.activePage, tsParameter);
    EXPECT_EQ(alarmPages, 1);
    EXPECT_EQ(devices.selected, "100001");

    device->setAlarmActive(false);
    // With the alarm cleared, the same click opens the device page and does not call the alarm
    // hook.
    click(1, 10);
    EXPECT_EQ(view.activePage, tsDevice) << "without an alarm the cell is like any other";
    EXPECT_EQ(alarmPages, 1);
}

TEST_F(GridCommands, OnlyTheZoomMarkOfTheTagCellOpensAZoomWindowAndEnterNever) {
    // The unit and tag cells are set by hand because the zoom request takes them from the grid
    // cells.
    addDevice(6);
    window.setDeviceGridCell(7, 1, "ml/min");
    window.setDeviceGridCell(12, 1, "TAG1");
    // Only x strictly between 630 and 650 opens a zoom window. 630 and 650 themselves do not, and
    // neither does a click in another column.
    for (int x : {630, 640, 649, 650, 700, 60}) {
        zooms.clear();
        click(1, x);
        EXPECT_EQ(zooms.size(), x > 630 && x < 650 ? 1u : 0u) << x;
    }
    // A zoom click still goes on to switch the tabs, so the device page is active afterwards.
    click(1, 640);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_EQ(zooms[0],
              std::make_tuple(std::string("100001"), std::string("ml/min"), std::string("TAG1"), true));
    EXPECT_EQ(view.activePage, tsDevice) << "the tabs follow after the zoom window";
    zooms.clear();
    window.gridCurrentRow = 1;
    // Key code 13, the Enter key, and key 40 both go through the key handler and never open a zoom
    // window.
    commands.StringGridDeviceConnectionsKeyUp(13);
    commands.StringGridDeviceConnectionsKeyUp(40);
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(view.activePage, tsDevice);
}

TEST_F(GridCommands, EachKindGetsItsTabSetAndPage) {
    // Each case gives the tab set and page that a click on that kind's row must select. Type 2
    // gets its own set and page, and types 3, 4 and 6 open tsDevice.
    struct Case {
        int type;
        const TTabSheetSet* set;
        int page;
    };
    const CMainTabs& tabs = routine.Tabs();
    addDevice(2);
    addDevice(3);
    addDevice(4);
    addDevice(6);
    const Case cases[] = {{2, &tabs.TabSetTrelvan, tsDeviceTrelvan},
                          {3, &tabs.TabSetDravo3, tsDevice},
                          {4, &tabs.TabSetDravo, tsDevice},
                          {6, &tabs.TabSetDravo, tsDevice}};
    // The tuning-window callback is replaced with a no-op for these clicks.
    routine.OpenTuningWindow = [] {};
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        // The firmware menu is reset before each click, so only the type-3 row can leave it set.
        // Each click also selects its row, shows the graph button for every kind but type 2, and
        // clears the value filter once.
        view.firmwareMenu.reset();
        click(row, 60);
        EXPECT_EQ(routine.CurrentTabSet, c.set) << c.type;
        EXPECT_EQ(view.activePage, c.page) << c.type;
        EXPECT_EQ(comm.SelectedRow, row);
        EXPECT_EQ(view.graphButton, c.type != 2) << c.type;
        EXPECT_EQ(view.firmwareMenu.has_value(), c.type == 3) << c.type;
    }
    EXPECT_EQ(filterClears, 4);
}

TEST_F(GridCommands, AnExternalInstrumentKeepsTheTabsAndADeviceThatIsOffShowsTheConnectionPage) {
    // Row 1 (type 6) is clicked first so that a tab set is already chosen when the external row is
    // clicked.
    addDevice(6);
    addDevice(7);
    addDevice(5, false);
    click(1, 60);
    window.tabSwitches.clear();
    // Clicking the type-7 row gives one box with texts 104 and 103 and leaves the tab set chosen
    // by row 1.
    click(2, 60);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(104) + "\n");
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(routine.CurrentTabSet, &routine.Tabs().TabSetDravo) << "the tab set of before";

    window.tabSwitches.clear();
    view.pageChanges.clear();
    // Clicking a device that is off changes only the page, to tsConnection, and switches no tabs.
    click(3, 60);
    EXPECT_EQ(view.pageChanges, std::vector<int>{tsConnection});
    EXPECT_TRUE(window.tabSwitches.empty());
}

TEST_F(GridCommands, DuringARecordingAClickShowsTheOverviewWithoutChangingTheTabs) {
    addDevice(6);
    addDevice(3);
    click(1, 60);
    // A run state of 1 makes the click keep the current tab set even though row 2's device is a
    // type 3.
    routine.LoggerRunState = [] { return 1; };
    window.tabSwitches.clear();
    view.overviews.clear();
    view.activePage = tsDataLogger;
    // The device page is shown instead of the data logger page, the overview is built and the
    // clicked device is selected.
    click(2, 60);
    EXPECT_EQ(view.activePage, tsDevice);
    EXPECT_TRUE(window.tabSwitches.empty());
    EXPECT_EQ(routine.CurrentTabSet, &routine.Tabs().TabSetDravo);
    ASSERT_FALSE(view.overviews.empty()) << "the page routine ran";
    EXPECT_EQ(devices.selected, "100002");
}

TEST_F(GridCommands, AnEmptyGridShowsTheConnectionTabs) {
    // Row 1 has no device, so the click shows the connection tab set and page and still clears the
    // value filter once.
    view.activePage = tsDevice;
    click(1, 60);
    EXPECT_EQ(routine.CurrentTabSet, &routine.Tabs().TabSetConnection);
    EXPECT_EQ(view.activePage, tsConnection);
    EXPECT_EQ(filterClears, 1);
}

// ---------------------------------------------------------------- context menu

TEST_F(GridCommands, ThePopupsEntriesFollowTheDevicesStateAndKind) {
    // The three rows are a type-6 device that is on, one that is off, and a type-2 device that is
    // on. The three dialog hooks are set so that their entries can be enabled.
    addDevice(6, true);
    addDevice(6, false);
    addDevice(2, true);
    commands.hooks.ShowRegisterTool = [](const std::string&) {};
    commands.hooks.ShowModbusAddressDialog = [] {};
    commands.hooks.ShowTagNameDialog = [] {};
    struct Case {
        int row;
        int caption;
        bool on;
        bool addressVisible;
    };
    // The caption number depends only on whether the device is on: 780 when it is on and 78 when
    // it is off. Entries that need an answer from the device are enabled only when it is on. The
    // address and tag entries are hidden for the type-2 row.
    for (const Case& c : {Case{1, 780, true, true}, Case{2, 78, false, true}, Case{3, 780, true, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        TGridMenuState menu;
        window.gridCurrentRow = c.row;
        commands.pmStringGridDevicePopup(menu);
        EXPECT_EQ(menu.deviceEnabledCaption, c.caption);
        EXPECT_EQ(menu.registerToolEnabled, c.on);
        EXPECT_EQ(menu.registerToolVisible, c.on);
        EXPECT_EQ(menu.changeAddressEnabled, c.on);
        EXPECT_EQ(menu.addToReferenceEnabled, c.on);
        EXPECT_TRUE(menu.addToReferenceVisible);
        EXPECT_EQ(menu.changeAddressVisible, c.addressVisible);
        EXPECT_EQ(menu.tagNameVisible, c.addressVisible);
        EXPECT_EQ(menu.tagNameEnabled, c.on);
    }

    TGridMenuState menu;
    window.gridCurrentRow = 1;
    commands.pmStringGridDevicePopup(menu);
    // On a row with no device only the register tool entry is changed, to disabled, and the others
    // keep the values set by the popup for row 1.
    window.gridCurrentRow = 4; // no device
    commands.pmStringGridDevicePopup(menu);
    EXPECT_FALSE(menu.registerToolEnabled);
    EXPECT_TRUE(menu.changeAddressEnabled) << "the other entries keep what the last popup set";

    // With every hook cleared, the register tool, address and tag entries are disabled even for a
    // device that is on. Adding to the reference does not depend on a hook and stays enabled.
    commands.hooks = {};
    window.gridCurrentRow = 1;
    commands.pmStringGridDevicePopup(menu);
    EXPECT_FALSE(menu.registerToolEnabled) << "no register tool yet";
    EXPECT_FALSE(menu.changeAddressEnabled);
    EXPECT_FALSE(menu.tagNameEnabled);
    EXPECT_TRUE(menu.addToReferenceEnabled);
}

TEST_F(GridCommands, SwitchingADeviceOffAndOnEndsInStateThreeWithTheTabsOnTheHighlightedDevice) {
    // The hourglass count is taken before the two switches so that only the hourglasses they show
    // are counted.
    auto device = addDevice(6);
    comm.SetCommState(3);
    window.gridCurrentRow = 1;
    const int hourglasses = screen.hourglassOnCount();
    commands.MnuDeviceEnabledClick();
    EXPECT_FALSE(device->getDeviceIsOn());
    EXPECT_EQ(cell(0, 1), "off");
    ASSERT_FALSE(view.pageChanges.empty());
    // While the device is off, every page change goes to tsConnection.
    for (int page : view.pageChanges)
        EXPECT_EQ(page, tsConnection) << "an instrument that is off";
    view.pageChanges.clear();
    commands.MnuDeviceEnabledClick();
    EXPECT_TRUE(device->getDeviceIsOn());
    EXPECT_EQ(cell(0, 1), "on");
    // Switching it back on passes through tsConnection first and ends on tsDevice with the
    // matching tab set. The comm state ends at 3, and at least two hourglasses were shown across
    // both switches.
    ASSERT_FALSE(view.pageChanges.empty());
    EXPECT_EQ(view.pageChanges.front(), tsConnection);
    EXPECT_EQ(view.pageChanges.back(), tsDevice) << "switched on, its overview shows";
    EXPECT_EQ(routine.CurrentTabSet, &routine.Tabs().TabSetDravo);
    EXPECT_EQ(comm.GetCommState(), 3);
    EXPECT_GE(screen.hourglassOnCount() - hourglasses, 2);

    window.gridCurrentRow = 2; // no device: nothing but the state
    // On a row without a device the click still moves the state from 8 to 3.
    comm.SetCommState(8);
    commands.MnuDeviceEnabledClick();
    EXPECT_EQ(comm.GetCommState(), 3);
}

// While a recording holds the instruments, neither switch goes through: the run takes only instruments
// that are on, at its Start and when it resumes. One box says so; nothing is asked of the instrument.
TEST_F(GridCommands, WhileARecordingHoldsTheInstrumentsNoneIsSwitchedOffOrOn) {
    // The recording is simulated by claiming the instruments for the data logger. The claim is
    // released in a destructor so that a failing ASSERT cannot leave it claimed for later tests.
    auto device = addDevice(6);
    comm.SetCommState(3);
    window.gridCurrentRow = 1;
    struct Held {
        Held() { CInstrumentOwners::Instance().Claim(EInstrumentHolder::DataLogger); }
        ~Held() { CInstrumentOwners::Instance().Clear(); }
    } held;
    // Whether the device starts on or off, the switch is refused: the device's state does not
    // change, it receives no call, and exactly one box with text 2253 appears.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        device->setDeviceIsOn(on);
        device->clearCalls();
        screen.clear();
        commands.MnuDeviceEnabledClick();
        EXPECT_EQ(device->getDeviceIsOn(), on);
        EXPECT_TRUE(device->calls().empty()) << ::testing::PrintToString(device->calls());
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].text, GetText(2253));
    }
    // Once the claim is cleared, the same click switches the device off.
    CInstrumentOwners::Instance().Clear();
    device->setDeviceIsOn(true);
    commands.MnuDeviceEnabledClick();
    EXPECT_FALSE(device->getDeviceIsOn()) << "once the recording gave them back";
}

TEST_F(GridCommands, RemoveAsksNothingRebuildsTheGridAndEndsInStateThree) {
    // Removing the row-1 device shows no box, removes it once from the list and the window, sets
    // the search controls idle and leaves the former row-2 device in row 1.
    addDevice(6);
    addDevice(4);
    comm.SetCommState(3);
    window.gridCurrentRow = 1;
    gridClicks = 0;
    view.activePage = tsParameter;
    commands.popupMnuRemoveDeviceClick();
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(devices.removed, (std::vector<std::pair<std::string, bool>>{{"100001", true}}));
    EXPECT_EQ(window.searchControlsIdle, std::vector<bool>{true});
    EXPECT_EQ(cell(2, 1), "100002");
    // There is only one counted click because the command's own click goes straight to the
    // handler, not through the hook. The device page is then shown and the state is 3.
    EXPECT_EQ(gridClicks, 1) << "the rebuild's click; the command clicks once more itself";
    EXPECT_EQ(view.activePage, tsDevice);
    EXPECT_EQ(comm.GetCommState(), 3);

    // When the list's removal throws, the error leaves the command, but the state is still moved
    // from 8 to 3.
    devices.onRemove = [] { throw std::runtime_error("settings file"); };
    comm.SetCommState(8);
    EXPECT_THROW(commands.popupMnuRemoveDeviceClick(), std::runtime_error);
    EXPECT_EQ(comm.GetCommState(), 3);
}

TEST_F(GridCommands, TheMenusCommandsReachTheirWindowsAndTheFilter) {
    addDevice(6);
    window.gridCurrentRow = 1;
    std::vector<std::string> calls;
    // Each hook records its call, so the order and the arguments can be checked at once. The
    // register tool gets the selected device's serial, and the filter modes follow the order
    // medium 1, slow 2, off 0.
    commands.hooks.ShowRegisterTool = [&](const std::string& serial) { calls.push_back("tool " + serial); };
    commands.hooks.ShowModbusAddressDialog = [&] { calls.push_back("address"); };
    commands.hooks.ShowTagNameDialog = [&] { calls.push_back("tag"); };
    commands.hooks.SetFilterMode = [&](int mode) { calls.push_back("filter " + std::to_string(mode)); };
    commands.MenuItemDatei_RegisterToolClick();
    commands.popupMnuChangeModbusAddressClick();
    commands.mnuTagNameChangeClick();
    commands.popupMnuFilterMediumClick();
    commands.popupMnuFilterSlowClick();
    commands.popupMnuFilterOffClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"tool 100001", "address", "tag", "filter 1", "filter 2",
                                               "filter 0"}));
}

// ---------------------------------------------------------------- drawing

TEST_F(GridCommands, CellsLookSelectedOffOrPlainAndCarryTheirMarks) {
    // Row 1 is in alarm and is the current row, row 2 is off, and row 3 is the polled row. Row 3's
    // column 0 is set to "on-" so that the polling mark can be checked.
    auto alarmed = addDevice(6);
    addDevice(6, false);
    addDevice(6);
    alarmed->setAlarmActive(true);
    window.gridCurrentRow = 1;
    comm.PolledRow = 3;
    window.setDeviceGridCell(0, 3, "on-");

    struct Case {
        int column;
        int row;
        EGridColour background;
        EGridColour text;
    };
    // The selected row's column 0 is highlighted. A device that is off has grey text, with red
    // text in its column 0. Other cells, the header included, are plain grid and text.
    const Case plain[] = {{0, 1, EGridColour::Highlight, EGridColour::HighlightText},
                          {5, 2, EGridColour::Grid, EGridColour::Grey},
                          {0, 2, EGridColour::Grid, EGridColour::Red},
                          {5, 3, EGridColour::Grid, EGridColour::Text},
                          {3, 0, EGridColour::Grid, EGridColour::Text}};
    for (const Case& c : plain) {
        const TGridCellLook look = commands.CellLook(c.column, c.row);
        EXPECT_EQ(look.background, c.background) << c.column << "," << c.row;
        EXPECT_EQ(look.text, c.text) << c.column << "," << c.row;
    }
    window.gridCurrentRow = 2;
    // When the current row's device is off, its column 0 gets a light cyan background with red
    // text, and its other cells stay grey.
    EXPECT_EQ(commands.CellLook(0, 2).background, EGridColour::LightCyan);
    EXPECT_EQ(commands.CellLook(0, 2).text, EGridColour::Red);
    EXPECT_EQ(commands.CellLook(4, 2).text, EGridColour::Grey);

    auto pictures = [&](int column, int row) {
        std::vector<EGridMark> marks;
        for (const TGridMark& mark : commands.CellLook(column, row).marks)
            marks.push_back(mark.picture);
        return marks;
    };
    // Row 1's column 0 carries the alarm mark first, then the polling mark. While the polled row's
    // cell reads "on-", row 2 also gets the polling mark. A tag cell gets the zoom mark, but the
    // header row does not.
    EXPECT_EQ(pictures(0, 1), (std::vector<EGridMark>{EGridMark::Alarm, EGridMark::Polling}));
    EXPECT_EQ(pictures(0, 2), std::vector<EGridMark>{EGridMark::Polling}) << "judged by the polled row";
    EXPECT_EQ(pictures(12, 2), std::vector<EGridMark>{EGridMark::Zoom});
    EXPECT_TRUE(pictures(12, 0).empty()) << "not in the header";
    EXPECT_TRUE(pictures(5, 1).empty());
    // With the polled row's cell reading "on ", row 3's column 0 has no mark but its tag cell
    // keeps the zoom mark.
    window.setDeviceGridCell(0, 3, "on ");
    EXPECT_EQ(pictures(0, 3), std::vector<EGridMark>{}) << "the polling mark blinks with the polled row";
    EXPECT_EQ(pictures(12, 3), std::vector<EGridMark>{EGridMark::Zoom});
    // After the polled row's cell is set to "off", row 1's tag cell shows no zoom mark.
    window.setDeviceGridCell(0, 3, "off");
    EXPECT_TRUE(pictures(12, 1).empty());
    // The alarm mark is placed with the offsets 2, 1, 0 and 0 for left, top, right and bottom.
    const TGridMark alarm = commands.CellLook(0, 1).marks[0];
    EXPECT_EQ(std::make_tuple(alarm.left, alarm.top, alarm.right, alarm.bottom), std::make_tuple(2, 1, 0, 0));
}

} // namespace

} // namespace shell_CDeviceGridCommands_test
