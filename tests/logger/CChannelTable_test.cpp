// The table's copy as text: the same text as its cells joined row by row, in every date, time and
// separator form, made in one string with a fixed number of heap blocks however many rows it has. Its
// time span as rows come, and new headers over the same rows.

#include "logger/CChannelTable.h"

#include "foundation/DateTimes.h"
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
    const CChannelTable table = MakeTable(20000);
    for (const auto& form : forms) {
        SCOPED_TRACE(std::string(form.date) + " " + form.time);
        SetShortDateFormat(form.date);
        SetLongTimeFormat(form.time);
        SetDecimalSeparator(form.separator);
        const std::string expected = JoinedCells(table);
        const std::string copy = table.CopyText();
        ASSERT_EQ(copy.size(), expected.size());
        EXPECT_TRUE(copy == expected);
    }

    // A table without columns or rows.
    CChannelTable empty;
    EXPECT_EQ(empty.CopyText(), "\r\n\r\n");
    empty.Reset({"Zeit"});
    EXPECT_EQ(empty.CopyText(), "Zeit\t\r\n\t\r\n");
}

TEST_F(ChannelTableTest, ACopyTakesAsManyHeapBlocksForAHundredThousandRowsAsForAThousand) {
    SetShortDateFormat("%d.%m.%Y");
    SetLongTimeFormat("%H:%M:%S");
    SetDecimalSeparator(',');
    using testsupport::CountedHeap;
    struct Use {
        long long blocks;
        long long peak;
        std::size_t size;
    };
    const auto copy = [](const CChannelTable& table) {
        const long long blocks = CountedHeap::blocks.load();
        const long long before = CountedHeap::live.load();
        CountedHeap::Restart();
        const std::string text = table.CopyText();
        const Use use{CountedHeap::blocks.load() - blocks, CountedHeap::peak.load() - before, text.size()};
        EXPECT_TRUE(text == JoinedCells(table));
        return use;
    };
    const Use small = copy(MakeTable(1000));
    const Use large = copy(MakeTable(100000));
    EXPECT_EQ(large.blocks, small.blocks);
    EXPECT_LE(large.blocks, 4);
    // The text is held once, in a block of its own size.
    EXPECT_LE(large.peak, static_cast<long long>(large.size) + 4096);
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
