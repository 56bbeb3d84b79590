// The main window's tabs: the tab sets, the veto before a page change, the balloon of a page shown for
// a switched-off device, the page routine with its frames and the overview, the graph controls and
// the tuning window with the communication timer.

#include "shell/CPageRoutine.h"

#include "ShellTestTexts.h"
#include "comm/enumOrderID.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "shell/CSetpointEntry.h"
#include "shell/IPollView.h"
#include "shell/SProjectManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakePageRoutineView.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/QuietViews.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <stdexcept>
#include <string>
#include <vector>

namespace shell_CPageRoutine_test {

namespace {

// The grid's side of polling, keeping the overview's texts it was given, and an empty set-point field.
class NullPollViewAndField : public NullPollView, public ISetpointField {
public:
    void setOverviewText(const std::string& field, const std::string& text) override { texts[field] = text; }
    std::map<std::string, std::string> texts;
    std::string text() const override { return ""; }
    void setText(const std::string&) override {}
    void focusAndSelectAll() override {}
    void markUnconfirmed(bool) override {}
};

class PageRoutine : public ::testing::Test {
protected:
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        SetDecimalSeparator('.');
        const char* names[] = {"adjust", "logger", "parameter", "mixer"};
        for (int i = 0; i < 4; ++i) {
            const std::string name = names[i];
            routine.Frames[static_cast<std::size_t>(i)] = {
                [this, i] { return visible[static_cast<std::size_t>(i)]; },
                [this, i, name] {
                    visible[static_cast<std::size_t>(i)] = true;
                    log.push_back("show " + name);
                },
                [this, i, name] {
                    visible[static_cast<std::size_t>(i)] = false;
                    log.push_back("hide " + name);
                }};
        }
        routine.Setpoints = &setpoints;
        routine.Poll = &poll;
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    // A device in grid row 1, selected.
    std::shared_ptr<ScriptedDevice> addDevice(int type, bool on = true) {
        return addDeviceAt(1, "123456", type, on);
    }
    // A device in that grid row, selected as the grid's click selects it.
    std::shared_ptr<ScriptedDevice> addDeviceAt(int row, const std::string& serial, int type,
                                                bool on = true) {
        auto device = std::make_shared<ScriptedDevice>(serial, 2 + row, type);
        device->setDeviceIsOn(on);
        device->controller = true;
        devices.list.push_back({serial, 2 + row, type, true, device});
        devices.selected = serial;
        window.setDeviceGridCell(0, row, on ? "on" : "off");
        window.setDeviceGridCell(2, row, serial);
        window.gridCurrentRow = row;
        comm.SelectedRow = row;
        return device;
    }
    bool failureBoxShown() const {
        for (const auto& box : screen.boxes())
            if (box.text == GetText(105) + "\n" + GetText(106))
                return true;
        return false;
    }

    // The tabs shown after the last hide-all, in the order they were shown.
    std::vector<int> shownTabs() const {
        std::vector<int> shown;
        for (const auto& [sheet, visible] : window.tabSwitches) {
            if (!visible)
                shown.clear();
            else
                shown.push_back(sheet);
        }
        return shown;
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeShellDeviceList devices;
    CInstrumentOwners owners;
    CCommStateMachine comm{window, devices, owners};
    NullPollViewAndField pollView;
    CPollScheduler poll{comm, window, devices, pollView};
    CSetpointEntry setpoints{window, devices, owners, pollView};
    FakePageRoutineView view;
    CPageRoutine routine{window, devices, comm, view};
    std::array<bool, 4> visible{};
    std::vector<std::string> log;
};

TEST_F(PageRoutine, EachTabSetShowsItsPagesInOrderAndActivatesTheAskedPageOrItsFirst) {
    const CMainTabs& tabs = routine.Tabs();
    struct Case {
        const TTabSheetSet* set;
        int pageToActivate;
        std::vector<int> shown;
        int active;
    };
    const Case cases[] = {
        {&tabs.TabSetConnection, 1, {1}, 1},           {&tabs.TabSetDravo3, 2, {1, 2, 6, 7, 8, 5}, 2},
        {&tabs.TabSetDravo, 8, {1, 2, 6, 7, 8, 5}, 8}, {&tabs.TabSetDravo, 7, {1, 2, 6, 7, 8, 5}, 1},
        {&tabs.TabSetTrelvan, 3, {1, 3, 6, 7}, 3},     {&tabs.TabSetTrelvan, 6, {1, 3, 6, 7}, 1},
    };
    for (const Case& c : cases) {
        window.tabSwitches.clear();
        routine.CurrentTabSet = c.set;
        routine.PageToActivate = c.pageToActivate;
        routine.ShowTabSet();
        EXPECT_EQ(shownTabs(), c.shown);
        EXPECT_EQ(window.tabSwitches.size(), 9u + c.shown.size()) << "every tab hidden first";
        EXPECT_EQ(view.activePage, c.active);
    }
    EXPECT_EQ(view.repaints, 6);
}

TEST_F(PageRoutine, LeavingTheLoggerOrMixerPageAsksThatTabAndItsCancelKeepsThePage) {
    struct Case {
        int page;
        std::function<bool()> CPageRoutine::*ask;
    };
    for (const Case c : {Case{tsDataLogger, &CPageRoutine::LoggerMayLeave},
                         Case{tsMixer, &CPageRoutine::MixerMayLeave}}) {
        SCOPED_TRACE(c.page);
        bool mayLeave = false;
        int asked = 0;
        routine.LoggerMayLeave = nullptr;
        routine.MixerMayLeave = nullptr;
        routine.*c.ask = [&] {
            ++asked;
            return mayLeave;
        };
        view.activePage = c.page;
        EXPECT_FALSE(routine.pcCtrlChanging());
        EXPECT_EQ(view.activePage, c.page);
        mayLeave = true;
        EXPECT_TRUE(routine.pcCtrlChanging());
        view.activePage = tsParameter;
        EXPECT_TRUE(routine.pcCtrlChanging()) << "only leaving that page asks";
        EXPECT_EQ(asked, 2);

        // Hiding the page by the routine itself (a device failure shows the connection tabs) asks
        // nothing.
        routine.ActivatePage(tsConnection);
        EXPECT_EQ(asked, 2);
    }
}

TEST_F(PageRoutine, ATabClickedIsTakenByWhichTabItIsOnceTheLoggersQuestionIsAnswered) {
    struct Case {
        const char* name;
        bool leave;
        // The tabs hidden once the question is answered (a recording that ended behind it gave its tabs
        // back: none).
        std::set<int> hiddenAfter;
        int active;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"the run ended behind the question: the tab clicked", true, {}, tsDevice, {"hide logger"}},
        {"the tab clicked left the row behind the question: the logger's page", true, {tsDevice}, tsDataLogger, {}},
        {"the question cancelled", false, {}, tsDataLogger, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        visible = {false, true, false, false};
        view.activePage = tsDataLogger;
        view.hiddenPages = {tsConnection, tsJustieren, tsMixer, tsParameter};
        int asked = 0;
        routine.LoggerMayLeave = [&] {
            ++asked;
            view.hiddenPages = c.hiddenAfter;
            return c.leave;
        };
        routine.TabClicked(tsDevice);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(view.activePage, c.active);
        EXPECT_EQ(log, c.log);
    }
    routine.TabClicked(tsDataLogger);
    EXPECT_TRUE(log.empty()) << "the active page's own tab changes nothing";
}

TEST_F(PageRoutine, AChangeIsRefusedForADeviceThatIsOffAndWhileAPageTransfers) {
    EXPECT_TRUE(routine.pcCtrlChanging()) << "a row without a device does not refuse";
    addDevice(6, false);
    view.activePage = 2;
    EXPECT_FALSE(routine.pcCtrlChanging());
    EXPECT_EQ(view.activePage, 1);
    devices.list[0].device->setDeviceIsOn(true);
    SProjectManager::GetInstance()->SetBusy(true);
    view.activePage = 2;
    EXPECT_FALSE(routine.pcCtrlChanging());
    EXPECT_EQ(view.activePage, 2) << "the busy mark keeps the page";
    SProjectManager::GetInstance()->SetBusy(false);
    EXPECT_TRUE(routine.pcCtrlChanging());

    const auto balloons = screen.balloons();
    ASSERT_EQ(balloons.size(), 2u);
    for (const auto& balloon : balloons) {
        EXPECT_EQ(balloon.anchor, "pcCtrl");
        EXPECT_EQ(balloon.heading, GetText(91));
        EXPECT_EQ(balloon.showMs, 5000);
        EXPECT_EQ(balloon.icon, BalloonIcon::Error);
    }
    EXPECT_EQ(balloons[0].text, GetText(647));
    EXPECT_EQ(balloons[1].text, GetText(622));
}

TEST_F(PageRoutine, TheParameterAndLoggerPagesWarnWhenShownForADeviceThatIsOff) {
    addDevice(6, false);
    for (int page : {tsParameter, tsDataLogger, tsDevice, tsMixer})
        routine.PageShown(page);
    const auto balloons = screen.balloons();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[0].anchor, "tsParameter");
    EXPECT_EQ(balloons[1].anchor, "tsDataLogger");
    EXPECT_EQ(balloons[1].text, GetText(647));
    window.setDeviceGridCell(0, 1, "on");
    routine.PageShown(tsParameter);
    EXPECT_EQ(screen.balloons().size(), 2u);
}

TEST_F(PageRoutine, ATabChangeHidesTheVisibleFramesEnablesTheGridAndShowsThePagesFrame) {
    visible = {true, false, false, true};
    view.activePage = tsParameter;
    routine.pcCtrlTabChange();
    EXPECT_EQ(routine.PageToActivate, tsParameter);
    EXPECT_EQ(log, (std::vector<std::string>{"hide adjust", "hide mixer", "show parameter"}));
    EXPECT_EQ(window.gridEnabled, std::vector<bool>{true});
    const std::vector<std::pair<int, std::vector<std::string>>> steps{
        {tsMixer, {"hide parameter", "show mixer"}},
        {tsJustieren, {"hide mixer", "show adjust"}},
        {tsDataLogger, {"hide adjust", "show logger"}},
        {tsConnection, {"hide logger"}},
    };
    for (const auto& [page, expected] : steps) {
        log.clear();
        routine.ActivatePage(page);
        EXPECT_EQ(log, expected) << page;
    }
}

TEST_F(PageRoutine, AFailingFrameShowsOneBoxAndTheRoutineStopsThere) {
    routine.Frames[CPageRoutine::kParameter].show = [] { throw std::runtime_error("no reply"); };
    routine.ActivatePage(tsParameter);
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetText(105) + "\n" + GetText(106));
    EXPECT_EQ(boxes[0].caption, GetText(91)) << "an error's caption, not a set-point entry's";
}

TEST_F(PageRoutine, TheOverviewSetsThePressureStateForTheSetpointEntryAndPollingAlike) {
    auto device = addDevice(6);
    device->pressureController = true;
    device->values = {
        {ControlMode, "5"}, {Press_Scale_max, "8"}, {Press_Scale_min, "1"}, {Press_PressUnit, "bar"}};
    view.activePage = tsConnection;
    routine.ActivatePage(tsDevice);
    EXPECT_EQ(view.activePage, tsDevice);
    ASSERT_EQ(view.overviews.size(), 3u)
        << "the reset, the fields emptied for a new instrument, then its values";
    EXPECT_FALSE(view.overviews[0].hasDevice);
    EXPECT_EQ(view.overviews[1].unit, std::optional<std::string>(""));
    EXPECT_EQ(view.overviews[2].unit, std::optional<std::string>("bar"));
    EXPECT_TRUE(setpoints.PressureMode);
    EXPECT_FLOAT_EQ(setpoints.PressScaleMax, 8.0f);
    EXPECT_FLOAT_EQ(setpoints.PressScaleMin, 1.0f);
    EXPECT_TRUE(poll.PressureMode);

    // A read that fails leaves pressure mode off: the entry must not scale a flow as a pressure.
    device->hook = [](const std::string& call) {
        if (call == "getInt 39")
            throw std::runtime_error("no reply");
    };
    routine.ActivatePage(tsDevice);
    EXPECT_FALSE(setpoints.PressureMode);
    EXPECT_FALSE(poll.PressureMode);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
}

TEST_F(PageRoutine, TheGraphControlsNeedADeviceNoRecordingAndTheTuningWindow) {
    routine.UpdateGraphControls();
    EXPECT_EQ(view.graphButton, false);
    addDevice(6);
    routine.UpdateGraphControls();
    EXPECT_EQ(view.graphButton, false) << "no tuning window yet";
    EXPECT_EQ(view.graphMenu, false);
    routine.OpenTuningWindow = [] {};
    routine.UpdateGraphControls();
    EXPECT_EQ(view.graphButton, true);
    EXPECT_EQ(view.graphMenu, true);
    int runState = 1;
    routine.LoggerRunState = [&] { return runState; };
    routine.UpdateGraphControls();
    EXPECT_EQ(view.graphButton, false);
    runState = 3;
    routine.UpdateGraphControls();
    EXPECT_EQ(view.graphButton, true);
}

TEST_F(PageRoutine, WhileAParameterSetIsOnItsWayTheTuningWindowNeitherOpensNorTurnsThePage) {
    addDevice(6);
    comm.SetCommState(8);
    bool opened = false;
    routine.OpenTuningWindow = [&] { opened = true; };
    view.activePage = tsParameter;
    SProjectManager::GetInstance()->SetBusy(true);
    routine.OpenGraphWindow();
    SProjectManager::GetInstance()->SetBusy(false);
    EXPECT_FALSE(opened);
    EXPECT_EQ(view.activePage, tsParameter);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(622));
}

// The main menu's graph entry is there whatever page shows: for an instrument that is off it opens no
// window (which would read and write it) and gives what a tab click on it gives.
TEST_F(PageRoutine, TheGraphEntryOpensNoWindowForAnInstrumentThatIsOff) {
    std::shared_ptr<ScriptedDevice> device = addDevice(6, false);
    comm.SetCommState(3);
    bool opened = false;
    routine.OpenTuningWindow = [&] { opened = true; };
    view.activePage = tsDevice;
    routine.OpenGraphWindow();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(device->calls().empty()) << ::testing::PrintToString(device->calls());
    EXPECT_EQ(view.activePage, tsConnection);
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(647));
    EXPECT_TRUE(screen.boxes().empty());
}

// Whoever switched the selected row's instrument off behind a page (the port's line-gone box in an
// operation, a page's timer), the page goes once polling runs again: the connection page with a tab
// click's balloon, once; nothing for an instrument that is on or a page that is the connection page
// already.
TEST_F(PageRoutine, APageLeftShowingForAnInstrumentSwitchedOffGoesOncePollingRunsAgain) {
    std::shared_ptr<ScriptedDevice> device = addDevice(6);
    for (int page : {tsDevice, tsParameter, tsJustieren, tsDataLogger, tsMixer}) {
        SCOPED_TRACE(page);
        device->setDeviceIsOn(true);
        view.activePage = page;
        screen.clear();
        const std::size_t balloons = screen.balloons().size();
        routine.LeavePageOfAnInstrumentThatIsOff();
        EXPECT_EQ(view.activePage, page) << "the instrument is on";

        device->setDeviceIsOn(false);
        routine.LeavePageOfAnInstrumentThatIsOff();
        EXPECT_EQ(view.activePage, tsConnection);
        routine.LeavePageOfAnInstrumentThatIsOff();
        ASSERT_EQ(screen.balloons().size(), balloons + 1) << "once";
        EXPECT_EQ(screen.balloons().back().text, GetText(647));
        EXPECT_TRUE(screen.boxes().empty());
        EXPECT_TRUE(device->callsStartingWith("get").empty()) << "nothing asked of it";
    }
}

TEST_F(PageRoutine, TheTuningWindowRunsWithTheTimerOffThenTheStatesRuleSetsItAgain) {
    routine.OpenTuningWindow = [] { FAIL() << "no device: no window"; };
    routine.OpenGraphWindow();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(852));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(194));

    addDevice(6);
    comm.SetCommState(3);
    std::vector<bool> timerInWindow;
    routine.OpenTuningWindow = [&] { timerInWindow.push_back(window.timerEnabled); };
    view.activePage = tsConnection;
    routine.OpenGraphWindow();
    EXPECT_EQ(timerInWindow, std::vector<bool>{false});
    EXPECT_EQ(view.activePage, tsDevice) << "the overview afterwards";
    EXPECT_TRUE(window.timerEnabled) << "state 3";

    owners.Claim(EInstrumentHolder::DataLogger);
    routine.OpenGraphWindow();
    EXPECT_FALSE(window.timerEnabled) << "a recording holds the instruments";
    owners.Release(EInstrumentHolder::DataLogger);

    routine.OpenTuningWindow = [] { throw std::runtime_error("window failed"); };
    EXPECT_THROW(routine.OpenGraphWindow(), std::runtime_error);
    EXPECT_TRUE(window.timerEnabled) << "also when the window fails";
}

// After the tuning window the instrument is read at once and the overview is filled; an instrument
// that is off by then (the window met its line gone, or the reads after it do: a gone line, the port's
// limit of missed replies however many readings it takes) gets a tab click's balloon and the
// connection page, never the page routine's failure box, which stays for a failure that is no lost
// line. A missed reply the next reading answers switches nothing off.
TEST_F(PageRoutine, AfterTheTuningWindowAnInstrumentThatIsOffGetsTheConnectionPageNotAFailureBox) {
    struct Case {
        const char* name;
        bool offInTheWindow;
        // What the n-th read after the window (from 0) throws, if anything.
        std::function<void(int)> readThrows;
        bool endsOff;
        bool failureBox;
    };
    const auto first = [](std::function<void()> failure) {
        return [failure](int reading) {
            if (reading == 0)
                failure();
        };
    };
    const Case cases[] = {
        {"switched off in the window", true, nullptr, true, false},
        {"the line found gone", false, first([] { throw CExceptions("gone", "CSerial", "here", 1, 3); }),
         true, false},
        {"the port's limit of missed replies", false, first([] { throw 10000; }), true, false},
        {"a missed reply", false, first([] { throw CExceptions::LineFault("silent", "CSerial", "here", 1); }),
         false, false},
        {"silent until the port's limit", false,
         [](int reading) {
             if (reading < 10)
                 throw CExceptions::LineFault("silent", "CSerial", "here", 1);
             if (reading == 10)
                 throw 10000;
         },
         true, false},
        {"a refusal of the overview's read", false,
         [](int reading) {
             if (reading == 1)
                 throw CExceptions("refused", "CDeviceDravo6", "here", 1, 0);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.list.clear();
        screen.clear();
        const std::size_t balloonsBefore = screen.balloons().size();
        const auto device = addDevice(6);
        comm.SetCommState(3);
        view.activePage = tsDevice;
        routine.OpenTuningWindow = [&] {
            if (c.offInTheWindow)
                device->setDeviceIsOn(false);
        };
        int reading = 0;
        device->hook = [&](const std::string&) {
            if (c.readThrows)
                c.readThrows(reading++);
        };
        routine.OpenGraphWindow();
        device->hook = nullptr;
        EXPECT_EQ(!device->getDeviceIsOn(), c.endsOff);
        bool failureBox = false;
        for (const auto& box : screen.boxes())
            failureBox = failureBox || box.text == GetText(105) + "\n" + GetText(106);
        EXPECT_EQ(failureBox, c.failureBox);
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        if (c.endsOff) {
            EXPECT_EQ(view.activePage, tsConnection);
            ASSERT_EQ(screen.balloons().size(), balloonsBefore + 1);
            EXPECT_EQ(screen.balloons().back().text, GetText(647));
            EXPECT_EQ(screen.balloons().back().anchor, "pcCtrl");
        } else {
            EXPECT_EQ(view.activePage, tsDevice);
            EXPECT_EQ(screen.balloons().size(), balloonsBefore);
        }
        EXPECT_TRUE(window.timerEnabled);
    }
}

// A page change judges the instrument after the question it asked, and what its reads met as an
// instrument's timer judges it: a missed reading is quiet (a refill after an operation the instrument
// confirmed reports no failure), a gone line or an instrument that stopped answering switches it off
// with its one message, and an instrument that is off by then gets a tab click's balloon and the
// connection page, without a request. The failure box stays for a failure that is no lost line.
TEST_F(PageRoutine, APageChangeJudgesTheInstrumentAfterItsQuestionAndWhatItsReadsMeet) {
    const auto throwing = [](std::function<void()> failure) {
        return [failure](const std::string& call) {
            if (call.rfind("get", 0) == 0)
                failure();
        };
    };
    struct Case {
        const char* name;
        // The overview's tab clicked on the logger's page, whose save question is answered No;
        // otherwise the overview refilled as after an operation or a click on the row.
        bool fromTheLoggersQuestion;
        // What happens while the question is open: the line pulled out, the port's box OKed and the
        // instrument switched off behind it.
        bool switchedOffDuringTheQuestion;
        std::function<void(const std::string&)> reads;
        bool endsOff;
        bool failureBox;
    };
    const Case cases[] = {
        {"the line pulled while the logger's question is open", true, true, nullptr, true, false},
        {"the logger's question answered on a sound line", true, false, nullptr, false, false},
        {"a missed reading in the refill", false, false,
         throwing([] { throw CExceptions::LineFault("silent", "CSerial", "here", 1); }), false, false},
        {"the line found gone by the refill", false, false,
         throwing([] { throw CExceptions("gone", "CSerial", "here", 1, 3); }), true, false},
        {"the port's limit of missed replies met by the refill", false, false, throwing([] { throw 10000; }),
         true, false},
        {"a refusal of the refill's read", false, false,
         throwing([] { throw CExceptions("refused", "CDeviceDravo6", "here", 1, 0); }), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.list.clear();
        screen.clear();
        log.clear();
        const std::size_t balloonsBefore = screen.balloons().size();
        const auto device = addDevice(6);
        if (c.fromTheLoggersQuestion) {
            visible = {false, true, false, false};
            view.activePage = tsDataLogger;
            routine.LoggerMayLeave = [&] {
                if (c.switchedOffDuringTheQuestion) {
                    device->setDeviceIsOn(false);
                    window.setDeviceGridCell(0, 1, "off");
                }
                return true;
            };
            routine.TabClicked(tsDevice);
        } else {
            view.activePage = tsDevice;
            device->hook = c.reads;
            routine.ActivatePage(tsDevice);
            device->hook = nullptr;
        }
        EXPECT_EQ(!device->getDeviceIsOn(), c.endsOff);
        EXPECT_EQ(failureBoxShown(), c.failureBox) << screen.boxes().size() << " boxes";
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        // One message at most: the switch-off's (where no port's box told the loss before), or the
        // failure box.
        EXPECT_LE(screen.boxes().size(), 1u);
        if (!c.endsOff && !c.failureBox) {
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
        }
        if (c.endsOff) {
            EXPECT_EQ(view.activePage, tsConnection);
            EXPECT_EQ(screen.balloons().size(), balloonsBefore + 1);
            if (screen.balloons().size() > balloonsBefore) {
                EXPECT_EQ(screen.balloons().back().text, GetText(647));
                EXPECT_EQ(screen.balloons().back().anchor, "pcCtrl");
            }
        } else {
            EXPECT_EQ(view.activePage, tsDevice);
            EXPECT_EQ(screen.balloons().size(), balloonsBefore);
        }
        if (c.switchedOffDuringTheQuestion) {
            EXPECT_TRUE(device->callsStartingWith("get").empty()) << "an instrument that is off was read";
            EXPECT_EQ(log, std::vector<std::string>{"hide logger"})
                << "the logger's page left as its No said";
        }
    }
}

// The overview shows one instrument: the fields its reads fill start empty for another instrument, so
// a fill that stops part-way shows nothing of the instrument shown before, and the fields polling
// fills come from the selected row's grid texts. A refill of the same instrument keeps what was read of
// it.
TEST_F(PageRoutine, TheOverviewNeverShowsAnotherInstrumentsValuesUnderTheSelectedRow) {
    const auto first = addDeviceAt(1, "300109", 4);
    first->values = {{SoftwareVersion, "1100"}, {TagName, "Linie A"}, {FlowEinheit, "ln/min"}};
    window.setDeviceGridCell(5, 1, "12.5");
    routine.ActivatePage(tsDevice);
    ASSERT_EQ(view.overviews.back().tagName, " Linie A");
    ASSERT_EQ(pollView.texts["txtDeviceInformationSerialNumber"], "300109");

    const auto second = addDeviceAt(2, "600010", 6);
    second->hook = [](const std::string&) { throw CExceptions::LineFault("silent", "CSerial", "here", 1); };
    window.setDeviceGridCell(5, 2, "3.25");
    view.overviews.clear();
    routine.ActivatePage(tsDevice);
    EXPECT_TRUE(screen.boxes().empty()) << "a missed reading is quiet";
    ASSERT_FALSE(view.overviews.empty());
    const TOverviewValue& shown = view.overviews.back();
    EXPECT_TRUE(shown.hasDevice);
    EXPECT_EQ(shown.software, "");
    EXPECT_EQ(shown.hardware, "");
    EXPECT_EQ(shown.tagName, "");
    EXPECT_EQ(shown.setpoint, "");
    EXPECT_EQ(shown.unit, std::optional<std::string>(""));
    EXPECT_FALSE(shown.controllerGroup);
    EXPECT_EQ(pollView.texts["txtDeviceInformationSerialNumber"], "600010");
    EXPECT_EQ(pollView.texts["txtDeviceInformationFlow"], "3.25");

    second->hook = nullptr;
    second->values = {{TagName, "Linie B"}};
    routine.ActivatePage(tsDevice);
    ASSERT_EQ(view.overviews.back().tagName, " Linie B");
    second->hook = [](const std::string&) { throw CExceptions::LineFault("silent", "CSerial", "here", 1); };
    view.overviews.clear();
    routine.ActivatePage(tsDevice);
    for (const TOverviewValue& value : view.overviews)
        EXPECT_FALSE(value.hasDevice) << "its own values were emptied";
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace shell_CPageRoutine_test
