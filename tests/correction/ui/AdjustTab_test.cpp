// The adjust tab offscreen against a simulated generation-5 controller (serial 500415) whose
// production data file lies below a test folder given as DeviceDatPath: the production-file frame
// choosing a data set and saving a new one, and the tab switching its frames and pictures by mode,
// keeping the mode in the settings file and asking all three frames before closing.

#include "support/SourceFile.h"
#include "correction/ui/TLUTBaseFrame.h"
#include "correction/ui/TLutKorrekturDat.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TDocLookupVonDat.h"
#include "comm/CInterfaceSettings.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/DriverWait.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TVersion.h"
#include "platform/ProfileFile.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace correction_ui_AdjustTab_test {

namespace fs = std::filesystem;

namespace {

// A label or any button gives its caption; other widgets give an empty string, so a comparison
// fails instead of throwing.
std::string text(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().toStdString();
    return {};
}

class AdjustTabUi : public ::testing::Test {
protected:
    // Used for both the simulated line and the device's port settings, so the device speaks at the
    // rate the bus runs at.
    static constexpr unsigned kBaud = 115200;

    void SetUp() override {
        const fs::path images = program.builtTexts.parent_path().parent_path() / "Images";
        program.enter(window.settings);
        fs::copy(images, program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        // Driver waits return at once; separator, date format and a fixed now make every number
        // and date the frames show the same on each run.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
        CInstrumentOwners::Instance().Clear();
        // Points the production-file frame at the folder the fixture file is copied into.
        // overwrite_existing restores the file a previous test may have changed by saving a set.
        window.settings.writeString("Produktion", "DeviceDatPath", (fs::current_path() / "prod").string());
        file = fs::current_path() / "prod" / "Dravo Typ05" / "500" / "500415D05.dat";
        fs::create_directories(file.parent_path());
        fs::copy_file(testsupport::SourceFile(__FILE__).parent_path().parent_path() / "fixtures" / "Dravo Typ05" / "500" /
                          "500415D05.dat",
                      file, fs::copy_options::overwrite_existing);

        // A single simulated instrument at address 1. controller is false for the meter fixture,
        // whose constructor sets it before SetUp runs.
        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "5.4.15";
        config.serial = 500415;
        config.controller = controller;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        CInterfaceSettings port(bus.path());
        port.baudRate = kBaud;
        // Added as serial 500415 at address 1 with generation 5, then selected, so the tab and
        // frames work on it.
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(
            "500415", 1, 5, std::make_unique<CDeviceDravo5>(1, port, false)));
        CDeviceContainer::getInstance()->setSelectedDevice("500415");
        // Boxes raised while setting up do not count in the tests.
        screen.clear();
    }
    void TearDown() override {
        // The widgets go before the device container, the bus and the clock hook they use; an
        // empty function restores the real clock.
        tab.reset();
        verification.reset();
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        bus.stop();
        SetNowForTesting({});
        program.leave();
    }

    // Reads a key of section DATA<set> from the production file on disk, giving (none) when
    // absent.
    std::string key(int set, const char* name) const {
        return platform::readProfileString(file, "DATA" + std::to_string(set), name, "(none)");
    }
    // Saved only when the snapshot folder variable is set; the grab itself is checked either way.
    static void snapshot(QWidget& widget, const char* name) {
        const QImage shot = widget.grab().toImage();
        if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
            shot.save(QString::fromStdString(std::string(folder) + "/" + name));
        EXPECT_FALSE(shot.isNull());
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    fs::path file;
    // Read in SetUp; AdjustTabMeterUi sets it to false.
    bool controller = true;
    std::unique_ptr<TLutKorrekturDat> verification;
    std::unique_ptr<TLUTBaseFrame> tab;
};

TEST_F(AdjustTabUi, TheVerificationFrameChoosesADataSetAndSavesANewOne) {
    // Files keep the user's short date (here the US one); the screen shows the language's.
    SetShortDateFormat("%m/%d/%y");
    // Hidden first, so it is ShowFrame that makes it visible and merges its menu.
    verification = std::make_unique<TLutKorrekturDat>();
    verification->resize(900, 420);
    verification->hide();
    verification->ShowFrame();
    TLutKorrekturDat& frame = *verification;
    TDocLookupVonDat& doc = *frame.DatDocument();

    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.IsMenuMerged());
    EXPECT_EQ(text(frame.Label4), GetText(368));
    EXPECT_TRUE(frame.Label3->isHidden());
    EXPECT_FALSE(frame.OpDate->isEnabled());
    ASSERT_EQ(frame.cboVerifyChoice->count(), 3);
    EXPECT_EQ(frame.cboVerifyChoice->itemText(0).toStdString(), GetText(531));
    EXPECT_EQ(frame.cboVerifyChoice->currentIndex(), 0);
    // With DATA3 and DATA7 in the file, the next free set is DATA8.
    EXPECT_EQ(doc.GetNextDataIndex(), 8);
    // The frame shows the language's form, not the US form the files keep.
    EXPECT_EQ(frame.OpDate->text().toStdString(), "17.05.24");
    // With the first entry chosen nothing can be previewed or processed, and nothing is modified
    // to save.
    EXPECT_FALSE(frame.BtnPreview->isEnabled());
    EXPECT_FALSE(frame.BtnProcess->isEnabled());
    EXPECT_TRUE(frame.btnSaveVerify->isHidden());

    // The user picks DATA3: its six points fill the grid, preview and process come on.
    frame.cboVerifyChoice->setCurrentIndex(1);
    EXPECT_EQ(doc.GetDataIndex(), 3);
    // Six points plus the heading row make 7 rows.
    EXPECT_EQ(frame.TViewLookupEditor1->StringGrid1->rowCount(), 7);
    EXPECT_TRUE(frame.BtnPreview->isEnabled());
    EXPECT_TRUE(frame.BtnProcess->isEnabled());
    EXPECT_FALSE(frame.BtnUndo->isEnabled());
    EXPECT_FALSE(frame.btnReturnToBackup->isEnabled());
    snapshot(frame, "verification_frame.png");

    // A new verification, edited and saved: DATA8 under the program's version, chosen at once.
    frame.cboVerifyChoice->setCurrentIndex(0);
    // The first entry shows 10 fresh points plus the heading, 11 rows.
    EXPECT_EQ(frame.TViewLookupEditor1->StringGrid1->rowCount(), 11);
    doc.GetElementList()[0].SetValueFromString(3, "101");
    // The document is marked modified explicitly; the save button shows only then.
    doc.SetModified(true);
    EXPECT_FALSE(frame.btnSaveVerify->isHidden());
    frame.btnSaveVerify->click();
    // The new set records the program's file version as OperatorName.
    EXPECT_EQ(key(8, "OperatorName"), TVersion().GetFileVersion());
    EXPECT_EQ(frame.cboVerifyChoice->count(), 4);
    // rfind at position 0 checks that the entry starts with the set name and the screen date,
    // whatever follows.
    EXPECT_EQ(frame.cboVerifyChoice->currentText().toStdString().rfind("DATA8  17.05.24  ", 0), 0u);
    // In the file the date keeps the US short form set at the start.
    EXPECT_EQ(key(8, "Date"), "05/17/24");
    EXPECT_EQ(doc.GetDataIndex(), 8);
    // The saved set is chosen at once, and the next free index moves on to 9; the save button
    // hides again.
    EXPECT_EQ(doc.GetNextDataIndex(), 9);
    EXPECT_TRUE(frame.btnSaveVerify->isHidden());
    EXPECT_FALSE(frame.BtnUndo->isEnabled());

    // Right after a switch to Korean the date and the list's dates read in Korean's short form; a
    // date of another form (the data sets written elsewhere) stays as the file has it.
    SetLanguage("KR");
    frame.UpdateLanguage();
    EXPECT_EQ(frame.OpDate->text().toStdString(), "24. 5. 17.");
    EXPECT_EQ(frame.cboVerifyChoice->currentText().toStdString().rfind("DATA8  24. 5. 17.  ", 0), 0u);
    // DATA3's date is not in the files' short form, so it is shown as written.
    EXPECT_EQ(frame.cboVerifyChoice->itemText(1).toStdString().rfind("DATA3  2009-03-15  ", 0), 0u);
    SetLanguage("DE");
    frame.UpdateLanguage();
    EXPECT_EQ(frame.OpDate->text().toStdString(), "17.05.24");

    // Hiding also takes the frame's menu out of the main window.
    frame.HideFrame();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(frame.IsMenuMerged());
}

using EFrame = IAdjustTabView::EFrame;

TEST_F(AdjustTabUi, EachModeButtonShowsItsFrameAndPictureAndTheModeIsKept) {
    // Stored mode 2 makes the tab start on the gas-controller button with the reference frame.
    window.settings.writeInteger("Programm", "AddjustmentIndex", 2);
    tab = std::make_unique<TLUTBaseFrame>();
    tab->resize(1280, 620);
    tab->UpdateLanguage();
    tab->ShowFrame();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_TRUE(tab->BtnGasRegler->isChecked());
    EXPECT_TRUE(tab->Frame(EFrame::Reference)->isVisible());
    EXPECT_EQ(tab->Frame(EFrame::Reference)->pos(), QPoint(205, 85));
    // The simulated instrument is a controller: no gas-meter mode, and its marker shows.
    EXPECT_FALSE(tab->BtnGasMeter->isEnabled());
    EXPECT_TRUE(tab->ImageGasMeter->isVisible());
    EXPECT_FALSE(tab->ImageGasController->isVisible());
    EXPECT_TRUE(tab->BtnZelkOnly->isVisible());
    EXPECT_EQ(tab->BtnZelkOnly->text().toStdString(), "Dat File ZELK only");
    EXPECT_EQ(tab->BntHandventil->text().toStdString(), GetText(663));
    snapshot(*tab, "adjust_tab_gas_controller.png");

    struct Case {
        QToolButton* button;
        EFrame frame;
        const char* picture;
    };
    // One case per mode. ZelkOnly has no picture, so Image1's pixmap must be null for it alone.
    const Case cases[] = {
        {tab->BtnKorrekturliste, EFrame::Hand, "Resources/Images/application_scheme_04.bmp"},
        {tab->BntHandventil, EFrame::Hand, "Resources/Images/application_scheme_01.bmp"},
        {tab->BtnGasRegler, EFrame::Reference, "Resources/Images/application_scheme_02.bmp"},
        {tab->BtnZelkOnly, EFrame::ProductionFile, ""},
    };
    for (const Case& c : cases) {
        c.button->click();
        // Exactly one of the three frames is visible for each mode.
        for (EFrame frame : {EFrame::Reference, EFrame::Hand, EFrame::ProductionFile})
            EXPECT_EQ(tab->Frame(frame)->isVisible(), frame == c.frame)
                << c.button->objectName().toStdString();
        EXPECT_EQ(tab->SchemePicturePath(), c.picture);
        EXPECT_EQ(tab->Image1->pixmap().isNull(), std::string(c.picture).empty()) << c.picture;
        EXPECT_TRUE(c.button->isChecked());
    }
    auto* dat = static_cast<TLutKorrekturDat*>(tab->Frame(EFrame::ProductionFile));
    EXPECT_EQ(dat->cboVerifyChoice->count(), 3);
    snapshot(*tab, "adjust_tab_production_file.png");

    tab->BntHandventil->click();
    // The Handventil mode puts CalibrationMode 0 into the hand frame's document.
    EXPECT_EQ(tab->Frame(EFrame::Hand)->GetDocument()->GetPropertyDouble("CalibrationMode"), 0.0);
    tab->HideFrame();
    EXPECT_FALSE(tab->isVisible());
    // Hiding the tab leaves the main window's comm state at 3.
    EXPECT_EQ(window.commStates.back(), 3);
    tab.reset();
    // Once the tab is gone, the mode last chosen, Handventil, is stored as 1.
    EXPECT_EQ(window.settings.readInteger("Programm", "AddjustmentIndex", -1), 1);

    tab = std::make_unique<TLUTBaseFrame>();
    // A fresh tab reads the stored mode back.
    EXPECT_TRUE(tab->BntHandventil->isChecked()) << "the stored mode comes back";
}

// The same instrument as a meter.
class AdjustTabMeterUi : public AdjustTabUi {
protected:
    // Set before the base SetUp runs, so the simulated instrument is built as a meter.
    AdjustTabMeterUi() { controller = false; }
};

// A stored gas-controller mode never measures a meter as a controller: the tab shows the gas-meter mode.
TEST_F(AdjustTabMeterUi, AStoredModeTheInstrumentCannotDoGivesWayToOneItCan) {
    window.settings.writeInteger("Programm", "AddjustmentIndex", 2);
    tab = std::make_unique<TLUTBaseFrame>();
    tab->resize(1280, 620);
    tab->ShowFrame();
    // Stored mode 2 is the controller mode, which a meter cannot take; the gas-meter button is
    // chosen in its place.
    EXPECT_FALSE(tab->BtnGasRegler->isEnabled());
    EXPECT_FALSE(tab->BtnGasRegler->isChecked());
    EXPECT_TRUE(tab->BtnGasMeter->isEnabled());
    EXPECT_TRUE(tab->BtnGasMeter->isChecked());
    EXPECT_TRUE(tab->Frame(EFrame::Reference)->isVisible());
    EXPECT_EQ(tab->SchemePicturePath(), "Resources/Images/application_scheme_03.bmp");
    // The reference frame measures as for a meter (CalibrationMode 2), not as for a controller (1).
    const auto calibrationMode = [&] {
        // Starts at -1 so a property left unset fails the comparison.
        TPropertyValue value = std::int32_t{-1};
        TDocLookup* document = tab->Frame(EFrame::Reference)->GetDocument();
        document->GetProperty(TDocLookup::PropCalibrationMode, value);
        return std::get<std::int32_t>(value);
    };
    EXPECT_EQ(calibrationMode(), 2);
    // The controller's button can't be pressed.
    tab->BtnGasRegler->click();
    EXPECT_TRUE(tab->BtnGasMeter->isChecked());
    // A click on a disabled button changes neither the checked mode nor CalibrationMode.
    EXPECT_EQ(calibrationMode(), 2);
    tab->HideFrame();
    tab.reset();
    // The mode actually shown, 3, is stored, not the 2 read at start.
    EXPECT_EQ(window.settings.readInteger("Programm", "AddjustmentIndex", -1), 3);
}

TEST_F(AdjustTabUi, ClosingAsksEveryFrameWithAModifiedDocument) {
    tab = std::make_unique<TLUTBaseFrame>();
    tab->resize(1280, 620);
    tab->ShowFrame();
    tab->BntHandventil->click();
    for (EFrame frame : {EFrame::Reference, EFrame::Hand})
        tab->Frame(frame)->GetDocument()->SetModified(true);
    screen.clear();
    screen.answer(MsgResult::Cancel);
    // Answers are used in order: Cancel to the first question makes CanClose false, yet the second
    // frame is still asked and answered No.
    screen.answer(MsgResult::No);
    EXPECT_FALSE(tab->CanClose());
    EXPECT_EQ(screen.boxes().size(), 2u) << "the second frame is asked after the first refused";
    // No kept the second document's mark: both are asked again.
    screen.clear();
    screen.answer(MsgResult::No);
    screen.answer(MsgResult::No);
    // No to both lets the tab close; the two questions show both documents were still marked.
    EXPECT_TRUE(tab->CanClose());
    EXPECT_EQ(screen.boxes().size(), 2u);
}

} // namespace

} // namespace correction_ui_AdjustTab_test
