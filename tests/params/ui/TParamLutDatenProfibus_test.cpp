// The LUT data and Profibus pages and the copy dialog offscreen against one simulated instrument:
// what their controls show, that a click reaches the instrument, and that both pages open through
// the parameter frame of the running program. A whole copy or transfer into a slot that may hold
// part of a table shows the list it leaves the moment it ends, with no event processed since; one
// cut by the line inside its table shows the page after it behind its message.

#include "correction/ui/TLUTCopyForm.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParamProfibusView.h"
#include "params/ui/TParameterFrame.h"
#include "shell/ui/TfrmMain.h"

#include "../PageSimFixture.h"
#include "../ShortWaitsInLanguage.h"
#include "../ShownLutPage.h"
#include "Justierung/JustierungWait.h"
#include "devices/IncompleteTables.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Clock.h"
#include "shell/CMainTabs.h"
#include "support/InstrumentLineCut.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// ---- a copy and a transfer into a slot that may hold part of a table, whole or cut by the line

enum class LutOperation { Copy, Transfer };

struct LutFormCase {
    LutOperation operation;
    // The line pulled out at the seventh of the slot's twelve table blocks; else the table goes in whole.
    bool cut;
    const char* language;
};

std::ostream& operator<<(std::ostream& out, const LutFormCase& c) {
    return out << (c.operation == LutOperation::Copy ? "copy" : "transfer") << (c.cut ? " cut " : " whole ")
               << c.language;
}

// The list and the buttons as the form draws them.
ShownLutPage FormOf(TParamLutDaten& page) {
    ShownLutPage shown;
    QListWidget* list = page.clbLookupActivateDeviceLUT;
    for (int i = 0; i < list->count(); ++i)
        shown.entries.emplace_back(list->item(i)->text().toStdString(), list->item(i)->checkState() == Qt::Checked);
    shown.selected = list->currentRow();
    shown.activate = page.btnLookupActivate->isEnabled();
    shown.remove = page.btnLookupDelete->isEnabled();
    shown.copy = page.btnCopie->isEnabled();
    shown.rename = page.btnRename->isEnabled();
    shown.transfer = page.btnUpload->isEnabled();
    return shown;
}

class LutFormOnItsLine : public ::testing::TestWithParam<LutFormCase> {
protected:
    static constexpr int kSlot = 3; // entry 3, table 4: the slot the record holds

    void SetUp() override {
        program.enter(window.settings);
        waits.emplace(GetParam().language);
    }
    void TearDown() override {
        waits.reset();
        program.leave();
    }

    // The instrument on its line with six tables, table 1 selected, a data file with one table to
    // transfer, the page shown on it. For a whole table, table 4 is in the record of slots that may
    // hold part of a table (a cut write left it so); for a cut, the record holds no slot before it.
    struct Run {
        explicit Run(const BuiltProgramFolder& program) : line(program, InstrumentLineCut::Instrument{}) {}
        InstrumentLineCut line;
        std::shared_ptr<CDeviceNew> device = line.device();
        TParamLutDaten page;
    };

    void prepare(Run& run) {
        const fs::path folder = program.workFolder() / "devicedata";
        window.settings.writeString("Produktion", "DeviceDatPath", folder.string());
        const fs::path file = folder / "Dravo typ05" / "500" / "500415s05.dat";
        fs::create_directories(file.parent_path());
        std::string points;
        for (int i = 0; i < 256; ++i)
            points += std::to_string(7 * i - 900) + ";";
        std::ofstream(file, std::ios::binary)
            << "[LOOKUP03]\r\nLookupIdent=1003\r\nLookupInfo=15360\r\nGas=Xe\r\nFlowRange=30\r\n"
            << "FlowUnit=ln/min\r\nLookupTicks=" << points << "\r\nFlowTicks_0x4000=" << points
            << "\r\nFlowTicks_0xC000=" << points << "\r\n";
        run.device->setSerialNumber(InstrumentLineCut::kSerial, false);
        run.device->unlock();
        for (const auto& [id, value] : std::vector<std::pair<int, std::string>>{{58, "6"}, {87, "1"}})
            ASSERT_TRUE(run.device->setValue(id, value, true)) << id;
        if (!GetParam().cut)
            MarkTableIncomplete(InstrumentLineCut::kSerial, kSlot + 1);
        run.page.ShowPage();
        run.page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.page));
        ASSERT_EQ(run.page.clbLookupActivateDeviceLUT->count(), 6);
        ASSERT_EQ(run.page.clbLookupActivateDeviceLUT->item(kSlot)->text().toStdString() == incompleteText(),
                  !GetParam().cut);
    }

    // The operation as the user runs it: the entry chosen in the list, the button, the copy dialog's slot
    // or the transfer's question answered.
    void click(Run& run) {
        QListWidget* list = run.page.clbLookupActivateDeviceLUT;
        const int entry = GetParam().operation == LutOperation::Copy ? 0 : kSlot;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(entry)).center());
        if (GetParam().operation == LutOperation::Copy) {
            QTimer::singleShot(0, [] {
                auto* form = qobject_cast<TLUTCopyForm*>(QApplication::activeModalWidget());
                ASSERT_NE(form, nullptr) << "the copy dialog";
                form->ListBox1->setCurrentRow(kSlot);
                QTest::mouseClick(form->BtnOk, Qt::LeftButton);
            });
            QTest::mouseClick(run.page.btnCopie, Qt::LeftButton);
        } else {
            screen.answer(MsgResult::Yes);
            QTest::mouseClick(run.page.btnUpload, Qt::LeftButton);
        }
    }

    // Where the slot's table blocks go in the operation's requests.
    std::vector<std::size_t> blockWrites(const Run& run) const {
        const std::uint16_t first = run.device->getRegisterAddress(55);
        const auto end = static_cast<std::uint16_t>(run.device->getRegisterAddress(57) + 256);
        std::vector<std::size_t> blocks;
        const auto log = run.line.requests();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].function == 16 && log[i].start >= first && log[i].start < end)
                blocks.push_back(i);
        return blocks;
    }

    static std::string incompleteText() { return FormatIntegers(GetText(2140), {static_cast<long long>(kSlot)}); }

    // The list as drawn on the screen (the window's backing store) and as it would be drawn now.
    static QImage drawnList(TParamLutDaten& page) {
        QWidget* viewport = page.clbLookupActivateDeviceLUT->viewport();
        const QPixmap screenShot = page.screen()->grabWindow(page.winId());
        return screenShot.copy(QRect(viewport->mapTo(&page, QPoint(0, 0)), viewport->size())).toImage();
    }
    static QImage listNow(TParamLutDaten& page) {
        return page.clbLookupActivateDeviceLUT->viewport()->grab().toImage();
    }

    BuiltProgramFolder program;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::optional<ShortWaitsInLanguage> waits;
};

TEST_P(LutFormOnItsLine, ShowsWhatTheOperationLeftWhenItEndsAndBehindItsMessage) {
    std::vector<std::size_t> blocks;
    if (GetParam().cut) {
        Run intact(program);
        ASSERT_NO_FATAL_FAILURE(prepare(intact));
        intact.line.clearRequests();
        click(intact);
        blocks = blockWrites(intact);
        ASSERT_EQ(blocks.size(), 12u);
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        screen.clear();
    }
    Run run(program);
    ASSERT_NO_FATAL_FAILURE(prepare(run));
    screen.clear();
    std::optional<ShownLutPage> behindMessage;
    screen.onMessageBox = [&](const FakeScreenServices::Box& box) {
        if (!behindMessage && box.caption == GetText(103))
            behindMessage = FormOf(run.page);
    };
    if (GetParam().cut)
        run.line.watch(blocks[6], LineLoss::PulledOut);
    click(run);
    // From here on no event is processed: the form shows what it shows the moment the operation ended.
    const ShownLutPage atEnd = FormOf(run.page);
    const QImage drawn = drawnList(run.page);
    run.line.endWatch();
    screen.onMessageBox = nullptr;
    EXPECT_EQ(atEnd, ShownOf(run.page.logic())) << "the form against its model";
    EXPECT_TRUE(drawn == listNow(run.page).convertToFormat(drawn.format())) << "the list not drawn as it is";
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    ASSERT_EQ(atEnd.entries.size(), 6u);
    if (!GetParam().cut) {
        // The slot's entry as it reads now, that entry alone checked and chosen.
        const std::string table = GetParam().operation == LutOperation::Copy ? "N2" : "Xe";
        EXPECT_EQ(atEnd.entries[kSlot].first.rfind(std::to_string(kSlot) + ": " + table + ", ", 0), 0u) << atEnd;
        for (std::size_t i = 0; i < atEnd.entries.size(); ++i)
            EXPECT_EQ(atEnd.entries[i].second, static_cast<int>(i) == kSlot) << atEnd;
        EXPECT_EQ(atEnd.selected, kSlot);
        EXPECT_FALSE(run.device->tableMayBeIncomplete(kSlot + 1));
        EXPECT_FALSE(run.page.clbLookupActivateDeviceLUT->horizontalScrollBar()->isVisible())
            << "laid out for a text no longer there";
        return;
    }
    // Cut inside the table: the one message, and behind it the page after the operation, the slot's
    // entry saying it may hold part of a table and offering nothing but Delete when chosen.
    ASSERT_TRUE(behindMessage.has_value()) << linecut::BoxTexts(screen);
    EXPECT_EQ(*behindMessage, atEnd) << "behind the message";
    EXPECT_EQ(behindMessage->entries[kSlot].first, incompleteText()) << *behindMessage;
    if (GetParam().operation == LutOperation::Transfer) {
        EXPECT_EQ(behindMessage->selected, kSlot);
        EXPECT_FALSE(behindMessage->activate) << *behindMessage;
        EXPECT_FALSE(behindMessage->rename) << *behindMessage;
    }
}

INSTANTIATE_TEST_SUITE_P(WholeAndCut, LutFormOnItsLine,
                         ::testing::Values(LutFormCase{LutOperation::Copy, false, "DE"},
                                           LutFormCase{LutOperation::Transfer, false, "KR"},
                                           LutFormCase{LutOperation::Copy, true, "KR"},
                                           LutFormCase{LutOperation::Transfer, true, "DE"}),
                         [](const ::testing::TestParamInfo<LutFormCase>& info) {
                             return std::string(info.param.operation == LutOperation::Copy ? "Copy" : "Transfer") +
                                    (info.param.cut ? "CutInItsTable_" : "Whole_") + info.param.language;
                         });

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
