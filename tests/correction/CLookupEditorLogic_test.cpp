/*
 * Tests CLookupEditorLogic against a RecordingLookup document plus fake screen and main-window
 * services, without touching real files. The fixture gives the document a Range of 200 and seven
 * columns, one of them hidden. It adds three points with nominals 100, 50 and 10, each with DUT
 * and Reference equal to twice its nominal, clears the modified flag, switches to percent display
 * and rebuilds. Grid row 0 is the header, so grid row r shows element r - 1. Most tests call
 * Rebuild after changing the display mode or the document, before reading cells or the current
 * row.
 */
#include "correction/CLookupEditorLogic.h"

#include "Justierung/TDocLookup.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocumentObserver.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace correction_CLookupEditorLogic_test {

namespace {

// Records the document operations the editor's commands call, in order.
class RecordingLookup : public TDocLookup {
public:
    // Records the call and then also empties the table, so tests can check the record and the
    // element count.
    void ClearTable() override {
        calls.push_back("ClearTable");
        TDocLookup::ClearTable();
    }
    // Records the path and reports success without reading anything, so Open and New never need a
    // file on disk.
    bool OpenFile(const std::string& path) override {
        calls.push_back("OpenFile:" + path);
        return true;
    }
    // Records the modified flag as it is at commit time; the Save As test expects "modified".
    void Commit() override {
        calls.push_back(std::string("Commit:") + (IsModified() ? "modified" : "clean"));
    }
    std::vector<std::string> calls;
};

// Collects each notification's message number; the Save As test filters them for the path and name
// changes.
class MessageLog : public TDocumentObserver {
public:
    // The log is a local in its test and dies before the fixture's document, so it detaches itself
    // first.
    ~MessageLog() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override { messages.push_back(notification.message); }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::vector<int> messages;
};

// Builds a column from its key, a text number (passed both as heading - 1 and as heading), whether
// it is shown, and its unit; the other arguments are the same for every column.
TListRowElement column(const char* name, int heading, bool shown, const char* unit) {
    return TListRowElement(name, heading - 1, heading, true, shown, false, false, {""}, 2, unit, 0);
}

class LookupEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed '.' keeps expected strings such as "100.000" the same whatever the machine's
        // locale.
        SetDecimalSeparator('.');
        // Absolute values are percent of this range: the 50 % point shows 100.000 in absolute
        // mode, and the header reads "100 % = 200".
        doc.SetPropertyByName("Range", 200.0);
        auto& columns = doc.GetColumns();
        columns[0] = column("Nominal", 535, true, "[%]");
        columns[1] = column("DUT", 537, true, "ln/min");
        columns[2] = column("Reference", 539, true, "ln/min");
        columns[3] = column("Error", 541, true, "[%]");
        // The only hidden column, so the grid has 6 columns rather than 7.
        columns[4] = column("Pressure", 543, false, "[bar a]");
        columns[5] = column("RefInstr", 553, true, "");
        columns[6] = column("Note", 555, true, "");
        // Appended in falling order; with DUT and Reference set to twice the nominal, the flows
        // are 200, 100 and 20.
        for (float nominal : {100.0f, 50.0f, 10.0f})
            doc.InsertElement(static_cast<int>(doc.GetElementList().size()),
                              TListElement(&doc, nominal, nominal * 2, nominal * 2), false);
        // Starts clean so each test can see whether an edit sets the modified flag.
        doc.SetModified(false);
        logic.SetDocument(&doc);
        logic.Aspercentage1Click();
        logic.Rebuild();
    }

    // Snapshot of every grid cell, header row included, used to prove which cells an edit rewrote.
    std::vector<std::vector<std::string>> cells() const {
        std::vector<std::vector<std::string>> all;
        for (int r = 0; r < logic.RowCount(); ++r) {
            all.emplace_back();
            for (int c = 0; c < logic.ColCount(); ++c)
                all.back().push_back(logic.Cell(c, r));
        }
        return all;
    }
    // at() fails on a row outside the points instead of reading past the list.
    TListElement& point(int row) { return doc.GetElementList().at(static_cast<std::size_t>(row - 1)); }

    FakeScreenServices screen;
    FakeMainWindowServices mainWindow;
    RecordingLookup doc;
    CLookupEditorLogic logic;
};

} // namespace

TEST_F(LookupEditor, TheGridShowsTheGridColumnsWithTheirKeysAndPercentNominal) {
    EXPECT_EQ(logic.ColCount(), 6);
    // One header row plus the three points.
    EXPECT_EQ(logic.RowCount(), 4);
    EXPECT_EQ(logic.FixedRows(), 1);
    EXPECT_EQ(logic.ColumnKeys(),
              (std::vector<std::string>{"Nominal", "DUT", "Reference", "Error", "RefInstr", "Note"}));
    EXPECT_EQ(logic.Cell(0, 0), GetText(535) + " %");
    EXPECT_EQ(logic.Cell(0, 2), "50");
    // Second point's DUT of 100 shown with three decimals; its nominal shows as "50" because the
    // display is in percent.
    EXPECT_EQ(logic.Cell(1, 2), "100.000");
    EXPECT_FALSE(doc.IsModified());

    // Switching display modes on its own must not mark the document modified.
    logic.AsAbsoluteValue1Click();
    logic.Rebuild();
    EXPECT_EQ(logic.Cell(0, 0), GetText(535) + " ln/min (100 % = 200)");
    EXPECT_EQ(logic.Cell(0, 2), "100.000");
    logic.Aspercentage1Click();
    logic.Rebuild();
    EXPECT_EQ(logic.Cell(0, 0), GetText(535) + " %");
    EXPECT_FALSE(doc.IsModified());
}

// Keys 100 to 119 add twenty visible columns: 6 + 20 = 26.
TEST_F(LookupEditor, TheKeyListGrowsBeyondTwentyColumns) {
    auto& columns = doc.GetColumns();
    for (int i = 0; i < 20; ++i)
        columns[100 + i] = column("Note", 555, true, "");
    logic.Rebuild();
    EXPECT_EQ(logic.ColCount(), 26);
    EXPECT_EQ(logic.ColumnKey(25), "Note");
}

TEST_F(LookupEditor, AMinusAloneStoresNothingAndTheNextKeystrokeStoresTheNumber) {
    // A lone minus is not yet a number, so nothing is stored and the result is false, meaning no
    // other cell needs rewriting.
    EXPECT_FALSE(logic.SetEditText(1, 1, "-"));
    EXPECT_FLOAT_EQ(point(1).GetDUT(), 200.0f);
    EXPECT_FALSE(doc.IsModified());
    logic.SetEditText(1, 1, "-5");
    EXPECT_FLOAT_EQ(point(1).GetDUT(), -5.0f);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LookupEditor, AnEmptyNumberCellStoresZero) {
    // An empty number cell stores 0 rather than leaving the old DUT.
    logic.SetEditText(1, 2, "");
    EXPECT_FLOAT_EQ(point(2).GetDUT(), 0.0f);
}

TEST_F(LookupEditor, EditingDutRewritesOnlyTheErrorCellOfItsRow) {
    // Set directly, so the snapshot below already holds Reference 100 for row 2.
    point(2).SetReference(100);
    auto expected = cells();
    // The result names the Error column (3) as the one other cell to redraw.
    const auto errorColumn = logic.SetEditText(1, 2, "80");
    ASSERT_EQ(errorColumn, 3);
    // A committed cell shows what was stored, as the grid's other cells do.
    expected[2][1] = "80.000";
    // Error is (Reference - DUT) / DUT in percent with one decimal: (100 - 80) / 80 = 25.0.
    expected[2][3] = "25.0";
    EXPECT_EQ(cells(), expected);

    // Without an Error column nothing but the typed cell changes.
    doc.GetColumns()[3].SetColumn(false);
    logic.Rebuild();
    expected = cells();
    EXPECT_FALSE(logic.SetEditText(1, 2, "90"));
    expected[2][1] = "90.000";
    EXPECT_EQ(cells(), expected);
}

// The deviation needs both flows: a row with a Reference or DUT of 0 shows none, whatever its stored
// Error says; once both are there it is the row's own.
TEST_F(LookupEditor, TheErrorCellIsEmptyWithoutBothFlowsAndFollowsThemOtherwise) {
    // Worked rows for the formula: (82 - 80) / 80 = 2.5 and (80 - 82) / 82 = -2.44, shown as -2.4.
    struct Case {
        const char* dut;
        const char* reference;
        const char* shown;
    };
    const Case cases[] = {
        {"79.986", "0", ""}, {"0", "82", ""}, {"0", "0", ""}, {"80", "82", "2.5"}, {"82", "80", "-2.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dut) + " / " + c.reference);
        // A stale stored Error is put back each time, so an empty cell proves that the stored
        // value is ignored.
        point(2).SetError(2.5f);
        logic.SetEditText(1, 2, c.dut);
        logic.SetEditText(2, 2, c.reference);
        EXPECT_EQ(logic.Cell(3, 2), c.shown);
        // After a rebuild the cell must match what the edit showed.
        logic.Rebuild();
        EXPECT_EQ(logic.Cell(3, 2), c.shown);
    }
    // A row whose values were set without the editor (a measurement) shows no stale deviation either.
    point(3).SetReference(0);
    point(3).SetError(2.5f);
    logic.Rebuild();
    EXPECT_EQ(logic.Cell(3, 3), "");
}

TEST_F(LookupEditor, ANominalIsStoredInPercentOfRange) {
    struct Case {
        bool percent;
        float stored;
    };
    // In absolute mode, typing 50 against Range 200 stores 25 %; in percent mode it stores 50 as
    // typed.
    for (const Case& c : {Case{false, 25.0f}, Case{true, 50.0f}}) {
        c.percent ? logic.Aspercentage1Click() : logic.AsAbsoluteValue1Click();
        logic.Rebuild();
        logic.SetEditText(0, 1, "50");
        EXPECT_FLOAT_EQ(point(1).GetNominal(), c.stored) << c.percent;
    }
}

TEST_F(LookupEditor, ANewLineTakesItsFlowsFromTheNominal) {
    struct Case {
        bool percent;
        float nominal;
        float flow;
        int row; // its place after 100, 50, 10 (and the first case's 10)
    };
    // Percent: nominal 10 gives flows of 10 % of 200 = 20. Absolute: typed 10 is stored as 5 %,
    // and its flows are 10. The second case lands at row 5 because the first case already added a
    // point.
    for (const Case& c : {Case{true, 10.0f, 20.0f, 4}, Case{false, 5.0f, 10.0f, 5}}) {
        c.percent ? logic.Aspercentage1Click() : logic.AsAbsoluteValue1Click();
        logic.Rebuild();
        logic.SetCurrentRow(1);
        // Row 1 is current, yet the new point is placed by its nominal value.
        logic.InsertPoint(10);
        const TListElement& added = point(c.row);
        EXPECT_FLOAT_EQ(added.GetNominal(), c.nominal) << c.percent;
        EXPECT_FLOAT_EQ(added.GetDUT(), c.flow) << c.percent;
        EXPECT_FLOAT_EQ(added.GetReference(), c.flow) << c.percent;
    }
}

// A fresh grid has no clicked row; the spot buttons measure the point of the current row, so the
// header must never be current (it was: "* Spot" before any click ended in an out-of-range failure).
TEST_F(LookupEditor, BeforeAnyClickTheFirstPointIsTheCurrentRow) {
    // Even before any click, the current row is the first point.
    EXPECT_EQ(logic.CurrentRow(), 1);
    logic.SetCurrentRow(0);
    logic.Rebuild();
    EXPECT_EQ(logic.CurrentRow(), 1);
    // After Rebuild, row 0 is raised to 1 and row 9 is lowered to the last point, 3.
    logic.SetCurrentRow(9);
    logic.Rebuild();
    EXPECT_EQ(logic.CurrentRow(), 3) << "past the end: the last point";
}

// "Wert eingeben" keeps the table falling by nominal value, whichever row is current.
TEST_F(LookupEditor, ANewLineGoesToItsPlaceByNominalValue) {
    struct Case {
        float nominal;
        int currentRow;
        std::vector<float> after;
    };
    // The current row differs from case to case and does not decide where the new point goes.
    const Case cases[] = {
        {75, 3, {100, 75, 50, 10}},
        {7, 1, {100, 50, 10, 7}},
        {120, 2, {120, 100, 50, 10}},
        {50, 1, {100, 50, 50, 10}},
    };
    // Restored before each case, so every case starts from 100, 50, 10.
    const std::vector<TListElement> start = doc.GetElementList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nominal);
        doc.GetElementList() = start;
        logic.Rebuild();
        logic.SetCurrentRow(c.currentRow);
        logic.InsertPoint(c.nominal);
        std::vector<float> nominals;
        for (const TListElement& p : doc.GetElementList())
            nominals.push_back(p.GetNominal());
        EXPECT_EQ(nominals, c.after);
        // The new point's row is the current one.
        EXPECT_FLOAT_EQ(point(logic.CurrentRow()).GetNominal(), c.nominal);
    }
}

// Two deletes leave one point; DeleteLine then returns false and keeps it.
TEST_F(LookupEditor, TheLastPointCannotBeDeleted) {
    logic.SetCurrentRow(2);
    EXPECT_TRUE(logic.DeleteLine());
    logic.Rebuild();
    logic.SetCurrentRow(1);
    EXPECT_TRUE(logic.DeleteLine());
    logic.Rebuild();
    ASSERT_EQ(doc.GetElementList().size(), 1u);
    logic.SetCurrentRow(1);
    EXPECT_FALSE(logic.DeleteLine());
    EXPECT_EQ(doc.GetElementList().size(), 1u);
}

TEST_F(LookupEditor, KeysChooseTheLineCommands) {
    using A = CLookupEditorLogic::EKeyAction;
    // The same key code deletes only when the flag is set, while the new-line key works either
    // way.
    EXPECT_EQ(CLookupEditorLogic::KeyUp(46, true), A::DeleteLine);
    EXPECT_EQ(CLookupEditorLogic::KeyUp(46, false), A::None);
    EXPECT_EQ(CLookupEditorLogic::KeyUp(45, false), A::NewLine);
    EXPECT_EQ(CLookupEditorLogic::KeyUp(45, true), A::NewLine);
    EXPECT_EQ(CLookupEditorLogic::KeyUp(65, true), A::None);
}

TEST_F(LookupEditor, ARightClickChoosesItsPopup) {
    using P = CLookupEditorLogic::EPopup;
    struct Case {
        int column;
        int row;
        P popup;
        std::optional<bool> importVisible;
        int currentRow;
    };
    // Headers and clicks outside the cells give the Export popup. A click outside the cells
    // reports no import visibility at all, and import is shown only on DUT and Reference data
    // cells. A Nominal data cell gives the Row popup and makes its row current, and a RefInstr
    // data cell gives the RefDevice popup.
    const Case cases[] = {
        {0, 0, P::Export, false, 0}, // Nominal header
        {4, 0, P::Export, false, 0}, // RefInstr header
        {-1, -1, P::Export, std::nullopt, 0}, {2, -1, P::Export, std::nullopt, 0}, {0, 2, P::Row, false, 2},
        {4, 3, P::RefDevice, false, 0},       {1, 1, P::Export, true, 0},          {2, 2, P::Export, true, 0},
        {5, 1, P::Export, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        // No Rebuild follows, so row 0 stays current, and only a choice that moves it shows up.
        logic.SetCurrentRow(0);
        // Every call records the clicked cell, including -1, -1.
        const auto choice = logic.ChoosePopup(c.column, c.row, "0");
        EXPECT_EQ(choice.popup, c.popup);
        EXPECT_EQ(choice.importVisible, c.importVisible);
        EXPECT_EQ(logic.CurrentRow(), c.currentRow);
        EXPECT_EQ(logic.ClickedColumn(), c.column);
        EXPECT_EQ(logic.ClickedRow(), c.row);
    }
}

TEST_F(LookupEditor, TheDataSetItemFollowsTheProductionFolderSetting) {
    // An unset setting reads "0", and "0" hides the data-set item just as the default does; any
    // other path shows it.
    EXPECT_EQ(CLookupEditorLogic::DeviceDatPath(), "0");
    EXPECT_FALSE(logic.ChoosePopup(-1, -1, CLookupEditorLogic::DeviceDatPath()).datFileVisible);
    mainWindow.settings.writeString("Produktion", "DeviceDatPath", "0");
    EXPECT_FALSE(logic.ChoosePopup(1, 1, CLookupEditorLogic::DeviceDatPath()).datFileVisible);
    mainWindow.settings.writeString("Produktion", "DeviceDatPath", "/srv/production");
    EXPECT_TRUE(logic.ChoosePopup(1, 1, CLookupEditorLogic::DeviceDatPath()).datFileVisible);
}

TEST_F(LookupEditor, AChosenReferenceDeviceIsStoredAsTyped) {
    // Clicking RefInstr cell 4,3 records it, and the menu hints carry that cell as "4;3".
    logic.ChoosePopup(4, 3, "0");
    const auto items = logic.RefDeviceMenu({"123456", "Bench"});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, GetText(216));
    EXPECT_FALSE(items[0].handled);
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_TRUE(items[i].handled);
        EXPECT_EQ(items[i].hint, "4;3");
    }
    // The caption arrives with a leading '&', which is dropped before storing, and the cell to
    // redraw is returned.
    const auto cell = logic.RefDeviceChosen("&123456", items[1].hint);
    ASSERT_TRUE(cell);
    EXPECT_EQ(*cell, std::make_pair(4, 3));
    EXPECT_EQ(point(3).GetRefInstr(), "123456");
    EXPECT_EQ(logic.Cell(4, 3), "123456");
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LookupEditor, AColumnDefaultInModeOneFillsOnlyEmptyNotes) {
    // Value 11 is the note, as the check of point 2's note below shows.
    point(2).SetValueFromString(11, "kept");
    // Mode 1 fills only empty notes; mode 0 then overwrites every note.
    logic.DefaultTaken({"Note", "filled", 1});
    EXPECT_EQ(point(1).GetNote(), "filled");
    EXPECT_EQ(point(2).GetNote(), "kept");
    EXPECT_EQ(point(3).GetNote(), "filled");
    EXPECT_TRUE(doc.IsModified());
    logic.DefaultTaken({"Note", "all", 0});
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(point(row).GetNote(), "all");
}

TEST_F(LookupEditor, TheColumnToggleSetsTheModifiedFlag) {
    // The argument becomes the modified flag.
    logic.ColumnToggled(1);
    EXPECT_TRUE(doc.IsModified());
    logic.ColumnToggled(0);
    EXPECT_FALSE(doc.IsModified());
}

// Each command asks to save the modified document; Cancel stops it before any document call or
// file dialog.
TEST_F(LookupEditor, CancelOnTheSaveQuestionStopsNewAndOpen) {
    doc.SetModified(true);
    screen.answer(MsgResult::Cancel);
    logic.HandleNew();
    screen.answer(MsgResult::Cancel);
    logic.HandleOpen();
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_EQ(doc.GetElementList().size(), 3u);
    EXPECT_TRUE(screen.openDialogs().empty());
}

TEST_F(LookupEditor, OpenClearsTheTableThenOpensTheChosenFile) {
    // The answer is queued for one dialog; the second HandleOpen has none, so that dialog counts
    // as cancelled.
    screen.answerDialog(std::string("/data/a.lookup"));
    logic.HandleOpen();
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"ClearTable", "OpenFile:/data/a.lookup"}));
    ASSERT_EQ(screen.openDialogs().size(), 1u);
    EXPECT_EQ(screen.openDialogs()[0].defaultExt, "lookup");
    EXPECT_EQ(screen.openDialogs()[0].filter, "LUT files (*.lookup)|*.lookup");
    EXPECT_EQ(screen.openDialogs()[0].initialDir, doc.GetPropertyText("DefaultFilePath"));

    doc.calls.clear();
    logic.HandleOpen(); // cancelled
    EXPECT_TRUE(doc.calls.empty());
}

TEST_F(LookupEditor, NewStartsAnEmptyTableUnderTheDefaultName) {
    // New clears the table, opens an empty path, then takes the default name and path.
    logic.HandleNew();
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"ClearTable", "OpenFile:"}));
    EXPECT_EQ(doc.GetPropertyText("FileName"), TDocument::GetDefaultDocumentName());
    EXPECT_EQ(doc.GetPropertyText("FilePath"), doc.GetPropertyText("DefaultFilePath"));
}

TEST_F(LookupEditor, SaveAsNamesTheFileMarksItModifiedAndCommits) {
    MessageLog log;
    doc.AddView(&log);
    screen.answerDialog(std::string("/data/b.lookup"));
    logic.HandleSaveAs();
    // The chosen path goes into the File property before the commit, and the commit sees the
    // document as modified.
    EXPECT_EQ(doc.GetPropertyText("File"), "/data/b.lookup");
    EXPECT_EQ(doc.calls, std::vector<std::string>{"Commit:modified"});
    std::vector<int> names;
    for (int m : log.messages)
        if (m == WM_DOC_PATH_CHANGED || m == WM_DOC_NAME_CHANGED)
            names.push_back(m);
    EXPECT_GE(names.size(), 2u);
    // The last two name notifications are the path change and then the name change.
    EXPECT_EQ(names[names.size() - 2], WM_DOC_PATH_CHANGED);
    EXPECT_EQ(names.back(), WM_DOC_NAME_CHANGED);
    ASSERT_EQ(screen.dialogs().size(), 1u);
    EXPECT_TRUE(screen.dialogs()[0].overwritePrompt);
}

TEST_F(LookupEditor, AnExportRunsWithPollingOffAndReportsItsResult) {
    struct Case {
        bool result;
        int text;
        int caption;
    };
    // A successful export and a failed one each show one box with their own text and caption.
    for (const Case& c : {Case{true, 137, 138}, Case{false, 136, 103}}) {
        screen.clear();
        mainWindow.commStates.clear();
        EXPECT_EQ(logic.RunExport(CLookupEditorLogic::EExport::Clipboard,
                                  [&] {
                                      // Polling is set to state 8 and the hourglass is shown while
                                      // the export runs; state 3 is set afterwards.
                                      EXPECT_EQ(mainWindow.commState, 8);
                                      EXPECT_TRUE(screen.hourglassShown());
                                      return c.result;
                                  }),
                  c.result);
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].text, GetText(c.text));
        EXPECT_EQ(screen.boxes()[0].caption, GetText(c.caption));
        EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
        EXPECT_FALSE(screen.hourglassShown());
    }
}

TEST_F(LookupEditor, AThrowingExportStillResumesPollingAndRestoresTheCursor) {
    // The exception passes through, yet polling and the cursor are restored and no result box is
    // shown.
    EXPECT_THROW(logic.RunExport(CLookupEditorLogic::EExport::DatFile,
                                 []() -> bool { throw std::runtime_error("no reply"); }),
                 std::runtime_error);
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace correction_CLookupEditorLogic_test
