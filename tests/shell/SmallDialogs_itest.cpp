// The register tool and the slave address dialog against a simulated generation-5 instrument: what
// goes on the line, in which order, and what the instrument, the device list and the grid show after;
// the tool's write by address cut by a lost line, on generations 5 and 3.

#include "shell/CInputValidatorBoxLogic.h"
#include "shell/CRegisterToolLogic.h"

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/TDocParamDump.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "shell/SProjectManager.h"
#include "sim/Fault.h"
#include "support/CaseNames.h"
#include "support/FakeDevice.h"
#include "support/InstrumentLineCut.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>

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

// The register tool's write by address, its line lost at the write itself: pulled out (the request
// swallowed, the pty gone) or the instrument falling silent after carrying it out. Either way the
// instrument may hold what was sent.
struct RawWriteCase {
    const char* version;
    LineLoss loss;
};

std::ostream& operator<<(std::ostream& out, const RawWriteCase& c) {
    return out << c.version << (c.loss == LineLoss::PulledOut ? " pulled out" : " silent");
}

class RawWriteCut : public ::testing::TestWithParam<RawWriteCase> {
protected:
    void SetUp() override {
        program.enter(window.settings);
        SProjectManager::DeleteInstance();
        drivers::SetDriverWaitForTesting([](unsigned) {});
    }
    void TearDown() override {
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
};

// A text from the last register of one value over the next ones into the flow unit's register: the
// cache holds none of the values it reached afterwards (the next showing asks the instrument), and
// the tool's one message names each of them as sent without a reply.
TEST_P(RawWriteCut, LeavesNoCachedValueOfAnyRegisterItReachedAndNamesThemAll) {
    InstrumentLineCut line(program, {GetParam().version});
    const std::shared_ptr<CDeviceNew> device = line.device();
    const int start = device->getRegisterAddress(EinheitTicksSCCM) - 3;
    const std::vector<TRegisterSetMb> reached =
        device->registersReachedBy(static_cast<std::uint16_t>(start), ctText8);
    ASSERT_GE(reached.size(), 2u);
    ASSERT_EQ(device->getOrderIdByAddress(static_cast<std::uint16_t>(start)), 0) << "a raw write";
    const bool caching = device->getDeviceType() != 3;
    for (const TRegisterSetMb& reg : reached) {
        device->getValueAsString(reg.orderId, true);
        if (caching) {
            ASSERT_NE(device->getParamDump()->getValue(reg.orderId), "") << reg.registerName << " cached";
        }
    }
    CRegisterToolLogic tool(device.get());
    tool.FormCreate();
    tool.SetKeyNameMode(false);
    tool.eRegAdrDecChange(std::to_string(start));
    tool.SetDataType(0);
    tool.value = "abcdefgh";
    screen.clear();
    // Request 0 is the unlock, 1 the write.
    line.watch(1, GetParam().loss);
    tool.bWriteClick();
    EXPECT_TRUE(line.endWatch());
    for (const TRegisterSetMb& reg : reached)
        EXPECT_EQ(device->getParamDump()->getValue(reg.orderId), "") << reg.registerName;
    std::string message;
    for (const auto& box : screen.boxes())
        if (box.text.rfind(FormatIntegers(GetText(2161), {std::string(InstrumentLineCut::kSerial)}), 0) == 0)
            message = box.text;
    ASSERT_FALSE(message.empty()) << linecut::BoxTexts(screen);
    const std::string sentUnanswered = GetText(2001).substr(0, GetText(2001).find('%'));
    const std::size_t unconfirmed = message.find(sentUnanswered);
    ASSERT_NE(unconfirmed, std::string::npos) << message;
    for (const TRegisterSetMb& reg : reached)
        EXPECT_NE(message.find(reg.registerName + " (" + std::to_string(reg.orderId) + ")", unconfirmed),
                  std::string::npos)
            << reg.registerName << " in " << message;
}

INSTANTIATE_TEST_SUITE_P(Cuts, RawWriteCut,
                         ::testing::Values(RawWriteCase{"5.4.15", LineLoss::PulledOut},
                                           RawWriteCase{"5.4.15", LineLoss::Silent},
                                           RawWriteCase{"3.1.09", LineLoss::PulledOut},
                                           RawWriteCase{"3.1.09", LineLoss::Silent}),
                         [](const ::testing::TestParamInfo<RawWriteCase>& info) {
                             std::ostringstream name;
                             name << info.param;
                             return testsupport::CaseName(name.str());
                         });

} // namespace

} // namespace shell_SmallDialogs_itest
