/*
 * Tests the main menu handlers, which act only through a host of callbacks. They cover the
 * firmware update sequence around its dialog, the enabling done when Extras opens, the resize
 * rule, F1 opening the manual, and opening web forms from a stored base address. The fake host
 * records each callback as a step string, so tests compare the exact order. A busy project manager
 * or a switched-off selected instrument stops the update with a balloon and result 1 before any
 * step is recorded.
 */
#include "shell/CMainMenuCommands.h"

#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell_CMainMenuCommands_test {

namespace {

// Records every step the firmware sequence takes, in order.
struct FirmwareRun {
    std::vector<std::string> steps;
    // Counts every processEvents call, but only the first adds an "events" step, so 1000 calls
    // show up as one step.
    int processed = 0;
    bool timerOn = true;
    // restoreCommTimer turns the timer back on only while no recording is active.
    bool recording = false; // a recording holds the instruments
    // Returned with the dialog result as the ports to search after the update.
    std::vector<CInterfaceSettings> searchPorts; // what the dialog names for the search after it

    TMainMenuHost host(int result) {
        TMainMenuHost h;
        h.setCommTimerEnabled = [this](bool on) {
            timerOn = on;
            steps.push_back(on ? "timer on" : "timer off");
        };
        // The step notes whether the timer was still on, which shows it was switched off before
        // the dialog. A negative result makes the dialog throw instead.
        h.showFirmwareDialog = [this, result]() -> TFirmwareDialogResult {
            steps.push_back(timerOn ? "dialog, timer on" : "dialog");
            if (result < 0)
                throw std::runtime_error("dialog failed");
            return {result, searchPorts};
        };
        h.sleepMs = [this](unsigned ms) { steps.push_back("sleep " + std::to_string(ms)); };
        h.activatePage = [this](int page) { steps.push_back("page " + std::to_string(page)); };
        h.processEvents = [this] {
            if (processed++ == 0)
                steps.push_back("events");
        };
        h.searchStart = [this] { steps.push_back("search"); };
        h.searchPorts = [this](const std::vector<CInterfaceSettings>& ports) {
            std::string step = "search";
            for (const CInterfaceSettings& port : ports)
                step += " " + port.getPortName();
            steps.push_back(step);
        };
        h.restoreCommTimer = [this] { timerOn = !recording; };
        return h;
    }
};

TEST(CMainMenuCommandsTest, FirmwareSequenceByResult) {
    struct Case {
        int result;
        std::vector<std::string> steps;
        int processed;
    };
    // Result 3 waits, opens page 1, waits, pumps events 1000 times and searches. Result 4 does the
    // same without pumping, and result 1 stops right after the dialog.
    const std::vector<Case> cases{
        {3, {"timer off", "dialog", "sleep 500", "page 1", "sleep 500", "events", "search"}, 1000},
        {4, {"timer off", "dialog", "sleep 500", "page 1", "sleep 500", "search"}, 0},
        {1, {"timer off", "dialog"}, 0},
    };
    for (const Case& c : cases) {
        FirmwareRun run;
        CMainMenuCommands commands(run.host(c.result));
        EXPECT_EQ(commands.MenuItemFirmwareUpdateClick(), c.result);
        EXPECT_EQ(run.steps, c.steps) << "result " << c.result;
        EXPECT_EQ(run.processed, c.processed) << "result " << c.result;
        // The timer ends on in every case because restoreCommTimer runs and recording is false.
        EXPECT_TRUE(run.timerOn);
    }
}

TEST(CMainMenuCommandsTest, AfterAnUpdateThePortsTheDialogNamesAreSearched) {
    for (int result : {3, 4}) {
        FirmwareRun run;
        // When the dialog names ports, the search goes through searchPorts with them in order
        // instead of searchStart.
        run.searchPorts = {CInterfaceSettings("/dev/ttyA"), CInterfaceSettings("/dev/ttyB")};
        CMainMenuCommands commands(run.host(result));
        commands.MenuItemFirmwareUpdateClick();
        EXPECT_EQ(run.steps.back(), "search /dev/ttyA /dev/ttyB") << "result " << result;
    }
}

TEST(CMainMenuCommandsTest, TimerStaysOffWhileARecordingHoldsTheInstruments) {
    FirmwareRun run;
    run.recording = true;
    CMainMenuCommands commands(run.host(3));
    commands.MenuItemFirmwareUpdateClick();
    // restoreCommTimer leaves the timer off while a recording is active.
    EXPECT_FALSE(run.timerOn);
}

TEST(CMainMenuCommandsTest, WhileAParameterSetIsOnItsWayNoUpdateStarts) {
    FakeScreenServices screen;
    FirmwareRun run;
    CMainMenuCommands commands(run.host(3));
    // Busy is cleared before the checks, so a failing check cannot leave the singleton busy for
    // later tests.
    SProjectManager::GetInstance()->SetBusy(true);
    EXPECT_EQ(commands.MenuItemFirmwareUpdateClick(), 1);
    SProjectManager::GetInstance()->SetBusy(false);
    EXPECT_TRUE(run.steps.empty()) << run.steps.front();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(622));
}

// The update soft-resets the selected instrument first: one switched off gets the tab row's balloon,
// as a tab click on it does, and no dialog; without a selected instrument the dialog opens.
TEST(CMainMenuCommandsTest, AnInstrumentSwitchedOffGetsNoUpdate) {
    FakeScreenServices screen;
    auto device = std::make_unique<FakeDevice>();
    // A type 5 instrument, switched off, is appended under serial 500415 and selected, so the
    // update's soft reset finds it.
    device->setType(5);
    device->setDeviceIsOn(false);
    CDeviceContainer* container = CDeviceContainer::getInstance();
    ASSERT_TRUE(container->appendDevice("500415", 1, 5, std::move(device)));
    container->setSelectedDevice("500415");
    {
        FirmwareRun run;
        CMainMenuCommands commands(run.host(3));
        EXPECT_EQ(commands.MenuItemFirmwareUpdateClick(), 1);
        EXPECT_TRUE(run.steps.empty()) << run.steps.front();
        ASSERT_EQ(screen.balloons().size(), 1u);
        EXPECT_EQ(screen.balloons()[0].text, GetText(647));
    }
    // Once it is on, the update reaches the dialog; result 1 then ends the run there.
    container->getSelectedDevice()->setDeviceIsOn(true);
    {
        FirmwareRun run;
        CMainMenuCommands commands(run.host(1));
        EXPECT_EQ(commands.MenuItemFirmwareUpdateClick(), 1);
        EXPECT_EQ(run.steps, (std::vector<std::string>{"timer off", "dialog"}));
    }
    // Deleting the container singleton keeps this instrument out of later tests.
    CDeviceContainer::deleteInstance();
}

TEST(CMainMenuCommandsTest, TimerIsRestoredWhenTheDialogThrows) {
    FirmwareRun run;
    CMainMenuCommands commands(run.host(-1));
    EXPECT_THROW(commands.MenuItemFirmwareUpdateClick(), std::runtime_error);
    EXPECT_TRUE(run.timerOn);
}

TEST(CMainMenuCommandsTest, ExtrasOpeningEnablesItsEntriesThenTheGraphControls) {
    std::vector<std::string> steps;
    TMainMenuHost host;
    // Extras enables the register tool, then the firmware entry, and only then updates the graph
    // controls.
    host.setRegisterToolEnabled = [&](bool on) { steps.push_back(on ? "register on" : "register off"); };
    host.setFirmwareEntryEnabled = [&](bool on) { steps.push_back(on ? "firmware on" : "firmware off"); };
    host.updateGraphControls = [&] { steps.push_back("graph"); };
    CMainMenuCommands(host).MenuItemExtrasClick();
    EXPECT_EQ(steps, (std::vector<std::string>{"register on", "firmware on", "graph"}));
}

TEST(CMainMenuCommandsTest, ResizeRule) {
    struct Case {
        int w, h, newW, newH;
        bool allowed;
    };
    // The width may not change, even when the height grows. From 700 the height may fall to 595
    // but not to 594, and growing is allowed.
    const Case cases[] = {
        {800, 700, 800, 600, true},  {800, 700, 800, 595, true}, {800, 700, 800, 594, false},
        {800, 700, 800, 900, true},  {800, 500, 800, 520, true}, {800, 700, 801, 700, false},
        {800, 700, 790, 900, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainMenuCommands::FormCanResize(c.w, c.h, c.newW, c.newH), c.allowed)
            << c.newW << "x" << c.newH << " from " << c.w << "x" << c.h;
}

TEST(CMainMenuCommandsTest, F1OpensTheManualOtherKeysDoNot) {
    int opened = 0;
    TMainMenuHost host;
    host.openManual = [&] { ++opened; };
    CMainMenuCommands commands(host);
    // Only 112, the F1 key code, opens the manual and returns true; 113 is not handled.
    EXPECT_FALSE(commands.FormKeyUp(113));
    EXPECT_TRUE(commands.FormKeyUp(112));
    EXPECT_EQ(opened, 1);
}

TEST(CMainMenuCommandsTest, WebFormsOpenTheBaseAddressWithTheirPath) {
    platform::IniFile store;
    std::vector<std::string> opened;
    TMainMenuHost host;
    host.openDocument = [&](const std::string& address) {
        opened.push_back(address);
        return 0;
    };
    CMainMenuCommands commands(host);
    // Without a stored key, the expected address puts the default base straight before the path. A
    // stored base gets a slash between the base and the path.
    commands.OpenWebForm(TWebForm::ErrorReport, store);
    store.writeString("Programm", CMainMenuCommands::kWebFormBaseKey, "https://host.test/base");
    commands.OpenWebForm(TWebForm::UserFeedback, store);
    EXPECT_EQ(opened,
              (std::vector<std::string>{std::string(CMainMenuCommands::kWebFormBaseDefault) +
                                            "forms/error-reporting-fehlerbericht/http/true",
                                        "https://host.test/base/forms/user-feedback-form/http/true"}));
}

TEST(CMainMenuCommandsTest, AWebFormTheDesktopCannotOpenNamesItsAddressInTheUsersLanguage) {
    FakeScreenServices screen;
    platform::IniFile store;
    int result = 0;
    TMainMenuHost host;
    // openDocument's return value becomes OpenWebForm's result; 0 shows no box.
    host.openDocument = [&](const std::string&) { return result; };
    CMainMenuCommands commands(host);
    EXPECT_EQ(commands.OpenWebForm(TWebForm::UserFeedback, store), 0);
    EXPECT_TRUE(screen.boxes().empty());

    result = EOPNOTSUPP;
    // For each language, the box text must start with text 1739, a newline and the form's address,
    // and the caption must be text 596. rfind at 0 checks for a prefix.
    for (const char* language : {"DE", "KR"}) {
        SetLanguage(language);
        screen.clear();
        EXPECT_EQ(commands.OpenWebForm(TWebForm::ErrorReport, store), EOPNOTSUPP);
        ASSERT_EQ(screen.boxes().size(), 1u) << language;
        EXPECT_EQ(
            screen.boxes()[0].text.rfind(
                GetText(1739) + "\n" + CMainMenuCommands::WebFormAddress(TWebForm::ErrorReport, store), 0),
            0u)
            << screen.boxes()[0].text;
        EXPECT_EQ(screen.boxes()[0].caption, GetText(596));
    }
    // Deleting the language manager drops the language this test switched to.
    SLanguageManager::DeleteInstance();
}

} // namespace

} // namespace shell_CMainMenuCommands_test
