#include "logger/ui/TChannelTableModel.h"

#include "foundation/ui/LanguageDates.h"

TChannelTableModel::TChannelTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TChannelTableModel::Reset(std::vector<std::string> headers) {
    beginResetModel();
    table_.Reset(std::move(headers));
    ++revision_;
    samplesTaken_ = 0;
    firstRowOpens_ = false;
    endResetModel();
}

void TChannelTableModel::Replace(CChannelTable table) {
    beginResetModel();
    table_ = std::move(table);
    ++revision_;
    endResetModel();
}

CChannelTable TChannelTableModel::TakeRows() {
    beginResetModel();
    CChannelTable rows = std::move(table_);
    table_ = CChannelTable();
    table_.Reset(rows.Headers());
    ++revision_;
    samplesTaken_ = 0;
    firstRowOpens_ = false;
    endResetModel();
    return rows;
}

void TChannelTableModel::Append(const CChannelTable& rows) {
    if (rows.SampleCount() == 0)
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.SampleCount()) - 1);
    std::vector<double> values(table_.ColumnCount() > 0 ? table_.ColumnCount() - 1 : 0);
    for (std::size_t r = 0; r < rows.SampleCount(); ++r) {
        for (std::size_t c = 0; c < values.size(); ++c)
            values[c] = c + 1 < rows.ColumnCount() ? rows.Value(c, r) : 0.0;
        table_.AppendRow(rows.Time(r), values);
    }
    endInsertRows();
}

void TChannelTableModel::SetSamplesTaken(std::size_t samples, bool firstRowOpensWindow) {
    samplesTaken_ = samples;
    firstRowOpens_ = firstRowOpensWindow;
}

void TChannelTableModel::SetHeaderTexts(std::vector<std::string> headers) {
    headerTexts_ = std::move(headers);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Model row m is table row m + 1: the header row is the horizontal header.
int TChannelTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.RowCount() - 1);
}

int TChannelTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.ColumnCount());
}

QVariant TChannelTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::string text =
        table_.CellText(static_cast<std::size_t>(index.column()), static_cast<std::size_t>(index.row()) + 1);
    // The time column shows its date in the language's short form; the copy keeps the table's own.
    if (index.column() == 0 && index.row() >= 1) {
        const TDateTime time = table_.Time(static_cast<std::size_t>(index.row()) - 1);
        const std::string date = DateToStr(time);
        if (text.rfind(date, 0) == 0)
            return LanguageShortDate(time) + QString::fromStdString(text.substr(date.size()));
    }
    return QString::fromStdString(text);
}

QVariant TChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= 0 && static_cast<std::size_t>(section) < headerTexts_.size() &&
        !headerTexts_[static_cast<std::size_t>(section)].empty())
        return QString::fromStdString(headerTexts_[static_cast<std::size_t>(section)]);
    return QString::fromStdString(table_.CellText(static_cast<std::size_t>(section), 0));
}
