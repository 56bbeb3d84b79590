// The slave address dialog and the register tool as the user drives them, against a simulated
// generation-5 instrument: what a refused entry keeps off the line and how many writes one
// confirmation makes.

#include "shell/ui/TInputValidatorBox.h"
#include "shell/ui/TfRegisterTool.h"

#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/PageSimFixture.h"
#include "shell/CDeviceGridModel.h"
#include "shell/SProjectManager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>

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
        grid.SetRowCount(2);
        grid.SetCell(1, 1, "1");
        grid.SetCell(2, 1, "100001");
        window.gridCurrentRow = 1;
        window.setDeviceGridCell(1, 1, "1");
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

    CDeviceGridModel grid;
};

TEST_F(AddressOnTheLine, TheBroadcastAddressAnAddressBeyondTheRangeAndNothingAreRefusedWithNoRequest) {
    struct Case {
        const char* text;
        int body;
    };
    const Case cases[] = {{"0", 107}, {"00", 107}, {"248", 107}, {"", 728}};
    for (const Case& c : cases) {
        for (bool byEnter : {false, true}) {
            TInputValidatorBox dialog(nullptr, grid);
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
        const int from = byEnter ? 1 : 7;
        const char* to = byEnter ? "7" : "9";
        grid.SetCell(1, 1, std::to_string(from));
        TInputValidatorBox dialog(nullptr, grid);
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

} // namespace

} // namespace shell_ui_AddressAndRegisterToolOnTheLine_test
