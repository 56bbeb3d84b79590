// The register tool and the slave address dialog against a simulated generation-5 instrument: what
// goes on the line, in which order, and what the instrument, the device list and the grid show after.

#include "shell/CInputValidatorBoxLogic.h"
#include "shell/CRegisterToolLogic.h"

#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "shell/SProjectManager.h"
#include "sim/Fault.h"
#include "support/FakeDevice.h"

#include <algorithm>
#include <memory>

namespace shell_SmallDialogs_itest {

namespace {

class SmallDialogsOverPty : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        SProjectManager::DeleteInstance();
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 100001;
        serve(config);
        window.setDeviceGridCell(1, 1, "1");
        window.setDeviceGridCell(2, 1, "100001");
        window.setDeviceGridCell(1, 2, "7");
        window.setDeviceGridCell(2, 2, "100007");
        window.gridCurrentRow = 1;
        // The second row's instrument, as the device list holds it.
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("100007", 7, 5, std::make_unique<FakeDevice>()));
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        PageSim::TearDown();
    }
    int indexOf(const CRegisterToolLogic& tool, const std::string& name) const {
        const auto found = std::find(tool.keyNames.begin(), tool.keyNames.end(), name);
        return found == tool.keyNames.end() ? -1 : static_cast<int>(found - tool.keyNames.begin());
    }
    // Whether every read or write of the request log follows an unlock (a write of the password).
    bool everyAccessUnlockedFirst() const {
        const auto log = bus.requestLog();
        const std::uint16_t password = address(Password);
        bool unlocked = false;
        int accesses = 0;
        for (const auto& request : log) {
            const bool isUnlock =
                (request.function == 6 || request.function == 16) && request.start == password;
            if (isUnlock) {
                unlocked = true;
                continue;
            }
            if (!unlocked)
                return false;
            ++accesses;
        }
        return accesses > 0;
    }
};

TEST_F(SmallDialogsOverPty, AKnownRegisterReadsTheSameByKeyNameAndByAddressWithAnyType) {
    CRegisterToolLogic tool(device.get());
    tool.FormCreate();
    clearLogs();
    tool.cbCmdCodeChange(indexOf(tool, "#FlowRange"));
    tool.bReadClick();
    EXPECT_EQ(tool.value, "100");
    const std::string at = tool.decText;
    tool.SetKeyNameMode(false);
    tool.eRegAdrDecChange(at);
    tool.SetDataType(3); // "int 16"
    tool.bReadClick();
    EXPECT_EQ(tool.value, "100");
    EXPECT_FALSE(tool.closeRequested);
    EXPECT_TRUE(everyAccessUnlockedFirst());
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(SmallDialogsOverPty, AnUnmappedAddressFailsTheReadAndClosesTheTool) {
    CRegisterToolLogic tool(device.get());
    tool.FormCreate();
    clearLogs();
    tool.SetKeyNameMode(false);
    tool.eRegAdrDecChange("60000");
    tool.bReadClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(94) + "\n");
    EXPECT_EQ(screen.boxes()[0].caption, GetText(95));
    EXPECT_TRUE(tool.closeRequested);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_TRUE(everyAccessUnlockedFirst());
}

TEST_F(SmallDialogsOverPty, AValueBeyondTheRegisterIsRefusedBeforeItIsSent) {
    CRegisterToolLogic tool(device.get());
    tool.FormCreate();
    tool.SetKeyNameMode(false);
    tool.eRegAdrDecChange("60000");
    tool.SetDataType(3);
    tool.value = "70000";
    clearLogs();
    tool.bWriteClick();
    for (const auto& request : bus.requestLog())
        EXPECT_NE(request.start, 60000) << "nothing reaches the register";
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(1660), {-32768LL, 32767LL}));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(97));
    EXPECT_FALSE(tool.closeRequested);
}

TEST_F(SmallDialogsOverPty, AnAddressModeWriteOfTheSlaveAddressMovesInstrumentListAndGrid) {
    CRegisterToolLogic tool(device.get());
    tool.FormCreate();
    tool.SetKeyNameMode(false);
    tool.eRegAdrDecChange(std::to_string(address(ModbusAddress)));
    tool.SetDataType(4);
    tool.value = "9";
    clearLogs();
    tool.bWriteClick();
    EXPECT_FALSE(tool.closeRequested);
    EXPECT_TRUE(everyAccessUnlockedFirst());
    EXPECT_EQ(device->getModbusAddress(), 9);
    EXPECT_EQ(device->getValueFromDevice(SerialNumber), "100001") << "it answers at 9";
    EXPECT_EQ(window.gridCell(1, 1), "9");
    EXPECT_EQ(window.gridRefreshes, 1);
}

TEST_F(SmallDialogsOverPty, TheSlaveAddressDialogChecksAgainstTheListAndChangesOnAConfirmedAnswer) {
    CInputValidatorBoxLogic box;
    box.FormShow(device.get());
    EXPECT_EQ(box.editText, "1");
    EXPECT_EQ(box.serialText, "SN:100001");
    EXPECT_EQ(box.Check("").body, 728);
    EXPECT_EQ(box.Check("248").body, 107);
    EXPECT_EQ(box.Check("07").suffix, " SN: 100007");
    EXPECT_EQ(box.Check("1").suffix, " SN: 100001");

    EXPECT_TRUE(box.ButtonApplyClick("9"));
    EXPECT_EQ(window.gridCell(1, 1), "9");
    EXPECT_EQ(device->getModbusAddress(), 9);
    EXPECT_EQ(device->getValueFromDevice(SerialNumber), "100001");
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(SmallDialogsOverPty, AnUnconfirmedAddressChangeLeavesTheGridAndKeepsTheDialogOpen) {
    struct Case {
        const char* name;
        bool wrongEcho;
        const char* address;
    };
    // The wrong echo's write is carried out (the instrument moves while the program keeps it at 1),
    // so it comes last.
    // (The dialog refuses the broadcast address 0 itself; the instrument's refusal is an exception
    // reply to every request after the address read.)
    const Case cases[] = {{"an address the instrument refuses", false, "8"}, {"a wrong echo", true, "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.clear();
        bus.clearFaults(1);
        if (c.wrongEcho)
            bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue, 0));
        CInputValidatorBoxLogic box;
        box.FormShow(device.get());
        if (!c.wrongEcho)
            bus.injectFault(1, sim::Fault::exception(2, 0).after(1));
        EXPECT_FALSE(box.ButtonApplyClick(c.address));
        EXPECT_EQ(window.gridCell(1, 1), "1");
        EXPECT_EQ(device->getModbusAddress(), 1);
        EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
        EXPECT_EQ(window.commStates.back(), 3);
    }
}

} // namespace

} // namespace shell_SmallDialogs_itest
