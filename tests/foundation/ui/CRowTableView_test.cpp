// The row table as a user meets it: a table of millions of rows costs the view no memory per row and
// paints only the rows on the screen; the keys, the mouse and the header work as in any table.

#include "foundation/ui/CRowTableView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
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

} // namespace foundation_ui_CRowTableView_test
