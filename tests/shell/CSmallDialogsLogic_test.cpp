// The slave address and tag name dialogs' logic against a device that answers from fields.

#include "shell/CChangeTagNameLogic.h"
#include "shell/CInputValidatorBoxLogic.h"

#include "ShellTestTexts.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shell_CSmallDialogsLogic_test {

namespace {

// Instrument fake that logs every read, write and address change in order, so tests can check
// exactly what a dialog sent and in which order.
class DialogDevice : public FakeDevice {
public:
    // On, as a search lists it: nothing is sent to an instrument that is off.
    DialogDevice() { setDeviceIsOn(true); }
    std::string getValueAsString(int id, bool) override {
        log.push_back("read " + std::to_string(id));
        // The address is read from the field, so a confirmed change is visible on the next read.
        if (id == ModbusAddress)
            return std::to_string(address);
        if (id == SerialNumber)
            return "100007";
        if (id == TagName)
            return tag;
        return "";
    }
    // The version word is split into parts, as the firmware cases show: 0x043F is read as 4.3.15
    // and 0x04A0 as 4.10.00.
    int getValueAsInt(int id, bool) override { return id == SoftwareVersion ? version : 0; }
    bool setValue(int id, const std::string& value, bool) override {
        log.push_back("write " + std::to_string(id) + " " + value);
        // The write is logged before it can throw, so a failed write still appears in log.
        if (failWrites)
            throw CExceptions("no answer", "DialogDevice", "test", 1, 2);
        if (id == TagName)
            tag = value.substr(0, 20) + "*"; // what the instrument keeps
        return true;
    }
    bool changeModbusAddress(int newAddress) override {
        log.push_back("address " + std::to_string(newAddress));
        // A refused change leaves the address as it was and is logged all the same.
        if (!confirms)
            return false;
        address = newAddress;
        return true;
    }
    int address = 7;
    int version = 0x0500;
    std::string tag = "FIC-7";
    bool failWrites = false;
    bool confirms = true;
    std::vector<std::string> log;
};

class SmallDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        // Column 1 holds each row's address and column 2 its serial. Row 1 is the current row, so
        // the dialogs act on 100007.
        window.setDeviceGridCell(1, 1, "7");
        window.setDeviceGridCell(2, 1, "100007");
        window.setDeviceGridCell(1, 2, "12");
        window.setDeviceGridCell(2, 2, "100012");
        window.gridCurrentRow = 1;
        // The instruments of the grid's rows, as the device list holds them.
        ASSERT_TRUE(
            CDeviceContainer::getInstance()->appendDevice("100007", 7, 5, std::make_unique<FakeDevice>()));
        ASSERT_TRUE(
            CDeviceContainer::getInstance()->appendDevice("100012", 12, 5, std::make_unique<FakeDevice>()));
    }
    void TearDown() override {
        // The device list is a singleton, so it is emptied after every test and the next SetUp can
        // append the same serials again.
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    DialogDevice device;
};

TEST_F(SmallDialogsTest, TheSlaveAddressCheckRefusesInItsOrder) {
    CInputValidatorBoxLogic box;
    struct Case {
        const char* text;
        int heading;
        int body;
        std::string suffix;
    };
    // The checks run in this order: empty text is refused first (728), then addresses outside 1 to
    // 247 (107), then addresses already taken (729). Leading zeros are ignored, so "07" and "012"
    // clash with 7 and 12.
    const Case cases[] = {
        {"", 23, 728, ""},
        {"0", 23, 107, ""},
        {"248", 23, 107, ""},
        {"999", 23, 107, ""},
        {"07", 518, 729, " SN: 100007"},
        {"7", 518, 729, " SN: 100007"},
        {"012", 518, 729, " SN: 100012"},
    };
    for (const Case& c : cases) {
        const CInputValidatorBoxLogic::TCheck check = box.Check(c.text);
        EXPECT_FALSE(check.accepted) << c.text;
        EXPECT_EQ(check.heading, c.heading) << c.text;
        EXPECT_EQ(check.body, c.body) << c.text;
        EXPECT_EQ(check.suffix, c.suffix) << c.text;
    }
    // 1 and 247 are the two ends of the accepted range.
    for (const char* text : {"1", "247"}) {
        EXPECT_TRUE(box.Check(text).accepted) << text;
    }
}

TEST_F(SmallDialogsTest, ARefusedAddressShowsItsBalloonAndTurnsTheEditRedUntilItCloses) {
    CInputValidatorBoxLogic box;
    std::vector<bool> colours;
    box.SetEditColourHook([&](bool red) { colours.push_back(red); });
    box.FormShow(&device);
    // FormShow reads the serial and the address from the device, as the two reads in its log show.
    EXPECT_EQ(box.serialText, "SN:100007");
    EXPECT_EQ(box.editText, "7");
    EXPECT_FALSE(box.ButtonApplyClick("07"));
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "LabeledEdit1");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(518));
    EXPECT_EQ(screen.balloons()[0].text, GetText(729) + " SN: 100007");
    EXPECT_EQ(screen.balloons()[0].showMs, 5000);
    EXPECT_EQ(colours, (std::vector<bool>{true, false})); // the fake's balloon closes at once
    // Only the two FormShow reads are logged: a refused address never reaches changeModbusAddress.
    EXPECT_EQ(device.log, (std::vector<std::string>{"read 17", "read 16"}));
}

TEST_F(SmallDialogsTest, AConfirmedAddressChangeUpdatesTheGridAndClosesWithOk) {
    CInputValidatorBoxLogic box;
    box.FormShow(&device);
    EXPECT_TRUE(box.ButtonApplyClick("9"));
    EXPECT_EQ(device.address, 9);
    // On success the current grid row's address cell shows the new address.
    EXPECT_EQ(window.gridCell(1, 1), "9");
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(SmallDialogsTest, AnUnconfirmedAddressChangeIsShownOnceAndTheDialogStays) {
    CInputValidatorBoxLogic box;
    box.FormShow(&device);
    device.confirms = false;
    EXPECT_FALSE(box.ButtonApplyClick("9"));
    // A refused change leaves the grid alone, shows exactly one exceptions window and still ends
    // with polling restored.
    EXPECT_EQ(window.gridCell(1, 1), "7");
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(SmallDialogsTest, TheTagIsEditableFromFirmware4_3_15ByTheNumbers) {
    struct Case {
        int word;
        const char* version;
        bool editable;
    };
    // The word is compared part by part, not as text: 4.10.00 is editable while 4.3.09 and 3.1.02
    // are not.
    const Case cases[] = {{0x0439, "4.3.09", false},
                          {0x043F, "4.3.15", true},
                          {0x0500, "5.0.00", true},
                          {0x04A0, "4.10.00", true},
                          {0x0312, "3.1.02", false}};
    for (const Case& c : cases) {
        device.version = c.word;
        CChangeTagNameLogic dialog;
        dialog.FormShow(&device);
        EXPECT_EQ(dialog.versionText, c.version);
        EXPECT_EQ(dialog.editEnabled, c.editable) << c.version;
        EXPECT_EQ(dialog.tagText, "FIC-7");
    }
}

TEST_F(SmallDialogsTest, ApplyWritesTheTagAndShowsTheReadBack) {
    CChangeTagNameLogic dialog;
    std::string overview;
    dialog.SetOverviewTagName = [&](const std::string& tag) { overview = tag; };
    dialog.FormShow(&device);
    device.log.clear();
    dialog.BtnApplyClick("Line 3 inlet");
    EXPECT_EQ(device.log, (std::vector<std::string>{"write 41 Line 3 inlet", "read 41"}));
    EXPECT_EQ(overview, "Line 3 inlet*");
    EXPECT_EQ(window.gridRefreshes, 1);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(screen.hourglassShown());
}

TEST_F(SmallDialogsTest, AFailingTagWriteStillResumesPollingBeforeTheFailureIsShown) {
    CChangeTagNameLogic dialog;
    dialog.FormShow(&device);
    device.failWrites = true;
    dialog.BtnApplyClick("x");
    // Polling is restored and the hourglass hidden even though the write threw. The grid is not
    // refreshed after a failure.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.gridRefreshes, 0);
}

TEST_F(SmallDialogsTest, TheDialogsOfTheProjectResumePollingWhateverHappened) {
    SProjectManager* manager = SProjectManager::GetInstance();
    manager->ShowModbusAddressDialog();
    // Showing the address dialog leaves a single 3 in commStates, with no preceding 8.
    EXPECT_EQ(window.commStates, (std::vector<int>{3}));
    manager->TagNameDialogHook = [] { throw CExceptions("broken", "Test", "test", 1, 0); };
    // The hook's exception propagates out of ShowTagNameDialog, yet a second 3 is recorded first.
    EXPECT_THROW(manager->ShowTagNameDialog(), CExceptions);
    EXPECT_EQ(window.commStates, (std::vector<int>{3, 3}));
}

} // namespace

} // namespace shell_CSmallDialogsLogic_test
