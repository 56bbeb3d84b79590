/*
 * A QAbstractItemView for a flat table of fixed row height whose vertical scroll bar counts rows,
 * not pixels: a row's place is its distance from firstVisibleRow (the bar's value) times
 * rowHeight_, and columns are placed by the view's own horizontal header. Relayout, run on header
 * changes, model removals, resets and new orders, recomputes the header, margins and scroll ranges
 * and repaints; inserted rows take a cheaper path. Painting, hit tests, selection rectangles and
 * selection regions work only over the rows in view, so their cost follows the viewport rather
 * than the row count. An accessibility factory is installed once, and focus and selection changes
 * are announced to screen readers.
 */
#include "foundation/ui/CRowTableView.h"

#include "foundation/ui/CRowTableViewAccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Whole rows from a y that may lie far above the view (a drag that began rows ago).
int FloorDiv(int y, int step) {
    // Rounds toward negative infinity: y = -1 with a step of 20 gives -((1 + 19) / 20) = -1, one
    // row above the view, where plain division would give 0.
    return y >= 0 ? y / step : -((-y + step - 1) / step);
}

int ClampToInt(std::int64_t value) {
    // Clamped to half the int range, so adding a row height or a position afterwards cannot
    // overflow an int.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

CRowTableView::CRowTableView(QWidget* parent) : QAbstractItemView(parent) {
    // Without its own interface a screen reader would meet a plain widget: the item views' interface
    // of the toolkit serves only its own views.
    [[maybe_unused]] static const bool accessibleTable = [] {
        // The static's initialiser runs once per process, so the factory is installed once however
        // many tables are made.
        QAccessible::installFactory(&CRowTableViewAccessible::Create);
        return true;
    }();
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setObjectName("horizontalHeader");
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    // Scrolling by items matches a vertical bar whose value is a row.
    setVerticalScrollMode(ScrollPerItem);
    // Moved, resized or added sections change the column positions and the horizontal scroll
    // range.
    connect(header_, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    connect(header_, &QHeaderView::sectionMoved, this, [this] { Relayout(); });
    connect(header_, &QHeaderView::sectionCountChanged, this, [this] { Relayout(); });
    // A double click on a section handle fits that column to the rows in view.
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, &CRowTableView::resizeColumnToContents);
}

void CRowTableView::setModel(QAbstractItemModel* model) {
    // Setting the same model again keeps its connections and layout as they are.
    if (model == this->model())
        return;
    // The previous model's connections go first, otherwise its signals would keep relaying out
    // this view.
    for (const QMetaObject::Connection& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    QAbstractItemView::setModel(model);
    header_->setModel(model);
    if (model) {
        // A table of numbers: what moves rows is a removal, a reset or a new order.
        modelConnections_ = {
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Relayout(); }),
            connect(model, &QAbstractItemModel::modelReset, this, [this] { Relayout(); }),
            connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Relayout(); }),
        };
    }
    // Runs with a null model too, which clears the scroll ranges.
    Relayout();
}

void CRowTableView::setRowHeight(int height) {
    // At least 1, since rows are found by dividing by rowHeight_.
    rowHeight_ = std::max(1, height);
    Relayout();
}

int CRowTableView::RowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int CRowTableView::ColumnCount() const {
    return model() ? model()->columnCount(rootIndex()) : 0;
}

int CRowTableView::RowsInView() const {
    // A partly shown row is not counted, and at least 1: a viewport of 95 px with rows of 20 px
    // gives 4.
    return std::max(1, viewport()->height() / rowHeight_);
}

int CRowTableView::firstVisibleRow() const {
    return verticalScrollBar()->value();
}

int CRowTableView::RowTop(int row) const {
    // Worked in 64 bits so far rows do not overflow: row 10,000,000 with the first row 0 and 300
    // px rows gives 3e9, which is clamped.
    return ClampToInt((static_cast<std::int64_t>(row) - firstVisibleRow()) * rowHeight_);
}

void CRowTableView::Relayout() {
    updateGeometries();
    viewport()->update();
}

void CRowTableView::UpdateRowRange() {
    QScrollBar* vertical = verticalScrollBar();
    // A table shown down to its last row keeps showing it whole, when rows come and when the
    // viewport shrinks (a scroll bar appears below it, the window gets smaller).
    const bool atEnd = vertical->value() == vertical->maximum();
    // The last whole screenful starts at RowCount() - RowsInView(); with 5 rows and 10 in view the
    // range is 0..0 and nothing scrolls.
    vertical->setRange(0, std::max(0, RowCount() - RowsInView()));
    if (atEnd)
        vertical->setValue(vertical->maximum());
    vertical->setPageStep(RowsInView());
    vertical->setSingleStep(1);
}

void CRowTableView::updateGeometries() {
    const int headerHeight =
        header_->isHidden() ? 0 : std::max(header_->minimumHeight(), header_->sizeHint().height());
    // The header sits in the top margin of the viewport, as wide as the viewport.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    UpdateRowRange();
    QScrollBar* horizontal = horizontalScrollBar();
    // The range is how far the sections reach past the viewport, in pixels.
    horizontal->setRange(0, std::max(0, header_->length() - area.width()));
    horizontal->setPageStep(area.width());
    horizontal->setSingleStep(20);
    // Keeps the header's sections in line with the cells after the range may have moved the value.
    header_->setOffset(horizontal->value());
    QAbstractItemView::updateGeometries();
}

void CRowTableView::scrollContentsBy(int dx, int) {
    // The vertical bar counts rows: the rows in view are drawn anew rather than moved by pixels.
    if (dx != 0)
        header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void CRowTableView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows inserted under any other parent are not in this table.
    if (parent != rootIndex())
        return;
    // A new row of a recording: the scroll range grows, and the rows are drawn again only when the
    // new ones fall within or before those in view.
    UpdateRowRange();
    // With the first row at 100 and 10 in view, an insertion at 110 (the partly shown row)
    // repaints and one at 111 does not.
    if (start <= firstVisibleRow() + RowsInView())
        viewport()->update();
}

int CRowTableView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int CRowTableView::verticalOffset() const {
    // The vertical offset in pixels, rows times height, clamped like RowTop.
    return ClampToInt(static_cast<std::int64_t>(firstVisibleRow()) * rowHeight_);
}

bool CRowTableView::isIndexHidden(const QModelIndex& index) const {
    return header_->isSectionHidden(index.column());
}

QRect CRowTableView::visualRect(const QModelIndex& index) const {
    // An invalid index, one of another model or parent, or one in a hidden column has no rect.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        header_->isSectionHidden(index.column()))
        return {};
    // x comes from the header, so moved sections and the horizontal offset count; y may lie above
    // or below the viewport for rows out of view.
    return {header_->sectionViewportPosition(index.column()), RowTop(index.row()), header_->sectionSize(index.column()),
            rowHeight_};
}

QModelIndex CRowTableView::indexAt(const QPoint& point) const {
    // Points above the first row lie under the header.
    if (point.y() < 0)
        return {};
    // With the first row at 50, y = 45 and rows of 20 px this is row 52.
    const std::int64_t row = static_cast<std::int64_t>(firstVisibleRow()) + point.y() / rowHeight_;
    // logicalIndexAt gives -1 past the last section.
    const int column = header_->logicalIndexAt(point.x());
    if (row >= RowCount() || column < 0)
        return {};
    return model()->index(static_cast<int>(row), column, rootIndex());
}

void CRowTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model())
        return;
    const int row = index.row();
    const int rows = RowsInView();
    QScrollBar* vertical = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        // Values outside the range are clamped by the scroll bar, so a row near the end shows the
        // last screenful.
        vertical->setValue(row);
        break;
    case PositionAtBottom:
        // Row 30 with 10 rows in view puts the bar at 21, so row 30 is the last whole row.
        vertical->setValue(row - rows + 1);
        break;
    case PositionAtCenter:
        // Row 30 with 10 rows in view puts the bar at 25.
        vertical->setValue(row - rows / 2);
        break;
    case EnsureVisible:
        // A row already in view leaves the bar where it is.
        if (row < firstVisibleRow())
            vertical->setValue(row);
        else if (row >= firstVisibleRow() + rows)
            vertical->setValue(row - rows + 1);
        break;
    }
    // A hidden column only moves the view vertically.
    if (header_->isSectionHidden(index.column()))
        return;
    const int left = header_->sectionPosition(index.column());
    const int right = left + header_->sectionSize(index.column());
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // A column wider than the viewport keeps its left edge in view: left 500, right 1500, width
    // 600 gives min(500, 900) = 500.
    if (left < horizontal->value())
        horizontal->setValue(left);
    else if (right > horizontal->value() + width)
        horizontal->setValue(std::min(left, right - width));
}

QModelIndex CRowTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const int rows = RowCount();
    // Counts every section, hidden ones included, since the cursor works in visual places.
    const int columns = header_->count();
    if (rows == 0 || columns == 0)
        return {};
    QModelIndex current = currentIndex();
    // Without a current index the cursor starts at row 0 in the first column in visual order.
    if (!current.isValid())
        return model()->index(0, header_->logicalIndex(0), rootIndex());
    int row = current.row();
    int visual = header_->visualIndex(current.column());
    // The next shown column from a visual place, in a direction (-1, +1); -1 when none.
    const auto shown = [this, columns](int from, int step) {
        // Steps through visual places, mapping each to its logical section to test whether it is
        // hidden.
        for (int v = from; v >= 0 && v < columns; v += step)
            if (!header_->isSectionHidden(header_->logicalIndex(v)))
                return v;
        return -1;
    };
    switch (cursorAction) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= RowsInView();
        break;
    case MovePageDown:
        row += RowsInView();
        break;
    case MoveLeft:
    case MovePrevious:
        // Left stops at the first shown column; Previous instead wraps to the last shown column of
        // the row above, unless it is already on row 0.
        if (const int v = shown(visual - 1, -1); v >= 0)
            visual = v;
        else if (cursorAction == MovePrevious && row > 0)
            --row, visual = shown(columns - 1, -1);
        break;
    case MoveRight:
    case MoveNext:
        // Right stops at the last shown column; Next wraps to the first shown column of the row
        // below, unless it is on the last row.
        if (const int v = shown(visual + 1, 1); v >= 0)
            visual = v;
        else if (cursorAction == MoveNext && row + 1 < rows)
            ++row, visual = shown(0, 1);
        break;
    case MoveHome:
        visual = shown(0, 1);
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        visual = shown(columns - 1, -1);
        if (modifiers & Qt::ControlModifier)
            row = rows - 1;
        break;
    }
    // No shown column was found, so the cursor stays where it is.
    if (visual < 0)
        return current;
    // Rows are clamped into the table: Page Down at row 95 of 100 with 10 in view gives 99, and Up
    // at row 0 stays at 0.
    return model()->index(std::clamp(row, 0, rows - 1), header_->logicalIndex(visual), rootIndex());
}

void CRowTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = RowCount();
    const int columns = ColumnCount();
    if (!selectionModel() || rows == 0 || columns == 0)
        return;
    const QRect area = rect.normalized();
    // Maps a y to a row through FloorDiv and clamps it to the table, so a drag that runs above the
    // view selects up to row 0.
    const auto rowOf = [&](int y) {
        return static_cast<int>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(firstVisibleRow()) + FloorDiv(y, rowHeight_), 0, rows - 1));
    };
    int left = 0;
    int right = columns - 1;
    // Row selection always spans every column.
    if (selectionBehavior() != SelectRows) {
        // The sections under the rectangle's two ends, in the order they show.
        const auto columnOf = [&](int x) {
            const int logical = header_->logicalIndexAt(x);
            if (logical >= 0)
                return header_->visualIndex(logical);
            // An x outside every section falls to the first visual column when left of them and to
            // the last otherwise.
            return x < 0 ? 0 : columns - 1;
        };
        const int first = columnOf(area.left());
        const int last = columnOf(area.right());
        // The two ends are ordered in visual places, then turned back into logical columns for the
        // selection.
        left = header_->logicalIndex(std::min(first, last));
        right = header_->logicalIndex(std::max(first, last));
    }
    const QModelIndex topLeft = model()->index(rowOf(area.top()), left, rootIndex());
    const QModelIndex bottomRight = model()->index(rowOf(area.bottom()), right, rootIndex());
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion CRowTableView::visualRegionForSelection(const QItemSelection& selection) const {
    // Only the rows in view: a selection of every row is a rectangle of the viewport's height.
    const int first = firstVisibleRow();
    // Includes the partly shown row at the bottom.
    const int last = first + RowsInView();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex())
            continue;
        // Each range is clipped to the view: rows 0..1,000,000 seen from 500 with 20 in view give
        // rows 500..520, one rect per column.
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom)
            continue;
        // Walks logical columns, leaving out hidden sections.
        for (int column = range.left(); column <= range.right(); ++column)
            if (!header_->isSectionHidden(column))
                region += QRect(header_->sectionViewportPosition(column), RowTop(top), header_->sectionSize(column),
                                (bottom - top + 1) * rowHeight_);
    }
    return region;
}

int CRowTableView::sizeHintForColumn(int column) const {
    if (column < 0 || column >= ColumnCount())
        return -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int first = firstVisibleRow();
    // Only the rows in view are measured, so the cost does not grow with the table, and the width
    // fits only the rows now shown.
    const int last = std::min(RowCount() - 1, first + RowsInView());
    int width = 0;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    // One pixel more for the grid line painted at the cell's right edge.
    return width + 1; // the grid line
}

void CRowTableView::resizeColumnToContents(int column) {
    if (column < 0 || column >= header_->count())
        return;
    // The heading's width counts too, unless the header is hidden.
    const int heading = header_->isHidden() ? 0 : header_->sectionSizeHint(column);
    header_->resizeSection(column, std::max(sizeHintForColumn(column), heading));
}

// Left empty, so typing moves no current index.
void CRowTableView::keyboardSearch(const QString&) {}

QItemSelectionModel::SelectionFlags CRowTableView::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
    // Clicks and keys follow the base rules; with no event, as for a current index set in code,
    // extended and contiguous modes select that index alone, widened to its row or column by the
    // selection behaviour.
    if (event || (selectionMode() != ExtendedSelection && selectionMode() != ContiguousSelection))
        return QAbstractItemView::selectionCommand(index, event);
    switch (selectionBehavior()) {
    case SelectRows:
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    case SelectColumns:
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns;
    case SelectItems:
        break;
    }
    return QItemSelectionModel::ClearAndSelect;
}

void CRowTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Only while the table has the focus: the newest row followed in a table the user is not in is
    // no news for a screen reader.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // ChildIndex turns the cell into the accessible child that the event names.
        event.setChild(CRowTableViewAccessible::ChildIndex(*this, current.row(), current.column()));
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void CRowTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        // The first cell of a change is announced, as the toolkit's tables do; a change of every row
        // is one range and is not walked.
        const auto announce = [this](const QItemSelection& change, QAccessible::Event type) {
            // An empty change is not announced.
            if (change.isEmpty())
                return;
            QAccessibleEvent event(this, type);
            // Only the top-left cell of the first range is named.
            event.setChild(CRowTableViewAccessible::ChildIndex(*this, change.first().top(), change.first().left()));
            QAccessible::updateAccessibility(&event);
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void CRowTableView::paintEvent(QPaintEvent* event) {
    const int rows = RowCount();
    const int columns = header_->count();
    // An empty model or a header with no sections paints no cell.
    if (rows == 0 || columns == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The grid colour comes from the style's table hint.
    const QColor grid = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QRect dirty = event->rect();
    // The rows under the dirty rect: with the first row at 100, rows of 20 px and a dirty rect
    // from 0 to 99, rows 100..104 are painted.
    const int first = std::max(firstVisibleRow(), firstVisibleRow() + FloorDiv(dirty.top(), rowHeight_));
    // Plain division is enough here, since the bottom of a dirty rect is not negative.
    const int last = std::min(rows - 1, firstVisibleRow() + dirty.bottom() / rowHeight_);
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selection = selectionModel();
    painter.setPen(grid);
    for (int visual = 0; visual < columns; ++visual) {
        const int column = header_->logicalIndex(visual);
        if (header_->isSectionHidden(column))
            continue;
        const int x = header_->sectionViewportPosition(column);
        const int width = header_->sectionSize(column);
        // Columns that do not reach into the dirty rect are skipped.
        if (x + width <= dirty.left() || x > dirty.right())
            continue;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem cell = option;
            // One pixel is left at the right and bottom of each cell for the grid lines.
            cell.rect = QRect(x, RowTop(row), width - 1, rowHeight_ - 1);
            if (selection && selection->isSelected(index))
                cell.state |= QStyle::State_Selected;
            // The focus frame shows only while the view itself has the focus.
            if (index == current && hasFocus())
                cell.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, cell, index);
            // The horizontal grid line just under the cell.
            painter.drawLine(cell.rect.left(), cell.rect.bottom() + 1, cell.rect.right() + 1, cell.rect.bottom() + 1);
        }
        const int bottom = RowTop(last) + rowHeight_ - 1;
        // The vertical grid line along the column's right edge, from the first to the last painted
        // row.
        painter.drawLine(x + width - 1, RowTop(first), x + width - 1, bottom);
    }
}
