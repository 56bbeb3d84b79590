#include "shell/ui/TDeviceGridTableModel.h"

TDeviceGridTableModel::TDeviceGridTableModel(CDeviceGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    // Few rows and columns: a reset per change costs nothing worth saving.
    grid_.SetChangeListener([this] {
        beginResetModel();
        endResetModel();
    });
}

TDeviceGridTableModel::~TDeviceGridTableModel() {
    grid_.SetChangeListener(nullptr);
}

int TDeviceGridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int TDeviceGridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : CDeviceGridModel::kColumns;
}

QVariant TDeviceGridTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return QString::fromStdString(grid_.Cell(index.column(), index.row() + 1));
}

QVariant TDeviceGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return QString::fromStdString(grid_.Cell(section, 0));
}
