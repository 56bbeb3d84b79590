// The shell's small windows offscreen: the number entry, the tag name and slave address dialogs, the
// about box, the register tool's fields and the zoom window's panel.

#include "shell/ui/GuiFactory.h"
#include "shell/ui/TAboutBox.h"
#include "shell/ui/TEditInputForm.h"
#include "shell/ui/TFormChangeTagName.h"
#include "shell/ui/TFormZoom.h"
#include "shell/ui/TInputValidatorBox.h"
#include "shell/ui/TfRegisterTool.h"

#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TVersion.h"
#include "shell/CDeviceGridModel.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shell_ui_SmallDialogs_test {

namespace {

// Fetches program text `number` in the current language as a QString, so it can be compared with
// widget texts.
QString qs(int number) {
    return QString::fromStdString(GetText(number));
}

// Fake instrument with two registers, ModbusAddress at 19 and TagName at 40. It answers reads from
// its public fields and records each write.
class DialogDevice : public FakeDevice {
public:
    DialogDevice() {
        // On, as a search lists it: nothing is sent to an instrument that is off.
        setDeviceIsOn(true);
        // Slave address 7 matches the 7 given to appendDevice and the grid's address cell.
        m_slaveAddress = 7;
        setType(5);
        TRegisterSetMb reg;
        reg.orderId = ModbusAddress;
        reg.registerName = "ModbusAddress";
        reg.registerAddress = 19;
        reg.castType = ctUInt16;
        addRegister(reg);
        reg.orderId = TagName;
        reg.registerName = "TagName";
        reg.registerAddress = 40;
        reg.castType = ctText50;
        addRegister(reg);
    }
    // Only three ids have values: the address from `address`, the fixed serial and the tag; every
    // other id reads as empty.
    std::string getValueAsString(int id, bool) override {
        if (id == ModbusAddress)
            return std::to_string(address);
        if (id == SerialNumber)
            return "100007";
        return id == TagName ? tag : "";
    }
    int getValueAsInt(int id, bool) override { return id == SoftwareVersion ? version : 0; }
    bool setValue(int id, const std::string& value, bool) override {
        writes.emplace_back(id, value);
        if (failWrites)
            throw CExceptions("no answer", "DialogDevice", "test", 1, 2);
        tag = value + "!";
        return true;
    }
    // Stores the new address, which later ModbusAddress reads then report; it always succeeds.
    bool changeModbusAddress(int newAddress) override {
        address = newAddress;
        return true;
    }
    int address = 7;
    int version = 0x0500;
    std::string tag = "FIC-7";
    bool failWrites = false;
};

class SmallDialogsUi : public ::testing::Test {
protected:
    // Clears both singletons so no device or project leaks between tests. It then registers the
    // fake under serial 100007 with address 7 and type 5, selects it, and fills row 1 of the grid
    // and of the window with address and serial.
    void SetUp() override {
        SProjectManager::DeleteInstance();
        CDeviceContainer::deleteInstance();
        auto owned = std::make_unique<DialogDevice>();
        device = owned.get();
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("100007", 7, 5, std::move(owned)));
        CDeviceContainer::getInstance()->setSelectedDevice("100007");
        grid.SetRowCount(2);
        grid.SetCell(1, 1, "7");
        grid.SetCell(2, 1, "100007");
        window.setDeviceGridCell(1, 1, "7");
        window.setDeviceGridCell(2, 1, "100007");
    }
    // Resets the decimal separator to '.', because the number-entry tests switch it to ','.
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        SetDecimalSeparator('.');
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    CDeviceGridModel grid;
    DialogDevice* device = nullptr;
};

// With ',' as separator, "abc" raises one balloon on Edit1 whose text is text 619 followed by the
// input, and the form stays open. "12,5" is accepted and closes it. Clicking Image1 acts as the
// confirm button.
TEST_F(SmallDialogsUi, TheNumberEntryConfirmsOnlyANumber) {
    SetDecimalSeparator(',');
    TEditInputForm form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), qs(452));
    EXPECT_EQ(form.Edit1->text(), "0");

    form.Edit1->setText("abc");
    form.Image1->click();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "Edit1");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(620));
    EXPECT_EQ(screen.balloons()[0].text, GetText(619) + "abc");
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);

    form.Edit1->setText("12,5");
    form.Image1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

// Each typed key is judged on its own. "1,5" passes silently; the "x" gives text 621 with the
// whole field. Return on the bad text gives text 619 and keeps the form open. After Backspace
// leaves "1,5", Return accepts.
TEST_F(SmallDialogsUi, TheNumberEntryJudgesEachKeyAndEnterIsOk) {
    SetDecimalSeparator(',');
    TEditInputForm form(nullptr);
    form.show();
    form.Edit1->clear();
    QTest::keyClicks(form.Edit1, "1,5");
    EXPECT_TRUE(screen.balloons().empty());
    QTest::keyClicks(form.Edit1, "x");
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].text, GetText(621) + "1,5x");
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    ASSERT_EQ(screen.balloons().size(), 2u);
    EXPECT_EQ(screen.balloons()[1].text, GetText(619) + "1,5x");
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(form.Edit1, Qt::Key_Backspace);
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Each case builds a fresh dialog after setting the version word, so the word is read when the
// dialog is made. Only 0x0439 of the four words disables the tag field.
TEST_F(SmallDialogsUi, TheTagEditFollowsTheFirmwareVersion) {
    struct Case {
        int word;
        bool enabled;
    };
    const Case cases[] = {{0x0439, false}, {0x043F, true}, {0x0500, true}, {0x04A0, true}};
    for (const Case& c : cases) {
        device->version = c.word;
        TFormChangeTagName dialog(nullptr, {});
        dialog.show();
        EXPECT_EQ(dialog.txtMessstellenbezeichnung->isEnabled(), c.enabled) << c.word;
        EXPECT_EQ(dialog.txtMessstellenbezeichnung->text(), "FIC-7");
        EXPECT_EQ(dialog.txtMessstellenbezeichnung->maxLength(), 51);
        EXPECT_EQ(dialog.windowTitle(), qs(920));
    }
}

// One write goes out under id 41 with the typed text. The callback gets the device's read-back,
// and the window's communication state goes to 8 and back to 3.
TEST_F(SmallDialogsUi, ApplyingTheTagShowsTheReadBackAndCloses) {
    QLabel txtTagName;
    TFormChangeTagName dialog(
        nullptr, [&](const std::string& tag) { txtTagName.setText(QString::fromStdString(tag)); });
    dialog.show();
    dialog.txtMessstellenbezeichnung->setText("Line 3");
    dialog.BtnApply->click();
    EXPECT_EQ(device->writes, (std::vector<std::pair<int, std::string>>{{41, "Line 3"}}));
    EXPECT_EQ(txtTagName.text(), "Line 3!");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

// A throwing write still closes the dialog, puts the state back to 3, shows one exceptions window
// and leaves no hourglass.
TEST_F(SmallDialogsUi, AFailingTagWriteStillClosesWithPollingResumed) {
    device->failWrites = true;
    TFormChangeTagName dialog(nullptr, {});
    dialog.show();
    dialog.BtnApply->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(window.commState, 3);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_FALSE(screen.hourglassShown());
}

// The first Apply keeps the unchanged "7" and is refused with an error balloon headed by text 518.
// "9" changes the device's address, accepts, and updates column 1 of the current grid row.
TEST_F(SmallDialogsUi, TheSlaveAddressDialogRefusesThenChanges) {
    TInputValidatorBox dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), qs(80));
    EXPECT_EQ(dialog.Label1->text(), "SN:100007");
    EXPECT_EQ(dialog.LabeledEdit1->text(), "7");
    dialog.ButtonApply->click();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].heading, GetText(518));
    EXPECT_EQ(screen.balloons()[0].icon, BalloonIcon::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.LabeledEdit1->styleSheet().isEmpty()) << "the fake's balloon has closed";

    dialog.LabeledEdit1->setText("9");
    dialog.ButtonApply->click();
    EXPECT_EQ(device->address, 9);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(window.gridCell(1, window.gridCurrentRow), "9");
}

// The logo path points into an empty folder at first, so LogoBmp stays empty while imgLogo is set.
// After a 40x20 bitmap is saved there, a new box shows it at that size.
TEST_F(SmallDialogsUi, TheAboutBoxShowsTheVersionAndTheLogoOnlyWhenThereIsOne) {
    QTemporaryDir folder;
    const std::filesystem::path logo = folder.filePath("Logo.bmp").toStdString();
    {
        TAboutBox box(nullptr, logo);
        EXPECT_EQ(box.windowTitle(), "Get Tarvo");
        EXPECT_FALSE(box.imgLogo->pixmap().isNull());
        EXPECT_TRUE(box.LogoBmp->pixmap().isNull());
        EXPECT_EQ(box.LabelVersion->text().toStdString(), TVersion().GetFileVersion());
        EXPECT_FALSE(box.LabelVersion->text().isEmpty());
    }
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(QString::fromStdString(logo.string()), "BMP"));
    TAboutBox box(nullptr, logo);
    EXPECT_EQ(box.LogoBmp->pixmap().size(), QSize(40, 20));
}

// The command list holds the fake's two register names, starting on ModbusAddress at decimal 19.
// The two address fields convert into each other: "14" gives "20" and "19" gives "13". The write
// button is enabled at 20 and disabled at 19.
TEST_F(SmallDialogsUi, TheRegisterToolMirrorsItsLogic) {
    TfRegisterTool tool(nullptr, device);
    tool.show();
    EXPECT_EQ(tool.windowTitle(), qs(298));
    EXPECT_EQ(tool.eSlaveAdr->text(), "7");
    EXPECT_FALSE(tool.eSlaveAdr->isEnabled());
    ASSERT_EQ(tool.cbCmdCode->count(), 2);
    EXPECT_EQ(tool.cbCmdCode->currentText(), "ModbusAddress");
    EXPECT_TRUE(tool.rbCmdCode->isChecked());
    EXPECT_FALSE(tool.eRegAdr->isEnabled());
    EXPECT_EQ(tool.eRegAdrDec->text(), "19");

    tool.rbCmdCode->click();
    EXPECT_FALSE(tool.cbCmdCode->isEnabled());
    tool.eRegAdr->clear();
    QTest::keyClicks(tool.eRegAdr, "14");
    EXPECT_EQ(tool.eRegAdrDec->text(), "20");
    EXPECT_TRUE(tool.bWrite->isEnabled());
    tool.eRegAdrDec->clear();
    QTest::keyClicks(tool.eRegAdrDec, "19");
    EXPECT_EQ(tool.eRegAdr->text(), "13");
    EXPECT_FALSE(tool.bWrite->isEnabled());
}

// No state change is recorded for an unknown serial, so polling is not paused for it.
TEST_F(SmallDialogsUi, ASerialNumberThatNamesNoDeviceOpensNoRegisterTool) {
    ShowRegisterTool("999999"); // a tool would wait here for the user
    EXPECT_EQ(window.commStates, std::vector<int>{});
}

// Column 5 of row 1 feeds the drawn value line, which joins the value and the unit: "12.5 ln/min".
// Applying a high limit of 10 switches the caption from text 937 to 938 and locks the limit field,
// and the next timer tick draws one mark.
TEST_F(SmallDialogsUi, TheZoomWindowDrawsTheRowAndTogglesItsApplyCaption) {
    grid.SetCell(5, 1, "12.5");
    auto* zoom = new TFormZoom(nullptr, grid, false, "ln/min", "100007", "");
    zoom->show();
    EXPECT_EQ(zoom->windowTitle(), "100007");
    EXPECT_FALSE(zoom->EditSollwert->isVisible());
    EXPECT_EQ(zoom->ButtonApply->text(), qs(937));
    zoom->TimerSollwertTimer();
    EXPECT_TRUE(zoom->LastFrame().drawn);
    EXPECT_EQ(zoom->LastFrame().valueLine, "12.5 ln/min");
    zoom->EditGrenzwertHoch->setText("10");
    zoom->ButtonApply->click();
    EXPECT_EQ(zoom->ButtonApply->text(), qs(938));
    EXPECT_FALSE(zoom->EditGrenzwertHoch->isEnabled());
    zoom->TimerSollwertTimer();
    ASSERT_EQ(zoom->LastFrame().marks.size(), 1u);
    zoom->close(); // destroys itself
}

// The main window sends every window Qt's language notice at a switch; the zoom window renews its
// texts then, as it does when it is shown.
TEST_F(SmallDialogsUi, TheZoomWindowFollowsALanguageSwitch) {
    auto* zoom = new TFormZoom(nullptr, grid, false, "ln/min", "100007", "");
    zoom->show();
    // The switch alone changes no widget; only the LanguageChange event sent next makes the window
    // renew its texts. qs() reads the current language, so each comparison uses the new language's
    // text.
    SetLanguage("EN");
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(zoom, &change);
    EXPECT_EQ(zoom->LabelGrenzwertHoch->text(), qs(934));
    EXPECT_EQ(zoom->CheckBoxSignalisierung->text(), qs(936));
    EXPECT_EQ(zoom->ButtonApply->text(), qs(937));
    // Switching back is checked the same way, so renewal works in both directions.
    SetLanguage("DE");
    QCoreApplication::sendEvent(zoom, &change);
    EXPECT_EQ(zoom->LabelGrenzwertHoch->text(), qs(934));
    zoom->close();
}

} // namespace

} // namespace shell_ui_SmallDialogs_test
