// The LUT data and Profibus pages and the copy dialog offscreen against one simulated instrument:
// what their controls show, that a click reaches the instrument, and that both pages open through
// the parameter frame of the running program.

#include "correction/ui/TLUTCopyForm.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParamProfibusView.h"
#include "params/ui/TParameterFrame.h"
#include "shell/ui/TfrmMain.h"

#include "../PageSimFixture.h"
#include "Justierung/JustierungWait.h"
#include "devices/IncompleteTables.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CMainTabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace params_ui_TParamLutDatenProfibus_test {

namespace {

namespace fs = std::filesystem;

class LutAndProfibusForms : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        justierung::SetJustierungWaitForTesting([](unsigned) {});
    }
    void TearDown() override {
        justierung::SetJustierungWaitForTesting(nullptr);
        PageSim::TearDown();
    }
    void start(const std::string& version) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = 500415;
        serve(config);
        device->unlock();
    }
    int held(int id) { return TextToInt(device->getValueFromDevice(id)); }
};

TEST_F(LutAndProfibusForms, TheProfibusPageShowsHexBoxesAndSavesWhatIsTyped) {
    start("6.0.10");
    device->setValue(45, std::to_string(0x01 | 0x10), true);
    device->setValue(604, "1", true);
    device->setValue(602, "4660", true);
    TParamProfibusView page;
    page.ShowPage();
    EXPECT_FALSE(page.isHidden());
    EXPECT_EQ(page.txtDataSlot->text(), "12");
    EXPECT_EQ(page.txtDataIndex->text(), "34");
    EXPECT_TRUE(page.txtDataSlot->isVisibleTo(&page));
    EXPECT_FALSE(page.lblProfibusNotActive->isVisibleTo(&page));
    EXPECT_FALSE(page.BtnApply->isVisibleTo(&page));
    EXPECT_EQ(page.CheckExpert->text(), "Expert");
    EXPECT_EQ(page.btnProfibusSave->text().toStdString(), GetText(29));

    page.txtDataIndex->clear();
    QTest::keyClicks(page.txtDataIndex, "3g5");
    EXPECT_EQ(page.txtDataIndex->text(), "35") << "hex digits only";
    QTest::mouseClick(page.btnProfibusSave, Qt::LeftButton);
    EXPECT_EQ(held(602), 4661);
    EXPECT_TRUE(page.btnProfibusSave->isEnabled());
    EXPECT_TRUE(screen.exceptionsWindows().empty());

    page.txtProfibusAdr->selectAll();
    QTest::keyClick(page.txtProfibusAdr, Qt::Key_Backspace);
    clearLogs();
    QTest::mouseClick(page.btnProfibusSave, Qt::LeftButton);
    EXPECT_TRUE(bus.requestLog().empty());
    ASSERT_FALSE(screen.balloons().empty());
    EXPECT_EQ(screen.balloons().back().text, GetText(706));
}

TEST_F(LutAndProfibusForms, TheLutPageListsTablesAndATickActivatesOne) {
    start("5.4.15");
    device->setValue(87, "1", true);
    TParamLutDaten page;
    page.ShowPage();
    ASSERT_EQ(page.clbLookupActivateDeviceLUT->count(), 4);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT->currentRow(), 0);
    EXPECT_TRUE(page.btnCopie->isEnabled());
    EXPECT_FALSE(page.btnRename->isEnabled());
    EXPECT_EQ(page.btnUpload->text().toStdString(), GetText(884));
    EXPECT_FALSE(page.LabelHeaderLine->isVisibleTo(&page));

    QListWidget* list = page.clbLookupActivateDeviceLUT;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(page.btnRename->isEnabled());
    EXPECT_TRUE(page.btnLookupActivate->isEnabled());
    EXPECT_FALSE(page.btnCopie->isEnabled());
    EXPECT_EQ(list->count(), 4) << "the items stay";

    page.clbLookupActivateDeviceLUT->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(held(87), 3);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(page.clbLookupActivateDeviceLUT->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(screen.boxes().back().caption, GetText(963));
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(LutAndProfibusForms, ADeletedTableIsNeitherActivatedByItsBoxNorCopiedAndABalloonSaysWhy) {
    start("5.4.15");
    device->setValue(87, "2", true);
    TParamLutDaten page;
    page.ShowPage();
    QListWidget* list = page.clbLookupActivateDeviceLUT;
    ASSERT_EQ(list->count(), 4);
    // Entry 2 (table 3) deleted through the page.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    screen.answer(MsgResult::Yes);
    page.btnLookupDelete->click();
    ASSERT_EQ(list->item(2)->text().toStdString(), "2: " + GetText(958));
    EXPECT_FALSE(page.btnLookupActivate->isEnabled());
    clearLogs();

    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(writes(87).empty()) << "no LutSelect";
    EXPECT_EQ(held(87), 2);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked) << "the active table stays ticked";
    EXPECT_FALSE(page.btnCopie->isEnabled());
    EXPECT_TRUE(screen.boxes().empty()) << "no activation box";
    ASSERT_FALSE(screen.balloons().empty());
    EXPECT_EQ(screen.balloons().back().text, FormatIntegers(GetText(1705), {2}));
    EXPECT_EQ(screen.balloons().back().anchor, "clbLookupActivateDeviceLUT");

    // A used table's box still activates it; entry 0 keeps its box too.
    list->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(held(87), 4);
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(held(87), 1);
}

// The record of half-written slots in a file the program cannot use: the page opens with every entry
// (what the record still knows among them), nothing is thrown, one notice names the file, and a tick
// still activates a table.
TEST_F(LutAndProfibusForms, TheLutPageOpensWhateverTheRecordOfHalfWrittenSlotsIsAndSaysItOnce) {
    start("5.4.15");
    // As the bus search leaves it: the record knows the instrument by this serial number.
    device->setSerialNumber("500415", false);
    device->setValue(87, "1", true);
    const fs::path file = IncompleteTablesFile();
    struct Row {
        const char* name;
        int notice;
        bool slot3Marked;
    };
    for (const Row& row :
         {Row{"folder", 2321, false}, Row{"link loop", 2321, false}, Row{"garbage", 2323, true}}) {
        SCOPED_TRACE(row.name);
        fs::remove_all(file);
        ForgetAllIncompleteTables();
        if (row.notice == 2323)
            program.folder.write(file.filename(), "\x02\xFE\n3\t500415\n4\t\t\t%%\n");
        else if (std::string(row.name) == "folder")
            fs::create_directories(file / "inside");
        else
            fs::create_symlink(file.filename(), file);
        clearLogs();
        TParamLutDaten page;
        EXPECT_NO_THROW(page.ShowPage());
        QListWidget* list = page.clbLookupActivateDeviceLUT;
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(2)->text().toStdString() == FormatIntegers(GetText(2140), {2}), row.slot3Marked);
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(row.notice), {file.string()}));
        list->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(held(87), 2);
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        device->setValue(87, "1", true);
    }
    fs::remove_all(file);
    ForgetAllIncompleteTables();
}

TEST_F(LutAndProfibusForms, TheLutPageShownAfreshStartsWithAnEmptyBar) {
    start("5.4.15");
    TParamLutDaten page;
    page.logic().ProgressPos = page.logic().ProgressMax; // an earlier visit's transfer that ended
    page.ShowPage();
    EXPECT_EQ(page.AdvSmoothProgressBar1->value(), 0);
}

TEST_F(LutAndProfibusForms, TheCopyDialogOffersTheSlotsAndRefusesTheActiveOne) {
    start("5.4.15");
    device->setValue(87, "3", true);
    TLUTCopyForm form;
    form.Prepare();
    ASSERT_EQ(form.ListBox1->count(), 4);
    EXPECT_EQ(form.ListBox1->item(3)->text().toStdString(), GetText(966) + "3");
    EXPECT_EQ(form.ListBox1->currentRow(), 2);
    // The narrow dialog's title holds the short word; the whole caption is its tool tip.
    EXPECT_EQ(form.windowTitle().toStdString(), GetText(882));
    EXPECT_EQ(form.toolTip().toStdString(), GetText(907));
    EXPECT_LE(form.fontMetrics().horizontalAdvance(form.windowTitle()),
              form.fontMetrics().horizontalAdvance(QString::fromStdString(GetText(907))));
    EXPECT_EQ(form.Label1->text().toStdString(), FormatIntegers(GetText(908), {2, 2}));
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), 2);
    EXPECT_EQ(screen.boxes().back().caption, "Error");
    form.ListBox1->setCurrentRow(3);
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(form.GetSelectedSlot(), 3);
}

// The program as the run command starts it, beside the demo instruments.
class ProgramWithDemoInstruments : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratch);
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        sim::BusDescription demo = sim::BusDescription::demo();
        instruments = demo.build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();
        program.folder.writeSettings(
            "[Device600010]\ninterfaceName=" + bus.path() +
            "\nSoftwareVersion=6.0.10\nDeviceType=6\nModbusAddress=6\nDeviceIsOn=1\n");
    }
    void TearDown() override {
        bus.stop();
        program.leave();
    }

    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
};

TEST_F(ProgramWithDemoInstruments, TheLutAndProfibusPagesOpenThroughTheFrame) {
    auto* window = new TfrmMain;
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->DeviceGrid().Cell(2, 1) == "600010"; }, 30000));
    window->setDeviceGridCurrentRow(1);
    window->GridCommands().StringGridDeviceConnectionsKeyUp(13);
    window->pcCtrl->setCurrentIndex(tsParameter);
    TParameterFrame* frame = window->ParameterFrame;

    QToolButton* lut = frame->Buttons[CParameterFrameLogic::kPageLut];
    ASSERT_TRUE(lut->isEnabled());
    QTest::mouseClick(lut, Qt::LeftButton);
    auto* lutPage = frame->PanelFrameContainer->findChild<TParamLutDaten*>();
    ASSERT_NE(lutPage, nullptr);
    EXPECT_FALSE(lutPage->isHidden());
    EXPECT_GT(lutPage->clbLookupActivateDeviceLUT->count(), 0);
    EXPECT_EQ(window->GetCommState(), 3);

    QToolButton* profibus = frame->Buttons[CParameterFrameLogic::kPageProfibus];
    if (profibus->isEnabled()) {
        QTest::mouseClick(profibus, Qt::LeftButton);
        auto* profibusPage = frame->PanelFrameContainer->findChild<TParamProfibusView*>();
        ASSERT_NE(profibusPage, nullptr);
        EXPECT_FALSE(profibusPage->isHidden());
        EXPECT_TRUE(lutPage->isHidden());
        EXPECT_EQ(window->GetCommState(), 3);
    }
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    window->close();
    delete window;
}

} // namespace

} // namespace params_ui_TParamLutDatenProfibus_test
