/*
 * Drives a shown TViewLookupEditor over a TDocLookup of three points and six columns. Beside it
 * run a FakeScreenServices, which records message boxes, dialogs and clipboard text and supplies
 * the answers, and a FakeMainWindowServices, which holds the settings, the reference-device list
 * and the communication states. SetUp builds the document, resets the project manager, attaches
 * the editor in percentage display and drops the setup's boxes, so each test starts unmodified and
 * silent. Tests act through grid keys, context popups, menu slots, Notify and the property view's
 * WindowMessage, then check the points, the grid cells and the recorded boxes. Grid row 0 is the
 * header, so grid row n shows point n.
 */
#include "correction/ui/TViewLookupEditor.h"

#include "Justierung/TDocLookup.h"
#include "correction/ui/TRefDeviceList.h"
#include "correction/ui/TViewLookupEditProperty.h"
#include "devices/CDeviceContainer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace correction_ui_TViewLookupEditor_test {

namespace {

// Message text as QString, to compare with widget texts.
QString qs(int number) {
    return QString::fromStdString(GetText(number));
}

// Every column built here has the property flag set and takes its shown flag and unit from the
// caller.
TListRowElement column(const char* name, int heading, bool shown, const char* unit) {
    return TListRowElement(name, heading - 1, heading, true, shown, false, false, {""}, 2, unit, 0);
}

// A frame that records the messages it is handed: the correction frame two levels above the editor.
class RecordingFrame : public TDocFrame {
public:
    // Notifications handed to this frame, in order.
    std::vector<TDocNotification> messages;
    void DocumentDestroyed(TDocument&) override {}

protected:
    // Records instead of acting.
    void Dispatch(const TDocNotification& notification) override { messages.push_back(notification); }
};

class LookupEditorUi : public ::testing::Test {
protected:
    void SetUp() override {
        // '.' as decimal separator fixes the grid's "20.000" form that the expected strings use.
        SetDecimalSeparator('.');
        // A fresh project manager for each test; TearDown deletes it again.
        SProjectManager::DeleteInstance();
        // Range 200 is what absolute display multiplies: point 2 at 50 % shows as 100.000.
        doc.SetPropertyByName("Range", 200.0);
        auto& columns = doc.GetColumns();
        columns[0] = column("Nominal", 535, true, "[%]");
        columns[1] = column("DUT", 537, true, "ln/min");
        columns[2] = column("Reference", 539, true, "ln/min");
        columns[3] = column("Error", 541, true, "[%]");
        columns[4] = column("RefInstr", 553, true, "");
        columns[5] = column("Note", 555, true, "");
        // Points 1 to 3 get nominal 100, 50 and 10, with DUT and reference twice the nominal, so
        // point 3's DUT shows as 20.000.
        for (float nominal : {100.0f, 50.0f, 10.0f})
            doc.InsertElement(static_cast<int>(doc.GetElementList().size()),
                              TListElement(&doc, nominal, nominal * 2, nominal * 2), false);
        // Setup's inserts must not count as a change the tests see.
        doc.SetModified(false);
        // In memory only: the list's file is not this test's business.
        list.GetDevices().push_back({"", "123456", "", false});
        list.GetDevices().push_back({"", "654321", "", false});
        // The editor's reference popup reads its devices through this list.
        mainWindow.refDeviceList = &list;

        editor = std::make_unique<TViewLookupEditor>();
        editor->SetDocument(&doc);
        // Percentage display is set before showing, the state the header checks rely on.
        editor->Aspercentage1Click();
        editor->resize(600, 300);
        editor->show();
        // Boxes shown during setup are dropped.
        screen.clear();
    }
    void TearDown() override {
        editor.reset();
        SProjectManager::DeleteInstance();
    }
    // One-based like the grid rows: row 1 is element 0.
    TListElement& point(int row) { return doc.GetElementList().at(static_cast<std::size_t>(row - 1)); }
    // Column first, then row, the reverse of QTableWidget::item.
    QString cell(int column, int row) { return editor->StringGrid1->item(row, column)->text(); }

    FakeScreenServices screen;
    FakeMainWindowServices mainWindow;
    TDocRefDeviceList list;
    TDocLookup doc;
    std::unique_ptr<TViewLookupEditor> editor;
};

} // namespace

// Six columns and four rows: the header and three points. The unit "[%]" shows as " %" after the
// heading, and header cells are not editable.
TEST_F(LookupEditorUi, TheGridShowsTheDocumentWithAFixedHeaderRow) {
    EXPECT_EQ(editor->StringGrid1->columnCount(), 6);
    EXPECT_EQ(editor->StringGrid1->rowCount(), 4);
    EXPECT_EQ(cell(0, 0), qs(535) + " %");
    EXPECT_EQ(cell(1, 3), "20.000");
    EXPECT_FALSE(editor->StringGrid1->item(0, 1)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(editor->StringGrid1->item(1, 1)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(editor->Aspercentage1->isChecked());
    EXPECT_FALSE(editor->AsAbsoluteValue1->isChecked());
    EXPECT_EQ(editor->Button1->text(), qs(291));
}

// A cell is judged once, when its edit is committed: the keys on the way store nothing and show no
// box; a text that is no number shows one box after the editor has closed and counts as 0.
TEST_F(LookupEditorUi, ACellEditIsJudgedWhenItIsCommitted) {
    struct Case {
        const char* typed;
        float reference;
        std::size_t boxes;
        const char* shown;
    };
    // A comma is read as a decimal point too; 1e40 exceeds a float and is refused like text.
    const Case cases[] = {
        {"-1,5", -1.5f, 0, "-1.500"},
        {".5", 0.5f, 0, "0.500"},
        {"80", 80.0f, 0, "80.000"},
        {"a", 0.0f, 1, "0.000"},
        // Beyond what the point holds: refused as a text that is no number.
        {"1e40", 0.0f, 1, "0.000"},
    };
    QTableWidget* grid = editor->StringGrid1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        point(2).SetReference(100);
        doc.SetModified(false);
        screen.clear();
        // Open the Referenz cell of the second point (F2), type key by key, then Enter.
        grid->setFocus();
        grid->setCurrentCell(2, 2);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!line)
            line = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(2, 2)));
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, c.typed);
        QApplication::processEvents();
        // Before the commit nothing is stored, marked or shown.
        EXPECT_FLOAT_EQ(point(2).GetReference(), 100.0f);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(screen.boxes().empty());
        QTest::keyClick(line, Qt::Key_Return);
        // The commit is handled later, so the test waits for the mark; a refused text marks the
        // document too, since it is stored as 0.
        QTRY_VERIFY_WITH_TIMEOUT(doc.IsModified(), 2000);
        QApplication::processEvents();
        EXPECT_EQ(screen.boxes().size(), c.boxes);
        if (c.boxes == 1) {
            // The box quotes the typed text in single quotes.
            EXPECT_NE(screen.boxes()[0].text.find(std::string("'") + c.typed + "'"), std::string::npos);
        }
        EXPECT_FLOAT_EQ(point(2).GetReference(), c.reference);
        EXPECT_EQ(cell(2, 2), c.shown);
        // The Error cell follows the new reference (DUT 100); a reference of 0 gives none.
        EXPECT_EQ(cell(3, 2),
                  c.reference == 0 ? QString() : QString::fromStdString(point(2).GetValueAsString(4)));
        EXPECT_TRUE(grid->isVisible());
    }
}

TEST_F(LookupEditorUi, TheRightClickChoosesItsMenu) {
    // The header row and a click outside the grid give the export menu.
    EXPECT_EQ(editor->OnContextPopup(0, 0), editor->pmExport);
    EXPECT_EQ(editor->OnContextPopup(4, 0), editor->pmExport);
    // ImportRow1 is shown after a data-row click in column 1 and hidden after one in column 5; a
    // click outside the grid leaves it as it was.
    editor->OnContextPopup(1, 1);
    EXPECT_TRUE(editor->ImportRow1->isVisible());
    EXPECT_EQ(editor->OnContextPopup(-1, -1), editor->pmExport);
    EXPECT_TRUE(editor->ImportRow1->isVisible());
    editor->OnContextPopup(5, 1);
    EXPECT_FALSE(editor->ImportRow1->isVisible());
    EXPECT_EQ(editor->OnContextPopup(-1, -1), editor->pmExport);
    EXPECT_FALSE(editor->ImportRow1->isVisible());

    // A data-row click in column 0 gives PopupMenu1 and makes row 3 current in both the grid and
    // the logic.
    EXPECT_EQ(editor->OnContextPopup(0, 3), editor->PopupMenu1);
    EXPECT_EQ(editor->StringGrid1->currentRow(), 3);
    EXPECT_EQ(editor->Logic().CurrentRow(), 3);
}

TEST_F(LookupEditorUi, TheDataSetItemFollowsTheSettingAtEachClick) {
    editor->OnContextPopup(1, 1);
    // The data-set item stays hidden until Produktion/DeviceDatPath holds a path, and "0" hides it
    // again; the setting is read at every popup, even outside the grid.
    EXPECT_FALSE(editor->mnuExportAsDatfile->isVisible());
    mainWindow.settings.writeString("Produktion", "DeviceDatPath", "/srv/production");
    editor->OnContextPopup(1, 1);
    EXPECT_TRUE(editor->mnuExportAsDatfile->isVisible());
    mainWindow.settings.writeString("Produktion", "DeviceDatPath", "0");
    editor->OnContextPopup(-1, -1);
    EXPECT_FALSE(editor->mnuExportAsDatfile->isVisible());
}

TEST_F(LookupEditorUi, AChosenReferenceDeviceGoesIntoThePoint) {
    // Column 4 on a data row gives the device menu: a disabled heading, then one item per device
    // in list order, each with "column;row" of the click as status tip.
    QMenu* menu = editor->OnContextPopup(4, 2);
    ASSERT_EQ(menu, editor->pmRefDevice);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), qs(216));
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), "123456");
    EXPECT_EQ(items[2]->text(), "654321");
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(items[i]->statusTip(), "4;2");
    // Triggering an item writes its serial into point 2 and its cell and marks the document.
    items[1]->trigger();
    EXPECT_EQ(point(2).GetRefInstr(), "123456");
    EXPECT_EQ(cell(4, 2), "123456");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LookupEditorUi, ShiftDeleteDeletesTheLineButNeverTheLast) {
    // Delete alone changes nothing; Shift+Delete removes the current row's point, here 50, so
    // point 2 becomes the one with nominal 10 and the grid loses a row.
    editor->StringGrid1->setCurrentCell(2, 1);
    QTest::keyClick(editor->StringGrid1, Qt::Key_Delete);
    EXPECT_EQ(doc.GetElementList().size(), 3u);
    QTest::keyClick(editor->StringGrid1, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(doc.GetElementList().size(), 2u);
    EXPECT_FLOAT_EQ(point(2).GetNominal(), 10.0f);
    EXPECT_EQ(editor->StringGrid1->rowCount(), 3);
    editor->StringGrid1->setCurrentCell(1, 1);
    QTest::keyClick(editor->StringGrid1, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(doc.GetElementList().size(), 1u);
    // With one point left, Shift+Delete does nothing.
    QTest::keyClick(editor->StringGrid1, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(doc.GetElementList().size(), 1u);
}

TEST_F(LookupEditorUi, AbsoluteDisplayShowsTheDutUnitWithoutMarkingTheDocument) {
    // Absolute display heads column 0 with the DUT unit and the range and shows point 2's 50 % as
    // 100.000; switching display never marks the document.
    editor->AsAbsoluteValue1Click();
    EXPECT_EQ(cell(0, 0), qs(535) + " ln/min (100 % = 200)") << "absolute flows of the document's range";
    EXPECT_EQ(cell(0, 2), "100.000");
    EXPECT_TRUE(editor->AsAbsoluteValue1->isChecked());
    editor->Aspercentage1Click();
    EXPECT_EQ(cell(0, 0), qs(535) + " %");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(LookupEditorUi, TheFramesCommandsArriveAsMessages) {
    // With the document modified and Cancel answered, New and Open both keep the three points.
    doc.SetModified(true);
    screen.answer(MsgResult::Cancel);
    editor->Notify({WM_DOC_NEW, {}});
    EXPECT_EQ(doc.GetElementList().size(), 3u);
    screen.answer(MsgResult::Cancel);
    editor->Notify({WM_DOC_OPEN, {}});
    EXPECT_EQ(doc.GetElementList().size(), 3u);
    // The toggle message's parameter decides the modified flag: 0 leaves it clear even after the
    // flag set above, 1 sets it.
    editor->Notify({WM_DOC_COLUMN_TOGGLED, std::int32_t{0}});
    EXPECT_FALSE(doc.IsModified());
    editor->Notify({WM_DOC_COLUMN_TOGGLED, std::int32_t{1}});
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LookupEditorUi, ANameChangeIsPassedToTheFrameTwoLevelsUp) {
    // The editor sits in a group box inside the frame, two parents up, and the frame owns both;
    // setting FileName hands the frame a name-change notification.
    RecordingFrame frame;
    auto* box = new QGroupBox(&frame);
    auto* layout = new QVBoxLayout(box);
    auto* embedded = new TViewLookupEditor;
    layout->addWidget(embedded);
    embedded->SetDocument(&doc);
    doc.SetPropertyByName("FileName", std::string("probe"));
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages.back().message, WM_DOC_NAME_CHANGED);
}

TEST_F(LookupEditorUi, TheEditorIsDrawnWithItsButtons) {
    editor->BInsert->setText("Insert");
    editor->BDel->setText("Delete");
    editor->resize(640, 260);
    const QImage shot = editor->grab().toImage();
    // The image is saved only when the variable names a folder; the test needs only a non-null
    // grab and column 0 wider than its heading.
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        shot.save(QString::fromStdString(std::string(folder) + "/lookup_editor.png"));
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(editor->StringGrid1->columnWidth(0), editor->fontMetrics().horizontalAdvance(qs(535)));
}

TEST_F(LookupEditorUi, ManyReferencePopupsKeepOneListFrame) {
    // Fifty popups over rows 1 to 3 in turn.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(editor->OnContextPopup(4, 1 + i % 3), editor->pmRefDevice);
    // Only one TRefDeviceList widget exists afterwards, and it is the list's first view.
    int frames = 0;
    for (QWidget* widget : QApplication::allWidgets())
        frames += dynamic_cast<TRefDeviceList*>(widget) != nullptr;
    EXPECT_EQ(frames, 1);
    EXPECT_NE(dynamic_cast<TRefDeviceList*>(list.GetFirstView()), nullptr);

    // A device added meanwhile shows at the next click.
    list.GetDevices().push_back({"", "111111", "", false});
    // The heading, the two devices from setup and the new one.
    const QList<QAction*> items = editor->OnContextPopup(4, 1)->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]->text(), "111111");
}

TEST_F(LookupEditorUi, ThePropertyViewsMessagesReachTheEditorWithTheirRecord) {
    TViewLookupEditProperty* view = editor->PropertyView();
    ASSERT_NE(view, nullptr);
    // The record sets "checked" as the note of every point.
    TMsgLookupProperty record{"Note", "checked", 0};
    emit view->WindowMessage(WM_DOC_DEFAULT_TAKEN, 0, &record);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(point(row).GetNote(), "checked");
    EXPECT_EQ(cell(5, 2), "checked");
    EXPECT_TRUE(doc.IsModified());

    // The property view's toggle messages set the flag as Notify does; once column 5 is hidden,
    // WM_DOC_UPDATE rebuilds the grid with five columns.
    emit view->WindowMessage(WM_DOC_COLUMN_TOGGLED, 0, nullptr);
    EXPECT_FALSE(doc.IsModified());
    doc.GetColumns()[5].SetColumn(false);
    emit view->WindowMessage(WM_DOC_UPDATE, 0, nullptr);
    EXPECT_EQ(editor->StringGrid1->columnCount(), 5);
    emit view->WindowMessage(WM_DOC_COLUMN_TOGGLED, 1, nullptr);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LookupEditorUi, AThrowingExportEndsAtTheApplicationHandlerWithPollingBack) {
    // The data-set export of a table without points throws before it writes anything.
    auto device = std::make_unique<FakeDevice>();
    // A selected type-4 device lets the export reach the point where an empty table throws.
    device->setType(4);
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", 1, 4, std::move(device)));
    CDeviceContainer::getInstance()->setSelectedDevice("123456");
    doc.GetElementList().clear();
    // The menu item's click is queued: the failure leaves through the application's handler.
    editor->mnuExportAsDatfile->trigger();
    // Right after the trigger nothing has run; the test waits up to 5 s for the one exception
    // window.
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    QTRY_COMPARE_WITH_TIMEOUT(screen.exceptionsWindows().size(), std::size_t{1}, 5000);
    // The communication states go 8 then 3, the hourglass is gone and no box is shown.
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_TRUE(screen.boxes().empty());
    // The container is deleted so later tests start with no device.
    CDeviceContainer::deleteInstance();
}

// The data-set export's dialog cancelled is the user's choice: no failure box. Without an instrument the
// export fails and says so.
TEST_F(LookupEditorUi, ACancelledDataSetDialogIsNoFailure) {
    auto device = std::make_unique<FakeDevice>();
    device->setType(4);
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", 1, 4, std::move(device)));
    CDeviceContainer::getInstance()->setSelectedDevice("123456");
    // nullopt answers the file dialog as cancelled.
    screen.answerDialog(std::nullopt);
    editor->mnuExportAsDatfile->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(mainWindow.commStates, (std::vector<int>{8, 3}), 5000);
    EXPECT_EQ(screen.dialogs().size(), 1u);
    EXPECT_TRUE(screen.boxes().empty());
    CDeviceContainer::deleteInstance();

    // With the container deleted there is no instrument: the export fails with one box, message
    // 136.
    editor->mnuExportAsDatfile->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(screen.boxes().size(), std::size_t{1}, 5000);
    EXPECT_EQ(screen.boxes()[0].text, GetText(136));
}

// No to overwriting the file exported last keeps it and is the user's choice: no failure box.
TEST_F(LookupEditorUi, NoToOverwritingTheExportedFileSaysNothing) {
    // The process id keeps the file's name apart from that of other processes running the test.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("lookup-export-" + std::to_string(QCoreApplication::applicationPid()) + ".txt"))
                                 .string();
    screen.answerDialog(file);
    editor->mnuExportAsTextFileClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The first export reports message 137.
    EXPECT_EQ(screen.boxes()[0].text, GetText(137)) << "the first export is done";
    const auto written = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);

    screen.clear();
    mainWindow.commStates.clear();
    // One point is removed, so a second export would write a different file, which size and time
    // would reveal.
    doc.GetElementList().pop_back();
    screen.answerDialog(file);
    // The overwrite question is answered No.
    screen.answer(MsgResult::No);
    editor->mnuExportAsTextFileClick();
    ASSERT_EQ(screen.boxes().size(), 1u) << "the question only";
    // The question, messages 198 and 199 on two lines, is the only box; the file's size and time
    // stay the same and the states still go 8, 3.
    EXPECT_EQ(screen.boxes()[0].text, GetText(198) + "\n" + GetText(199));
    EXPECT_EQ(std::filesystem::file_size(file), size);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(screen.hourglassShown());
    std::filesystem::remove(file);
}

TEST_F(LookupEditorUi, TheClipboardExportAndTheImportReportTheirResults) {
    // The clipboard export reports message 137 with caption 138 and puts text on the clipboard.
    editor->mnuExportToClipboardClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(137));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(138));
    EXPECT_FALSE(screen.clipboardTexts().empty());

    screen.clear();
    screen.setClipboardText("1.5\n2.5\n3.5\n");
    // The popup on column 1 picks the column ImportRow1Click fills: the clipboard's second line,
    // 2.5, becomes point 2's DUT, reported with message 1491.
    editor->OnContextPopup(1, 1);
    editor->ImportRow1Click();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1491));
    EXPECT_FLOAT_EQ(point(2).GetDUT(), 2.5f);
    EXPECT_EQ(cell(1, 2), "2.500");

    screen.clear();
    // An empty clipboard ends with message 794, captioned 103.
    screen.setClipboardText("");
    editor->ImportRow1Click();
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_EQ(screen.boxes().back().text, GetText(794));
    EXPECT_EQ(screen.boxes().back().caption, GetText(103));
}

} // namespace correction_ui_TViewLookupEditor_test
