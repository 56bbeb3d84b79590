// The reference-device list window over a list in a throw-away program folder: captions, grid and
// popup menu, the add and delete buttons, editing a row and every way an edit ends, and the input
// dialog.

#include "correction/ui/TRefDeviceList.h"

#include "correction/ui/TFormRefListInput.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QValidator>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace correction_ui_TRefDeviceList_test {

namespace {

// The input dialog answered by the test.
class AnsweredList : public TRefDeviceList {
public:
    // The canned outcome RunInputDialog returns in place of the modal dialog: a result code and
    // the three values a user would have entered.
    struct Answer {
        int result;
        std::string serial;
        std::string description;
        bool externDevice;
    };
    // Result 2 is what the real dialog returns when rejected, as the last test shows, so a click
    // on Add with no answer set behaves as a cancelled dialog.
    Answer answer{2, "", "", false};

protected:
    // Fills the out parameters from answer whatever the result is, so a test can show that result
    // 2 discards a serial that would otherwise be accepted; no window opens, so a click on Add
    // never blocks.
    int RunInputDialog(std::string& serial, std::string& description, bool& externDevice) override {
        serial = answer.serial;
        description = answer.description;
        externDevice = answer.externDevice;
        return answer.result;
    }
};

// Each test gets a fresh frame over an empty list; screen records every message box and supplies
// the answer to the next question.
class ListWindow : public ::testing::Test {
protected:
    // The captions are set before the document is attached, and the frame is held as a raw pointer
    // because TearDown must delete it before the list it shows.
    void SetUp() override {
        program.enter(window.settings);
        list = std::make_unique<TDocRefDeviceList>();
        frame = new AnsweredList;
        frame->SetCaptions();
        frame->SetDocument(list.get());
    }
    // Reverse order of SetUp: the frame goes while its document still exists, then the list, and
    // the program folder is left last.
    void TearDown() override {
        delete frame;
        list.reset();
        program.leave();
    }

    // Reads column c of every grid row; a cell without an item counts as an empty string, which is
    // how the single empty row of an empty list reads as {""}.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> texts;
        for (int r = 0; r < frame->strRefDeviceList->rowCount(); ++r) {
            const QTableWidgetItem* item = frame->strRefDeviceList->item(r, c);
            texts.push_back(item ? item->text().toStdString() : "");
        }
        return texts;
    }
    // The popup's captions in menu order.
    std::vector<std::string> popup() const {
        std::vector<std::string> captions;
        for (QAction* action : frame->GetPopupMenu()->actions())
            captions.push_back(action->text().toStdString());
        return captions;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    std::unique_ptr<TDocRefDeviceList> list;
    AnsweredList* frame = nullptr;
};

} // namespace

// An empty list still shows one grid row, but the popup has no entry at all.
TEST_F(ListWindow, AnEmptyListShowsTheCaptionsAndOneEmptyRow) {
    EXPECT_EQ(frame->btnAdd->text().toStdString(), GetText(773));
    EXPECT_EQ(frame->btnDelete->text().toStdString(), GetText(445));
    EXPECT_EQ(frame->strRefDeviceList->horizontalHeaderItem(1)->text().toStdString(), GetText(25));
    EXPECT_EQ(frame->GetHostWindow()->windowTitle().toStdString(), "Referenzgeräteliste");
    EXPECT_EQ(column(1), std::vector<std::string>{""});
    EXPECT_TRUE(popup().empty());
}

// Changes made on the list directly and through the frame both show at once. Three devices give
// three rows, serials in column 1 and descriptions in column 2, but only two popup captions, one
// of them empty.
TEST_F(ListWindow, EveryChangeOfTheListRebuildsGridAndPopup) {
    list->AppendDevice({"", "", "nameless", false});
    list->AppendDevice({"T", "", "", false});
    frame->AddDevice("123456");
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "", "123456"}));
    EXPECT_EQ(column(2), (std::vector<std::string>{"nameless", "", ""}));
    EXPECT_EQ(popup(), (std::vector<std::string>{"", "123456"}));
}

TEST_F(ListWindow, AddTakesWhatTheDialogReturned) {
    // Result 1 with the five-digit serial 99999 is refused with message 1109 and adds nothing.
    frame->answer = {1, "99999", "", false};
    QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1109));
    // Result 2 adds nothing, although the same serial 123456 is accepted further down.
    frame->answer = {2, "123456", "", false};
    QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
    EXPECT_TRUE(list->GetDevices().empty());

    // Result 1 with a six-digit serial is accepted: the description reaches column 2 and the
    // serial the popup.
    frame->answer = {1, "123456", "Bench", false};
    QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
    ASSERT_EQ(list->GetDevices().size(), 1u);
    EXPECT_EQ(column(2), std::vector<std::string>{"Bench"});
    EXPECT_EQ(popup(), std::vector<std::string>{"123456"});
}

TEST_F(ListWindow, DeleteRemovesTheSelectedRowAfterTheQuestion) {
    // The first and third devices share serial 123456, so the check below shows that the row
    // chosen is removed, not the first match.
    list->AppendDevice({"a", "123456", "", false});
    list->AppendDevice({"b", "222222", "", false});
    list->AppendDevice({"c", "123456", "", false});
    // With no current cell, Delete only shows one box, captioned with message 159.
    frame->strRefDeviceList->setCurrentCell(-1, -1);
    QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(159));

    frame->strRefDeviceList->setCurrentCell(2, 1);
    // Row 2 is chosen and the question answered Yes: the third device goes, the first one with the
    // same serial stays.
    screen.answer(MsgResult::Yes);
    QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ListWindow, EnterAfterEditingACellGivesTheDeviceItsNewKey) {
    list->AppendDevice({"", "123456", "old", false});
    frame->GetHostWindow()->show();
    QTableWidget* grid = frame->strRefDeviceList;
    grid->setCurrentCell(0, 1);
    grid->editItem(grid->item(0, 1));
    // The open cell editor is a QLineEdit whose validator refuses any text holding a tab, so
    // "a\tb" is Invalid.
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, 1)));
    ASSERT_NE(editor, nullptr);
    int position = 0;
    QString tabbed = "a\tb";
    EXPECT_EQ(editor->validator()->validate(tabbed, position), QValidator::Invalid);
    editor->setText("654321");
    // Return commits: the serial is replaced in the list, and IsModified stays false because the
    // edit is already stored, as the later tests show by reading the file again.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(list->GetDevices().size(), 1u);
    EXPECT_EQ(list->GetDevices()[0].SerialNo, "654321");
    EXPECT_FALSE(list->IsModified());

    // Enter on a cell that is not being edited hands its row over too.
    grid->item(0, 2)->setText("new");
    // Return on the grid itself, with no editor open, hands the row's text over as well.
    grid->setCurrentCell(0, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(list->GetDevices()[0].Description, "new");
}

// Types the text into the grid's cell and confirms it with Enter, as the user does.
void editCell(QTableWidget* grid, int row, int column, const char* text) {
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
    ASSERT_NE(editor, nullptr);
    // The old text is selected so the typed keys replace it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets work queued by the commit, such as a refusal box, run before the caller checks.
    QApplication::processEvents();
}

TEST_F(ListWindow, ASecondEntryOfOneSerialIsRefusedAndAnEditChangesOnlyItsOwnRow) {
    frame->GetHostWindow()->show();
    frame->answer = {1, "400412", "erster Eintrag", false};
    // The second Add of serial 400412 is refused with message 120, the only box so far.
    QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
    frame->answer = {1, "400412", "zweiter Eintrag", false};
    QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(120));
    // A list written by an older version may still hold a serial twice.
    list->AppendDevice({"", "400412", "zweiter Eintrag", false});
    // A third row, marked extern, holds the text serial Bench.
    list->AppendDevice({"", "Bench", "extern", true});
    // From here only the boxes shown by the edits count.
    screen.clear();

    QTableWidget* grid = frame->strRefDeviceList;
    // "abc" in row 1's serial is refused with message 1109, and the cell shows 400412 again.
    editCell(grid, 1, 1, "abc");
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1109));
    QApplication::processEvents();
    EXPECT_EQ(column(1), (std::vector<std::string>{"400412", "400412", "Bench"})) << "shown as kept";

    // Row 1 takes 500415 while row 0, which had the same serial, keeps 400412; row 2, marked
    // extern, takes the text serial "Flowmeter A".
    editCell(grid, 1, 1, "500415");
    editCell(grid, 2, 1, "Flowmeter A");
    EXPECT_EQ(column(1), (std::vector<std::string>{"400412", "500415", "Flowmeter A"}));
    EXPECT_EQ(column(2), (std::vector<std::string>{"erster Eintrag", "zweiter Eintrag", "extern"}));
    // Reading the file anew shows both edits were written and row 0 left as it was.
    TDocRefDeviceList reread;
    ASSERT_TRUE(reread.OpenFile(list->GetPropertyText("File")));
    ASSERT_EQ(reread.GetDevices().size(), 3u);
    EXPECT_EQ(reread.GetDevices()[0].SerialNo, "400412");
    EXPECT_EQ(reread.GetDevices()[0].Description, "erster Eintrag");
    EXPECT_EQ(reread.GetDevices()[1].SerialNo, "500415");
    EXPECT_EQ(reread.GetDevices()[2].SerialNo, "Flowmeter A");
    // Still the single refusal box: the accepted edits showed none.
    EXPECT_EQ(screen.boxes().size(), 1u);
}

// Every way an edit ends, with the real grid driven by keys and the mouse: all but Escape store what
// the cell shows (an instrument's serial number checked as Enter checks it), and afterwards the grid
// shows exactly what the file holds.
TEST_F(ListWindow, AnEditEndedAnyWayButEscapeIsStoredAndTheGridShowsTheFile) {
    // The eight ways the cell editor can be left.
    enum class End { Enter, Tab, BackTab, ClickSameRow, ClickOtherRow, ClickButton, CloseWindow, Escape };
    struct Case {
        const char* name;
        End end;
        int column;
        const char* typed;
        const char* stored; // what the row's cell holds in the file afterwards
        bool refused;       // the serial number check's message
    };
    // The first eight cases edit a description or the tag; the last four edit row 0's serial,
    // where 345678 is accepted while abc and 99999 are refused and the file keeps 234567.
    const Case cases[] = {
        {"Enter", End::Enter, 2, "Bench B", "Bench B", false},
        {"Tab", End::Tab, 2, "Bench B", "Bench B", false},
        {"Shift+Tab", End::BackTab, 2, "Bench B", "Bench B", false},
        {"a click on a cell of the row", End::ClickSameRow, 2, "Bench B", "Bench B", false},
        {"a click on another row", End::ClickOtherRow, 2, "Bench B", "Bench B", false},
        {"a click on a button", End::ClickButton, 0, "T2", "T2", false},
        {"closing the window", End::CloseWindow, 2, "Bench B", "Bench B", false},
        {"Escape", End::Escape, 2, "Bench B", "Bench A", false},
        {"Tab after a new serial", End::Tab, 1, "345678", "345678", false},
        {"Tab after a refused serial", End::Tab, 1, "abc", "234567", true},
        {"a click after a refused serial", End::ClickOtherRow, 1, "99999", "234567", true},
        {"closing after a refused serial", End::CloseWindow, 1, "abc", "234567", true},
    };
    // The list's file is read back after each case; its name stays the same throughout.
    const std::string file = list->GetPropertyText("File");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two devices and an empty box record.
        list->GetDevices().clear();
        list->AppendDevice({"T1", "234567", "Bench A", false});
        list->AppendDevice({"T3", "345999", "Bench C", false});
        screen.clear();
        QDialog* host = frame->GetHostWindow();
        // Shown and activated anew in every case, since one case closes the window; keys reach the
        // editor only once the window is active.
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host)) << "the user's window has the keyboard";
        QTableWidget* grid = frame->strRefDeviceList;
        // Viewport coordinates of a cell's centre, for the mouse clicks.
        auto centre = [grid](int row, int column) {
            return grid->visualRect(grid->model()->index(row, column)).center();
        };

        // A double-click: its first click, then the second (QTest's double-click alone presses nothing).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(0, c.column));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(0, c.column));
        // After the double-click the cell's editor is open.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, c.column)));
        ASSERT_NE(editor, nullptr);
        // Ctrl+A selects the old text so the typed text replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, c.typed);
        switch (c.end) {
        case End::Enter:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case End::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case End::BackTab:
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case End::ClickSameRow:
            // A click on another column of row 0: column 0, or column 1 when column 0 is being
            // edited.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(0, c.column == 0 ? 1 : 0));
            break;
        case End::ClickOtherRow:
            // A click on the other device's row.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(1, 0));
            break;
        case End::ClickButton:
            // The delete question is answered No, so both devices stay and the click only ends the
            // edit.
            screen.answer(MsgResult::No);
            QTest::mouseClick(frame->btnDelete, Qt::LeftButton);

            break;
        case End::CloseWindow:
            host->close();
            break;
        case End::Escape:
            QTest::keyClick(editor, Qt::Key_Escape);
            break;
        }
        // Lets the queued commit and any refusal box run before the file is read.
        QApplication::processEvents();

        TDocRefDeviceList reread;
        ASSERT_TRUE(reread.OpenFile(file));
        ASSERT_EQ(reread.GetDevices().size(), 2u);
        const TRefDevice& stored = reread.GetDevices()[0];
        // Indexed by grid column: 0 tag, 1 serial, 2 description, matching Case::column.
        const std::string texts[] = {stored.Tag, stored.SerialNo, stored.Description};
        EXPECT_EQ(texts[c.column], c.stored);
        EXPECT_EQ(reread.GetDevices()[1].Description, "Bench C");
        // All three cells of row 0 match the file, so after a refused serial the grid shows the
        // kept value again.
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(this->column(column)[0], texts[column])
                << "column " << column << " shows what the file holds";
        EXPECT_FALSE(list->IsModified());
        std::vector<std::string> boxes;
        for (const auto& box : screen.boxes())
            boxes.push_back(box.text);
        // In the button case the delete question is the last box recorded; what remains must be
        // only the refusals.
        if (c.end == End::ClickButton)
            boxes.pop_back(); // the delete question
        EXPECT_EQ(boxes, c.refused ? std::vector<std::string>{GetText(1109)} : std::vector<std::string>{});
    }
}

TEST(RefListInput, TheDialogReturnsWhatWasEnteredAndRefusesTabs) {
    FakeScreenServices screen;
    TFormRefListInput dialog;
    std::string serial = "given";
    std::string description = "given";
    bool externDevice = true;
    // A zero timer fires inside ShowOwnModal's event loop, so the dialog is driven while it is
    // modal.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.LabelSerialNo->text().toStdString(), GetText(374));
        EXPECT_TRUE(dialog.LabeledEditSerialNo->text().isEmpty()) << "the values passed in are not shown";
        // Checking the extern box changes the serial label from message 374 to 1108.
        dialog.CheckBoxExternDevice->setChecked(true);
        EXPECT_EQ(dialog.LabelSerialNo->text().toStdString(), GetText(1108));
        QTest::keyClicks(dialog.LabeledEditSerialNo, "Flowmeter");
        QTest::keyClicks(dialog.LabeledEditBeschreibung, "hall");
        int position = 0;
        QString tabbed = "x\ty";
        // The description field's validator refuses tabs as the grid's editor does.
        EXPECT_EQ(dialog.LabeledEditBeschreibung->validator()->validate(tabbed, position),
                  QValidator::Invalid);
        // Add closes the dialog with result 1 and puts the entered values into the out parameters.
        QTest::mouseClick(dialog.ButtonAdd, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ShowOwnModal(serial, description, externDevice), 1);
    EXPECT_EQ(serial, "Flowmeter");
    EXPECT_EQ(description, "hall");
    EXPECT_TRUE(externDevice);
    EXPECT_EQ(dialog.windowTitle().toStdString(), GetText(373));

    // A rejected dialog returns 2 and still writes its out parameters: the serial comes back empty
    // and the extern flag false.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.ShowOwnModal(serial, description, externDevice), 2);
    EXPECT_EQ(serial, "");
    EXPECT_FALSE(externDevice);
}

} // namespace correction_ui_TRefDeviceList_test
