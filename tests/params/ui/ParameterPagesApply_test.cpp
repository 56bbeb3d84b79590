// The apply buttons of the set-point delay, display, Profibus and LUT data pages, pressed as a user
// does on the real forms offscreen, and what went over the line to one simulated instrument.

#include "params/ui/TParamDisplay.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParamProfibusView.h"
#include "params/ui/TParamSetpointDelay.h"

#include "../PageSimFixture.h"
#include "Justierung/JustierungWait.h"
#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/CParamDisplayLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace params_ui_ParameterPagesApply_test {

namespace {

namespace fs = std::filesystem;

class PageApply : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        // A no-op replaces the adjustment wait, so the pages' pauses cost no test time; TearDown
        // resets it to nullptr, so later tests are not left with the no-op.
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        // The build's pictures are copied into the program folder's Resources, because the pages
        // load their images from there.
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
    }
    void TearDown() override {
        justierung::SetJustierungWaitForTesting(nullptr);
        PageSim::TearDown();
    }
    // Each instrument here gets serial 500415, the number the LUT page's file preset below is
    // built from.
    void start(sim::InstrumentConfig config) {
        config.serial = 500415;
        serve(config);
    }
    // Focus and Space toggle the box as a user's key does, so its change reaches the page's
    // handlers.
    static void tick(QCheckBox* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    // Selecting all and pressing Backspace empties the field; the typed keys then replace its
    // whole text.
    static void type(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(PageApply, TheSetpointDelayPageWritesTheTypedDelayAndZeroWhenSwitchedOff) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    start(config);
    TParamSetpointDelay page;
    page.ShowPage();
    page.show();
    ASSERT_FALSE(page.CheckboxSetpointDelayActive->isChecked());
    tick(page.CheckboxSetpointDelayActive);
    type(page.EditSetpointDelay, "750");
    // The page's timer tick is called directly, so Apply becomes enabled without waiting for the
    // timer.
    page.Timer2Timer();
    ASSERT_TRUE(page.BtnApply->isEnabled());
    // Clearing the logs here means the counts below cover only what the Apply click sent.
    clearLogs();
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    ASSERT_EQ(writes(612).size(), 1u);
    EXPECT_EQ(lastWritten(612), (std::vector<std::uint16_t>{750}));
    EXPECT_EQ(page.EditSetpointDelay->text(), "750") << "read back";

    // A second tick switches the delay off, so the next Apply must write 0 to order 612, not the
    // 750 still in the edit.
    tick(page.CheckboxSetpointDelayActive);
    page.Timer2Timer();
    clearLogs();
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);
    ASSERT_EQ(writes(612).size(), 1u);
    EXPECT_EQ(lastWritten(612), (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(window.commState, 3);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PageApply, TheDisplayPageWritesTheChosenLayoutThenRestartsTheInstrument) {
    sim::InstrumentConfig config;
    config.version = "6.0.10";
    config.display = true;
    start(config);
    TParamDisplay page;
    page.ShowPage();
    page.show();
    ASSERT_FALSE(page.CheckBoxRotation->isChecked());
    tick(page.CheckBoxRotation);
    QComboBox* line2 = page.ComboBoxColumn[1];
    ASSERT_GT(line2->count(), 1);
    const int before = line2->currentIndex();
    line2->setFocus();
    // Down picks the next entry; on the last entry, Up picks the one before, so the choice always
    // changes.
    QTest::keyClick(line2, before + 1 < line2->count() ? Qt::Key_Down : Qt::Key_Up);
    const int chosen = line2->currentIndex();
    ASSERT_NE(chosen, before);
    page.Timer2Timer();
    clearLogs();
    QTest::mouseClick(page.BtnApply, Qt::LeftButton);

    ASSERT_EQ(writes(614).size(), 1u);
    ASSERT_EQ(writes(Softreset).size(), 1u);
    EXPECT_LT(writes(614).front(), writes(Softreset).front());
    const auto held = static_cast<std::uint32_t>(TextToInt(device->getValueFromDevice(614)));
    const int code = CParamDisplayLogic::LineCode(2, held);
    ASSERT_GE(code, 0);
    EXPECT_EQ(page.logic().Lines[1][static_cast<std::size_t>(chosen)].code, code);
    EXPECT_TRUE(page.CheckBoxRotation->isChecked()) << "read back";
    EXPECT_EQ(line2->currentIndex(), chosen) << "read back";
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PageApply, TheProfibusPageOfAnInstrumentWithTheFunctionWritesItsValuesAndRestartsLast) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    config.profibus = true;
    start(config);
    TParamProfibusView page;
    page.ShowPage();
    page.show();
    ASSERT_TRUE(page.gpbProfibus->isVisibleTo(&page)) << "the simulated instrument has the function";
    EXPECT_FALSE(page.lblProfibusNotActive->isVisibleTo(&page));
    type(page.txtProfibusAdr, "17");
    tick(page.chkChangeDisable);
    clearLogs();
    QTest::mouseClick(page.btnProfibusSave, Qt::LeftButton);

    // Address 17 and the ticked box go out as 43 and 44, then 604, and the soft reset comes last,
    // as the order checks require.
    ASSERT_EQ(writes(43).size(), 1u);
    EXPECT_EQ(lastWritten(43), (std::vector<std::uint16_t>{17}));
    ASSERT_EQ(writes(44).size(), 1u);
    EXPECT_EQ(lastWritten(44), (std::vector<std::uint16_t>{1}));
    ASSERT_EQ(writes(604).size(), 1u);
    ASSERT_EQ(writes(Softreset).size(), 1u) << "the address changed";
    EXPECT_LT(writes(43).front(), writes(44).front());
    EXPECT_LT(writes(44).front(), writes(604).front());
    EXPECT_LT(writes(604).front(), writes(Softreset).front());
    EXPECT_EQ(page.txtProfibusAdr->text(), "17") << "read back";
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(PageApply, TheLutPageActivatesTheChosenTableAndShowsTheDataFileWithOneSeparator) {
    sim::InstrumentConfig config;
    config.version = "5.4.15";
    start(config);
    device->unlock();
    // Table access 87 starts at 1. Clicking the list's third item, index 2, must write 3 to both
    // 87 and 52.
    device->setValue(87, "1", true);
    // The serial is read from the instrument, as the program's search would have done, so the page
    // can build its file preset from it.
    device->getSerialNumber(true); // known from the search in the program
    TParamLutDaten page;
    page.ShowPage();
    page.show();
    // The file dialog's preset.
    EXPECT_EQ(page.logic().JvFilenameEdit1, "N:\\Device Data\\Dravo Typ05\\500\\500415s05.dat");
    QListWidget* list = page.clbLookupActivateDeviceLUT;
    ASSERT_GE(list->count(), 3);
    // The click lands on the centre of the third item's rectangle inside the list's viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    ASSERT_TRUE(page.btnLookupActivate->isEnabled());
    clearLogs();
    QTest::mouseClick(page.btnLookupActivate, Qt::LeftButton);

    ASSERT_EQ(writes(87).size(), 1u);
    EXPECT_EQ(lastWritten(87), (std::vector<std::uint16_t>{3}));
    ASSERT_FALSE(writes(52).empty());
    // The activation write on 87 comes before the last access write on 52.
    EXPECT_LT(writes(87).front(), writes(52).back());
    EXPECT_EQ(lastWritten(52), (std::vector<std::uint16_t>{3})) << "the access on the activated table";
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(screen.boxes().back().caption, GetText(963));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

} // namespace

} // namespace params_ui_ParameterPagesApply_test
