/*
 * A Qt table model over a CChannelTable whose row 0 holds the column headings and whose later rows
 * hold samples, so model row m is table row m + 1. Reset, Replace and TakeRows swap the whole
 * table inside a model reset and bump revision_; TakeRows hands the rows out and leaves an empty
 * table with the same headings. Append inserts rows through beginInsertRows. Dates are formatted
 * by a language short-date function stored in the table, installed again after each table swap.
 */
#include "logger/ui/TChannelTableModel.h"

#include "foundation/ui/LanguageDates.h"

TChannelTableModel::TChannelTableModel(QObject* parent) : QAbstractTableModel(parent) {
    ShowDatesInLanguage();
}

void TChannelTableModel::ShowDatesInLanguage() {
    // The formatter lives in the table, so each new table object needs it again.
    table_.SetDateForm([](TDateTime time) { return LanguageShortDate(time).toStdString(); });
}

void TChannelTableModel::Reset(std::vector<std::string> headers) {
    beginResetModel();
    table_.Reset(std::move(headers));
    // revision_ changes at every whole-table change; Append leaves it as is.
    ++revision_;
    samplesTaken_ = 0;
    firstRowOpens_ = false;
    endResetModel();
}

void TChannelTableModel::Replace(CChannelTable table) {
    beginResetModel();
    table_ = std::move(table);
    // Replace keeps samplesTaken_ and firstRowOpens_ as they were.
    ShowDatesInLanguage();
    ++revision_;
    endResetModel();
}

CChannelTable TChannelTableModel::TakeRows() {
    beginResetModel();
    CChannelTable rows = std::move(table_);
    // The moved-from table is given a fresh object before its formatter and headings are set.
    table_ = CChannelTable();
    ShowDatesInLanguage();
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
    // Example: 3 model rows and 2 new samples insert model rows 3 to 4.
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
    // The table's own headings follow, so that its copy names the columns as the header does.
    std::vector<std::string> renamed = table_.Headers();
    bool changed = false;
    // An empty text keeps the table's heading; texts beyond the table's columns rename nothing but
    // stay in headerTexts_.
    for (std::size_t i = 0; i < headers.size() && i < renamed.size(); ++i)
        if (!headers[i].empty() && renamed[i] != headers[i]) {
            renamed[i] = headers[i];
            changed = true;
        }
    if (changed)
        table_.RenameColumns(std::move(renamed));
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
    // The time column's dates in the language's short form, as the copy writes them.
    return QString::fromStdString(
        table_.CellText(static_cast<std::size_t>(index.column()), static_cast<std::size_t>(index.row()) + 1));
}

QVariant TChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= 0 && static_cast<std::size_t>(section) < headerTexts_.size() &&
        !headerTexts_[static_cast<std::size_t>(section)].empty())
        return QString::fromStdString(headerTexts_[static_cast<std::size_t>(section)]);
    // Without a header text the table's own heading in row 0 is shown.
    return QString::fromStdString(table_.CellText(static_cast<std::size_t>(section), 0));
}
