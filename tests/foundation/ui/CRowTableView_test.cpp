// The row table as a user meets it: a table of millions of rows costs the view no memory per row and
// paints only the rows on the screen; the keys, the mouse, the header and a screen reader work as in
// any table, and none of them reads more rows than the screen shows.

#include "foundation/ui/CRowTableView.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes its malloc has handed out and not yet taken back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace foundation_ui_CRowTableView_test {

namespace {

// What the C library's heap holds (the sanitizer's own count when it owns malloc): Qt's blocks too.
long long HeapNow() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

// Rows of three columns whose texts are made when asked for, as a recording's table.
class Rows : public QAbstractTableModel {
public:
    explicit Rows(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        asked.insert(index.row());
        if (index.row() == wideRow && index.column() == 1)
            return QString("r%1c1, the widest text of the table").arg(index.row());
        return QString("r%1c%2").arg(index.row()).arg(index.column());
    }
    void Append(int rows) {
        beginInsertRows(QModelIndex(), rows_, rows_ + rows - 1);
        rows_ += rows;
        endInsertRows();
    }
    void Reset(int rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    void RemoveLast(int rows) {
        beginRemoveRows(QModelIndex(), rows_ - rows, rows_ - 1);
        rows_ -= rows;
        endRemoveRows();
    }
    mutable std::set<int> asked; // rows whose text was asked for
    int wideRow = -1;            // the row whose cell in column 1 is wider than all others

private:
    int rows_;
};

struct Shown {
    CRowTableView view;
    explicit Shown(QAbstractItemModel& model) {
        view.resize(260, 18 * 12 + 60);
        view.setModel(&model);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        QApplication::processEvents();
    }
    // The rows that the viewport shows whole.
    int rowsInView() const { return view.viewport()->height() / view.rowHeight(); }
    bool inView(const QModelIndex& index) const {
        return view.viewport()->rect().contains(view.visualRect(index));
    }
    // The row's whole height in view, whatever its cells' width.
    bool rowInView(int row) const {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        return cell.top() >= 0 && cell.bottom() < view.viewport()->height();
    }
};

} // namespace

TEST(CRowTableView, AMillionRowsCostTheViewNothingPerRowAndOnlyTheRowsInViewArePainted) {
    // The view on the screen first, then the table it is given (as the channel view does).
    Rows few(10);
    Shown shown(few);
    Rows model(2'000'000);
    const long long before = HeapNow();
    shown.view.setModel(&model);
    QApplication::processEvents();
    model.Append(500'000);
    shown.view.setCurrentIndex(model.index(model.rowCount() - 1, 0));
    QApplication::processEvents();
    // A table view's row header alone takes 8 bytes a row in a list of doubling capacity: 16 MB here.
    EXPECT_LT(HeapNow() - before, 200'000) << "bytes the view took for 2.5 million rows";

    // Following the last row shows it, and a repaint asks only for the rows on the screen.
    EXPECT_TRUE(shown.inView(model.index(model.rowCount() - 1, 0)));
    model.asked.clear();
    shown.view.viewport()->repaint();
    ASSERT_FALSE(model.asked.empty());
    EXPECT_GE(*model.asked.begin(), model.rowCount() - shown.rowsInView() - 1);
    EXPECT_EQ(*model.asked.rbegin(), model.rowCount() - 1);
    EXPECT_LE(model.asked.size(), static_cast<std::size_t>(shown.rowsInView() + 2));
}

TEST(CRowTableView, TheKeysMoveTheCurrentCellAsInATableAndKeepItInView) {
    Rows model(100'000);
    Shown shown(model);
    const int page = shown.rowsInView();
    ASSERT_GT(page, 3);
    shown.view.setCurrentIndex(model.index(0, 1));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
        int column;
        bool selects; // a move without Ctrl selects the row it reaches
    };
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 1, true},
        {Qt::Key_PageDown, Qt::NoModifier, 1 + page, 1, true},
        {Qt::Key_Right, Qt::NoModifier, 1 + page, 2, true},
        {Qt::Key_Right, Qt::NoModifier, 1 + page, 2, true}, // the last column stays
        {Qt::Key_End, Qt::ControlModifier, 99'999, 2, false},
        {Qt::Key_Down, Qt::NoModifier, 99'999, 2, false}, // the last row stays
        {Qt::Key_PageUp, Qt::NoModifier, 99'999 - page, 2, true},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0, false},
        {Qt::Key_Down, Qt::NoModifier, 1, 0, true},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&shown.view, c.key, c.modifiers);
        const QModelIndex current = shown.view.currentIndex();
        SCOPED_TRACE(c.key);
        EXPECT_EQ(current.row(), c.row);
        EXPECT_EQ(current.column(), c.column);
        EXPECT_TRUE(shown.inView(current));
        if (c.selects) {
            EXPECT_TRUE(shown.view.selectionModel()->isRowSelected(c.row, QModelIndex())) << "whole rows are selected";
        }
    }
}

TEST(CRowTableView, TheMouseSelectsWholeRowsAndTheHeaderPlacesTheColumns) {
    Rows model(1000);
    Shown shown(model);
    CRowTableView& view = shown.view;
    view.verticalScrollBar()->setValue(100);
    const auto cellCentre = [&](int row, int column) { return view.visualRect(model.index(row, column)).center(); };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(103, 1));
    EXPECT_EQ(view.currentIndex(), model.index(103, 1));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(103, QModelIndex()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(106, 2));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 4) << "rows 103 to 106";

    // A widened column moves the ones after it; the cell under a point is the one drawn there.
    QHeaderView* header = view.horizontalHeader();
    const int before = view.visualRect(model.index(103, 2)).left();
    header->resizeSection(1, header->sectionSize(1) + 50);
    EXPECT_EQ(view.visualRect(model.index(103, 2)).left(), before + 50);
    for (const auto& [row, column] : {std::pair{100, 0}, std::pair{105, 1}, std::pair{110, 2}})
        EXPECT_EQ(view.indexAt(cellCentre(row, column)), model.index(row, column));

    // Scrolled sideways, the header and the cells move together.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    ASSERT_GT(view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(header->offset(), view.horizontalScrollBar()->value());
    EXPECT_EQ(view.visualRect(model.index(103, 2)).left(), header->sectionViewportPosition(2));
    EXPECT_EQ(view.indexAt(cellCentre(104, 2)), model.index(104, 2));
}

// The channel view lets go of its table while it is hidden and takes it again: rows added, removed or
// replaced afterwards still move the scroll range, and the bar never leaves rows behind the last.
TEST(CRowTableView, TheScrollRangeFollowsTheRowsAfterTheModelIsTakenAgain) {
    Rows model(100);
    Shown shown(model);
    QScrollBar& bar = *shown.view.verticalScrollBar();
    const int page = shown.rowsInView();
    EXPECT_EQ(bar.maximum(), 100 - page);
    shown.view.setModel(nullptr);
    EXPECT_EQ(bar.maximum(), 0);
    shown.view.setModel(&model);
    shown.view.setModel(&model); // the same model again keeps following it
    struct Step {
        const char* what;
        void (*change)(Rows&);
        int rows;
    };
    const Step steps[] = {
        {"append", [](Rows& m) { m.Append(50); }, 150},
        {"remove", [](Rows& m) { m.RemoveLast(120); }, 30},
        {"reset", [](Rows& m) { m.Reset(5); }, 5},
        {"reset to many", [](Rows& m) { m.Reset(1'000'000); }, 1'000'000},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        bar.setValue(bar.maximum());
        step.change(model);
        EXPECT_EQ(bar.maximum(), std::max(0, step.rows - page));
        EXPECT_LE(bar.value(), bar.maximum());
        model.asked.clear();
        shown.view.viewport()->repaint();
        EXPECT_TRUE(model.asked.empty() || *model.asked.rbegin() < step.rows) << "a row past the last asked for";
    }
    // Down at the last row, a viewport made lower (a column widened so far that a scroll bar comes
    // below the rows, a smaller window) still shows the last row whole.
    ASSERT_EQ(bar.value(), bar.maximum());
    shown.view.horizontalHeader()->resizeSection(0, 2000);
    shown.view.resize(shown.view.width(), shown.view.height() - 40);
    QApplication::processEvents();
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(shown.rowInView(model.rowCount() - 1));
}

// What a user does to a table, run on the row table over a million rows and on Qt's own table view
// in the same selection mode: the row table asks the model for no more rows than its viewport shows,
// and the current cell and the selection come out as in Qt's view. Qt's view searches the rows for a
// typed text (a whole walk when nothing matches); the row table does not, so for a typed key Qt's
// view is given a table of few rows whose texts no key matches. The view's own following of the
// newest row meets keys still held (Ctrl or Shift left down by the user): Qt's view is shown the same
// rows with no key held.
namespace {

using Mode = QAbstractItemView::SelectionMode;

struct Action {
    const char* what;
    Qt::Key key = Qt::Key_unknown; // Key_unknown: rows are appended and followed
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* text = "";
    bool searchedByQt = false;         // Qt's view walks its rows for it
    Qt::KeyboardModifiers held = Qt::NoModifier; // held on the row table only, while rows come
};

constexpr int kRowHeight = 18;

// A shown view in the selection mode, rows of one height, with the width for all three columns.
void Show(QAbstractItemView& view, QAbstractItemModel& model, Mode mode) {
    view.resize(400, kRowHeight * 12 + 67);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(mode);
    view.setModel(&model);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// The selected rows as spans of whole rows, joined where they touch; a range short of a whole row
// counts as a span of its own with a negative top.
std::vector<std::pair<int, int>> RowSpans(const QAbstractItemView& view) {
    std::vector<std::pair<int, int>> spans;
    const int columns = view.model()->columnCount();
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        if (range.left() == 0 && range.right() == columns - 1)
            spans.emplace_back(range.top(), range.bottom());
        else
            spans.emplace_back(-1 - range.top(), range.bottom());
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto& span : spans) {
        if (!joined.empty() && span.first >= 0 && span.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    return joined;
}

std::string Describe(const QAbstractItemView& view) {
    const QModelIndex current = view.currentIndex();
    std::string text = "current " + std::to_string(current.isValid() ? current.row() : -1) + "," +
                       std::to_string(current.isValid() ? current.column() : -1) + " selected";
    for (const auto& [top, bottom] : RowSpans(view)) {
        text += ' ';
        text += std::to_string(top);
        text += "..";
        text += std::to_string(bottom);
    }
    return text;
}

// Keys held as the window system reports them: what QGuiApplication::keyboardModifiers() answers
// until they are let go, also when the test fails on its way. A key event's modifiers are taken as
// those held, so a key pressed with Ctrl leaves Ctrl held (as X reports the release of Ctrl with Ctrl
// held): every action starts with all keys let go.
class HeldKeys {
public:
    HeldKeys(QWidget& widget, Qt::KeyboardModifiers keys) : window_(widget.windowHandle()), keys_(keys) {
        QTest::keyRelease(window_, Qt::Key_Control, Qt::NoModifier);
        if (keys_ & Qt::ControlModifier)
            QTest::keyPress(window_, Qt::Key_Control, keys_ & (Qt::ShiftModifier | Qt::ControlModifier));
        if (keys_ & Qt::ShiftModifier)
            QTest::keyPress(window_, Qt::Key_Shift, keys_);
    }
    ~HeldKeys() {
        if (keys_ & Qt::ShiftModifier)
            QTest::keyRelease(window_, Qt::Key_Shift, Qt::NoModifier);
        if (keys_ & Qt::ControlModifier)
            QTest::keyRelease(window_, Qt::Key_Control, Qt::NoModifier);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    QWindow* window_;
    Qt::KeyboardModifiers keys_;
};

// Does the action to the view; the most rows the model was asked for at one step.
int Act(QAbstractItemView& view, Rows& model, const Action& action) {
    model.asked.clear();
    if (action.key != Qt::Key_unknown) {
        QTest::sendKeyEvent(QTest::Click, &view, action.key, QString::fromUtf8(action.text), action.modifiers);
        QApplication::processEvents();
        return static_cast<int>(model.asked.size());
    }
    std::size_t most = 0;
    for (int sample = 0; sample < 3; ++sample) {
        model.asked.clear();
        model.Append(1);
        view.setCurrentIndex(model.index(model.rowCount() - 1, 0));
        QApplication::processEvents();
        most = std::max(most, model.asked.size());
    }
    return static_cast<int>(most);
}

} // namespace

TEST(TableWalksNoRows, AKeyOrAFollowedRowAsksOnlyTheRowsInViewAndSelectsAsQtsTableView) {
    const Action actions[] = {
        {"x", Qt::Key_X, Qt::NoModifier, "x", true},
        {"1", Qt::Key_1, Qt::NoModifier, "1", true},
        {"a-umlaut", Qt::Key_Adiaeresis, Qt::NoModifier, "\xc3\xa4", true},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", true},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01"},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
        {"PageDown", Qt::Key_PageDown},
        {"PageUp", Qt::Key_PageUp},
        {"rows followed, Ctrl held", Qt::Key_unknown, Qt::NoModifier, "", false, Qt::ControlModifier},
        {"rows followed, Shift held", Qt::Key_unknown, Qt::NoModifier, "", false, Qt::ShiftModifier},
        {"rows followed, Ctrl+Shift held", Qt::Key_unknown, Qt::NoModifier, "", false,
         Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const Mode mode : {QAbstractItemView::ExtendedSelection, QAbstractItemView::SingleSelection}) {
        for (const int startRow : {-1, 40}) {
            for (const Action& action : actions) {
                SCOPED_TRACE(std::string(action.what) + (mode == QAbstractItemView::SingleSelection ? ", single" : ", extended") +
                             (startRow < 0 ? ", no current row" : ", a current row"));
                Rows model(1'000'000);
                CRowTableView view;
                view.setRowHeight(kRowHeight);
                Show(view, model, mode);
                Rows qtModel(action.searchedByQt ? 1'000 : 1'000'000);
                QTableView qt;
                qt.verticalHeader()->setMinimumSectionSize(1);
                qt.verticalHeader()->setDefaultSectionSize(kRowHeight);
                qt.verticalHeader()->hide();
                Show(qt, qtModel, mode);
                // A page is as many rows in each.
                qt.resize(qt.width(), qt.height() + view.viewport()->height() - qt.viewport()->height());
                QApplication::processEvents();
                ASSERT_EQ(qt.viewport()->height(), view.viewport()->height());
                ASSERT_NE(view.viewport()->height() % kRowHeight, 0) << "a row shown in part, a page longer by it";
                for (QAbstractItemView* each : {static_cast<QAbstractItemView*>(&view), static_cast<QAbstractItemView*>(&qt)}) {
                    each->selectionModel()->clear();
                    if (startRow >= 0)
                        each->setCurrentIndex(each->model()->index(startRow, 1));
                }
                QApplication::processEvents();

                int asked = 0;
                {
                    const HeldKeys held(view, action.held);
                    ASSERT_EQ(QGuiApplication::keyboardModifiers(), action.held);
                    asked = Act(view, model, action);
                }
                Act(qt, qtModel, Action{action.what, action.key, action.modifiers, action.text});
                const int shownRows = (view.viewport()->height() + kRowHeight - 1) / kRowHeight;
                EXPECT_LE(asked, shownRows) << "rows of a million asked for";
                EXPECT_EQ(Describe(view), Describe(qt));
            }
        }
    }
}

// The reader asks the table for its size, a cell far out of view, the current cell, the cell under
// a point and the selection: each answer reads the cells asked for and the rows on the screen only.
TEST(CRowTableView, AScreenReaderMeetsATableWhoseCellsAreReadOnlyWhenAskedFor) {
    Rows model(1'000'000);
    Shown shown(model);
    CRowTableView& view = shown.view;
    view.setCurrentIndex(model.index(10, 1));
    QApplication::processEvents();
    model.asked.clear();

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* grid = table->tableInterface();
    ASSERT_NE(grid, nullptr) << "a plain widget to the reader";
    EXPECT_EQ(grid->rowCount(), 1'000'000);
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(table->childCount(), (1'000'000 + 1) * 3) << "a row of headings, then the cells";

    // A cell far below the rows shown: its text, its place, its heading, the same cell when asked again.
    QAccessibleInterface* far = grid->cellAt(500'000, 2);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->role(), QAccessible::Cell);
    EXPECT_EQ(far->text(QAccessible::Name), "r500000c2");
    EXPECT_TRUE(far->state().invisible);
    EXPECT_EQ(far->parent(), table);
    ASSERT_NE(far->tableCellInterface(), nullptr);
    EXPECT_EQ(far->tableCellInterface()->rowIndex(), 500'000);
    EXPECT_EQ(far->tableCellInterface()->columnIndex(), 2);
    const QList<QAccessibleInterface*> headings = far->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings.front()->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(headings.front()->text(QAccessible::Name), model.headerData(2, Qt::Horizontal).toString());
    EXPECT_EQ(table->indexOfChild(far), 500'001 * 3 + 2);
    EXPECT_EQ(table->child(500'001 * 3 + 2), far);
    EXPECT_EQ(grid->cellAt(500'000, 2), far);
    EXPECT_EQ(grid->cellAt(1'000'000, 0), nullptr);

    // The current cell, and the cell under a point of the screen.
    QAccessibleInterface* current = table->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, grid->cellAt(10, 1));
    EXPECT_FALSE(current->state().invisible);
    EXPECT_TRUE(current->state().selected);
    const QRect shownCell = view.visualRect(model.index(view.firstVisibleRow() + 2, 1));
    const QPoint onScreen = view.viewport()->mapToGlobal(shownCell.center());
    EXPECT_EQ(table->childAt(onScreen.x(), onScreen.y()), grid->cellAt(view.firstVisibleRow() + 2, 1));
    EXPECT_EQ(current->rect(), QRect(view.viewport()->mapToGlobal(view.visualRect(model.index(10, 1)).topLeft()),
                                     view.visualRect(model.index(10, 1)).size()));

    // The selection, as the reader changes and reads it: one row, then every row by Ctrl+A.
    EXPECT_EQ(grid->selectedRows(), QList<int>{10});
    EXPECT_TRUE(grid->selectRow(20));
    EXPECT_TRUE(grid->isRowSelected(20));
    EXPECT_EQ(grid->selectedRowCount(), 2);
    EXPECT_EQ(grid->selectedCellCount(), 6);
    EXPECT_FALSE(grid->selectColumn(1)) << "the table selects rows";
    EXPECT_TRUE(grid->unselectRow(20));
    EXPECT_FALSE(grid->isRowSelected(20));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRowCount(), 1'000'000);
    EXPECT_EQ(grid->selectedCellCount(), 3'000'000);
    EXPECT_EQ(grid->selectedColumnCount(), 3);
    EXPECT_TRUE(grid->isColumnSelected(0));
    const QList<int> listed = grid->selectedRows();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), 0);
    EXPECT_LE(listed.size(), 1000) << "a list of every row of the table";
    EXPECT_LE(grid->selectedCells().size(), 1000);
    QApplication::processEvents();

    model.asked.erase(500'000);
    EXPECT_LE(model.asked.size(), static_cast<std::size_t>(shown.rowsInView() + 1)) << "rows read besides the one asked for";
}

// A reader in a table that follows a recording is handed a new cell at every sample: the cells it
// was handed stay while they are on the screen, the others go once thousands are kept.
TEST(CRowTableView, TheCellsHandedToAScreenReaderOffTheScreenGoOnceManyAreKept) {
    Rows model(1'000'000);
    Shown shown(model);
    QAccessibleTableInterface* grid = QAccessible::queryAccessibleInterface(&shown.view)->tableInterface();
    ASSERT_NE(grid, nullptr);
    shown.view.verticalScrollBar()->setValue(0);
    const int first = shown.view.firstVisibleRow();
    QAccessibleInterface* onScreen = grid->cellAt(first + 1, 0);
    const QAccessible::Id offScreen = QAccessible::uniqueId(grid->cellAt(first + 5000, 0));
    for (int row = 100'000; row < 110'000; ++row)
        grid->cellAt(row, 1);
    EXPECT_EQ(QAccessible::accessibleInterface(offScreen), nullptr) << "a cell kept for every row asked";
    EXPECT_EQ(grid->cellAt(first + 1, 0), onScreen);
    EXPECT_EQ(onScreen->text(QAccessible::Name), QString("r%1c0").arg(first + 1));
}

// A double click on a column's divider fits the column as Qt's table view does when it looks only at
// the rows it shows: to the widest cell in view, so a wide cell far off does not widen it, and to the
// heading when that is wider.
TEST(CRowTableView, ADoubleClickOnADividerFitsTheColumnToTheRowsInViewAsQtsTableView) {
    struct Case {
        const char* what;
        int firstRow;
    };
    const Case cases[] = {{"the wide cell far below", 0}, {"the wide cell in view", 499'995}};
    int fittedAtTop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows model(1'000'000);
        model.wideRow = 500'000;
        CRowTableView view;
        view.setRowHeight(kRowHeight);
        Show(view, model, QAbstractItemView::ExtendedSelection);
        Rows qtModel(1'000'000);
        qtModel.wideRow = 500'000;
        QTableView qt;
        qt.verticalHeader()->setMinimumSectionSize(1);
        qt.verticalHeader()->setDefaultSectionSize(kRowHeight);
        qt.verticalHeader()->hide();
        qt.horizontalHeader()->setResizeContentsPrecision(0); // the rows in view, not a thousand about them
        Show(qt, qtModel, QAbstractItemView::ExtendedSelection);
        qt.resize(qt.width(), qt.height() + view.viewport()->height() - qt.viewport()->height());
        view.verticalScrollBar()->setValue(c.firstRow);
        qt.verticalScrollBar()->setValue(c.firstRow);
        QApplication::processEvents();
        ASSERT_EQ(view.firstVisibleRow(), c.firstRow);
        ASSERT_EQ(qt.rowAt(0), c.firstRow);

        const std::size_t shownRows = (view.viewport()->height() + kRowHeight - 1) / kRowHeight;
        model.asked.clear();
        for (QAbstractItemView* each : {static_cast<QAbstractItemView*>(&view), static_cast<QAbstractItemView*>(&qt)}) {
            QHeaderView* header = each == &view ? view.horizontalHeader() : qt.horizontalHeader();
            const QPoint divider(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
        }
        QApplication::processEvents();
        const int fitted = view.horizontalHeader()->sectionSize(1);
        EXPECT_EQ(fitted, qt.horizontalHeader()->sectionSize(1));
        EXPECT_NE(fitted, qt.horizontalHeader()->defaultSectionSize()) << "the column kept its width";
        EXPECT_LE(model.asked.size(), shownRows);
        if (c.firstRow == 0)
            fittedAtTop = fitted;
        else
            EXPECT_GT(fitted, fittedAtTop) << "the wide cell in view widens the column";
    }
}

} // namespace foundation_ui_CRowTableView_test
