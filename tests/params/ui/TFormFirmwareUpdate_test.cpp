// The firmware update dialog on the screen: what it shows with and without images, the mode switch,
// an Express update to its end over a scripted line, and the close that an update refuses.
// With TARVO_UI_SNAPSHOT_DIR set the dialogs are saved there as pictures, to look at them.

#include "params/ui/TFormFirmwareUpdate.h"

#include "../FirmwareUpdateFakes.h"
#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "shell/CInstrumentOwners.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace params_ui_TFormFirmwareUpdate_test {

namespace fs = std::filesystem;

// Readable texts in the failure messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Looks the text up by its number in the language set at that moment, so each expectation follows
// whatever SetLanguage chose last.
QString text(int number) {
    return QString::fromStdString(GetText(number));
}

// The name is joined to the folder as a file name and the folder is not created here, so it must
// already exist for the picture to be written.
void snapshot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

class FirmwareDialog : public ::testing::Test {
protected:
    // The built program folder is entered with the fake window's settings before any dialog is
    // built, and it stays entered for the whole test.
    FirmwareDialog() { program.enter(window.settings); }
    // The order matters: the dialog goes first, while the device container and the entered program
    // folder it was shown with still exist; the container's instance is then deleted so the next
    // test starts without one.
    ~FirmwareDialog() override {
        dialog.reset();
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // The dialog is given this folder by show(), so only images written here before show() can be
    // listed.
    fs::path imageFolder() const { return program.folder.folder() / "SWUpdate"; }
    // The folder is created on the first call, and the file holds size copies of one byte, so the
    // listed size equals the size argument.
    void writeImage(const std::string& name, std::size_t size) {
        fs::create_directories(imageFolder());
        std::ofstream(imageFolder() / name, std::ios::binary) << std::string(size, '\x13');
    }
    void show() {
        CFirmwareUpdateLogic::Options options;
        // Each line the logic asks for is a new ForwardingLine over the fixture's single
        // FakeSerialLine, which the ScriptedLoader answers, so every connection in a test meets
        // the same script.
        options.lineFactory = [this] { return std::make_unique<ForwardingLine>(line); };
        options.wait = waits.wait();
        options.owners = &owners;
        dialog = std::make_unique<TFormFirmwareUpdate>(
            nullptr, imageFolder().string(), [this] { ++connectionTabs; }, options);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Splitting on '\n' counts lines as the memo shows them; an empty memo gives one empty string
    // rather than an empty list.
    QStringList memo(QPlainTextEdit* edit) const { return edit->toPlainText().split('\n'); }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    CInstrumentOwners owners;
    FakeSerialLine line;
    // The loader is built from line, so line must stay declared above it, as members are
    // constructed in declaration order.
    ScriptedLoader loader{line};
    CountingWaits waits;
    int connectionTabs = 0;
    std::unique_ptr<TFormFirmwareUpdate> dialog;
};

} // namespace

// Nothing is written to the image folder and no instrument answers, so the version label shows its
// hint text and both update buttons stay disabled.
TEST_F(FirmwareDialog, WithoutImagesOrDeviceItShowsZerosTheHintsAndNoUpdate) {
    show();
    EXPECT_EQ(dialog->windowTitle(), text(878));
    EXPECT_EQ(dialog->PageList->currentIndex(), 0);
    EXPECT_TRUE(dialog->rgpModusExpress->isChecked());
    EXPECT_TRUE(dialog->btnExUpdate->isVisible());
    EXPECT_FALSE(dialog->btnExpertUpdate->isVisible());
    EXPECT_FALSE(dialog->btnExUpdate->isEnabled());
    EXPECT_FALSE(dialog->btnExpertUpdate->isEnabled());
    EXPECT_EQ(dialog->lblExAktSW2->text(), text(864));
    EXPECT_EQ(dialog->lblSNr->text(), "0");
    EXPECT_EQ(dialog->LabelModbusAddrContentPage2->text(), "0");
    EXPECT_EQ(dialog->lblSWTarvo->text(), "0");
    EXPECT_EQ(memo(dialog->mmoUpdateInfo).size(), 8);
    EXPECT_EQ(memo(dialog->mmoUpdateInfo).front(), text(865));
    EXPECT_EQ(dialog->StringGridUpdateList->rowCount(), 0);
    EXPECT_EQ(dialog->StringGridUpdateList->horizontalHeaderItem(1)->text(), text(862));
    snapshot(*dialog, "firmware-empty.png");

    // Closed without an update, the dialog reports 1; after a finished update the same reject
    // gives 3.
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 1);
}

// The firmware group's caption is the chosen language's, as every other text of the dialog.
TEST_F(FirmwareDialog, TheFirmwareGroupIsCaptionedInTheChosenLanguage) {
    // Each language gets a fresh dialog that is rejected and destroyed at the end of the pass;
    // German is set again after the loop for the tests that follow.
    for (const char* language : {"DE", "EN", "FR", "IT", "KR"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        show();
        EXPECT_EQ(dialog->GroupBoxFirmware->title(), text(1772));
        EXPECT_FALSE(dialog->GroupBoxFirmware->title().isEmpty());
        // The list's headings are whole: the size column is as wide as its heading needs.
        QHeaderView* header = dialog->StringGridUpdateList->horizontalHeader();
        EXPECT_GE(header->sectionSize(2), header->sectionSizeHint(2));
        // In every other language the caption must not stay German.
        if (std::string(language) != "DE") {
            EXPECT_NE(dialog->GroupBoxFirmware->title(),
                      QString::fromUtf8("Auswahl der zur Verfügung stehenden Firmwares"));
        }
        dialog->reject();
        dialog.reset();
    }
    SetLanguage("DE");
}

TEST_F(FirmwareDialog, ExpressRunsToAFullProgressBarAndTheDialogReturnsItsState) {
    writeImage("image_5.0.01.rfw", 10000);
    // The loader reports the same 10000 bytes as the image file, so the progress bar's maximum is
    // 10000 and a full run ends at that value.
    loader.imageSize = 10000;
    show();
    // The version shown comes from the image's file name, here 5.0.01.
    EXPECT_EQ(dialog->lblExAktSW2->text(), "5.0.01");
    ASSERT_TRUE(dialog->btnExUpdate->isEnabled());

    // The click returns only when the update has run to its end, so everything checked below is
    // the final state.
    QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);
    EXPECT_EQ(memo(dialog->mmoUpdate).back(), text(859));
    EXPECT_EQ(dialog->PgbUpdate->maximum(), 10000);
    EXPECT_EQ(dialog->PgbUpdate->value(), dialog->PgbUpdate->maximum());
    EXPECT_FALSE(dialog->btnExUpdate->isEnabled()) << "no second run to an instrument that restarted";
    EXPECT_FALSE(dialog->btnExpertUpdate->isEnabled());
    snapshot(*dialog, "firmware-express-done.png");

    dialog->reject();
    EXPECT_EQ(dialog->result(), 3);
}

TEST_F(FirmwareDialog, ExpertShowsTheListAndLoadsTheSelectedRow) {
    writeImage("image_4.4.12.rfw", 100);
    writeImage("image_5.0.01.rfw", 100);
    loader.imageSize = 100;
    show();
    dialog->rgpModusExpert->click();
    EXPECT_EQ(dialog->PageList->currentIndex(), 1);
    EXPECT_EQ(dialog->GroupBoxFirmware->title(), text(893));
    EXPECT_FALSE(dialog->btnExUpdate->isVisible());
    EXPECT_TRUE(dialog->btnExpertUpdate->isVisible());
    ASSERT_EQ(dialog->StringGridUpdateList->rowCount(), 2);
    EXPECT_EQ(dialog->StringGridUpdateList->item(1, 0)->text(), "2");
    EXPECT_EQ(dialog->StringGridUpdateList->item(1, 2)->text(), "100");

    // With no row selected the click does nothing, so the memo stays empty.
    QTest::mouseClick(dialog->btnExpertUpdate, Qt::LeftButton);
    EXPECT_TRUE(dialog->mmoUpdate->toPlainText().isEmpty()) << "no row selected, nothing done";
    dialog->StringGridUpdateList->selectRow(1);
    snapshot(*dialog, "firmware-expert.png");
    QTest::mouseClick(dialog->btnExpertUpdate, Qt::LeftButton);
    // Row 1 is the 5.0.01 image, so the first memo line is text 858 followed by that file's full
    // path.
    EXPECT_EQ(memo(dialog->mmoUpdate).front(),
              text(858) + ": " + QString::fromStdString((imageFolder() / "image_5.0.01.rfw").string()));
    EXPECT_EQ(memo(dialog->mmoUpdate).back(), text(859));

    dialog->rgpModusExpress->click();
    EXPECT_EQ(dialog->PageList->currentIndex(), 0);
    EXPECT_EQ(dialog->GroupBoxFirmware->title(), "");
}

TEST_F(FirmwareDialog, ClosingIsRefusedWhileAnUpdateRuns) {
    writeImage("image_5.0.01.rfw", 10000);
    loader.imageSize = 10000;
    show();
    // The hook runs while the update processes events; the optional makes the close happen only
    // once and proves that the hook ran at all.
    std::optional<bool> visibleAfterClose;
    screen.onProcessEvents = [&] {
        if (!visibleAfterClose) {
            dialog->close();
            visibleAfterClose = dialog->isVisible();
        }
    };
    QTest::mouseClick(dialog->btnExUpdate, Qt::LeftButton);
    ASSERT_TRUE(visibleAfterClose.has_value());
    EXPECT_TRUE(*visibleAfterClose);
    // The refusal is a QMessageBox owned by the dialog, not a box of the screen services, so it is
    // found among the dialog's children.
    EXPECT_TRUE(screen.boxes().empty()) << "no box holds the sequence";
    const auto boxes = dialog->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), text(903));
    EXPECT_EQ(memo(dialog->mmoUpdate).back(), text(859));
    // Once the update is over and its box is accepted, the same close succeeds, and the result is
    // 3 as after any finished update.
    boxes[0]->accept();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 3);
}

} // namespace params_ui_TFormFirmwareUpdate_test
