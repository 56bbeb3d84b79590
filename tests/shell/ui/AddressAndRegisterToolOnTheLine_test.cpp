// The slave address dialog and the register tool as the user drives them, against a simulated
// generation-5 instrument: what a refused entry keeps off the line and how many writes one
// confirmation makes.

#include "shell/ui/TInputValidatorBox.h"
#include "shell/ui/TfRegisterTool.h"

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "devices/IncompleteTables.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "sim/Fault.h"
#include "shell/SProjectManager.h"
#include "shell/UnconfirmedAddress.h"
#include "support/FakeDevice.h"
#include "support/RawWriteText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace shell_ui_AddressAndRegisterToolOnTheLine_test {

namespace {

class AddressOnTheLine : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        SProjectManager::DeleteInstance();
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 100001;
        serve(config);
        window.gridCurrentRow = 1;
        window.setDeviceGridCell(1, 1, "1");
        window.setDeviceGridCell(2, 1, "100001");
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        PageSim::TearDown();
    }

    // The dialog as the grid's menu shows it, with the present address read; the logs start empty.
    void open(TInputValidatorBox& dialog) {
        dialog.show();
        ASSERT_EQ(dialog.LabeledEdit1->text(), "1");
        clearLogs();
    }
    void type(TInputValidatorBox& dialog, const char* text) {
        dialog.LabeledEdit1->clear();
        QTest::keyClicks(dialog.LabeledEdit1, text);
    }
};

TEST_F(AddressOnTheLine, TheBroadcastAddressAnAddressBeyondTheRangeAndNothingAreRefusedWithNoRequest) {
    struct Case {
        const char* text;
        int body;
    };
    const Case cases[] = {{"0", 107}, {"00", 107}, {"248", 107}, {"", 728}};
    for (const Case& c : cases) {
        for (bool byEnter : {false, true}) {
            TInputValidatorBox dialog(nullptr);
            open(dialog);
            type(dialog, c.text);
            const std::size_t before = screen.balloons().size();
            if (byEnter)
                QTest::keyClick(dialog.LabeledEdit1, Qt::Key_Return);
            else
                dialog.ButtonApply->click();
            EXPECT_TRUE(bus.requestLog().empty()) << c.text;
            ASSERT_EQ(screen.balloons().size(), before + 1) << c.text << " one balloon per attempt";
            EXPECT_EQ(screen.balloons().back().text, GetText(c.body)) << c.text;
            EXPECT_TRUE(dialog.isVisible()) << c.text;
            EXPECT_EQ(device->getModbusAddress(), 1);
        }
    }
    EXPECT_EQ(GetText(107).find(" 0 "), std::string::npos) << "the hint names 1 as the lowest address";
}

TEST_F(AddressOnTheLine, OneEnterOrOneClickMakesExactlyOneWrite) {
    for (bool byEnter : {true, false}) {
        const char* to = byEnter ? "7" : "9";
        TInputValidatorBox dialog(nullptr);
        dialog.show();
        clearLogs();
        type(dialog, to);
        if (byEnter)
            QTest::keyClick(dialog.LabeledEdit1, Qt::Key_Return);
        else
            dialog.ButtonApply->click();
        EXPECT_EQ(writes(ModbusAddress).size(), 1u) << to;
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << to;
        EXPECT_EQ(device->getModbusAddress(), std::stoi(to));
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << to;
        EXPECT_EQ(window.gridCell(1, 1), to);
    }
}

TEST_F(AddressOnTheLine, TheRegisterToolWritesNoSlaveAddress0) {
    TfRegisterTool tool(nullptr, device.get());
    tool.show();
    const int index = tool.cbCmdCode->findText("ModbusAddress", Qt::MatchContains);
    ASSERT_GE(index, 0);
    emit tool.cbCmdCode->activated(index);
    ASSERT_EQ(tool.Logic().SelectedId(), ModbusAddress);
    clearLogs();
    tool.eValue->setText("0");
    tool.bWrite->click();
    EXPECT_TRUE(writes(ModbusAddress).empty());
    for (const auto& request : bus.requestLog())
        EXPECT_NE(request.function, 6) << "only the unlock may be written";
    EXPECT_EQ(device->getModbusAddress(), 1);
}

// One row per integer type and bound: a value just outside is refused with the type's range before
// anything is sent and the tool stays open; the bound itself goes to the instrument.
TEST_F(AddressOnTheLine, TheRegisterToolChecksAValueAgainstItsDataTypeBeforeSending) {
    struct Case {
        int dataType;
        const char* value;
        bool refused;
        long long lowest;
        long long highest;
    };
    const Case cases[] = {
        {3, "-32769", true, -32768, 32767},     {3, "32768", true, -32768, 32767},
        {3, "70000", true, -32768, 32767},      {3, "-32768", false, 0, 0},
        {3, "32767", false, 0, 0},              {4, "-1", true, 0, 65535},
        {4, "65536", true, 0, 65535},           {4, "65535", false, 0, 0},
        {4, "0", false, 0, 0},                  {5, "-1", true, 0, 2147483647},
        {5, "2147483648", true, 0, 2147483647}, {5, "2147483647", false, 0, 0},
    };
    const std::string unmapped = "60000";
    for (const Case& c : cases) {
        TfRegisterTool tool(nullptr, device.get());
        tool.show();
        if (tool.rbCmdCode->isChecked())
            tool.rbCmdCode->click();
        tool.eRegAdrDec->clear();
        QTest::keyClicks(tool.eRegAdrDec, QString::fromStdString(unmapped));
        tool.dataTypeButtons->button(c.dataType)->click();
        tool.eValue->setText(c.value);
        clearLogs();
        tool.bWrite->click();
        bool sent = false;
        for (const auto& request : bus.requestLog())
            sent = sent || (request.start == 60000 && (request.function == 6 || request.function == 16));
        EXPECT_EQ(sent, !c.refused) << c.dataType << " " << c.value;
        if (c.refused) {
            ASSERT_EQ(screen.boxes().size(), 1u) << c.value;
            EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(1660), {c.lowest, c.highest}));
            EXPECT_EQ(screen.boxes()[0].caption, GetText(97));
            EXPECT_TRUE(tool.isVisible()) << c.value;
            EXPECT_EQ(tool.eValue->text(), c.value) << "the value stays for the next try";
        }
    }
}


// Every address change, the dialog's and the register tool's, meets the one check before its first
// request: the broadcast address, an address beyond the range, one another listed instrument
// holds and one an instrument in doubt may answer at send nothing (not even the tool's unlock) and
// are told in the caller's own way; a free address goes out.
TEST_F(AddressOnTheLine, EveryAddressChangeIsCheckedBeforeItsFirstRequest) {
    // 400412 at 4 in the list; 300109 at 3, switched off after 9 went to it without a reply.
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("400412", 4, 4, std::make_unique<FakeDevice>()));
    auto inDoubt = std::make_unique<FakeDevice>();
    inDoubt->setModbusAddress(3);
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("300109", 3, 3, std::move(inDoubt)));
    NoteAddressUnconfirmed(*CDeviceContainer::getInstance()->getDeviceByName("300109"), "300109", 9);

    struct Case {
        const char* address;
        int refusal; // 0: the address goes out
        const char* serial;
    };
    const Case cases[] = {{"0", 107, ""}, {"248", 107, ""}, {"4", 729, "400412"}, {"9", 2227, "300109"}};
    const auto refusalText = [](const Case& c) {
        return GetText(c.refusal) + (*c.serial ? std::string(" SN: ") + c.serial : std::string());
    };
    for (const Case& c : cases) {
        {
            TInputValidatorBox dialog(nullptr);
            open(dialog);
            type(dialog, c.address);
            const std::size_t before = screen.balloons().size();
            dialog.ButtonApply->click();
            EXPECT_TRUE(bus.requestLog().empty()) << "dialog " << c.address;
            ASSERT_EQ(screen.balloons().size(), before + 1) << "dialog " << c.address;
            EXPECT_EQ(screen.balloons().back().heading, GetText(c.refusal == 107 ? 23 : 518)) << c.address;
            EXPECT_EQ(screen.balloons().back().text, refusalText(c)) << c.address;
            EXPECT_TRUE(dialog.isVisible()) << c.address;
        }
        {
            TfRegisterTool tool(nullptr, device.get());
            tool.show();
            emit tool.cbCmdCode->activated(tool.cbCmdCode->findText("ModbusAddress", Qt::MatchContains));
            ASSERT_EQ(tool.Logic().SelectedId(), ModbusAddress);
            clearLogs();
            tool.eValue->setText(c.address);
            tool.bWrite->click();
            EXPECT_TRUE(bus.requestLog().empty()) << "register tool " << c.address;
            ASSERT_EQ(screen.boxes().size(), 1u) << "register tool " << c.address;
            EXPECT_EQ(screen.boxes()[0].text, refusalText(c)) << c.address;
            EXPECT_EQ(screen.boxes()[0].caption, GetText(97)) << c.address;
            EXPECT_TRUE(tool.isVisible()) << c.address;
        }
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << c.address;
        EXPECT_EQ(device->getModbusAddress(), 1) << c.address;
    }

    // A free address goes out, from either caller.
    {
        TInputValidatorBox dialog(nullptr);
        open(dialog);
        type(dialog, "12");
        dialog.ButtonApply->click();
        EXPECT_EQ(lastWritten(ModbusAddress), std::vector<std::uint16_t>{12});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(device->getModbusAddress(), 12);
    {
        TfRegisterTool tool(nullptr, device.get());
        tool.show();
        emit tool.cbCmdCode->activated(tool.cbCmdCode->findText("ModbusAddress", Qt::MatchContains));
        clearLogs();
        tool.eValue->setText("13");
        tool.bWrite->click();
        EXPECT_EQ(lastWritten(ModbusAddress), std::vector<std::uint16_t>{13});
        EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
    }
    EXPECT_EQ(device->getModbusAddress(), 13);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    ForgetAddressUnconfirmed("300109");
}

// A write by address is judged by every named register it reaches, wherever it starts: the slave
// address (only the address change writes it), LutSelect when the table it would name may hold a
// half-written table, and the first register of each table (which the tool never writes by its key
// name). For every such register of the instrument's set and every data type of the tool, the lowest
// and the highest start whose registers reach it are refused with the tool's own box before the
// unlock, and nothing is sent. Writes that reach none of them go out: the slave address's start just
// below it, LutSelect naming a table nobody recorded, a value into the middle of a table, which
// leaves the table's slot marked as possibly half-written.
TEST_F(AddressOnTheLine, ARawWriteThatReachesAGuardedRegisterSendsNothing) {
    const std::string serial = "100001";
    device->setSerialNumber(serial, false);
    // The tables the record holds: 4, and the one a text's two blanks leave in a register.
    constexpr int kRecorded = 4;
    constexpr int kBlanks = 0x2020;
    MarkTableIncomplete(serial, kRecorded);
    MarkTableIncomplete(serial, kBlanks);

    struct Row {
        int dataType;
        int start;
        std::string value;
        std::string box; // the tool's refusal; empty: the write goes out
        int marks = -1;  // the slot the write leaves marked (-1: none)
    };
    std::vector<Row> rows;
    const auto countOf = [&](int type) {
        const auto cast = static_cast<enumCastType>(CRegisterToolLogic::kDataTypeCasts[type]);
        return static_cast<int>(device->getCastTypes().at(cast).registerCount);
    };
    const int slave = address(ModbusAddress);
    const int lutSelect = address(LutSelect);
    const std::string slaveBox = FormatIntegers(GetText(2203), {static_cast<long long>(slave)});
    for (int type = 0; type < CRegisterToolLogic::kDataTypeCount; ++type) {
        const int count = countOf(type);
        const std::string plain = type < 2 ? "abc" : "7";
        // The slave address: the starts below it that reach it (at it, the address change writes).
        if (count > 1)
            for (int start : std::set<int>{slave - count + 1, slave - 1})
                rows.push_back({type, start, plain, slaveBox});
        rows.push_back({type, slave - count, plain, ""});
        // LutSelect naming a table the record holds, from its lowest and its highest start.
        for (int start :
             std::set<int>{lutSelect - count + 1, std::max(lutSelect - count + 1, lutSelect - 1)}) {
            const int table = type < 2 ? kBlanks : kRecorded;
            rows.push_back({type, start,
                            testsupport::RawWriteText(CRegisterToolLogic::kDataTypeCasts[type],
                                                      lutSelect - start, static_cast<std::uint16_t>(table)),
                            FormatIntegers(GetText(2229), {static_cast<long long>(table),
                                                           static_cast<long long>(table - 1)})});
        }
        // The first register of each table.
        for (const TRegisterSetMb& reg : device->getRegisterSet()) {
            if (!CDeviceNew::isTableBlock(reg.orderId))
                continue;
            const std::string box = FormatIntegers(
                GetText(2301), {static_cast<long long>(reg.registerAddress), reg.registerName});
            rows.push_back({type, reg.registerAddress - count + 1, plain, box});
            if (count > 1)
                rows.push_back({type, reg.registerAddress, plain, box});
        }
    }
    // LutSelect naming a table nobody recorded, and two values of table 3 (the one accessed) changed
    // from the middle of it.
    rows.push_back({5, lutSelect - 1, "3", ""});
    rows.push_back({5, address(LookupTicks) + 5, "70000", "", 3});

    // An instrument that holds registers below its address which its map does not name, so that a
    // write spanning both would be carried out.
    int lowest = slave;
    for (const Row& row : rows)
        lowest = std::min(lowest, row.start);
    bus.addSlave(1).defineRange(static_cast<std::uint16_t>(lowest), static_cast<std::uint32_t>(slave - lowest));
    device->unlock();
    ASSERT_TRUE(device->setValue(LutSelect, "3", true));
    ASSERT_TRUE(device->setValue(LutAccess, "3", true));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(CRegisterToolLogic::kDataTypeLabels[row.dataType]) + " '" + row.value +
                     "' at " + std::to_string(row.start));
        const std::vector<std::uint16_t> selected = instruments[0]->selectedTableWords(LutSelect);
        TfRegisterTool tool(nullptr, device.get());
        tool.show();
        if (tool.rbCmdCode->isChecked())
            tool.rbCmdCode->click();
        tool.eRegAdrDec->clear();
        QTest::keyClicks(tool.eRegAdrDec, QString::number(row.start));
        tool.dataTypeButtons->button(row.dataType)->click();
        tool.eValue->setText(QString::fromStdString(row.value));
        ASSERT_TRUE(tool.bWrite->isEnabled());
        clearLogs();
        tool.bWrite->click();
        EXPECT_EQ(instruments[0]->selectedTableWords(ModbusAddress), std::vector<std::uint16_t>{1})
            << "the instrument's own address";
        if (!row.box.empty()) {
            EXPECT_TRUE(bus.requestLog().empty()) << bus.requestLog().size() << " requests went out";
            EXPECT_EQ(screen.boxes().size(), 1u);
            if (!screen.boxes().empty()) {
                EXPECT_EQ(screen.boxes()[0].text, row.box);
                EXPECT_EQ(screen.boxes()[0].caption, GetText(97));
            }
            EXPECT_TRUE(tool.isVisible());
            EXPECT_EQ(instruments[0]->selectedTableWords(LutSelect), selected) << "the table measured with";
        } else {
            bool sent = false;
            for (const auto& request : bus.requestLog())
                sent = sent || (request.start == row.start && request.function == 16);
            EXPECT_TRUE(sent);
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
            if (row.marks >= 0) {
                EXPECT_TRUE(device->tableMayBeIncomplete(row.marks)) << "slot of table " << row.marks;
            }
        }
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        EXPECT_EQ(device->getModbusAddress(), 1);
    }
    for (int table : {kRecorded, kBlanks, 3})
        ForgetTableIncomplete(serial, table);
}

// The address dialog moves 100002 from 2 to 12 and the reply never comes; the program is closed and
// started again, its device list rebuilt from its files as a start does (a new container over the
// settings file and the record beside it). The instrument in doubt is asked at the address sent first
// and listed where it answers. While it answers at neither, the address sent (and the one it held) is
// refused for the other instrument by the dialog and by the register tool, and nothing goes out; the
// next start that hears it lists it where it answers.
struct RestartRow {
    const char* name;
    bool tookIt;         // the instrument carried the write out
    bool silentAtFirst;  // the first start after the cut hears it at neither address
};

class AddressInDoubtAcrossARestart : public PageSim, public ::testing::WithParamInterface<RestartRow> {
protected:
    static constexpr std::uint8_t kSent = 12;
    static constexpr std::uint8_t kHeld = 2;

    void SetUp() override {
        PageSim::SetUp();
        SProjectManager::DeleteInstance();
        sim::BusDescription description;
        for (const auto& [address, serial] : {std::pair{1, 100001u}, std::pair{2, 100002u}}) {
            sim::InstrumentConfig config;
            config.version = "5.4.15";
            config.address = address;
            config.serial = serial;
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        sim::BusSettings line;
        line.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(line)) << bus.lastError();
        std::string settings = "[" + bus.path() + "]\nbaudRate=" + std::to_string(kBaud) + "\n";
        for (const auto& [serial, address] : {std::pair{"100001", 1}, std::pair{"100002", 2}})
            settings += std::string("[Device") + serial + "]\ninterfaceName=" + bus.path() +
                        "\nDeviceType=5\nModbusAddress=" + std::to_string(address) + "\nDeviceIsOn=1\n";
        window.settings.fromText(settings);
        window.settings.flush();
        start();
    }
    void TearDown() override {
        ForgetAddressUnconfirmed("100002");
        SProjectManager::DeleteInstance();
        PageSim::TearDown();
    }

    // What a start does: the settings file read, the device list rebuilt from it, the grid filled.
    void start() {
        device.reset();
        CDeviceContainer::deleteInstance();
        ASSERT_TRUE(window.settings.load());
        clearLogs();
        CDeviceContainer* container = CDeviceContainer::getInstance();
        ASSERT_TRUE(container->restoreDevices());
        container->refreshDeviceGrid();
    }
    // Datei -> Beenden: the settings and the instruments' sections saved, the list gone.
    void quit() {
        CDeviceContainer::getInstance()->saveAllDevices();
        window.settings.flush();
        device.reset();
        CDeviceContainer::deleteInstance();
    }
    void select(const std::string& serial) {
        CDeviceContainer::getInstance()->setSelectedDevice(serial);
        device = CDeviceContainer::getInstance()->getSelectedDevice();
        ASSERT_TRUE(device) << serial << " is listed";
        for (int row = 1; !window.gridCell(2, row).empty(); ++row)
            if (window.gridCell(2, row) == serial)
                window.gridCurrentRow = row;
    }
    std::optional<int> listedAt(const std::string& serial) const {
        for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList())
            if (entry.name == serial)
                return entry.address;
        return std::nullopt;
    }
    // The slave addresses the log asked 100002's serial number at (100001 lives at 1).
    std::vector<int> asksBesidesTheFirst() const {
        std::vector<int> asked;
        for (const sim::ModbusRequest& request : bus.requestLog())
            if (request.slave != 1 && request.function == 3 &&
                (asked.empty() || asked.back() != request.slave))
                asked.push_back(request.slave);
        return asked;
    }
    void silence(bool silent) {
        for (std::uint8_t address : {kSent, kHeld}) {
            bus.clearFaults(address);
            if (silent)
                bus.injectFault(address, sim::Fault::noReply(1000000));
        }
    }
};

TEST_P(AddressInDoubtAcrossARestart, TheNextStartAsksAtTheAddressSentFirstAndNoOtherInstrumentGetsIt) {
    const RestartRow& row = GetParam();
    const int answersAt = row.tookIt ? kSent : kHeld;
    select("100002");
    {
        TInputValidatorBox dialog(nullptr);
        dialog.show();
        ASSERT_EQ(dialog.LabeledEdit1->text(), "2");
        clearLogs();
        // The address is read and answered; the write is carried out and its reply never comes.
        bus.injectFault(kHeld, sim::Fault::noReply(1000000).after(1));
        dialog.LabeledEdit1->clear();
        QTest::keyClicks(dialog.LabeledEdit1, "12");
        dialog.ButtonApply->click();
        ASSERT_TRUE(bus.hasSlave(kSent)) << "the instrument took the address";
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_NE(screen.boxes()[0].text.find(AddressUnconfirmedText(kHeld, kSent)), std::string::npos)
            << screen.boxes()[0].text;
    }
    bus.clearFaults(kHeld);
    if (!row.tookIt) {
        const std::uint16_t addressRegister = device->getRegisterAddress(ModbusAddress);
        ASSERT_TRUE(bus.moveSlave(kSent, kHeld));
        bus.addSlave(kHeld).write(addressRegister, {kHeld});
    }
    quit();
    silence(row.silentAtFirst);
    start();

    if (row.silentAtFirst) {
        EXPECT_EQ(asksBesidesTheFirst(), (std::vector<int>{kSent, kHeld}))
            << "asked at the address sent first";
        EXPECT_FALSE(listedAt("100002"));
        // The other instrument's dialog and register tool refuse both addresses and send nothing.
        select("100001");
        for (const char* address : {"12", "2"}) {
            const std::string refusal = GetText(kTextAddressOfInstrumentInDoubt) + " SN: 100002";
            {
                TInputValidatorBox dialog(nullptr);
                dialog.show();
                clearLogs();
                dialog.LabeledEdit1->clear();
                QTest::keyClicks(dialog.LabeledEdit1, address);
                const std::size_t before = screen.balloons().size();
                dialog.ButtonApply->click();
                EXPECT_TRUE(bus.requestLog().empty()) << "dialog " << address;
                ASSERT_EQ(screen.balloons().size(), before + 1) << "dialog " << address;
                EXPECT_EQ(screen.balloons().back().text, refusal) << "dialog " << address;
            }
            {
                TfRegisterTool tool(nullptr, device.get());
                tool.show();
                emit tool.cbCmdCode->activated(tool.cbCmdCode->findText("ModbusAddress", Qt::MatchContains));
                ASSERT_EQ(tool.Logic().SelectedId(), ModbusAddress);
                clearLogs();
                tool.eValue->setText(address);
                tool.bWrite->click();
                EXPECT_TRUE(bus.requestLog().empty()) << "register tool " << address;
                ASSERT_EQ(screen.boxes().size(), 1u) << "register tool " << address;
                EXPECT_EQ(screen.boxes()[0].text, refusal) << "register tool " << address;
            }
        }
        EXPECT_EQ(device->getModbusAddress(), 1);
        // It answers again: the next start finds it.
        quit();
        silence(false);
        start();
    }
    const std::vector<int> asked = asksBesidesTheFirst();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), kSent) << "asked at the address sent first";
    EXPECT_EQ(listedAt("100002"), answersAt);
    EXPECT_EQ(window.settings.readString("Device100002", "ModbusAddress", ""), std::to_string(answersAt));

    // Its doubt has ended where it answered: the address it does not hold is free again, the one it
    // holds is another instrument's.
    select("100001");
    TInputValidatorBox dialog(nullptr);
    dialog.show();
    clearLogs();
    dialog.LabeledEdit1->clear();
    QTest::keyClicks(dialog.LabeledEdit1, std::to_string(answersAt).c_str());
    const std::size_t before = screen.balloons().size();
    dialog.ButtonApply->click();
    ASSERT_EQ(screen.balloons().size(), before + 1);
    EXPECT_EQ(screen.balloons().back().text, GetText(729) + " SN: 100002");
    EXPECT_TRUE(bus.requestLog().empty());
    const int free = row.tookIt ? kHeld : kSent;
    dialog.LabeledEdit1->clear();
    QTest::keyClicks(dialog.LabeledEdit1, std::to_string(free).c_str());
    dialog.ButtonApply->click();
    EXPECT_EQ(lastWritten(ModbusAddress), std::vector<std::uint16_t>{static_cast<std::uint16_t>(free)});
    EXPECT_EQ(device->getModbusAddress(), free);
}

INSTANTIATE_TEST_SUITE_P(WhereItAnswers, AddressInDoubtAcrossARestart,
                         ::testing::Values(RestartRow{"TookTheAddressSent", true, false},
                                           RestartRow{"KeptItsAddress", false, false},
                                           RestartRow{"SilentAtTheFirstStart", true, true}),
                         [](const ::testing::TestParamInfo<RestartRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace shell_ui_AddressAndRegisterToolOnTheLine_test
