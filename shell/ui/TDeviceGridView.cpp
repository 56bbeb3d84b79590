/*
 * The device grid's table view. It turns key and mouse events into signals about rows and clicks.
 * keys_ sees every key press, key release and focus loss, so it can pair a release with a press
 * made here. FitColumns and DesignX both walk the same design widths: FitColumns widens columns
 * beyond those widths, and DesignX maps view x positions back into them.
 */
#include "shell/ui/TDeviceGridView.h"

#include "shell/CDeviceGridCommands.h"
#include "shell/ui/TDeviceGridDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

TDeviceGridView::TDeviceGridView(QWidget* parent) : QTableView(parent) {
    // The menu opens when the right button is released, after the click chose the row's device.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The headers keep their weight when a row is chosen: a bold title would not fit its column.
    horizontalHeader()->setHighlightSections(false);
    // The vertical header is treated the same way, so its sections do not turn bold for the chosen
    // row either.
    verticalHeader()->setHighlightSections(false);
}

void TDeviceGridView::keyPressEvent(QKeyEvent* event) {
    // The press is classified before the base handling, so a later release can be paired with it.
    keys_.classify(*event);
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    // Only a change of row is reported; moving between columns in the same row is not. Rows set by
    // the program never pass through here.
    if (after.isValid() && after.row() != before)
        emit CurrentRowMovedByKey(after);
}

void TDeviceGridView::keyReleaseEvent(QKeyEvent* event) {
    // Only a release that keys_ pairs with a press seen in this view counts, and it is classified
    // before the base handling.
    const bool typedHere = keys_.classify(*event) == TKeyPressPairing::Kind::Release;
    QTableView::keyReleaseEvent(event);
    if (typedHere && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        emit EnterReleased();
}

void TDeviceGridView::focusOutEvent(QFocusEvent* event) {
    // Focus loss goes to keys_ as key events do.
    keys_.classify(*event);
    QTableView::focusOutEvent(event);
}

void TDeviceGridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        // The press position is in viewport coordinates, which is what indexAt expects. Below the
        // rows the index is invalid and the current row stays.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
    }
}

void TDeviceGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // x is the content x (viewport x plus horizontal scroll) mapped to design pixels. y is the
    // content y plus the header height, so the header counts as 0 to 18. Example: a click at
    // viewport y 5, unscrolled, gives 24.
    const QPoint grid(DesignX(at.x() + horizontalOffset()), at.y() + verticalOffset() + kHeaderRowHeight);
    emit GridMouseUp(indexAt(at), event->button(), grid, event->globalPosition().toPoint());
}

void TDeviceGridView::FitColumns() {
    if (!model())
        return;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const QFontMetrics metrics(horizontalHeader()->font());
    // At most 13 columns are fitted, the number kColumnWidths is indexed by here.
    const int columns = std::min(model()->columnCount(), 13);
    for (int c = 0; c < columns; ++c) {
        const QString text = model()->headerData(c, Qt::Horizontal).toString();
        // The header text's width, plus the style's header margin on both sides, plus 2 more
        // pixels.
        const int need = metrics.horizontalAdvance(text) + 2 * margin + 2;
        int content = 0;
        if (c == TDeviceGridDelegate::kStateColumn)
            content = TDeviceGridDelegate::StateCellWidth(font(), verticalHeader()->defaultSectionSize());
        // Each column takes the largest of three widths: its design width, its header text, and,
        // for the state column, its word and lamp.
        setColumnWidth(c, std::max({CDeviceGridCommands::kColumnWidths[c], need, content}));
    }
}

// Walks the columns, adding up view widths and design widths. Example: column 0 is 80 wide in the
// view and 60 by design. x 30 gives 30, and x 70 gives 59, because a click in a widened column is
// held to its last design pixel. x 90 lies in column 1 and gives 60 + min(10, design width − 1).
int TDeviceGridView::DesignX(int viewX) const {
    int designLeft = 0;
    int viewLeft = 0;
    for (int c = 0; c < 13; ++c) {
        const int viewWidth = columnWidth(c);
        const int designWidth = CDeviceGridCommands::kColumnWidths[c];
        if (viewX < viewLeft + viewWidth)
            return designLeft + std::min(viewX - viewLeft, designWidth - 1);
        viewLeft += viewWidth;
        designLeft += designWidth;
    }
    // Past the last column, the remaining distance is added unscaled.
    return designLeft + (viewX - viewLeft);
}
