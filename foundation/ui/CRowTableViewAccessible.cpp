/*
 * Gives the row table to screen readers: the table interface answers counts and selection
 * questions from the model's counts and the selection's ranges, and hands out cells made on demand
 * through Cell. Each cell, or column heading at row -1, is registered with the accessibility
 * framework and kept in cells_ by its place, so asking twice for one place returns the same
 * interface until Prune lets it go. Child numbers put the headings first while the header shows,
 * then the cells row by row; ChildIndex and child turn one into the other. Cells hold the view
 * through a QPointer and rebuild their model index on every question.
 */
#include "foundation/ui/CRowTableViewAccessible.h"

#include "foundation/ui/CRowTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// A list of every selected row or cell of a recording would walk millions of them: the lists name the
// first ones up to this many; the counts stay whole.
constexpr int kMostListed = 1000;
// Cells kept before those off the screen go: a reader in a table that follows a recording is handed
// the newest row's cell at every sample.
constexpr int kMostKept = 4096;

int ClampToInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

// One heading (row -1) or cell of the table, answering for its place.
class CRowTableCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Holds only a place, not a model index, so it keeps answering for that place while rows come
    // and go beneath it.
    CRowTableCellAccessible(CRowTableView* view, int row, int column)
        : view_(view), row_(row), column_(column) {}

    // Rechecked on every question, since the view may be gone or the model shrunk since the cell
    // was made; a heading's row of -1 always passes the row test.
    bool isValid() const override {
        return view_ && view_->model() && column_ < view_->model()->columnCount(view_->rootIndex()) &&
               row_ < view_->model()->rowCount(view_->rootIndex());
    }
    // A cell has no QObject of its own; the view's object stands behind the table interface
    // instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        // The table interface the framework holds for the view, so every cell of one view reports
        // the same parent.
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // A heading has only a name, from the model's horizontal header data; a cell's name prefers
    // the model's spoken text and falls back to what is displayed.
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (row_ < 0)
            return t == QAccessible::Name
                       ? view_->model()->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString()
                       : QString();
        const QModelIndex index = Index();
        switch (t) {
        case QAccessible::Name: {
            const QVariant spoken = index.data(Qt::AccessibleTextRole);
            return spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString();
        }
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Screen coordinates: a heading from its section's place in the header's viewport, a cell from
    // the view's visual rectangle in its viewport, each shifted by where that viewport sits on
    // screen.
    QRect rect() const override {
        if (!isValid())
            return {};
        if (row_ < 0) {
            const QHeaderView* header = view_->horizontalHeader();
            // A hidden header gives an empty rectangle, which then meets nothing in state() and so
            // marks the heading off screen.
            if (header->isHidden())
                return {};
            return QRect(header->sectionViewportPosition(column_), 0, header->sectionSize(column_),
                         header->height())
                .translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        return view_->visualRect(Index()).translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Both areas are taken in the view's coordinates and mapped to the screen to compare with
        // rect(); a cell scrolled out of the viewport is reported invisible and off screen.
        const QRect shown = row_ < 0 ? view_->horizontalHeader()->geometry() : view_->viewport()->geometry();
        if (!QRect(view_->mapToGlobal(shown.topLeft()), shown.size()).intersects(rect())) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (row_ < 0)
            return state;
        const QModelIndex index = Index();
        // Whether a cell may be selected comes from the model's flags; the kind of selection comes
        // from the view's selection mode.
        if (index.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.selected = isSelected();
        // The current cell counts as focused only while the view itself has focus.
        state.focused = view_->hasFocus() && view_->currentIndex() == index;
        return state;
    }

    // Only body cells expose the table cell interface; a heading answers as a plain interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface && row_ >= 0
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        return isValid() && row_ >= 0 && view_->selectionModel() &&
               view_->selectionModel()->isSelected(Index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (!isValid() || view_->horizontalHeader()->isHidden())
            return {};
        // Through the table's store, so the heading returned is the same kept interface a reader
        // meets by walking the children.
        return {Table()->Cell(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Let the table find a cell's place in indexOfChild without asking the framework.
    const CRowTableView* View() const { return view_.data(); }
    int Row() const { return row_; }
    int Column() const { return column_; }

private:
    // Turns null when the view is destroyed, which makes isValid false and every answer empty.
    QPointer<CRowTableView> view_;
    int row_;
    int column_;

    // Built afresh from the place on each call, so the answer follows whatever row lies there now.
    QModelIndex Index() const { return view_->model()->index(row_, column_, view_->rootIndex()); }
    CRowTableViewAccessible* Table() const {
        // The cast holds because Create is what makes the view's registered interface.
        return static_cast<CRowTableViewAccessible*>(QAccessible::queryAccessibleInterface(view_.data()));
    }
};

// The rows selected whole, as spans joined where they touch, in order (a selection by rows keeps
// whole rows in its ranges; a row made whole of ranges of single cells is not counted).
std::vector<std::pair<int, int>> WholeRowSpans(const QAbstractItemView& view) {
    std::vector<std::pair<int, int>> spans;
    if (!view.selectionModel() || !view.model())
        return spans;
    const int columns = view.model()->columnCount(view.rootIndex());
    // Only ranges spanning column 0 through the last column count as whole rows.
    for (const QItemSelectionRange& range : view.selectionModel()->selection())
        if (range.isValid() && range.parent() == view.rootIndex() && range.left() == 0 &&
            range.right() == columns - 1)
            spans.emplace_back(range.top(), range.bottom());
    // Sorted and then merged where spans overlap or touch: rows 5-7, 2-3 and 8-9 become 2-3 and
    // 5-9.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto& span : spans) {
        if (!joined.empty() && span.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    return joined;
}

} // namespace

CRowTableViewAccessible::CRowTableViewAccessible(CRowTableView* view)
    : QAccessibleWidget(view, QAccessible::Table) {}

CRowTableViewAccessible::~CRowTableViewAccessible() {
    // Each kept id is still registered with the framework, and deleting it both unregisters and
    // frees the cell.
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* CRowTableViewAccessible::Create(const QString& className, QObject* object) {
    // Matches the exact class name, so a subclass of the row table, which reports its own name, is
    // not given this interface here.
    if (className == QLatin1String(CRowTableView::staticMetaObject.className()))
        if (auto* view = qobject_cast<CRowTableView*>(object))
            return new CRowTableViewAccessible(view);
    return nullptr;
}

int CRowTableViewAccessible::ChildIndex(const CRowTableView& view, int row, int column) {
    const int columns = view.model() ? view.model()->columnCount(view.rootIndex()) : 0;
    const int headings = view.horizontalHeader()->isHidden() ? 0 : 1;
    // With the header showing and 3 columns, row 2 column 1 is (2 + 1) * 3 + 1 = 10 and the
    // heading of column 1 is 1; with the header hidden the same cell is 7.
    return ClampToInt((static_cast<qint64>(row) + headings) * columns + column);
}

CRowTableView* CRowTableViewAccessible::View() const {
    return static_cast<CRowTableView*>(widget());
}

QAccessibleInterface* CRowTableViewAccessible::Cell(int row, int column) const {
    // Row plus one in the high 32 bits and the column in the low ones, so the headings at row -1
    // land on 0: row 4 column 2 is (5 << 32) | 2.
    const qint64 key = ((static_cast<qint64>(row) + 1) << 32) | static_cast<quint32>(column);
    if (const auto found = cells_.constFind(key); found != cells_.constEnd())
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found))
            return cell;
    // Pruning keeps headings and the rows on screen, so the store can stay above kMostKept when
    // those alone fill it.
    if (cells_.size() >= kMostKept)
        Prune();
    auto* cell = new CRowTableCellAccessible(View(), row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void CRowTableViewAccessible::Prune() const {
    // The headings, the rows on the screen and the current row stay: what a reader is reading.
    const CRowTableView* view = View();
    const int first = view->firstVisibleRow();
    // One row past those that fit whole, to cover a partly shown row: a 400-pixel viewport with
    // 18-pixel rows keeps first through first + 23.
    const int last = first + view->viewport()->height() / view->rowHeight() + 1;
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    for (auto kept = cells_.begin(); kept != cells_.end();) {
        // Undoes the key's offset: a heading's 0 becomes -1, which the test below always keeps.
        const int row = static_cast<int>(kept.key() >> 32) - 1;
        if (row < 0 || (row >= first && row <= last) || row == current) {
            ++kept;
            continue;
        }
        // The id is gone for good; asking for the place again registers a new cell with a new id.
        QAccessible::deleteAccessibleInterface(*kept);
        kept = cells_.erase(kept);
    }
}

QAccessible::Role CRowTableViewAccessible::role() const {
    return QAccessible::Table;
}

int CRowTableViewAccessible::childCount() const {
    const int headings = View()->horizontalHeader()->isHidden() ? 0 : 1;
    // Counts the heading row as one row of children: 1000 rows, 5 columns and a shown header give
    // 5005.
    return ClampToInt((static_cast<qint64>(rowCount()) + headings) * columnCount());
}

QAccessibleInterface* CRowTableViewAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns == 0)
        return nullptr;
    const int headings = View()->horizontalHeader()->isHidden() ? 0 : 1;
    // The reverse of ChildIndex: child 10 of 3 columns with the header shown is row 10 / 3 - 1 =
    // 2, column 10 % 3 = 1; children 0 to 2 are the headings.
    const int row = index / columns - headings;
    if (row >= rowCount())
        return nullptr;
    return Cell(row, index % columns);
}

int CRowTableViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Only cells of this view that are still valid have a number; anything else gets -1.
    const auto* cell = dynamic_cast<const CRowTableCellAccessible*>(child);
    if (!cell || cell->View() != View() || !cell->isValid())
        return -1;
    // A heading has no number while the header is hidden, since the numbering then starts at row
    // 0.
    if (cell->Row() < 0 && View()->horizontalHeader()->isHidden())
        return -1;
    return ChildIndex(*View(), cell->Row(), cell->Column());
}

QAccessibleInterface* CRowTableViewAccessible::childAt(int x, int y) const {
    const CRowTableView* view = View();
    // The point arrives in screen coordinates; the viewport is tried first, then the header.
    const QPoint inViewport = view->viewport()->mapFromGlobal(QPoint(x, y));
    if (view->viewport()->rect().contains(inViewport)) {
        const QModelIndex index = view->indexAt(inViewport);
        return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
    }
    const QHeaderView* header = view->horizontalHeader();
    const QPoint inHeader = header->viewport()->mapFromGlobal(QPoint(x, y));
    if (!header->isHidden() && header->viewport()->rect().contains(inHeader)) {
        // The header's logical section under the point, so a moved section still yields the
        // model's column.
        const int column = header->logicalIndexAt(inHeader.x());
        return column >= 0 ? Cell(-1, column) : nullptr;
    }
    return nullptr;
}

QAccessibleInterface* CRowTableViewAccessible::focusChild() const {
    // The view's current cell, whether or not the view has focus.
    const QModelIndex current = View()->currentIndex();
    return current.isValid() ? Cell(current.row(), current.column()) : nullptr;
}

void* CRowTableViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* CRowTableViewAccessible::caption() const {
    return nullptr;
}

QAccessibleInterface* CRowTableViewAccessible::summary() const {
    return nullptr;
}

QAccessibleInterface* CRowTableViewAccessible::cellAt(int row, int column) const {
    // Only body cells; headings are reached through child or columnHeaderCells.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return Cell(row, column);
}

int CRowTableViewAccessible::selectedCellCount() const {
    const QItemSelectionModel* selection = View()->selectionModel();
    if (!selection)
        return 0;
    qint64 cells = 0;
    // Adds each range's area instead of walking it: rows 0 to 999,999 across 4 columns count
    // 4,000,000.
    for (const QItemSelectionRange& range : selection->selection())
        if (range.isValid() && range.parent() == View()->rootIndex())
            cells += static_cast<qint64>(range.height()) * range.width();
    return ClampToInt(cells);
}

QList<QAccessibleInterface*> CRowTableViewAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const QItemSelectionModel* selection = View()->selectionModel();
    if (!selection)
        return cells;
    for (const QItemSelectionRange& range : selection->selection()) {
        if (!range.isValid() || range.parent() != View()->rootIndex())
            continue;
        // Range by range, row by row, each cell made or found through Cell, stopping at
        // kMostListed.
        for (int row = range.top(); row <= range.bottom(); ++row)
            for (int column = range.left(); column <= range.right(); ++column) {
                if (cells.size() == kMostListed)
                    return cells;
                cells.append(Cell(row, column));
            }
    }
    return cells;
}

QString CRowTableViewAccessible::columnDescription(int column) const {
    const QAbstractItemModel* model = View()->model();
    // The heading text serves as the description; no model gives nothing.
    return model ? model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

QString CRowTableViewAccessible::rowDescription(int) const {
    return {}; // the rows have no headings
}

int CRowTableViewAccessible::selectedColumnCount() const {
    // Each column is tested over the selection's ranges, so the cost grows with columns times
    // ranges, never with rows.
    return static_cast<int>(selectedColumns().size());
}

int CRowTableViewAccessible::selectedRowCount() const {
    qint64 rows = 0;
    // Whole rows only, summed from the joined spans so a row held by two ranges counts once.
    for (const auto& [top, bottom] : WholeRowSpans(*View()))
        rows += bottom - top + 1;
    return ClampToInt(rows);
}

int CRowTableViewAccessible::columnCount() const {
    const QAbstractItemModel* model = View()->model();
    return model ? model->columnCount(View()->rootIndex()) : 0;
}

int CRowTableViewAccessible::rowCount() const {
    const QAbstractItemModel* model = View()->model();
    return model ? model->rowCount(View()->rootIndex()) : 0;
}

QList<int> CRowTableViewAccessible::selectedColumns() const {
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column)
        if (isColumnSelected(column))
            columns.append(column);
    return columns;
}

QList<int> CRowTableViewAccessible::selectedRows() const {
    QList<int> rows;
    for (const auto& [top, bottom] : WholeRowSpans(*View()))
        for (int row = top; row <= bottom; ++row) {
            // The list stops at kMostListed while selectedRowCount still gives the whole count.
            if (rows.size() == kMostListed)
                return rows;
            rows.append(row);
        }
    return rows;
}

bool CRowTableViewAccessible::isColumnSelected(int column) const {
    // Whole when the ranges that hold the column, joined, run from the first row to the last.
    const QItemSelectionModel* selection = View()->selectionModel();
    const int rows = rowCount();
    if (!selection || rows == 0 || column < 0 || column >= columnCount())
        return false;
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selection->selection())
        if (range.isValid() && range.parent() == View()->rootIndex() && range.left() <= column &&
            column <= range.right())
            spans.emplace_back(range.top(), range.bottom());
    // Sorted by top, the spans are walked once: with 10 rows, 0-4 and 3-9 reach next = 10 and
    // pass, while 0-4 and 6-9 leave row 5 uncovered and fail.
    std::sort(spans.begin(), spans.end());
    int next = 0; // the first row not yet covered
    for (const auto& [top, bottom] : spans) {
        if (top > next)
            return false;
        next = std::max(next, bottom + 1);
    }
    return next >= rows;
}

bool CRowTableViewAccessible::isRowSelected(int row) const {
    const QItemSelectionModel* selection = View()->selectionModel();
    // The selection model's own test, true when every column of the row is selected.
    return selection && row >= 0 && row < rowCount() && selection->isRowSelected(row, View()->rootIndex());
}

bool CRowTableViewAccessible::selectRow(int row) {
    CRowTableView* view = View();
    QItemSelectionModel* selection = view->selectionModel();
    // Refused for an empty row range, a model without columns, or a view that selects columns.
    if (!selection || row < 0 || row >= rowCount() || columnCount() == 0 ||
        view->selectionBehavior() == QAbstractItemView::SelectColumns)
        return false;
    switch (view->selectionMode()) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        // In single selection a row of several cells is more than one item, so it is allowed only
        // when the view selects whole rows.
        if (view->selectionBehavior() != QAbstractItemView::SelectRows && columnCount() > 1)
            return false;
        selection->clearSelection();
        break;
    case QAbstractItemView::ContiguousSelection:
        // A row that does not touch the selection starts a new one.
        if (!(row > 0 && selection->isRowSelected(row - 1, view->rootIndex())) &&
            !selection->isRowSelected(row + 1, view->rootIndex()))
            selection->clearSelection();
        break;
    // Multi and extended selection add the row to what is already selected.
    default:
        break;
    }
    // Selecting with the Rows flag widens the index in column 0 to the whole row.
    selection->select(view->model()->index(row, 0, view->rootIndex()),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool CRowTableViewAccessible::selectColumn(int column) {
    CRowTableView* view = View();
    QItemSelectionModel* selection = view->selectionModel();
    // The mirror of selectRow for columns, with the same rules per selection mode.
    if (!selection || column < 0 || column >= columnCount() || rowCount() == 0 ||
        view->selectionBehavior() == QAbstractItemView::SelectRows)
        return false;
    switch (view->selectionMode()) {
    case QAbstractItemView::NoSelection:
        return false;
    case QAbstractItemView::SingleSelection:
        if (view->selectionBehavior() != QAbstractItemView::SelectColumns && rowCount() > 1)
            return false;
        selection->clearSelection();
        break;
    case QAbstractItemView::ContiguousSelection:
        if (!(column > 0 && selection->isColumnSelected(column - 1, view->rootIndex())) &&
            !selection->isColumnSelected(column + 1, view->rootIndex()))
            selection->clearSelection();
        break;
    default:
        break;
    }
    selection->select(view->model()->index(0, column, view->rootIndex()),
                      QItemSelectionModel::Select | QItemSelectionModel::Columns);
    return true;
}

bool CRowTableViewAccessible::unselectRow(int row) {
    CRowTableView* view = View();
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection || row < 0 || row >= rowCount() || columnCount() == 0 ||
        view->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // Allowed in every mode but NoSelection; the Rows flag drops the whole row from any range that
    // holds it.
    selection->select(view->model()->index(row, 0, view->rootIndex()),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

bool CRowTableViewAccessible::unselectColumn(int column) {
    CRowTableView* view = View();
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection || column < 0 || column >= columnCount() || rowCount() == 0 ||
        view->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // Drops the whole column from every range that holds it.
    selection->select(view->model()->index(0, column, view->rootIndex()),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
    return true;
}

void CRowTableViewAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // Cells answer for their places, not for the rows that lay there: nothing kept goes stale.
}
