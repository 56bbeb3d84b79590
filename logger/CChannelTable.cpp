#include "logger/CChannelTable.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TimeOfDayFormat.h"

#include <sched.h>

#include <algorithm>
#include <barrier>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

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

std::string CChannelTable::SampleTimeText(TDateTime time) const {
    if (!dateForm_)
        return TimeText(time);
    const std::string text = TimeText(time);
    // The user's date and the blank after it give way to the table's.
    const std::string userDate = DateToStr(time);
    return dateForm_(time) + text.substr(userDate.size());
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
        return SampleTimeText(times_[sample]);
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

bool SameDay(const TDateTimeParts& a, const TDateTimeParts& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

// TimeText's texts without a string each: the date made once per day where its pattern names only
// the date (else once per second of the samples), the time of day's digits written straight where
// its pattern allows (else made once per second), the milliseconds per row.
class CChannelTable::CRowTexts::CTimeTexts {
public:
    // A date, the blank after it, a time of day, the separator and three digits.
    static constexpr std::size_t kMaxSize = kDateTimeTextSize + 1 + kDateTimeTextSize + 4;

    explicit CTimeTexts(const DateForm& dateForm)
        : dateForm_(dateForm), datePattern_(ShortDateFormat()), timePattern_(LongTimeFormat()),
          dateOnly_(dateForm_ || NamesDateOnly(datePattern_)), timeOfDay_(timePattern_),
          separator_(DecimalSeparator()) {}

    std::size_t Write(TDateTime time, char* out) {
        const TDateTimeParts parts = DecodeDateTime(time);
        const bool sameDay = haveLast_ && SameDay(parts, last_);
        const bool sameSecond = sameDay && parts.hour == last_.hour && parts.minute == last_.minute &&
                                parts.second == last_.second;
        if (!(dateOnly_ ? sameDay : sameSecond)) {
            if (dateForm_) {
                const std::string date = dateForm_(time);
                dateLength_ = std::min(date.size(), kDateTimeTextSize);
                std::memcpy(dateText_, date.data(), dateLength_);
            } else {
                dateLength_ = FormatDateTime(time, datePattern_.c_str(), dateText_);
            }
            dateText_[dateLength_++] = ' ';
        }
        char* at = out;
        std::memcpy(at, dateText_, dateLength_);
        at += dateLength_;
        if (timeOfDay_.Taken()) {
            at += timeOfDay_.Write(parts, at);
        } else {
            if (!sameSecond)
                timeLength_ = FormatDateTime(time, timePattern_.c_str(), timeText_);
            std::memcpy(at, timeText_, timeLength_);
            at += timeLength_;
        }
        last_ = parts;
        haveLast_ = true;
        const int ms = parts.millisecond;
        at[0] = separator_;
        at[1] = static_cast<char>('0' + ms / 100);
        at[2] = static_cast<char>('0' + ms / 10 % 10);
        at[3] = static_cast<char>('0' + ms % 10);
        return static_cast<std::size_t>(at + 4 - out);
    }

private:
    const DateForm& dateForm_;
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

CChannelTable::CRowTexts::CRowTexts(const CChannelTable& table)
    : table_(table), times_(std::make_unique<CTimeTexts>(table.dateForm_)) {
    const std::size_t columns = table.ColumnCount();
    // Every cell and its TAB, then CR LF.
    maxRowSize_ = (columns > 0 ? CTimeTexts::kMaxSize + 1 + (columns - 1) * (kFloatTextSize + 1) : 0) + 2;
}

CChannelTable::CRowTexts::~CRowTexts() = default;

std::size_t CChannelTable::CRowTexts::Write(std::size_t sample, char* out) {
    char* at = out;
    const std::size_t columns = table_.ColumnCount();
    if (columns > 0) {
        at += times_->Write(table_.Time(sample), at);
        *at++ = '\t';
    }
    for (std::size_t signal = 0; signal + 1 < columns; ++signal) {
        const double value = table_.Value(signal, sample);
        if (!IsBlank(value))
            at += FloatToText(value, at);
        *at++ = '\t';
    }
    at[0] = '\r';
    at[1] = '\n';
    return static_cast<std::size_t>(at + 2 - out);
}

namespace {

// UTF-8 as UTF-16 code units: counted (out nullptr) or written. A byte that begins no well-formed
// sequence counts as one U+FFFD.
std::size_t Utf16FromUtf8(const char* text, std::size_t size, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    std::size_t units = 0;
    const auto put = [&](char16_t unit) {
        if (out)
            out[units] = unit;
        ++units;
    };
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            put(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                                                  : 0;
        bool whole = length > 0 && i + length <= size;
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (in[i + k] & 0xC0) == 0x80;
        if (whole) {
            // Overlong forms, surrogates and code points past U+10FFFF.
            const unsigned char second = in[i + 1];
            whole = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second > 0x9F) &&
                    !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second > 0x8F);
        }
        if (!whole) {
            put(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (in[i + k] & 0x3F);
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
        i += length;
    }
    return units;
}

bool IsAscii(const char* text, std::size_t size) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(text[i]);
    return any < 0x80;
}

// The units a text of UTF-8 takes in the written copy, and the text written there.
template <class Unit>
std::size_t UnitsOf(const char* text, std::size_t size, bool ascii) {
    if constexpr (sizeof(Unit) == 1)
        return size;
    else
        return ascii ? size : Utf16FromUtf8(text, size, nullptr);
}

template <class Unit>
void PutText(const char* text, std::size_t size, bool ascii, Unit* out) {
    if constexpr (sizeof(Unit) == 1) {
        std::memcpy(out, text, size);
    } else if (ascii) {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>(text[i]);
    } else {
        Utf16FromUtf8(text, size, out);
    }
}

unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The text of a block of rows, formatted by one thread before its place in the copy is known.
struct TBlock {
    std::size_t bytes = 0;
    std::size_t units = 0;
    bool ascii = true;
    std::size_t at = 0; // its first unit in the copy
};

// The copy's text into a buffer that `resize(units)` makes `units` long (keeping what it holds) and
// gives the first unit of. Rows are formatted a block at a time, each thread its own block of every
// round, into a block of memory of its own; once every thread has its block, their places follow one
// another, and each thread writes its block there. Only then does the next round begin, so a buffer
// that moves as it grows moves with nobody writing into it.
//
// The copy's length is known only once it is written; the buffer is made as long as the rows the copy
// samples beforehand promise, a little over, and longer still where the rows turn out longer. A
// buffer made longer than the text ends as long as the text (the clipboard's gives the rest back).
template <class Unit, class Resize>
void WriteText(const CChannelTable& table, unsigned threads, Resize resize) {
    const std::size_t columns = table.ColumnCount();
    std::string head;
    for (const std::string& header : table.Headers()) {
        head += header;
        head += '\t';
    }
    head += "\r\n";
    head.append(columns, '\t');
    head += "\r\n";
    const bool headAscii = IsAscii(head.data(), head.size());
    const std::size_t headUnits = UnitsOf<Unit>(head.data(), head.size(), headAscii);

    const std::size_t rows = table.SampleCount();
    CChannelTable::CRowTexts probe(table);
    const std::size_t maxRow = probe.MaxRowSize();
    // A block's text fits a block of memory of about this size, whatever the columns.
    constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    const std::size_t blockRows = std::clamp<std::size_t>(kBlockBytes / maxRow, 64, 1 << 16);
    const std::size_t blocks = (rows + blockRows - 1) / blockRows;
    if (threads == 0)
        threads = UsableCores();
    threads = static_cast<unsigned>(std::clamp<std::size_t>(blocks, 1, threads));

    // The length the buffer is made: the rows' mean length as a few rows spread over the table give
    // it. Where they are every row, the length is the text's.
    std::size_t capacity = headUnits;
    {
        constexpr std::size_t kProbes = 4096;
        std::vector<char> row(maxRow);
        const std::size_t probes = std::min(rows, kProbes);
        std::size_t units = 0;
        for (std::size_t p = 0; p < probes; ++p) {
            const std::size_t length = probe.Write(p * rows / probes, row.data());
            units += UnitsOf<Unit>(row.data(), length, IsAscii(row.data(), length));
        }
        if (probes == rows)
            capacity += units;
        else if (probes > 0) {
            const std::size_t expected = units / probes * rows + (units % probes * rows) / probes;
            capacity += expected + expected / 16 + 4096;
        }
    }
    Unit* data = resize(capacity);
    PutText(head.data(), head.size(), headAscii, data);

    std::vector<std::unique_ptr<char[]>> memory;
    std::vector<std::unique_ptr<CChannelTable::CRowTexts>> texts;
    for (unsigned t = 0; t < threads; ++t) {
        memory.push_back(std::make_unique_for_overwrite<char[]>(blockRows * maxRow));
        texts.push_back(std::make_unique<CChannelTable::CRowTexts>(table));
    }
    std::vector<TBlock> round(threads);
    std::size_t written = headUnits;
    std::exception_ptr failure;
    bool stop = false;
    // Runs on one thread once every thread has formatted its block: their places, and room for them.
    const auto place = [&]() noexcept {
        std::size_t end = written;
        for (TBlock& block : round) {
            block.at = end;
            end += block.units;
        }
        if (end > capacity && !stop) {
            try {
                capacity = std::max(end, capacity + capacity / 8);
                data = resize(capacity);
            } catch (...) {
                failure = std::current_exception();
                stop = true;
            }
        }
        written = end;
    };
    const std::size_t rounds = (blocks + threads - 1) / threads;
    const auto work = [&](unsigned t, auto& sync) {
        char* const text = memory[t].get();
        CChannelTable::CRowTexts& rowTexts = *texts[t];
        TBlock& block = round[t];
        for (std::size_t r = 0; r < rounds; ++r) {
            block = TBlock();
            const std::size_t first = (r * threads + t) * blockRows;
            if (first < rows) {
                const std::size_t last = std::min(rows, first + blockRows);
                for (std::size_t sample = first; sample < last; ++sample)
                    block.bytes += rowTexts.Write(sample, text + block.bytes);
                block.ascii = IsAscii(text, block.bytes);
                block.units = UnitsOf<Unit>(text, block.bytes, block.ascii);
            }
            sync.arrive_and_wait();
            if (stop)
                return;
            PutText(text, block.bytes, block.ascii, data + block.at);
        }
    };

    if (threads == 1) {
        struct TAlone {
            decltype(place)& done;
            void arrive_and_wait() { done(); }
        } alone{place};
        work(0, alone);
    } else {
        std::barrier sync(static_cast<std::ptrdiff_t>(threads), place);
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back([&work, &sync, t] { work(t, sync); });
        work(0, sync);
    }
    if (failure)
        std::rethrow_exception(failure);
    resize(written);
}

} // namespace

void CChannelTable::WriteCopyText(IClipboardTextBuffer& buffer, unsigned threads) const {
    WriteText<char16_t>(*this, threads, [&buffer](std::size_t units) { return buffer.resize(units); });
}

std::string CChannelTable::CopyText(unsigned threads) const {
    std::string text;
    WriteText<char>(*this, threads, [&text](std::size_t size) {
        text.resize(size);
        return text.data();
    });
    return text;
}
