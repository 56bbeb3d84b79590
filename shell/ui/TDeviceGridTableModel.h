#pragma once
// Paints the core device grid in a Qt table: row 0 of the grid is the horizontal header, data rows
// 1 .. RowCount() - 1 are the table's rows.

#include "shell/CDeviceGridModel.h"

#include <QAbstractTableModel>

class TDeviceGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDeviceGridTableModel(CDeviceGridModel& grid, QObject* parent);
    ~TDeviceGridTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    CDeviceGridModel& grid_;
};
