#pragma once
// The table of a channel chart view as numbers: the header row, an empty row, then one row per drawn
// sample with its time and the value of every signal. Cell texts are made only when asked for (a
// painted cell, a copy), so a recording of a million samples holds 8 bytes per cell and no text. A
// column that a refill gives with only empty cells (a disabled action's, a signal no sample holds)
// holds no cell until a row brings a value.
//
// Grid coordinates as the table shows them: row 0 the headers, row 1 empty, row r >= 2 sample r - 2;
// column 0 the time, column i + 1 signal i.
//
// Every column grows without moving its rows (CStableColumn): a new row costs the same at any size of
// the table, while the chart still reads each column as one array.

#include "foundation/DateTimes.h"
#include "foundation/IScreenServices.h"
#include "platform/StableColumn.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChannelTable {
public:
    // Headers of column 0 (the time) and one per signal; drops every row.
    void Reset(std::vector<std::string> headers);
    // Drops the sample rows, keeping the columns.
    void ClearRows();
    // New headers for the columns the table has (as many as it has), the rows kept.
    void RenameColumns(std::vector<std::string> headers);
    // One sample row: the time and one value per signal column (Blank() where the sample holds none;
    // columns beyond the values given count as 0).
    void AppendRow(TDateTime time, const std::vector<double>& values);
    // Sample rows given as columns: the times and one column of values per signal column, each as
    // long as the times; a column given without cells is Blank() in every row (it takes no memory
    // until a value arrives), columns beyond those given count as 0.
    void AppendColumns(CStableColumn times, std::vector<CStableColumn> values);

    std::size_t ColumnCount() const { return headers_.size(); }
    // Headers, the empty row and the samples.
    std::size_t RowCount() const { return 2 + times_.size(); }
    std::size_t SampleCount() const { return times_.size(); }
    const std::vector<std::string>& Headers() const { return headers_; }

    TDateTime Time(std::size_t sample) const { return times_[sample]; }
    // The earliest and the latest time of the samples at a time (at least 1.0: a sample without one
    // draws no point); false without such a sample. Kept as rows come, so a stack of charts finds its
    // common time range without a walk over millions of rows. After a clock set back the last row is
    // not the latest.
    bool TimeSpan(TDateTime& earliest, TDateTime& latest) const {
        earliest = earliest_;
        latest = latest_;
        return hasSpan_;
    }
    double Value(std::size_t signal, std::size_t sample) const {
        return values_[signal].empty() ? fills_[signal] : values_[signal][sample];
    }
    const CStableColumn& Times() const { return times_; }
    // A column's cells one by one; empty for a column of only empty cells.
    const CStableColumn& Values(std::size_t signal) const { return values_[signal]; }

    // The time text of a sample: the user's date and long time, the decimal separator and the
    // milliseconds in three digits (7 ms: "007").
    static std::string TimeText(TDateTime time);
    // A sample's date as the table shows it. The cells and the copy both write their dates in this
    // form: the view's (the language's short date) once it gives one, else the user's short date
    // (DateToStr). A copy asks for it once per day of its rows, on each of its threads.
    using DateForm = std::function<std::string(TDateTime)>;
    void SetDateForm(DateForm form) { dateForm_ = std::move(form); }
    // The time text of a sample with the date in the table's form.
    std::string SampleTimeText(TDateTime time) const;
    // A value in the general format, 15 significant digits, the user's separator.
    static std::string ValueText(double value);

    // A value that shows as an empty cell and draws no point (a signal the sample does not hold, a
    // disabled action's column after a refill): a NaN with a payload of its own, so no number read
    // from a sample is taken for it.
    static double Blank();
    static bool IsBlank(double value);
    // "" outside the table.
    std::string CellText(std::size_t column, std::size_t row) const;
    // Every row from 0 to the last, every cell followed by TAB, every row ended by CR LF: the cell
    // texts as CellText gives them, with no string per cell. Each row is formatted once, on `threads`
    // threads (0: one per core the process may run on); the text is written once into `buffer`, the
    // clipboard's own (UTF-16), which ends as long as the text. A copy of millions of rows holds the
    // text once, and a few blocks of rows beside it.
    void WriteCopyText(IClipboardTextBuffer& buffer, unsigned threads = 0) const;
    // The same text as UTF-8.
    std::string CopyText(unsigned threads = 0) const;

    // The texts of the sample rows as the copy writes them, one row at a time. A reader of the rows'
    // texts keeps one for a run of rows: it holds the last row's date and time texts, which the next
    // row of the same day or second takes again.
    class CRowTexts {
    public:
        explicit CRowTexts(const CChannelTable& table);
        ~CRowTexts();
        CRowTexts(const CRowTexts&) = delete;
        CRowTexts& operator=(const CRowTexts&) = delete;
        // The most characters (bytes of UTF-8) one row's text takes.
        std::size_t MaxRowSize() const { return maxRowSize_; }
        // The text of sample row `sample` written to `out`, which has room for MaxRowSize(); gives its
        // length.
        std::size_t Write(std::size_t sample, char* out);

    private:
        class CTimeTexts;
        const CChannelTable& table_;
        std::unique_ptr<CTimeTexts> times_;
        std::size_t maxRowSize_ = 0;
    };

private:
    std::vector<std::string> headers_;
    DateForm dateForm_;
    CStableColumn times_;
    std::vector<CStableColumn> values_; // per signal column
    // The value of every cell of a column whose values_ are empty while there are rows (Blank).
    std::vector<double> fills_;
    bool hasSpan_ = false;
    TDateTime earliest_ = 0;
    TDateTime latest_ = 0;
    void SpanTimes(std::size_t from);
    // A column of only empty cells gives up its cells.
    void KeepOneValue(std::size_t column);
    // A column of one value takes its cells again.
    void Materialise(std::size_t column);
};
