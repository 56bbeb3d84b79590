#include "logger/CChannelTable.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TimeOfDayFormat.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

void CChannelTable::SpanTimes(std::size_t from) {
    for (std::size_t r = from; r < times_.size(); ++r) {
        const double t = times_[r];
        if (t < 1.0)
            continue;
        if (!hasSpan_) {
            hasSpan_ = true;
            earliest_ = latest_ = t;
        }
        earliest_ = std::min(earliest_, t);
        latest_ = std::max(latest_, t);
    }
}

void CChannelTable::Reset(std::vector<std::string> headers) {
    headers_ = std::move(headers);
    times_.clear();
    hasSpan_ = false;
    values_.assign(headers_.empty() ? 0 : headers_.size() - 1, {});
    fills_.assign(values_.size(), 0.0);
}

void CChannelTable::ClearRows() {
    times_.clear();
    hasSpan_ = false;
    for (auto& column : values_)
        column.clear();
}

void CChannelTable::RenameColumns(std::vector<std::string> headers) {
    if (headers.size() != headers_.size())
        throw std::invalid_argument("a table of " + std::to_string(headers_.size()) +
                                    " columns renamed with " + std::to_string(headers.size()) + " headers");
    headers_ = std::move(headers);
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
    SpanTimes(times_.size() - 1);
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
        SpanTimes(0);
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
    const std::size_t from = times_.size();
    times_.append(times.data(), rows);
    SpanTimes(from);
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

namespace {

// Whether a strftime pattern names nothing but the date (flags, width and the E and O modifiers
// allowed): its text is then the same all day.
bool NamesDateOnly(std::string_view pattern) {
    constexpr std::string_view kDateConversions = "aAbBCdDeFgGhjmntuUVwWxyY%";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        ++i;
        while (i < pattern.size() &&
               std::string_view("_-0^#123456789EO").find(pattern[i]) != std::string_view::npos)
            ++i;
        if (i >= pattern.size() || kDateConversions.find(pattern[i]) == std::string_view::npos)
            return false;
    }
    return true;
}

// The copy's text counted (kWrites false), or written into a buffer counted first: one routine makes
// both, so the buffer is exactly as long as the text.
template <bool kWrites>
class CTextSink {
public:
    explicit CTextSink(char* out = nullptr, std::size_t capacity = 0) : out_(out), capacity_(capacity) {}
    void Put(char c) {
        if constexpr (kWrites)
            out_[size_] = c;
        ++size_;
    }
    void Put(const char* text, std::size_t length) {
        if constexpr (kWrites)
            std::memcpy(out_ + size_, text, length);
        size_ += length;
    }
    // Where a text is written that takes at most kRoom characters on its way (a number, a time of
    // day), and then taken with Advance: the buffer itself where it has that room.
    static constexpr std::size_t kRoom = std::max(kFloatTextSize, kDateTimeTextSize);
    char* Room() { return kWrites && size_ + kRoom <= capacity_ ? out_ + size_ : scratch_; }
    void Advance(const char* written, std::size_t length) {
        if (written == scratch_)
            Put(scratch_, length);
        else
            size_ += length;
    }
    std::size_t Size() const { return size_; }

private:
    char* out_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    char scratch_[kRoom];
};

// TimeText's texts without a string each: the date made once per day where its pattern names only
// the date (else once per second of the samples), the time of day's digits written straight where
// its pattern allows (else made once per second), the milliseconds per row.
class CTimeTexts {
public:
    CTimeTexts()
        : datePattern_(ShortDateFormat()), timePattern_(LongTimeFormat()),
          dateOnly_(NamesDateOnly(datePattern_)), timeOfDay_(timePattern_), separator_(DecimalSeparator()) {}

    template <class Sink>
    void Put(TDateTime time, Sink& sink) {
        const TDateTimeParts parts = DecodeDateTime(time);
        const bool sameDay = haveLast_ && SameDay(parts, last_);
        const bool sameSecond = sameDay && parts.hour == last_.hour && parts.minute == last_.minute &&
                                parts.second == last_.second;
        if (!(dateOnly_ ? sameDay : sameSecond)) {
            dateLength_ = FormatDateTime(time, datePattern_.c_str(), dateText_);
            dateText_[dateLength_++] = ' ';
        }
        sink.Put(dateText_, dateLength_);
        if (timeOfDay_.Taken()) {
            char* at = sink.Room();
            sink.Advance(at, timeOfDay_.Write(parts, at));
        } else {
            if (!sameSecond)
                timeLength_ = FormatDateTime(time, timePattern_.c_str(), timeText_);
            sink.Put(timeText_, timeLength_);
        }
        last_ = parts;
        haveLast_ = true;
        const int ms = parts.millisecond;
        const char tail[4] = {separator_, static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                              static_cast<char>('0' + ms % 10)};
        sink.Put(tail, sizeof tail);
    }

private:
    static bool SameDay(const TDateTimeParts& a, const TDateTimeParts& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day;
    }

    const std::string datePattern_;
    const std::string timePattern_;
    const bool dateOnly_;
    const CTimeOfDayFormat timeOfDay_;
    const char separator_;
    bool haveLast_ = false;
    TDateTimeParts last_; // of the row written last
    // The date and the blank after it.
    char dateText_[kDateTimeTextSize + 1];
    std::size_t dateLength_ = 0;
    char timeText_[kDateTimeTextSize];
    std::size_t timeLength_ = 0;
};

template <class Sink>
void WriteCopy(const CChannelTable& table, CTimeTexts& times, Sink& sink) {
    const std::size_t columns = table.ColumnCount();
    for (const std::string& header : table.Headers()) {
        sink.Put(header.data(), header.size());
        sink.Put('\t');
    }
    sink.Put("\r\n", 2);
    for (std::size_t column = 0; column < columns; ++column)
        sink.Put('\t');
    sink.Put("\r\n", 2);
    for (std::size_t sample = 0; sample < table.SampleCount(); ++sample) {
        if (columns > 0) {
            times.Put(table.Time(sample), sink);
            sink.Put('\t');
        }
        for (std::size_t signal = 0; signal + 1 < columns; ++signal) {
            const double value = table.Value(signal, sample);
            if (!CChannelTable::IsBlank(value)) {
                char* at = sink.Room();
                sink.Advance(at, FloatToText(value, at));
            }
            sink.Put('\t');
        }
        sink.Put("\r\n", 2);
    }
}

} // namespace

std::string CChannelTable::CopyText() const {
    CTimeTexts times;
    CTextSink<false> counted;
    WriteCopy(*this, times, counted);
    std::string text(counted.Size(), '\0');
    CTextSink<true> written(text.data(), text.size());
    WriteCopy(*this, times, written);
    if (written.Size() != text.size())
        throw std::logic_error("the table's copy came out " + std::to_string(written.Size()) +
                               " characters long, " + std::to_string(text.size()) + " counted");
    return text;
}
