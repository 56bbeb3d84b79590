#pragma once
// The channel chart view's table as a Qt model over a CChannelTable: the header row as the
// horizontal header, then the empty row and one row per sample. A cell's text is made only when the
// view paints it (or the table is copied), so scrolling through a million samples formats only the
// rows on the screen.

#include "logger/CChannelTable.h"

#include <QAbstractTableModel>

class TChannelTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TChannelTableModel(QObject* parent = nullptr);

    const CChannelTable& Table() const { return table_; }
    // New columns, no rows.
    void Reset(std::vector<std::string> headers);
    // Everything the table holds is replaced (a refill).
    void Replace(CChannelTable table);
    // The rows of `rows` (same columns) are appended.
    void Append(const CChannelTable& rows);
    // Column headings in the program's language, in place of those the table was made with (after a
    // change of language); an empty list or text leaves the table's own.
    void SetHeaderTexts(std::vector<std::string> headers);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CChannelTable table_;
    std::vector<std::string> headerTexts_;
};
