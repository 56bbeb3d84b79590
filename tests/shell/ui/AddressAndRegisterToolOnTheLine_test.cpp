// The slave address dialog and the register tool as the user drives them, against a simulated
// generation-5 instrument: what a refused entry keeps off the line and how many writes one
// confirmation makes.

#include "shell/ui/TInputValidatorBox.h"
#include "shell/ui/TfRegisterTool.h"

#include "comm/enumCastType.h"
#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "shell/SProjectManager.h"
#include "shell/UnconfirmedAddress.h"
#include "support/FakeDevice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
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
// request: the broadcast address, an address beyond the range, one another instrument of the grid
// holds and one an instrument in doubt may answer at send nothing (not even the tool's unlock) and
// are told in the caller's own way; a free address goes out.
TEST_F(AddressOnTheLine, EveryAddressChangeIsCheckedBeforeItsFirstRequest) {
    // 400412 at 4 in the grid; 300109 at 3, switched off after 9 went to it without a reply.
    window.setDeviceGridCell(1, 2, "4");
    window.setDeviceGridCell(2, 2, "400412");
    window.setDeviceGridCell(1, 3, "3");
    window.setDeviceGridCell(2, 3, "300109");
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("300109", 3, 3, std::make_unique<FakeDevice>()));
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

// A write by address whose data type spans the slave address's register would move the instrument
// past the address change and its check (the driver and the grid would stay at the old address). For
// every data type of the tool: each start whose registers reach the slave address's is refused with
// the tool's own box before the unlock, and nothing is sent; the start just below them goes out.
TEST_F(AddressOnTheLine, ARawWriteThatSpansTheSlaveAddressRegisterSendsNothing) {
    const std::uint16_t slave = address(ModbusAddress);
    ASSERT_NE(slave, 0);
    struct Row {
        int dataType;
        int start;
        bool refused;
    };
    std::vector<Row> rows;
    for (int type = 0; type < CRegisterToolLogic::kDataTypeCount; ++type) {
        const auto cast = static_cast<enumCastType>(CRegisterToolLogic::kDataTypeCasts[type]);
        ASSERT_EQ(device->getCastTypes().count(cast), 1u) << type;
        const int count = device->getCastTypes().at(cast).registerCount;
        ASSERT_GE(count, 1) << type;
        // The lowest and the highest start below the slave address that reach it, then the one below.
        if (count > 1) {
            rows.push_back({type, slave - count + 1, true});
            rows.push_back({type, slave - 1, true});
        }
        rows.push_back({type, slave - count, false});
    }
    // An instrument that holds registers below its address which its map does not name, so that a
    // write spanning both would be carried out.
    const int lowest = std::min_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                           return a.start < b.start;
                       })->start;
    bus.addSlave(1).defineRange(static_cast<std::uint16_t>(lowest), static_cast<std::uint32_t>(slave - lowest));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(CRegisterToolLogic::kDataTypeLabels[row.dataType]) + " at " +
                     std::to_string(row.start));
        TfRegisterTool tool(nullptr, device.get());
        tool.show();
        if (tool.rbCmdCode->isChecked())
            tool.rbCmdCode->click();
        tool.eRegAdrDec->clear();
        QTest::keyClicks(tool.eRegAdrDec, QString::number(row.start));
        tool.dataTypeButtons->button(row.dataType)->click();
        const bool text = row.dataType < 2;
        tool.eValue->setText(text ? "abc" : "7");
        ASSERT_TRUE(tool.bWrite->isEnabled());
        clearLogs();
        tool.bWrite->click();
        EXPECT_EQ(instruments[0]->selectedTableWords(ModbusAddress), std::vector<std::uint16_t>{1})
            << "the instrument's own address";
        if (row.refused) {
            EXPECT_TRUE(bus.requestLog().empty()) << bus.requestLog().size() << " requests went out";
            EXPECT_EQ(screen.boxes().size(), 1u);
            if (!screen.boxes().empty()) {
                EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2203), {static_cast<long long>(slave)}));
                EXPECT_EQ(screen.boxes()[0].caption, GetText(97));
            }
            EXPECT_TRUE(tool.isVisible());
        } else {
            bool sent = false;
            for (const auto& request : bus.requestLog())
                sent = sent || (request.start == row.start && request.function == 16);
            EXPECT_TRUE(sent);
            EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
        }
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        EXPECT_EQ(device->getModbusAddress(), 1);
    }
}

} // namespace

} // namespace shell_ui_AddressAndRegisterToolOnTheLine_test
