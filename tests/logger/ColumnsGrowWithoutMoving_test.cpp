// A channel view's table grows without moving the rows it holds: the worst single append copies no
// more at 17 million rows than at a hundred thousand, after a refill (across the end of what the
// refill read) and in a recording that grows row by row from nothing.

#include "logger/CChannelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace logger_ColumnsGrowWithoutMoving_test {

namespace {

using Column = std::remove_cvref_t<decltype(std::declval<const CChannelTable&>().Times())>;

constexpr std::size_t kSignals = 2;
constexpr double kSecond = 1.0 / 86400.0;

double TimeOf(std::size_t row) {
    return 45000.5 + static_cast<double>(row) * kSecond;
}

// The bytes one append moved: those of every column that no longer lies where it lay.
class MoveMeter {
public:
    explicit MoveMeter(const CChannelTable& table) : table_(table) { Look(); }

    void AppendRow(CChannelTable& table, std::size_t row) {
        values_[0] = static_cast<double>(row % 1000);
        values_[1] = static_cast<double>(row % 7);
        table.AppendRow(TimeOf(row), values_);
        std::size_t moved = 0;
        if (table_.Times().data() != where_[0])
            moved += sizes_[0];
        for (std::size_t s = 0; s < kSignals; ++s)
            if (table_.Values(s).data() != where_[s + 1])
                moved += sizes_[s + 1];
        worst_ = std::max(worst_, moved * sizeof(double));
        Look();
    }
    std::size_t Worst() const { return worst_; }

private:
    void Look() {
        where_[0] = table_.Times().data();
        sizes_[0] = table_.Times().size();
        for (std::size_t s = 0; s < kSignals; ++s) {
            where_[s + 1] = table_.Values(s).data();
            sizes_[s + 1] = table_.Values(s).size();
        }
    }
    const CChannelTable& table_;
    std::vector<double> values_ = std::vector<double>(kSignals);
    const double* where_[kSignals + 1] = {};
    std::size_t sizes_[kSignals + 1] = {};
    std::size_t worst_ = 0;
};

CChannelTable NewTable() {
    CChannelTable table;
    table.Reset({"Zeit", "FlowIst", "Temperatur"});
    return table;
}

// A refill of `rows` rows, as a view's refill gives its columns to the table.
void Refill(CChannelTable& table, std::size_t rows) {
    Column times;
    std::vector<Column> values(kSignals);
    times.reserve(rows);
    for (Column& column : values)
        column.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        times.push_back(TimeOf(r));
        values[0].push_back(static_cast<double>(r % 1000));
        values[1].push_back(static_cast<double>(r % 7));
    }
    table.AppendColumns(std::move(times), std::move(values));
}

// The worst single append's bytes moved: after a refill of `rows`, across the end of the room a refill
// used to leave (an eighth), and in a table that grows from nothing to `rows`, through every growth.
std::pair<std::size_t, std::size_t> WorstAppends(std::size_t rows) {
    CChannelTable refilled = NewTable();
    Refill(refilled, rows);
    MoveMeter afterRefill(refilled);
    for (std::size_t r = rows; r < rows + rows / 8 + 8192; ++r)
        afterRefill.AppendRow(refilled, r);
    EXPECT_EQ(refilled.SampleCount(), rows + rows / 8 + 8192);
    EXPECT_EQ(refilled.Value(0, rows + 5), static_cast<double>((rows + 5) % 1000));
    refilled = CChannelTable();

    CChannelTable recording = NewTable();
    MoveMeter growing(recording);
    for (std::size_t r = 0; r < rows; ++r)
        growing.AppendRow(recording, r);
    EXPECT_EQ(recording.Time(rows - 1), TimeOf(rows - 1));
    EXPECT_EQ(recording.Value(1, rows - 1), static_cast<double>((rows - 1) % 7));
    return {afterRefill.Worst(), growing.Worst()};
}

} // namespace

TEST(ColumnsGrowWithoutMoving, TheWorstSingleAppendMovesAsMuchAtSeventeenMillionRowsAsAtAHundredThousand) {
    // A small table starts on the heap and moves once, at most this much per column.
    constexpr std::size_t kBound = 3 * 8192 * sizeof(double);
    std::size_t first = 0;
    for (const std::size_t rows : {std::size_t{100000}, std::size_t{1000000}, std::size_t{17000000}}) {
        SCOPED_TRACE(rows);
        const auto [afterRefill, growing] = WorstAppends(rows);
        EXPECT_LE(afterRefill, kBound);
        EXPECT_LE(growing, kBound);
        if (rows == 100000)
            first = std::max(afterRefill, growing);
        EXPECT_EQ(std::max(afterRefill, growing), first);
    }
}

} // namespace logger_ColumnsGrowWithoutMoving_test
