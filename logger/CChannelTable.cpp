#include "logger/CChannelTable.h"

#include "foundation/NumberRoutines.h"

#include <algorithm>
#include <bit>
#include <cstdint>

void CChannelTable::Reset(std::vector<std::string> headers) {
    headers_ = std::move(headers);
    times_.clear();
    values_.assign(headers_.empty() ? 0 : headers_.size() - 1, {});
    fills_.assign(values_.size(), 0.0);
}

void CChannelTable::ClearRows() {
    times_.clear();
    for (auto& column : values_)
        column.clear();
}

void CChannelTable::KeepOneValue(std::size_t column) {
    CStableColumn& cells = values_[column];
    if (cells.empty())
        return;
    // Only empty cells: a column of numbers keeps them, the chart draws them from there.
    const auto bits = std::bit_cast<std::uint64_t>(cells.front());
    if (!IsBlank(cells.front()))
        return;
    for (const double v : cells)
        if (std::bit_cast<std::uint64_t>(v) != bits)
            return;
    fills_[column] = cells.front();
    cells = CStableColumn();
}

void CChannelTable::Materialise(std::size_t column) {
    if (values_[column].empty() && !times_.empty())
        values_[column].assign(times_.size(), fills_[column]);
}

void CChannelTable::AppendRow(TDateTime time, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const double v = i < values.size() ? values[i] : 0.0;
        if (values_[i].empty() && !times_.empty() &&
            std::bit_cast<std::uint64_t>(v) == std::bit_cast<std::uint64_t>(fills_[i]))
            continue;
        Materialise(i);
        values_[i].push_back(v);
    }
    times_.push_back(time);
}

void CChannelTable::AppendColumns(CStableColumn times, std::vector<CStableColumn> values) {
    const std::size_t rows = times.size();
    const std::size_t given = values.size();
    values.resize(values_.size());
    std::vector<bool> blank(values_.size(), false);
    for (std::size_t i = 0; i < values.size(); ++i) {
        blank[i] = i < given && values[i].empty() && rows > 0;
        if (!blank[i])
            values[i].resize(rows, 0.0);
    }
    if (times_.empty()) {
        // A refill: the columns become the table's without a copy; the rows that follow grow them
        // where they are.
        times_ = std::move(times);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (blank[i]) {
                values_[i] = CStableColumn();
                fills_[i] = Blank();
                continue;
            }
            values_[i] = std::move(values[i]);
            KeepOneValue(i);
        }
        return;
    }
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (blank[i]) {
            if (values_[i].empty() && IsBlank(fills_[i]))
                continue;
            Materialise(i);
            values_[i].append(rows, Blank());
            continue;
        }
        Materialise(i);
        values_[i].append(values[i].data(), rows);
    }
    times_.append(times.data(), rows);
}

std::string CChannelTable::TimeText(TDateTime time) {
    // Three digits: "13.97" would read as 970 ms wherever the text is pasted.
    const std::string ms = std::to_string(DecodeDateTime(time).millisecond);
    return DateToStr(time) + " " + TimeToStr(time) + DecimalSeparator() +
           std::string(ms.size() < 3 ? 3 - ms.size() : 0, '0') + ms;
}

std::string CChannelTable::ValueText(double value) {
    return FloatToStr(value);
}

namespace {
constexpr std::uint64_t kBlankBits = 0x7FF8'0000'0000'B1A7ull;
}

double CChannelTable::Blank() {
    return std::bit_cast<double>(kBlankBits);
}

bool CChannelTable::IsBlank(double value) {
    return std::bit_cast<std::uint64_t>(value) == kBlankBits;
}

std::string CChannelTable::CellText(std::size_t column, std::size_t row) const {
    if (column >= ColumnCount() || row >= RowCount())
        return {};
    if (row == 0)
        return headers_[column];
    if (row == 1)
        return {};
    const std::size_t sample = row - 2;
    if (column == 0)
        return TimeText(times_[sample]);
    const double value = Value(column - 1, sample);
    return IsBlank(value) ? std::string() : ValueText(value);
}

std::string CChannelTable::CopyText() const {
    std::string text;
    for (std::size_t row = 0; row < RowCount(); ++row) {
        for (std::size_t column = 0; column < ColumnCount(); ++column) {
            text += CellText(column, row);
            text += '\t';
        }
        text += "\r\n";
    }
    return text;
}
