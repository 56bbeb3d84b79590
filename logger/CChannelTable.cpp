#include "logger/CChannelTable.h"

#include "foundation/NumberRoutines.h"
#include "logger/CSampleStore.h"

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

void CChannelTable::Reserve(std::size_t rows) {
    // Growing by at least half keeps a row at a time amortised: a reserve of exactly one more row
    // would copy the whole table for every sample.
    if (rows <= times_.capacity())
        return;
    rows = std::max(rows, times_.capacity() + times_.capacity() / 2);
    times_.reserve(rows);
    for (auto& column : values_)
        if (!column.empty() || times_.empty())
            column.reserve(rows);
}

void CChannelTable::KeepOneValue(std::size_t column) {
    std::vector<double>& cells = values_[column];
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
    std::vector<double>().swap(cells);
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

void CChannelTable::AppendColumns(std::vector<TDateTime> times, std::vector<std::vector<double>> values) {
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
        // A refill: the columns become the table's without a copy, with room for the rows that
        // follow (CSampleStore::ReadNumbers gives its columns that room already; one made without it
        // gets it here, during the refill rather than at the first new sample).
        const std::size_t room = rows > 0 ? rows + RefillRoom(rows) : 0;
        times_ = std::move(times);
        times_.reserve(room);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (blank[i]) {
                std::vector<double>().swap(values_[i]);
                fills_[i] = Blank();
                continue;
            }
            values_[i] = std::move(values[i]);
            KeepOneValue(i);
            if (!values_[i].empty())
                values_[i].reserve(room);
        }
        return;
    }
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (blank[i]) {
            if (values_[i].empty() && IsBlank(fills_[i]))
                continue;
            Materialise(i);
            values_[i].insert(values_[i].end(), rows, Blank());
            continue;
        }
        Materialise(i);
        values_[i].insert(values_[i].end(), values[i].begin(), values[i].end());
    }
    times_.insert(times_.end(), times.begin(), times.end());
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
