/*
 * Tests the main window against a temporary program folder that holds the text table, the logo and
 * a settings file selecting German. They check that each entry of CMainWindowTexts shows on the
 * window in German and in English, and that the settings dialog's Cancel brings German back while
 * OK keeps English. They also check the menus' shortcuts and visibility, the documents and forms
 * opened through FakeScreenServices, the firmware entry's handling of the communication timer, and
 * the refusal of commands while a line operation runs. The settings dialog's checks and stores are
 * traced into get-tarvo-5.INI. Every test starts with the language manager deleted, and ends with
 * the project and language singletons deleted.
 */
#include "shell/ui/TFormProgrammSettings.h"
#include "shell/ui/TfrmMain.h"

#include "../ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/TView.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CLineOperation.h"
#include "shell/CMainWindowTexts.h"
#include "shell/SProjectManager.h"
#include "support/FakeScreenServices.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace shell_ui_MainMenu_test {

namespace {

// Each test builds its own TfrmMain; the fixture only prepares the folder and the fake screen
// services that record boxes, balloons and opened documents.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleted before the table is installed, so the language manager starts over in each test.
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.write("Resources/Images/Logo.bmp", logo);
        // Every test begins in German; several assertions compare against German texts.
        program.writeSettings("[LanguageSelected]\nLanguage=DE\n");
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }
    // Reads the settings file whole and in binary, so its line ends stay as written; a missing
    // file gives an empty string.
    std::string settingsText() const {
        std::ifstream in(program.folder() / "get-tarvo-5.INI", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Read from beside the executable before the throw-away folder takes over.
    std::string table = ProgramTextTable();
    // The logo is read here for the same reason as the table, then written into the folder by
    // SetUp.
    std::string logo = ProgramResource("Images/Logo.bmp");
    TempProgramFolder program;
    FakeScreenServices screen;
};

// Text table entry number to QString, for comparisons with Qt texts.
QString qs(int number) {
    return QString::fromStdString(GetText(number));
}

// What a text entry shows on the window now; "" for a start-page component the window lacks.
QString shown(TfrmMain& window, const TMainWindowText& entry) {
    // A tab caption is looked up by the page's object name; with no such tab the search goes on
    // among the components below.
    if (entry.target == TTextTarget::TabCaption) {
        for (int i = 0; i < window.pcCtrl->count(); ++i)
            if (window.pcCtrl->widget(i)->objectName() == QString::fromStdString(entry.component))
                return window.pcCtrl->tabText(i);
    }
    // The grid header entry is always compared with column 12's header.
    if (entry.target == TTextTarget::GridHeader)
        return window.StringGridDeviceConnections->model()->headerData(12, Qt::Horizontal).toString();
    // The window's own component: the document views and frames in its tabs reuse some of its names (a
    // "Label2" in the logger tab's container and in each correction frame).
    QObject* c = nullptr;
    // The first component of that name with no TDocFrame among its ancestors is taken; a name
    // found only inside frames gives "".
    for (QObject* candidate : window.findChildren<QObject*>(QString::fromStdString(entry.component))) {
        bool inFrame = false;
        for (QObject* up = candidate->parent(); up && !inFrame; up = up->parent())
            inFrame = qobject_cast<TDocFrame*>(up) != nullptr;
        if (!inFrame) {
            c = candidate;
            break;
        }
    }
    if (!c)
        return {};
    // A hint is the status tip of an action or of a menu's action, and otherwise the widget's
    // tooltip.
    if (entry.target == TTextTarget::Hint) {
        if (auto* a = qobject_cast<QAction*>(c))
            return a->statusTip();
        if (auto* m = qobject_cast<QMenu*>(c))
            return m->menuAction()->statusTip();
        return qobject_cast<QWidget*>(c)->toolTip();
    }
    // The checks run in this order; a component of none of these types gives "".
    if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
        return memo->toPlainText();
    if (auto* a = qobject_cast<QAction*>(c))
        return a->text();
    if (auto* m = qobject_cast<QMenu*>(c))
        return m->title();
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(c))
        return g->title();
    return {};
}

QString expected(const TMainWindowText& entry) {
    // A memo entry is built from all its lines by CMainWindowTexts::MemoText; other entries use
    // one text number.
    if (entry.target == TTextTarget::MemoLines) {
        // The memo shows its line breaks as new lines.
        return QString::fromStdString(CMainWindowTexts::MemoText(entry)).replace("\r\n", "\n");
    }
    // A grid header entry uses its last text number, and any other entry its first.
    if (entry.target == TTextTarget::GridHeader)
        return qs(entry.texts.back());
    return qs(entry.texts.front());
}

void expectEveryText(TfrmMain& window, const char* language) {
    for (const TMainWindowText& entry : CMainWindowTexts::Entries()) {
        // The start page is never shown; the search button's options have no command and are not built.
        if (entry.sheet == CMainWindowTexts::kStartSheet || entry.component == "Optionen1" ||
            entry.component == "Optionen2" || entry.component == "Optionen3" ||
            entry.component == "CancelSearch1")
            continue;
        // Both sides turn "\r\n" into "\n" before the compare, and a failure names the language
        // and the component.
        EXPECT_EQ(shown(window, entry).replace("\r\n", "\n").toStdString(), expected(entry).toStdString())
            << language << " " << entry.component;
    }
}

TEST_F(MainMenuTest, TheSettingsDialogSwitchesEveryTextToEnglishCancelBringsGermanBackOkKeepsEnglish) {
    TfrmMain window;
    window.show();
    expectEveryText(window, "DE");
    // Kept in German and expected unchanged in English: the language switch leaves this entry's
    // text as it was.
    const QString deviceEnabled = window.MnuDeviceEnabled->text();
    EXPECT_EQ(window.MenuItemFirmwareUpdate->text(), "Firmware-Update");

    // First pass cancels with reject(), second confirms with OK; the dialog opens anew each time.
    for (bool ok : {false, true}) {
        TFormProgrammSettings dialog(&window);
        dialog.show();
        EXPECT_EQ(dialog.PageControllSettings->currentIndex(), 0);
        EXPECT_TRUE(dialog.pageButtons->button(0)->isChecked());
        EXPECT_FALSE(dialog.ButtonApply->isEnabled());
        EXPECT_TRUE(dialog.StaticText1->isVisible());
        ASSERT_EQ(dialog.ListBoxLanguages->count(), 5);
        // Row 1 of the five is English; the switch acts at once, before OK or Cancel.
        dialog.ListBoxLanguagesClick(1);
        EXPECT_EQ(GetText(1062), "&Program settings");
        expectEveryText(window, "EN");
        EXPECT_EQ(window.MnuDeviceEnabled->text(), deviceEnabled);
        EXPECT_EQ(window.MenuItemFirmwareUpdate->text(), "Firmware update");
        EXPECT_EQ(dialog.windowTitle(), "Program settings");
        EXPECT_EQ(dialog.ListBoxLanguages->item(0)->text(), "German");
        if (ok)
            dialog.ButtonOkClick();
        else
            dialog.reject();
        // After reject, text 1062 is German again; after OK it stays English.
        EXPECT_EQ(GetText(1062), ok ? "&Program settings" : "&Programmeinstellungen");
    }
    // OK stores the language as 1, the row clicked in the list.
    EXPECT_EQ(window.settingsStore().readInteger("Programm", "Language", -1), 1);
    expectEveryText(window, "EN");
}

TEST_F(MainMenuTest, MenuEntriesShortcutsAndTheExtrasOpening) {
    TfrmMain window;
    window.show();
    // Each entry has the action's object name, its shortcut as text ("" for none) and whether it
    // should be visible.
    struct Entry {
        const char* name;
        const char* shortcut;
        bool visible;
    };
    const Entry entries[] = {
        {"MenuItemDatei_Neu", "Ctrl+N", false},
        {"MenuItemDatei_Öffnen", "", false},
        {"MenuItemDatei_Geräte", "Ctrl+D", false},
        {"MenuItemDatei_Beenden", "Alt+F4", true},
        {"MenuItemExtras_RegisterTool", "Ctrl+T", false},
        {"MenuItemExtras_ShowSerialMonitor", "Ctrl+M", true},
        {"MenuItemExtras_ReferenceDeviceList", "Ctrl+R", true},
        {"MenuItemGraph", "Ctrl+G", true},
        {"MenuItemFirmwareUpdate", "", true},
        {"MenuItemHelpHandbuch", "", true},
        {"MenuItemHelpKontakt", "", false},
        {"MenuItemHelp_Info", "", true},
        {"mnuProgrammSettings", "", true},
        {"MenuItemExtras_UserFeedback", "", true},
        {"MenuItemExtras_Errorreporting", "", true},
    };
    for (const Entry& e : entries) {
        auto* action = window.findChild<QAction*>(QString::fromUtf8(e.name));
        ASSERT_NE(action, nullptr) << e.name;
        EXPECT_EQ(action->shortcut().toString().toStdString(), e.shortcut) << e.name;
        EXPECT_EQ(action->isVisible(), e.visible) << e.name;
        EXPECT_FALSE(action->text().isEmpty()) << e.name;
    }
    EXPECT_TRUE(window.MenuItemHelp_Info->isEnabled()) << "the about box opens from it";
    EXPECT_EQ(window.MenuItemHelp_Info->statusTip(), qs(73));

    // A hidden action reports itself disabled: show it to see what the opening sets.
    window.MenuItemExtras_RegisterTool->setVisible(true);
    // Each state is set to the opposite of what the Extras menu's opening should leave.
    window.MenuItemExtras_RegisterTool->setEnabled(false);
    window.MenuItemFirmwareUpdate->setEnabled(false);
    window.MenuItemGraph->setEnabled(true);
    // Emitting aboutToShow runs the menu's opening code without showing the menu.
    emit window.MenuItemExtras->aboutToShow();
    EXPECT_TRUE(window.MenuItemExtras_RegisterTool->isEnabled());
    EXPECT_TRUE(window.MenuItemFirmwareUpdate->isEnabled());
    EXPECT_FALSE(window.MenuItemGraph->isEnabled()) << "no device is selected";
}

TEST_F(MainMenuTest, F1TheWebFormsAndThePortListOfImgHint) {
    program.write("Bedienungsanleitung get Tarvo 5.pdf", "%PDF");
    TfrmMain window;
    window.show();
    // The window is made active so the F1 key press reaches it.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(window.cboComPort, Qt::Key_F1);
    window.MenuItemExtras_Errorreporting->trigger();
    window.settingsStore().writeString("Programm", CMainMenuCommands::kWebFormBaseKey, "https://forms.test");
    window.MenuItemExtras_UserFeedback->trigger();
    const std::vector<std::string> opened = screen.openedDocuments();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NE(opened[0].find("Bedienungsanleitung get Tarvo 5.pdf"), std::string::npos);
    EXPECT_EQ(opened[1], std::string(CMainMenuCommands::kWebFormBaseDefault) +
                             "forms/error-reporting-fehlerbericht/http/true");
    EXPECT_EQ(opened[2], "https://forms.test/forms/user-feedback-form/http/true");

    // The port list is replaced so the hint box can be checked for the fake port's name.
    window.EnumeratePorts = [] { return std::vector<std::string>{"/dev/serial/by-id/usb-test-port"}; };
    window.ImgHint->click();
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_NE(screen.boxes().back().text.find("/dev/serial/by-id/usb-test-port"), std::string::npos);
    EXPECT_EQ(screen.boxes().back().caption, GetText(1360));
}

TEST_F(MainMenuTest, FirmwareEntryRunsTheDialogWithTheTimerOffThenSearchesAndRestoresByState) {
    TfrmMain window;
    window.show();
    std::vector<unsigned> sleeps;
    // Sleeps are recorded, not waited.
    window.SleepMs = [&](unsigned ms) { sleeps.push_back(ms); };
    bool timerDuringDialog = true;
    // The dialog records whether the communication timer ran while it was open and returns 3.
    window.FirmwareDialog = [&] {
        timerDuringDialog = window.isCommTimerEnabled();
        return 3;
    };
    // Communication state 3 is set before each run of the firmware entry.
    window.SetCommState(3);
    window.MenuItemFirmwareUpdate->trigger();
    EXPECT_FALSE(timerDuringDialog);
    // With the dialog answering 3, two 500 ms sleeps follow, tab 1 becomes current and a bus
    // search is asked for.
    EXPECT_EQ(sleeps, (std::vector<unsigned>{500, 500}));
    EXPECT_EQ(window.pcCtrl->currentIndex(), 1);
    // The bus search is asked for: with no port in the box it answers with its balloon at the box.
    ASSERT_FALSE(screen.balloons().empty());
    EXPECT_EQ(screen.balloons().back().anchor, "cboComPort");
    EXPECT_TRUE(window.isCommTimerEnabled());

    window.SetCommState(3);
    // The data logger's claim keeps the timer off after the dialog; once the claims are cleared,
    // the timer comes back on.
    CInstrumentOwners::Instance().Claim(EInstrumentHolder::DataLogger);
    window.FirmwareDialog = [] { return 1; };
    window.MenuItemFirmwareUpdate->trigger();
    EXPECT_FALSE(window.isCommTimerEnabled()) << "a recording holds the instruments";
    CInstrumentOwners::Instance().Clear();
    window.MenuItemFirmwareUpdate->trigger();
    EXPECT_TRUE(window.isCommTimerEnabled());
}

// While a line operation (the firmware update) runs, the window starts no search, opens no window
// that talks to instruments and does not close; afterwards the same clicks work.
TEST_F(MainMenuTest, NoCommandThatTouchesALineRunsWhileALineOperationRuns) {
    TfrmMain window;
    window.show();
    window.SleepMs = [](unsigned) {};
    int dialogs = 0;
    window.FirmwareDialog = [&] {
        ++dialogs;
        return 1;
    };
    ASSERT_TRUE(window.btnSearchStart->isEnabled());
    {
        // The scope's lifetime is the firmware update's run; leaving the block ends it, and the
        // same clicks then act.
        const CLineOperation::Scope update("Firmware-Update");
        QTest::mouseClick(window.btnSearchStart, Qt::LeftButton);
        window.MenuItemFirmwareUpdate->trigger();
        // close() returns false: the window refuses to close while the scope lives.
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(screen.balloons().empty()) << "no search was asked for";
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(window.isVisible());
    }
    // With no port in the box the search answers with its balloon at the box.
    QTest::mouseClick(window.btnSearchStart, Qt::LeftButton);
    EXPECT_FALSE(screen.balloons().empty());
    window.MenuItemFirmwareUpdate->trigger();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(MainMenuTest, DialogSpinsOkAndApply) {
    TfrmMain window;
    window.show();
    TFormProgrammSettings dialog(&window);
    dialog.show();
    // A field holding 30, spun up by one, shows 13; that is the value Apply then writes and puts
    // in use.
    dialog.fields[sfMixerLegendSize]->setText("30");
    dialog.Spin(sfMixerLegendSize, +1);
    EXPECT_EQ(dialog.fields[sfMixerLegendSize]->text(), "13");
    // Page 1 enables Apply and hides StaticText1, both of which page 0 showed the other way.
    dialog.PageSwitch(1);
    EXPECT_TRUE(dialog.ButtonApply->isEnabled());
    EXPECT_FALSE(dialog.StaticText1->isVisible());
    dialog.ButtonApplyClick();
    EXPECT_NE(settingsText().find("MixerLegendSize=13"), std::string::npos);
    EXPECT_EQ(window.GetMixerLegendSize(), 13) << "Apply puts what the field shows in use";

    // An empty hysteresis stops OK with balloon text 728 at its field, and the dialog stays open.
    dialog.fields[sfHysteresis]->setText("");
    dialog.ButtonOkClick();
    ASSERT_FALSE(screen.balloons().empty());
    EXPECT_EQ(screen.balloons().back().anchor, "EditUebersichtHyst");
    EXPECT_EQ(screen.balloons().back().text, GetText(728));
    EXPECT_TRUE(dialog.isVisible());
    dialog.fields[sfHysteresis]->setText("7");
    // Then an empty flow time stops OK at its own field; hysteresis is still 10, so nothing from
    // that OK was stored.
    dialog.fields[sfFlowStabilizationTime]->setText("");
    dialog.ButtonOkClick();
    EXPECT_EQ(screen.balloons().back().anchor, "EditFlowStabilizationTime");
    EXPECT_EQ(window.GetHysteresis(), 10) << "nothing is stored";
    dialog.fields[sfFlowStabilizationTime]->setText("20");
    // With every field valid, OK stores 7 and 20, keeps 13 from Apply and closes the dialog.
    dialog.ButtonOkClick();
    EXPECT_EQ(window.GetHysteresis(), 7);
    EXPECT_EQ(window.GetMixerLegendSize(), 13);
    EXPECT_EQ(window.GetFlowStabilizationTime(), 20);
    EXPECT_FALSE(dialog.isVisible());
}

// Übernehmen as the user does it: the menu opens the dialog, a page button, values typed into the
// page's fields, Übernehmen, Abbrechen, then the program closed. What the fields showed is in the file
// and in use at once, and the main window keeps it at its close; a field that fails its check stops the
// Apply with its balloon and nothing is stored. The hysteresis field, which Apply does not write, does
// not stop it.
TEST_F(MainMenuTest, ApplyStoresWhatThePagesFieldsShowAndTheProgramKeepsItAtClose) {
    struct Case {
        const char* name;
        int page;
        std::vector<std::pair<TSettingField, const char*>> typed;
        // nullptr when every field passes its check.
        const char* balloonAt;           // the field whose check fails, or none
        std::vector<const char*> stored; // keys in the file after the program closed
    };
    // Page 2 edits the adjusting fields, and page 1 the program page's; the third case empties a
    // legend size to make Apply fail.
    const Case cases[] = {
        {"adjusting page",
         2,
         {{sfFlowStabilizationTime, "25"}, {sfSamplePointFactor, "3"}},
         nullptr,
         {"FlowStabilizationTime=25", "AdjustmentSamplePointFaktorExternalDevice=3", "Hysteresis=10"}},
        {"program page, hysteresis emptied",
         1,
         {{sfHysteresis, ""},
          {sfDiagrammBorderWidth, "3"},
          {sfMixerLegendSize, "14"},
          {sfGraphLegendSize, "9"}},
         nullptr,
         {"Hysteresis=10", "DiagrammBorderWidth=3", "MixerLegendSize=14", "GraphLegendSize=9"}},
        {"program page, a legend size emptied",
         1,
         {{sfDiagrammBorderWidth, "3"}, {sfMixerLegendSize, ""}},
         "EditMixerLegendSize",
         {"DiagrammBorderWidth=1", "MixerLegendSize=12", "GraphLegendSize=8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings and a cleared screen log per case, so the values in use start at 10, 1,
        // 1, 12, 8 and 10, as the refused case expects.
        program.writeSettings("[LanguageSelected]\nLanguage=DE\n");
        screen.clear();
        // On the heap, because it is deleted before the file is read for the close-time check.
        auto* window = new TfrmMain;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        std::vector<std::string> afterApply;
        std::string fileAfterApply;
        bool closed = false;
        // Runs once the menu command's modal dialog has its event loop, where the dialog is found
        // as the active modal widget.
        QTimer::singleShot(0, window, [&] {
            auto* dialog = qobject_cast<TFormProgrammSettings*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->pageButtons->button(c.page), Qt::LeftButton);
            for (const auto& [field, text] : c.typed) {
                QLineEdit* edit = dialog->fields[field];
                QTest::mouseClick(edit, Qt::LeftButton);
                // Select all, delete, then type, as a user replaces a field's text.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, text);
            }
            QTest::mouseClick(dialog->ButtonApply, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible()) << "Apply keeps the dialog open";
            fileAfterApply = settingsText();
            // In this order: flow time, sample point factor, border width, mixer legend, graph
            // legend, hysteresis.
            afterApply = {std::to_string(window->GetFlowStabilizationTime()),
                          std::to_string(window->GetAdjustmentSamplePointFaktorExternalDevice()),
                          std::to_string(window->GetDiagrammBorderWidth()),
                          std::to_string(window->GetMixerLegendSize()),
                          std::to_string(window->GetGraphLegendSize()),
                          std::to_string(window->GetHysteresis())};
            QTest::mouseClick(dialog->ButtonCancel, Qt::LeftButton);
            closed = !dialog->isVisible();
        });
        // Returns only after Cancel has closed the dialog the timer drove.
        window->mnuProgrammSettings->trigger();
        EXPECT_TRUE(closed);
        const bool refused = c.balloonAt != nullptr;
        if (refused) {
            ASSERT_EQ(screen.balloons().size(), 1u);
            EXPECT_EQ(screen.balloons()[0].anchor, c.balloonAt);
            EXPECT_EQ(screen.balloons()[0].text, GetText(728));
            EXPECT_EQ(afterApply, (std::vector<std::string>{"10", "1", "1", "12", "8", "10"}))
                << "nothing is in use";
        } else {
            EXPECT_TRUE(screen.balloons().empty());
            // Page 2 changes the first two values and page 1 the border and the two legends;
            // hysteresis stays 10 in both, even when it was emptied.
            const std::vector<std::string> inUse =
                c.page == 2 ? std::vector<std::string>{"25", "3", "1", "12", "8", "10"}
                            : std::vector<std::string>{"10", "1", "3", "14", "9", "10"};
            EXPECT_EQ(afterApply, inUse) << "in use at once";
            // Indexed by TSettingField, so the keys follow that enum's order.
            static const char* const keys[sfCount] = {
                "Hysteresis",      "DiagrammBorderWidth",   "MixerLegendSize",
                "GraphLegendSize", "FlowStabilizationTime", "AdjustmentSamplePointFaktorExternalDevice"};
            for (const auto& [field, text] : c.typed) {
                // Hysteresis is skipped because Apply does not write it.
                if (field != sfHysteresis) {
                    EXPECT_NE(fileAfterApply.find(std::string(keys[field]) + "=" + text + "\n"),
                              std::string::npos)
                        << keys[field] << " written by Apply";
                }
            }
        }
        // The program closes normally; after the delete, each stored key is searched for as a
        // whole line between newlines.
        EXPECT_TRUE(window->close());
        delete window;
        const std::string file = settingsText();
        for (const char* key : c.stored)
            EXPECT_NE(file.find(std::string("\n") + key + "\n"), std::string::npos) << key << " in\n" << file;
        // The project manager goes between cases, so the next window starts over.
        SProjectManager::DeleteInstance();
    }
}

TEST_F(MainMenuTest, WindowKeepsItsWidthAndShrinksTo595) {
    TfrmMain window;
    // Equal minimum and maximum widths fix the width; 595 is the least height, no maximize button
    // is offered, and one pixel wider is refused.
    EXPECT_EQ(window.minimumWidth(), window.maximumWidth());
    EXPECT_EQ(window.minimumHeight(), 595);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window.FormCanResize(window.width() + 1, window.height()));
}

} // namespace

} // namespace shell_ui_MainMenu_test
