#pragma once
// Paints the core device grid in a Qt table: row 0 of the grid is the horizontal header, data rows
// 1 .. RowCount() - 1 are the table's rows. The one place that turns a table row into a grid row.

#include "shell/CDeviceGridModel.h"

#include <QAbstractTableModel>

class TDeviceGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDeviceGridTableModel(CDeviceGridModel& grid, QObject* parent);
    ~TDeviceGridTableModel() override;

    // The grid row a table index shows (the header row 0 is not in the table); -1 for no index.
    static int GridRow(const QModelIndex& index);
    // The table index that shows a grid row; invalid for the header or a row beyond the table.
    QModelIndex IndexOfGridRow(int gridRow, int column = 0) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The grid's current row, whenever it moved or a reset of the table lost the view's current
    // index: the view shows it as selected without selecting anything itself.
    void GridCurrentRowChanged(const QModelIndex& index);

private:
    void gridChanged();

    CDeviceGridModel& grid_;
    int shownRows_ = 0;
    int shownCurrentRow_ = 0;
};
