/*
 * Tests the project manager singleton against fake main-window and screen services, reading back
 * what the fakes recorded: status texts, comm states, tab switches, message boxes, opened
 * documents and monitor windows. Most tests create a FakeMainWindowServices before calling the
 * manager, because without it GetGuiState throws. The fixture deletes the manager and language
 * singletons around every test so no state carries over, and it installs a program text table in a
 * temporary program folder so numbered texts can be looked up. The address-change tests pass the
 * address read and the address write as lambdas, which script replies, refusals and thrown errors.
 */
#include "shell/SProjectManager.h"

#include "ShellTestTexts.h"
#include "comm/TComMonitor.h"
#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "shell/CMainTabs.h"
#include "foundation/IShellDeviceList.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell_SProjectManager_test {

namespace {

class SProjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleting before each test gives every test a fresh manager, so the busy mark or a gui
        // state set by an earlier test cannot be seen.
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        // Installs the text table into the temporary folder so GetText(n), used both in the
        // expectations and for the manager's boxes, finds its texts.
        InstallProgramTextTable(program, table);
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    // Declared before program, so it is built first; members initialise in declaration order.
    std::string table = ProgramTextTable();
    TempProgramFolder program;
};

} // namespace

TEST_F(SProjectManagerTest, OneInstanceWithOneProgramState) {
    FakeMainWindowServices window;
    window.settings.fromText("[Programm]\nVerzeichnis=/opt/tarvo/\n");
    SProjectManager* first = SProjectManager::GetInstance();
    EXPECT_EQ(SProjectManager::GetInstance(), first);
    CGuiState* state = first->GetGuiState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(first->GetGuiState(), state);
    EXPECT_EQ(state->getProgramFolder(), "/opt/tarvo/");
    // A change made through one pointer and read back through a fresh GetInstance shows that every
    // call shares one CGuiState.
    state->setState(2);
    EXPECT_EQ(SProjectManager::GetInstance()->GetGuiState()->getState(), 2);
}

TEST_F(SProjectManagerTest, StatusTextAndCommStateReachTheMainWindow) {
    FakeMainWindowServices window;
    SProjectManager::GetInstance()->SetStatusText(0, "x");
    EXPECT_EQ(SProjectManager::GetInstance()->SetCommState(8), 0);
    ASSERT_EQ(window.statusTexts.size(), 1u);
    EXPECT_EQ(window.statusTexts[0], (std::pair<int, std::string>{0, "x"}));
    EXPECT_EQ(window.commStates, std::vector<int>{8});
}

TEST_F(SProjectManagerTest, TheProgramStateWaitsForTheMainWindow) {
    SProjectManager* manager = SProjectManager::GetInstance();
    // The manager obtained before any window exists throws on GetGuiState; the same manager
    // returns a state once a window is present, so the state is created when first asked for, not
    // by GetInstance.
    EXPECT_THROW(manager->GetGuiState(), CExceptions);
    FakeMainWindowServices window;
    EXPECT_NE(manager->GetGuiState(), nullptr);
}

TEST_F(SProjectManagerTest, ARecordingHidesItsTabsAndAnyOtherCallerChangesNone) {
    FakeMainWindowServices window;
    // The second argument picks the caller. With 0, Justieren, Mixer, Connection and Parameter
    // switch; with 1, DataLogger takes Mixer's place; with 2, nothing switches. The vectors are
    // compared in order, so the switching order is part of the rule.
    SProjectManager::GetInstance()->SetTabsVisible(false, 0);
    EXPECT_EQ(window.tabSwitches,
              (std::vector<std::pair<int, bool>>{
                  {tsJustieren, false}, {tsMixer, false}, {tsConnection, false}, {tsParameter, false}}));
    window.tabSwitches.clear();
    SProjectManager::GetInstance()->SetTabsVisible(true, 1);
    EXPECT_EQ(window.tabSwitches,
              (std::vector<std::pair<int, bool>>{
                  {tsJustieren, true}, {tsDataLogger, true}, {tsConnection, true}, {tsParameter, true}}));
    window.tabSwitches.clear();
    SProjectManager::GetInstance()->SetTabsVisible(false, 2);
    EXPECT_TRUE(window.tabSwitches.empty());
}

TEST_F(SProjectManagerTest, TheSelectedDeviceIsOffOnlyWhenItsStateReadsExactlyOff) {
    FakeMainWindowServices window;
    // Row 2 is the current row and column 0 holds the state. Row 1 reading "off" shows that only
    // the current row counts, and "off " with a trailing space shows the text must match exactly,
    // with no trimming.
    window.gridCurrentRow = 2;
    window.setDeviceGridCell(0, 1, "off");
    window.setDeviceGridCell(0, 2, "on");
    EXPECT_FALSE(SProjectManager::GetInstance()->IsSelectedDeviceOff());
    window.setDeviceGridCell(0, 2, "off ");
    EXPECT_FALSE(SProjectManager::GetInstance()->IsSelectedDeviceOff());
    window.setDeviceGridCell(0, 2, "off");
    EXPECT_TRUE(SProjectManager::GetInstance()->IsSelectedDeviceOff());
}

namespace {

// A device as the address change sees it: its address read and its address change.
struct ScriptedAddressDevice {
    // The read lambda returns this text as the held address. By default the write confirms, and
    // changes records every address the manager asks to write.
    std::string address = "5";
    std::function<bool(int)> change = [](int) { return true; };
    std::vector<int> changes;
    void run(int newAddress) {
        // Both lambdas capture this, so the device must outlive the call; run is synchronous, so
        // it does.
        SProjectManager::GetInstance()->ChangeModbusAddressBy([this] { return address; },
                                                              [this](int a) {
                                                                  changes.push_back(a);
                                                                  return change(a);
                                                              },
                                                              newAddress);
    }
};

} // namespace

TEST_F(SProjectManagerTest, TheAddressAlreadyHeldIsNotWrittenAndPollingResumes) {
    FakeMainWindowServices window;
    // Cell (1,1) is where the grid shows the device's address; later tests check whether it
    // changes.
    window.setDeviceGridCell(1, 1, "5");
    ScriptedAddressDevice device;
    // The held "5" equals the requested 5, so nothing is written and only state 3 is sent. No 8
    // precedes it, unlike a real change.
    device.run(5);
    EXPECT_TRUE(device.changes.empty());
    EXPECT_EQ(window.commStates, std::vector<int>{3});
}

TEST_F(SProjectManagerTest, AConfirmedAddressChangeShowsTheNewAddressInTheGrid) {
    FakeMainWindowServices window;
    window.setDeviceGridCell(1, 1, "5");
    ScriptedAddressDevice device;
    device.run(17);
    EXPECT_EQ(device.changes, std::vector<int>{17});
    EXPECT_EQ(window.gridCell(1, 1), "17");
    // A real change sends 8 before the write and 3 after it, then the grid cell shows the new
    // address.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

TEST_F(SProjectManagerTest, ARefusedAddressChangeLeavesTheGridAndReachesTheCaller) {
    FakeMainWindowServices window;
    window.setDeviceGridCell(1, 1, "5");
    ScriptedAddressDevice unconfirmed;
    unconfirmed.change = [](int) { return false; };
    try {
        unconfirmed.run(17);
        ADD_FAILURE() << "an unconfirmed change must not pass as success";
    } catch (const CExceptions& e) {
        // A write that returns false becomes a CExceptions whose last entry has code 0. The grid
        // keeps "5", and 8 then 3 are still sent, so polling resumes after the failure too.
        EXPECT_EQ(e.back().getCode(), 0);
    }
    EXPECT_EQ(window.gridCell(1, 1), "5");
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));

    window.commStates.clear();
    ScriptedAddressDevice refusing;
    // The manager adds one entry to the thrown CExceptions, making two, and keeps the original
    // code-2 entry at the front.
    refusing.change = [](int) -> bool { throw CExceptions("exception reply 2", "CModbus", "CModbus", 9, 2); };
    try {
        refusing.run(17);
        ADD_FAILURE() << "the refusal must reach the caller";
    } catch (const CExceptions& e) {
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e.front().getCode(), 2);
    }
    EXPECT_EQ(window.gridCell(1, 1), "5");
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));

    window.commStates.clear();
    ScriptedAddressDevice silent;
    // A thrown value that is not a CExceptions passes through unchanged, yet states 8 and 3 are
    // still sent.
    silent.change = [](int) -> bool { throw 10000; };
    EXPECT_THROW(silent.run(17), int) << "the line's short-reply integer passes unchanged";
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

TEST_F(SProjectManagerTest, AnAddressOutsideTheRangeIsRefusedBeforeAnythingIsReadOrSent) {
    FakeMainWindowServices window;
    window.setDeviceGridCell(1, 1, "5");
    // 0, -1 and 248 are each refused with a code-0 entry before the read lambda runs, with no
    // write and no comm state; 3, 5 and 17 pass in the other tests.
    for (int address : {0, -1, 248}) {
        int reads = 0;
        std::vector<int> changes;
        try {
            SProjectManager::GetInstance()->ChangeModbusAddressBy(
                [&] {
                    ++reads;
                    return std::string("5");
                },
                [&](int a) {
                    changes.push_back(a);
                    return true;
                },
                address);
            ADD_FAILURE() << address << " must be refused";
        } catch (const CExceptions& e) {
            EXPECT_EQ(e.back().getCode(), 0);
        }
        EXPECT_EQ(reads, 0) << address;
        EXPECT_TRUE(changes.empty()) << address;
    }
    EXPECT_EQ(window.gridCell(1, 1), "5");
    EXPECT_TRUE(window.commStates.empty());
}

TEST_F(SProjectManagerTest, AFailedAddressReadReachesTheCallerBeforeAnythingChanges) {
    FakeMainWindowServices window;
    // When the read throws, the error reaches the caller and no comm state is set, so polling is
    // never paused.
    EXPECT_THROW(SProjectManager::GetInstance()->ChangeModbusAddressBy(
                     []() -> std::string { throw CExceptions("no reply", "CSerial", "CSerial", 1, 2); },
                     [](int) { return true; }, 3),
                 CExceptions);
    EXPECT_TRUE(window.commStates.empty());
}

namespace {

// Reads the whole file as binary so the contents before and after an add can be compared byte for
// byte.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(SProjectManagerTest, AddingToTheReferenceListRefusesEmptyAndListedSerialsAndWritesNewOnes) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocRefDeviceList list;
    window.refDeviceList = &list;
    // The list's File property names the file it writes to; the test checks whether that file
    // exists.
    const std::filesystem::path file = list.GetPropertyText("File");

    // An empty serial shows no box and creates no file.
    SProjectManager::GetInstance()->AddToReferenceList("");
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(file));

    // A new serial shows box 771/164 and writes a line starting with the serial and a tab, and the
    // list then holds the device.
    SProjectManager::GetInstance()->AddToReferenceList("123456");
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(771));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(164));
    const std::string written = readFile(file);
    EXPECT_NE(written.find("123456\t"), std::string::npos);
    ASSERT_NE(list.FindDevice("123456"), nullptr);

    // Adding the same serial again shows box 120/121, leaves the file unchanged and keeps one
    // device.
    SProjectManager::GetInstance()->AddToReferenceList("123456");
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[1].text, GetText(120));
    EXPECT_EQ(screen.boxes()[1].caption, GetText(121));
    EXPECT_EQ(readFile(file), written) << "a listed serial leaves the file untouched";
    EXPECT_EQ(list.GetDevices().size(), 1u);
}

TEST_F(SProjectManagerTest, AReferenceListThatCannotBeWrittenReportsTheFailureAndKeepsNoDevice) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocRefDeviceList list;
    window.refDeviceList = &list;
    // Pointing File into a folder that does not exist makes the write fail. The box is then
    // 772/91, and the device is not kept in the list.
    list.SetPropertyByName("File", (program.folder() / "no-such-folder" / "References.RefInstr").string());

    SProjectManager::GetInstance()->AddToReferenceList("123456");
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(772));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(91));
    EXPECT_EQ(list.FindDevice("123456"), nullptr);
}

TEST_F(SProjectManagerTest, TheManualFollowsTheInstalledLanguageOnlyForEnglish) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    const auto german = program.folder() / "Bedienungsanleitung get Tarvo 5.pdf";
    const auto english = program.folder() / "Manual get Tarvo 5.pdf";
    program.write(german.filename(), "%PDF");
    program.write(english.filename(), "%PDF");
    // Only the exact code "EN" picks the English manual; an empty code, other codes and lowercase
    // "en" all give the German one. The section is erased each round so an earlier code cannot
    // remain.
    for (const auto& [code, expected] : std::vector<std::pair<std::string, std::filesystem::path>>{
             {"", german}, {"FR", german}, {"EN", english}, {"DE", german}, {"en", german}}) {
        window.settings.eraseSection("Installed");
        if (!code.empty())
            window.settings.writeString("Installed", "Language", code);
        screen.clear();
        SProjectManager::GetInstance()->OpenManual();
        EXPECT_EQ(screen.openedDocuments(), std::vector<std::string>{expected.string()}) << code;
        EXPECT_TRUE(screen.boxes().empty());
    }
}

TEST_F(SProjectManagerTest, AManualThatCannotBeOpenedNamesItsPathInTheUsersLanguage) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    const std::string path = (program.folder() / "Manual get Tarvo 5.pdf").string();
    struct Case {
        const char* language;
        bool present;
        int openResult;
        int heading; // the text that says what went wrong
    };
    // DE: the file is missing, so nothing is opened and heading 1740 appears with the ENOENT text.
    // EN and KR: the file exists but opening returns EOPNOTSUPP, giving heading 1738. Installed
    // Language is EN in every case, so the English path is used while SetLanguage changes only the
    // language of the texts.
    const std::vector<Case> cases = {
        {"DE", false, 0, 1740},
        {"EN", true, EOPNOTSUPP, 1738},
        {"KR", true, EOPNOTSUPP, 1738},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguage(c.language);
        window.settings.writeString("Installed", "Language", "EN");
        std::filesystem::remove(path);
        if (c.present)
            program.write("Manual get Tarvo 5.pdf", "%PDF");
        screen.clear();
        screen.openDocumentResult = c.openResult;
        SProjectManager::GetInstance()->OpenManual();
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.openedDocuments().size(), c.present ? 1u : 0u);
        const std::string text = screen.boxes()[0].text;
        // The user's words first, then the full path on its own line, the system's words last.
        EXPECT_EQ(text.rfind(GetText(c.heading) + "\n" + path + "\n\n", 0), 0u) << text;
        EXPECT_NE(text.find(SystemErrorText(c.present ? c.openResult : ENOENT)), std::string::npos) << text;
        EXPECT_EQ(screen.boxes()[0].caption, GetText(596));
        EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::Error);
    }
}

namespace {

class MonitorList : public IShellDeviceList {
public:
    MonitorList() { InstallShellDeviceList(this); }
    ~MonitorList() override { InstallShellDeviceList(nullptr); }
    void saveAllDevices() override {}
    // The null entry is skipped, so two monitor windows result from the two monitors.
    std::vector<TComMonitor*> serialMonitors() override { return {&first, nullptr, &second}; }
    TComMonitor first{TComMonitorConfig{}};
    TComMonitor second{TComMonitorConfig{}};
};

} // namespace

TEST_F(SProjectManagerTest, TogglingTheSerialMonitorShowsOrHidesEveryDevicesMonitorWithTheCheckMark) {
    FakeMainWindowServices window;
    FakeScreenServices screen;
    MonitorList devices;
    // The first toggle sets the check mark and shows both windows; the second clears it and hides
    // them.
    SProjectManager::GetInstance()->ToggleSerialMonitor();
    EXPECT_TRUE(window.serialMonitorChecked);
    auto windows = screen.monitorWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[0].visible);
    EXPECT_TRUE(windows[1].visible);
    SProjectManager::GetInstance()->ToggleSerialMonitor();
    EXPECT_FALSE(window.serialMonitorChecked);
    windows = screen.monitorWindows();
    EXPECT_FALSE(windows[0].visible);
    EXPECT_FALSE(windows[1].visible);
}

TEST_F(SProjectManagerTest, TheBusyMarkStartsClearAndIsKept) {
    SProjectManager* manager = SProjectManager::GetInstance();
    // A fresh instance starts not busy, and SetBusy(true) is kept.
    EXPECT_FALSE(manager->IsBusy());
    manager->SetBusy(true);
    EXPECT_TRUE(manager->IsBusy());
}

} // namespace shell_SProjectManager_test
