// The table's copy as text: the same text as its cells joined row by row, in every date, time and
// separator form, on one thread or several, as UTF-8 and as the clipboard's UTF-16, made in one buffer
// with a fixed number of heap blocks however many rows it has. Its time span as rows come, and new
// headers over the same rows.

#include "logger/CChannelTable.h"

#include "foundation/DateTimes.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "platform/StableColumn.h"
#include "support/CountedHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace logger_CChannelTable_test {

namespace {

// The cells as the table shows them, joined as the copy promises.
std::string JoinedCells(const CChannelTable& table) {
    std::string text;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        for (std::size_t column = 0; column < table.ColumnCount(); ++column)
            text += table.CellText(column, row) + '\t';
        text += "\r\n";
    }
    return text;
}

// Rows from 22:00 on 28 February 2024 over midnight into the leap day, three in 2.5 s, so that some
// seconds hold two rows and the hour and the day change, with a clock set back an hour halfway and a
// row at the zero time. The values: short decimals, floats widened to doubles (the slow form of the
// numbers), a column without cells, large, tiny and not-a-number values, and empty cells.
CChannelTable MakeTable(std::size_t rows) {
    const TDateTime start = EncodeDateTime({2024, 2, 28, 22, 0, 0, 0});
    CStableColumn times;
    CStableColumn decimals;
    CStableColumn floats;
    CStableColumn extremes;
    for (std::size_t r = 0; r < rows; ++r) {
        double t = start + (static_cast<double>(r / 3) * 2.5 + static_cast<double>(r % 3) * 0.3) * kOneSecond;
        if (r >= rows / 2)
            t -= 3600 * kOneSecond;
        times.push_back(r == 7 ? 0.0 : t);
        decimals.push_back(static_cast<double>(r % 1000) * 0.01 - 3);
        floats.push_back(r % 3 == 0 ? CChannelTable::Blank()
                                    : static_cast<double>(static_cast<float>(r) / 7.0f));
        switch (r % 5) {
        case 0:
            extremes.push_back(1e20 * static_cast<double>(r));
            break;
        case 1:
            extremes.push_back(-1e-7 / static_cast<double>(r + 1));
            break;
        case 2:
            extremes.push_back(std::numeric_limits<double>::quiet_NaN());
            break;
        case 3:
            extremes.push_back(123456789012345.6);
            break;
        default:
            extremes.push_back(0.0);
            break;
        }
    }
    CChannelTable table;
    table.Reset({"Zeit", "FlowIst", "Temperatur °C", "Alarm1", "Druck"});
    std::vector<CStableColumn> values;
    values.push_back(std::move(decimals));
    values.push_back(std::move(floats));
    values.push_back(CStableColumn());
    values.push_back(std::move(extremes));
    table.AppendColumns(std::move(times), std::move(values));
    return table;
}

class ChannelTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDate = ShortDateFormat();
        savedTime = LongTimeFormat();
        savedSeparator = DecimalSeparator();
    }
    void TearDown() override {
        SetShortDateFormat(savedDate);
        SetLongTimeFormat(savedTime);
        SetDecimalSeparator(savedSeparator);
    }
    std::string savedDate;
    std::string savedTime;
    char savedSeparator = '.';
};

// The copy as the clipboard takes it: UTF-16, written into a buffer lent for it, back as UTF-8.
std::string ClipboardCopy(const CChannelTable& table, unsigned threads) {
    CClipboardTextString buffer;
    table.WriteCopyText(buffer, threads);
    return buffer.Utf8();
}

// Rows whose length the rows a copy samples beforehand do not tell: every 5th row (those it samples
// of 20480) short and the others long, or the other way round.
CChannelTable UnevenTable(bool sampledShort) {
    CStableColumn times;
    CStableColumn values;
    for (std::size_t r = 0; r < 20480; ++r) {
        times.push_back(EncodeDateTime({2024, 3, 1, 12, 0, 0, 0}) + static_cast<double>(r) * kOneSecond);
        values.push_back((r % 5 == 0) == sampledShort ? 0.0 : -1.23456789012345e-200);
    }
    CChannelTable table;
    table.Reset({"Zeit", "Druck"});
    std::vector<CStableColumn> columns;
    columns.push_back(std::move(values));
    table.AppendColumns(std::move(times), std::move(columns));
    return table;
}

TEST_F(ChannelTableTest, TheCopyIsTheCellsJoinedRowByRowInEveryForm) {
    const struct {
        const char* date;
        const char* time;
        char separator;
    } forms[] = {
        {"%d.%m.%Y", "%H:%M:%S", ','},
        {"%m/%d/%y", "%I:%M:%S %p", '.'},
        // Longer than a string holds without a heap block.
        {"%Y년 %m월 %d일 (%A)", "%H시 %M분 %S초", ','},
        // A date form that names the hour: its text changes within the day.
        {"%d.%m.%Y %Hh", "%M:%S", '.'},
        // A time form with a flag, made by strftime once per second.
        {"%d.%m.%Y", "%-H.%M.%S", ','},
        {"", "", ','},
    };
    // One thread, and more threads than some rounds have blocks of rows.
    const unsigned threadCounts[] = {1, 2, 7};
    const CChannelTable table = MakeTable(20000);
    for (const auto& form : forms) {
        SetShortDateFormat(form.date);
        SetLongTimeFormat(form.time);
        SetDecimalSeparator(form.separator);
        const std::string expected = JoinedCells(table);
        for (const unsigned threads : threadCounts) {
            SCOPED_TRACE(std::string(form.date) + " " + form.time + ", threads " + std::to_string(threads));
            const std::string copy = table.CopyText(threads);
            ASSERT_EQ(copy.size(), expected.size());
            EXPECT_TRUE(copy == expected);
            const std::string clipboard = ClipboardCopy(table, threads);
            ASSERT_EQ(clipboard.size(), expected.size());
            EXPECT_TRUE(clipboard == expected);
        }
    }

    // A view's own date form, over midnight and back: the cells and the copy write the same dates.
    CChannelTable shown = MakeTable(20000);
    shown.SetDateForm([](TDateTime time) {
        const TDateTimeParts parts = DecodeDateTime(time);
        return std::to_string(parts.year % 100) + "· " + std::to_string(parts.month) + ". " +
               std::to_string(parts.day) + ".";
    });
    SetShortDateFormat("%m/%d/%y");
    SetLongTimeFormat("%H:%M:%S");
    SetDecimalSeparator('.');
    const std::string shownCells = JoinedCells(shown);
    ASSERT_NE(shownCells.find("\n24· 2. 28. 22:00:00.000\t"), std::string::npos);
    ASSERT_NE(shownCells.find("\n24· 2. 29. "), std::string::npos);
    for (const unsigned threads : threadCounts) {
        SCOPED_TRACE("the view's date form, threads " + std::to_string(threads));
        EXPECT_TRUE(shown.CopyText(threads) == shownCells);
        EXPECT_TRUE(ClipboardCopy(shown, threads) == shownCells);
    }

    // The clipboard's text holds a character beyond ASCII as its one UTF-16 unit.
    CClipboardTextString buffer;
    table.WriteCopyText(buffer, 2);
    const std::u16string_view headers = u"Zeit\tFlowIst\tTemperatur \u00B0C\tAlarm1\tDruck\t\r\n";
    EXPECT_EQ(buffer.Text().substr(0, headers.size()), headers);

    // Rows longer or shorter than the copy expected from those it sampled: its buffer grows, or ends
    // shorter than it was made.
    for (const bool sampledShort : {true, false}) {
        const CChannelTable uneven = UnevenTable(sampledShort);
        const std::string expected = JoinedCells(uneven);
        for (const unsigned threads : threadCounts) {
            SCOPED_TRACE(std::string(sampledShort ? "sampled short" : "sampled long") + ", threads " +
                         std::to_string(threads));
            EXPECT_TRUE(uneven.CopyText(threads) == expected);
            EXPECT_TRUE(ClipboardCopy(uneven, threads) == expected);
        }
    }

    // A table without columns or rows.
    CChannelTable empty;
    EXPECT_EQ(empty.CopyText(), "\r\n\r\n");
    EXPECT_EQ(ClipboardCopy(empty, 0), "\r\n\r\n");
    empty.Reset({"Zeit"});
    EXPECT_EQ(empty.CopyText(), "Zeit\t\r\n\t\r\n");
    EXPECT_EQ(ClipboardCopy(empty, 0), "Zeit\t\r\n\t\r\n");
}

TEST_F(ChannelTableTest, ACopyTakesAsManyHeapBlocksForAHundredThousandRowsAsForTenThousand) {
    SetShortDateFormat("%d.%m.%Y");
    SetLongTimeFormat("%H:%M:%S");
    SetDecimalSeparator(',');
    using testsupport::CountedHeap;
    struct Use {
        long long blocks;
        long long peak;
        std::size_t units;
    };
    constexpr unsigned kThreads = 3;
    const auto copy = [](const CChannelTable& table) {
        const long long blocks = CountedHeap::blocks.load();
        const long long before = CountedHeap::live.load();
        CountedHeap::Restart();
        CClipboardTextString buffer;
        table.WriteCopyText(buffer, kThreads);
        const Use use{CountedHeap::blocks.load() - blocks, CountedHeap::peak.load() - before, buffer.Text().size()};
        EXPECT_TRUE(buffer.Utf8() == JoinedCells(table));
        return use;
    };
    // The first copy of the process also takes what is taken once for good (the threads' start-up,
    // the C library's own tables): a copy before the two counted ones leaves only the copy's blocks.
    copy(MakeTable(100));
    const Use small = copy(MakeTable(10000));
    const Use large = copy(MakeTable(100000));
    EXPECT_EQ(large.blocks, small.blocks);
    // The text, and per thread its block of rows, its row writer and the thread itself.
    EXPECT_LE(large.blocks, 32);
    // The text is held once, in a block a little longer than itself, beside a block of rows (a
    // megabyte at most) per thread.
    const auto textBytes = static_cast<long long>(large.units * sizeof(char16_t));
    EXPECT_LE(large.peak, textBytes + textBytes / 8 + kThreads * ((1 << 20) + 65536));
}

TEST_F(ChannelTableTest, TheTimeSpanIsThatOfAWalkOverTheRowsAsTheyCome) {
    const auto walk = [](const CChannelTable& table) {
        std::vector<double> span;
        for (std::size_t r = 0; r < table.SampleCount(); ++r) {
            const double t = table.Time(r);
            if (t < 1.0)
                continue;
            if (span.empty())
                span = {t, t};
            span[0] = std::min(span[0], t);
            span[1] = std::max(span[1], t);
        }
        return span;
    };
    const auto kept = [](const CChannelTable& table) {
        double earliest = 0;
        double latest = 0;
        return table.TimeSpan(earliest, latest) ? std::vector<double>{earliest, latest}
                                                : std::vector<double>{};
    };
    CChannelTable table = MakeTable(30); // a refill: set back halfway, a row at the zero time
    EXPECT_EQ(kept(table), walk(table));
    EXPECT_EQ(kept(table).size(), 2u);
    table.AppendRow(0.0, {1, 2, 3, 4});
    table.AppendRow(table.Time(0) - 1, {1, 2, 3, 4}); // earlier than any
    EXPECT_EQ(kept(table), walk(table));
    CStableColumn later;
    later.push_back(table.Time(3) + 5);
    later.push_back(0.5);
    table.AppendColumns(std::move(later), {});
    EXPECT_EQ(kept(table), walk(table));
    table.ClearRows();
    EXPECT_TRUE(kept(table).empty());
    table.AppendRow(0.0, {});
    EXPECT_TRUE(kept(table).empty());
    table.AppendRow(45000.5, {});
    EXPECT_EQ(kept(table), (std::vector<double>{45000.5, 45000.5}));
    table.Reset({"Zeit"});
    EXPECT_TRUE(kept(table).empty());
}

TEST_F(ChannelTableTest, NewHeadersKeepTheRowsAndMustNameEveryColumn) {
    CChannelTable table;
    table.Reset({"Zeit", "FlowIst"});
    table.AppendRow(EncodeDateTime({2024, 3, 1, 12, 0, 0, 7}), {1.5});
    table.RenameColumns({"Time", "Flow"});
    EXPECT_EQ(table.Headers(), (std::vector<std::string>{"Time", "Flow"}));
    EXPECT_EQ(table.SampleCount(), 1u);
    EXPECT_EQ(table.Value(0, 0), 1.5);
    EXPECT_THROW(table.RenameColumns({"Time"}), std::invalid_argument);
    EXPECT_EQ(table.Headers().size(), 2u);
}

} // namespace

} // namespace logger_CChannelTable_test
