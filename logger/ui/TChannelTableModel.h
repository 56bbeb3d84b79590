#pragma once
// The channel chart view's table as a Qt model over a CChannelTable: the header row as the
// horizontal header, then the empty row and one row per sample. Its dates, on the screen and in the
// table's copy alike, are in the language's short form. A cell's text is made only when the
// view paints it (or the table is copied), so scrolling through a million samples formats only the
// rows on the screen. The chart's series draw the same columns (the one numeric copy of a channel's
// samples in the view), so the model is their column source too.

#include "foundation/ui/CChartColumnSource.h"
#include "logger/CChannelTable.h"

#include <QAbstractTableModel>

class TChannelTableModel : public QAbstractTableModel, public CChartColumnSource {
    Q_OBJECT
public:
    explicit TChannelTableModel(QObject* parent = nullptr);

    const CChannelTable& Table() const { return table_; }
    // New columns, no rows.
    void Reset(std::vector<std::string> headers);
    // Everything the table holds is replaced (a refill).
    void Replace(CChannelTable table);
    // The table's rows given away (to the view that replaces this one's): the table keeps its
    // columns without rows, and nothing taken.
    CChannelTable TakeRows();
    // The rows of `rows` (same columns) are appended.
    void Append(const CChannelTable& rows);
    // What the table holds of its channel, for every view that draws it: the samples taken (a row
    // each, unless a view leaves some out) and whether the first row is the channel's first sample,
    // which opens a time window at its own time. Nothing after Reset.
    std::size_t SamplesTaken() const { return samplesTaken_; }
    bool FirstRowOpensWindow() const { return firstRowOpens_; }
    void SetSamplesTaken(std::size_t samples, bool firstRowOpensWindow);
    // Column headings in the program's language, in place of those the table was made with (after a
    // change of language); an empty list or text leaves the table's own.
    void SetHeaderTexts(std::vector<std::string> headers);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The sample rows as chart columns: the times, then column c the values of signal column c
    // (nullptr beyond the table's columns).
    std::size_t chartRows() const override { return table_.SampleCount(); }
    const double* chartKeys() const override { return table_.Times().data(); }
    const double* chartValues(std::size_t column) const override {
        return column + 1 < table_.ColumnCount() ? table_.Values(column).data() : nullptr;
    }
    std::uint64_t chartRevision() const override { return revision_; }

private:
    // The table's dates, in its cells and its copy, in the language's short form.
    void ShowDatesInLanguage();

    CChannelTable table_;
    std::uint64_t revision_ = 0;
    std::size_t samplesTaken_ = 0;
    bool firstRowOpens_ = false;
    std::vector<std::string> headerTexts_;
};
