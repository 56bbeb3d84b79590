/*
 * Shows a CDeviceGridModel in a Qt table. Grid row 0 feeds the horizontal header, and grid row n
 * is table row n−1. A change listener set in the constructor and cleared in the destructor routes
 * every grid change to gridChanged. shownRows_ is the row count the view was last told of; it
 * changes only inside a reset.
 */
#include "shell/ui/TDeviceGridTableModel.h"

TDeviceGridTableModel::TDeviceGridTableModel(CDeviceGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), shownRows_(grid.RowCount() - 1),
      shownCurrentRow_(grid.CurrentRow()) {
    // The listener captures this, so the destructor must clear it before the model is gone.
    grid_.SetChangeListener([this] { gridChanged(); });
}

TDeviceGridTableModel::~TDeviceGridTableModel() {
    grid_.SetChangeListener(nullptr);
}

int TDeviceGridTableModel::GridRow(const QModelIndex& index) {
    return index.isValid() ? index.row() + 1 : -1;
}

QModelIndex TDeviceGridTableModel::IndexOfGridRow(int gridRow, int column) const {
    // index() rejects row −1 (grid row 0, the header) and any row at or beyond shownRows_, so
    // those give an invalid index.
    return index(gridRow - 1, column);
}

void TDeviceGridTableModel::gridChanged() {
    // Polling rewrites cells many times a second: a reset for those would drop the view's current
    // row each time, and with it where the arrow keys go on from. Only a new row count resets.
    const int rows = grid_.RowCount() - 1;
    const bool reset = rows != shownRows_;
    if (reset) {
        beginResetModel();
        shownRows_ = rows;
        endResetModel();
    } else {
        // Same count: the whole table and the header are announced as changed, because any cell,
        // and row 0, may have been rewritten.
        emit dataChanged(index(0, 0), index(rows - 1, CDeviceGridModel::kColumns - 1));
        emit headerDataChanged(Qt::Horizontal, 0, CDeviceGridModel::kColumns - 1);
    }
    // After a reset the view has lost its current index, so the current row is sent again even
    // when it is unchanged.
    if (reset || grid_.CurrentRow() != shownCurrentRow_) {
        shownCurrentRow_ = grid_.CurrentRow();
        emit GridCurrentRowChanged(IndexOfGridRow(shownCurrentRow_));
    }
}

int TDeviceGridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int TDeviceGridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : CDeviceGridModel::kColumns;
}

QVariant TDeviceGridTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Read straight from the grid on each call; the model keeps no copy of the cells.
    return QString::fromStdString(grid_.Cell(index.column(), GridRow(index)));
}

QVariant TDeviceGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return QString::fromStdString(grid_.Cell(section, 0));
}
