/*
 * Tests the register tool's logic against a fake first-series device that logs each unlock, read,
 * write and address change in call order. Fake screen and main window services capture message
 * boxes, exception windows, communication states and grid refreshes. The fixture gives the device
 * eight registers, and open() runs FormCreate and then clears every log, so the checks see only
 * what follows. The tests cover the mirrored decimal and hexadecimal address fields, the key names
 * each series hides, the state after opening and tick registers. They also cover reads and writes
 * by key name, by known address and raw, refusals before anything is sent, and changing the slave
 * address.
 */
#include "shell/CRegisterToolLogic.h"

#include "ShellTestTexts.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace shell_CRegisterToolLogic_test {

namespace {

// A first-series device whose reads and writes are logged in call order.
class RegisterDevice : public FakeDevice {
public:
    // Slave address 7 and type 5; the tool's opening state shows the address as "7".
    RegisterDevice() {
        m_slaveAddress = 7;
        setType(5);
        setDeviceIsOn(true);
    }
    // Each register spans one word. cast is the register's own type, which the tool uses instead
    // of the chosen data type when an address names the register.
    void add(int id, const std::string& name, std::uint16_t address, int cast) {
        TRegisterSetMb reg;
        reg.orderId = static_cast<enumOrderID>(id);
        reg.registerName = name;
        reg.registerAddress = address;
        reg.registerCount = 1;
        reg.castType = static_cast<enumCastType>(cast);
        addRegister(reg);
    }
    bool unlock() override {
        log.push_back("unlock");
        return true;
    }
    // The ModbusAddress register reads back the current slave address, and any other id reads as
    // "value" plus its id. With failReads set, every read throws.
    std::string getValueAsString(int id, bool) override {
        log.push_back("read " + std::to_string(id));
        if (failReads)
            throw CExceptions("no answer", "RegisterDevice", "test", 1, 2);
        return id == ModbusAddress ? std::to_string(m_slaveAddress) : "value" + std::to_string(id);
    }
    // Raw reads log the address and the cast the tool derived from its chosen data type.
    std::string getValueAtAddress(std::uint16_t address, int cast, bool) override {
        log.push_back("readAt " + std::to_string(address) + " " + std::to_string(cast));
        return "raw";
    }
    // Both write kinds log what was sent and answer with writeSucceeds.
    bool setValue(int id, const std::string& value, bool) override {
        log.push_back("write " + std::to_string(id) + " " + value);
        return writeSucceeds;
    }
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int cast, bool) override {
        log.push_back("writeAt " + std::to_string(address) + " " + std::to_string(cast) + " " + value);
        return writeSucceeds;
    }
    // Changing the address also updates m_slaveAddress, so a later read of register 16 returns the
    // new value.
    bool changeModbusAddress(int address) override {
        log.push_back("address " + std::to_string(address));
        m_slaveAddress = address;
        return true;
    }
    bool failReads = false;
    std::vector<std::string> log;
};

class RegisterToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        // Used below: ModbusAddress at 19, TagName at 40, FlowRange at 100 and Setpoint at 102,
        // plus four names that a first-series device hides.
        device.add(16, "ModbusAddress", 19, 3);
        device.add(41, "TagName", 40, 11);
        device.add(29, "FlowRange", 100, 1);
        device.add(30, "Setpoint", 102, 6);
        device.add(55, "#LookupTicks", 0x2000, 7);
        device.add(56, "#FlowTicks_0x4000", 0x4000, 7);
        device.add(90, "LiveSample", 200, 1);
        device.add(91, "FilterSamplesFirst", 202, 3);
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }
    // The tool as it opens.
    CRegisterToolLogic& open() {
        // Clearing after FormCreate leaves each test with only the device calls, states and
        // windows of its own steps.
        tool.FormCreate();
        device.log.clear();
        window.commStates.clear();
        screen.clear();
        return tool;
    }
    // Switches to address mode, types the decimal address and then picks the data type, in that
    // order.
    void addressMode(const std::string& address, int dataType) {
        tool.SetKeyNameMode(false);
        tool.eRegAdrDecChange(address);
        tool.SetDataType(dataType);
    }
    int indexOf(const std::string& name) const {
        const auto found = std::find(tool.keyNames.begin(), tool.keyNames.end(), name);
        return found == tool.keyNames.end() ? -1 : static_cast<int>(found - tool.keyNames.begin());
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    RegisterDevice device;
    // Declared after device, so the device already exists when the tool is built with its pointer.
    CRegisterToolLogic tool{&device};
};

// A decimal address beyond the registers leaves the hexadecimal field empty: four of its digits would
// name another register.
TEST_F(RegisterToolTest, TheAddressFieldsMirrorEachOtherAndGuardTheSlaveAddressByNumber) {
    open();
    tool.SetKeyNameMode(false);
    struct Case {
        bool hex;
        const char* typed;
        const char* other;
        bool write;
    };
    // Hex "13" is decimal 19, the ModbusAddress register, so writing is blocked, and decimal "019"
    // is the same number and is blocked too; "20" (hex 14) is not blocked. An empty field mirrors
    // as "0", and 65536 or more leaves the hex field empty.
    const Case cases[] = {
        {true, "13", "19", false},  {false, "20", "14", true},  {false, "019", "13", false},
        {true, "", "0", true},      {false, "", "0", true},     {true, "FFFF", "65535", true},
        {false, "255", "FF", true}, {false, "65536", "", true}, {false, "70000", "", true}};
    for (const Case& c : cases) {
        if (c.hex)
            tool.eRegAdrChange(c.typed);
        else
            tool.eRegAdrDecChange(c.typed);
        EXPECT_EQ(c.hex ? tool.decText : tool.hexText, c.other) << c.typed;
        EXPECT_EQ(tool.writeEnabled, c.write) << c.typed;
    }
}

TEST_F(RegisterToolTest, HiddenKeyNamesAreCaseSensitiveSubstringsOfTheSeries) {
    struct Case {
        int type;
        const char* name;
        bool hidden;
    };
    // Matching is case-sensitive: "livesample" and "Trelvan_Lookup_a000" stay visible while
    // "LiveSample" for type 5 and "Trelvan_Lookup_A000" for type 2 are hidden. Types 7 and 0 hide
    // even FlowRange.
    const Case cases[] = {
        {5, "LiveSample", true},        {5, "FilterSamplesFirst", true},   {5, "#LookupTicks", true},
        {5, "#FlowTicks_0x4000", true}, {5, "#FlowTicks_0xC000", false},   {5, "#FlowTicks_C000x", true},
        {5, "livesample", false},       {3, "FlowRange", false},           {2, "Trelvan_Lookup_A000", true},
        {2, "Sample", false},           {2, "Trelvan_Lookup_a000", false}, {7, "FlowRange", true},
        {0, "FlowRange", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRegisterToolLogic::KeyNameHidden(c.type, c.name), c.hidden) << c.type << " " << c.name;
}

TEST_F(RegisterToolTest, OpeningListsTheVisibleKeyNamesInKeyOrderAndChoosesTheFirst) {
    open();
    // The four visible names come in alphabetical order. FlowRange is first, so its id 29, its
    // cast 1 shown as data type 2 and its address 100 (hex 64) are selected, and the address
    // fields stay off in key-name mode.
    EXPECT_EQ(tool.keyNames, (std::vector<std::string>{"FlowRange", "ModbusAddress", "Setpoint", "TagName"}));
    EXPECT_TRUE(tool.keyNameMode);
    EXPECT_EQ(tool.SelectedId(), 29);
    EXPECT_EQ(tool.dataType, 2); // float
    EXPECT_EQ(tool.decText, "100");
    EXPECT_EQ(tool.hexText, "64");
    EXPECT_TRUE(tool.readEnabled);
    EXPECT_TRUE(tool.writeEnabled);
    EXPECT_FALSE(tool.addressFieldsEnabled);
    EXPECT_EQ(tool.slaveAddressText, "7");
}

TEST_F(RegisterToolTest, AnExternalInstrumentListsNothingAndNoDeviceDisablesTheChoice) {
    // With type 7 no name is listed and no exception window opens; with no device, key-name mode
    // and both of its controls are off.
    device.setType(7);
    open();
    EXPECT_TRUE(tool.keyNames.empty());
    EXPECT_TRUE(screen.exceptionsWindows().empty());

    CRegisterToolLogic none(nullptr);
    none.FormCreate();
    EXPECT_FALSE(none.keyNameMode);
    EXPECT_FALSE(none.keyListEnabled);
    EXPECT_FALSE(none.keyModeEnabled);
}

TEST_F(RegisterToolTest, ATickRegisterFirstInTheListOpensInKeyNameModeWithNeitherButton) {
    // '#' sorts before letters, so the tick register is chosen on opening. One exception window
    // with text 431 reports its type, and neither button is enabled.
    device.add(57, "#FlowTicks_0xC000", 0xC000, 7);
    tool.FormCreate();
    ASSERT_EQ(tool.keyNames.front(), "#FlowTicks_0xC000");
    EXPECT_TRUE(tool.keyNameMode);
    EXPECT_FALSE(tool.readEnabled);
    EXPECT_FALSE(tool.writeEnabled);
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    const auto windows = screen.exceptionsWindows();
    const CException& first = windows[0].chain->getFirst();
    EXPECT_EQ(first.getMessage(), GetText(431));
    EXPECT_EQ(first.getFile(), "registerTool");
    EXPECT_EQ(first.getLine(), 461);
}

TEST_F(RegisterToolTest, ChoosingATickRegisterShowsTheUnknownTypeAndSwitchesToAddressMode) {
    device.add(57, "#FlowTicks_0xC000", 0xC000, 7);
    tool.FormCreate();
    tool.cbCmdCodeChange(indexOf("TagName"));
    EXPECT_EQ(tool.dataType, 1);
    screen.clear();
    window.commStates.clear();

    // Choosing the tick register (cast 7) switches to address mode with data type 3 and reading
    // only, and sets communication state 8 and then 3.
    tool.cbCmdCodeChange(indexOf("#FlowTicks_0xC000"));
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_FALSE(tool.keyNameMode);
    EXPECT_EQ(tool.dataType, 3);
    EXPECT_TRUE(tool.readEnabled);
    EXPECT_FALSE(tool.writeEnabled);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

TEST_F(RegisterToolTest, EveryReadUnlocksFirstAndAddressModeReadsAKnownRegisterByItsOwnType) {
    open();
    // Every read unlocks first and is framed by states 8 and 3, and the hourglass is gone
    // afterwards. Address 100 names FlowRange, so it is read by id 29 whatever data type is
    // chosen. Address 300 names nothing and is read raw, with data type 5 going out as cast 4.
    tool.bReadClick();
    EXPECT_EQ(tool.value, "value29");
    addressMode("100", 3); // FlowRange's address with "int 16"
    tool.bReadClick();
    EXPECT_EQ(tool.value, "value29");
    addressMode("300", 5); // no register there
    tool.bReadClick();
    EXPECT_EQ(tool.value, "raw");
    EXPECT_EQ(device.log,
              (std::vector<std::string>{"unlock", "read 29", "unlock", "read 29", "unlock", "readAt 300 4"}));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3, 8, 3}));
    EXPECT_FALSE(screen.hourglassShown());
}

TEST_F(RegisterToolTest, AFailedReadShowsTheBoxAndClosesTheTool) {
    open();
    // A throwing read shows text 94 plus a line break under caption 95 with no icon, asks the tool
    // to close and leaves state 3.
    device.failReads = true;
    tool.bReadClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(94) + "\n");
    EXPECT_EQ(screen.boxes()[0].caption, GetText(95));
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::None);
    EXPECT_TRUE(tool.closeRequested);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_FALSE(screen.hourglassShown());
}

TEST_F(RegisterToolTest, ValuesThatDoNotFitTheDataTypeAreRefusedWithNothingSent) {
    open();
    struct Case {
        const char* address;
        const char* value;
        int dataType;
        std::string text; // no whole number: 96; outside the type: its range
    };
    const std::string wholeNumber = GetText(96);
    // 300 has no register of the set: the chosen data type is its type. 102 is the set-point's
    // register, a signed 16-bit one, whatever data type is chosen for it.
    const std::string int16 = FormatIntegers(GetText(1660), {-32768LL, 32767LL});
    // Data type 5 allows 0 to 2147483647 and data type 4 allows 0 to 65535. A fraction fails as no
    // whole number, and 1e39 gets text 2080. At 102 the register's range of -32768 to 32767
    // applies instead, so 65535 and 40000 fail.
    const Case cases[] = {{"300", "abc", 3, wholeNumber},
                          {"300", "2147483648", 5, FormatIntegers(GetText(1660), {0LL, 2147483647LL})},
                          {"300", "-2147483649", 4, FormatIntegers(GetText(1660), {0LL, 65535LL})},
                          {"300", "1.5", 3, wholeNumber},
                          {"300", "1e39", 2, GetText(2080)},
                          {"102", "65535", 4, int16},
                          {"102", "40000", 5, int16},
                          {"102", "8.5", 2, wholeNumber}};
    for (const Case& c : cases) {
        addressMode(c.address, c.dataType);
        tool.value = c.value;
        window.commStates.clear();
        screen.clear();
        tool.bWriteClick();
        // Each refusal shows one box with caption 97, is still framed by states 8 and 3, and keeps
        // the tool open.
        ASSERT_EQ(screen.boxes().size(), 1u) << c.value;
        EXPECT_EQ(screen.boxes()[0].text, c.text) << c.value;
        EXPECT_EQ(screen.boxes()[0].caption, GetText(97));
        EXPECT_EQ(window.commStates, (std::vector<int>{8, 3})) << c.value;
        EXPECT_FALSE(tool.closeRequested);
    }
    // No case unlocked the device or sent anything.
    EXPECT_TRUE(device.log.empty());
}

TEST_F(RegisterToolTest, AnAddressBeyondTheRegistersIsRefusedInsteadOfCutToItsLowBits) {
    open();
    // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464. Instead both the write and the read
    // are refused, each with a box that starts with text 96.
    addressMode("70000", 3);
    tool.value = "1";
    tool.bWriteClick();
    tool.bReadClick();
    EXPECT_TRUE(device.log.empty());
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[0].text.rfind(GetText(96), 0), 0u);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3}));
    EXPECT_FALSE(tool.closeRequested);
}

TEST_F(RegisterToolTest, WritesGoByKeyNameByKnownAddressOrRaw) {
    open();
    // TagName takes 50 characters, so the 60 x's are sent cut to 50.
    tool.cbCmdCodeChange(indexOf("TagName"));
    tool.value = std::string(60, 'x');
    tool.bWriteClick();
    // Address 102 names Setpoint, so the write goes by id 30. Address 300 with data type 0 is
    // written raw as cast 8.
    addressMode("102", 4);
    tool.value = "32767"; // the largest its signed 16-bit register holds
    tool.bWriteClick();
    addressMode("300", 0);
    tool.value = "abc";
    tool.bWriteClick();
    EXPECT_EQ(device.log, (std::vector<std::string>{"unlock", "write 41 " + std::string(50, 'x'), "unlock",
                                                    "write 30 32767", "unlock", "writeAt 300 8 abc"}));
    // One grid refresh for each successful write.
    EXPECT_EQ(window.gridRefreshes, 3);
    EXPECT_FALSE(tool.closeRequested);
}

TEST_F(RegisterToolTest, ARefusedWriteTakesTheFailurePath) {
    open();
    // FlowRange is still chosen and 1.5 is a valid float, so the device's refusal leads to text
    // 94, the close request and no grid refresh. Unlike the read path, the box text has no line
    // break.
    device.writeSucceeds = false;
    tool.value = "1.5";
    tool.bWriteClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(94));
    EXPECT_TRUE(tool.closeRequested);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_EQ(window.gridRefreshes, 0);
}

TEST_F(RegisterToolTest, TheSlaveAddressIsChangedThroughTheProjectInBothModes) {
    open();
    // In both modes the write unlocks, reads register 16 and then changes the address. The grid
    // then shows the new address in column 1 of the current row.
    tool.cbCmdCodeChange(indexOf("ModbusAddress"));
    tool.value = "9";
    tool.bWriteClick();
    EXPECT_EQ(device.log, (std::vector<std::string>{"unlock", "read 16", "address 9"}));
    EXPECT_EQ(window.gridCell(1, window.gridCurrentRow), "9");

    device.log.clear();
    addressMode("19", 4);
    tool.value = "11";
    tool.bWriteClick();
    EXPECT_EQ(device.log, (std::vector<std::string>{"unlock", "read 16", "address 11"}));
    EXPECT_EQ(window.gridCell(1, window.gridCurrentRow), "11");

    // A text that is no address is judged by the address's register, whatever data type is chosen:
    // refused before the unlock, and the tool stays open.
    device.log.clear();
    screen.clear();
    addressMode("19", 0);
    tool.value = "abc";
    tool.bWriteClick();
    EXPECT_TRUE(device.log.empty());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(96));
    EXPECT_FALSE(tool.closeRequested);
}

} // namespace

} // namespace shell_CRegisterToolLogic_test
