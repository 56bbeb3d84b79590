#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnPlot.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartSeries.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace foundation_ui_CChartColumnPlot_test {

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kNoon = 45000.5;
// A row without a point, as a channel table's empty cell.
const double kNoPoint = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'0000'0ABCull});

using Column = CChartVectorColumn;

// A chart drawing the column, and the layer's plot that draws it.
struct ColumnChart {
    CChart chart;
    CChartColumnPlot* plot = nullptr;

    explicit ColumnChart(const Column& column) {
        chart.resize(600, 300);
        chart.leftAxis().setRange(-10, 110);
        chart.addSeries("s", Qt::red).drawColumns(column, 0, kNoPoint);
        plot = dynamic_cast<CChartColumnPlot*>(chart.findChild<QCustomPlot*>()->plottable(0));
    }
    QPointF pixel(double key, double value) {
        return {chart.bottomAxis().toPixel(key), chart.leftAxis().toPixel(value)};
    }
};

// The segments of a polyline (gaps break it) by the pixel columns they cross, to find the distance of
// many points from it.
class LineIndex {
public:
    explicit LineIndex(const QVector<QPointF>& line) : line_(line), buckets_(kWidth) {
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const QPointF a = line.at(i);
            const QPointF b = line.at(i + 1);
            if (std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y()))
                continue;
            for (int x = bucket(std::min(a.x(), b.x())); x <= bucket(std::max(a.x(), b.x())); ++x)
                buckets_[static_cast<std::size_t>(x)].push_back(i);
        }
    }
    double distance(const QPointF& p) const {
        double best = std::numeric_limits<double>::infinity();
        for (int x = bucket(p.x() - 1); x <= bucket(p.x() + 1); ++x)
            for (qsizetype i : buckets_[static_cast<std::size_t>(x)])
                best = std::min(best, std::sqrt(QCPVector2D(p).distanceSquaredToLine(QCPVector2D(line_.at(i)),
                                                                                        QCPVector2D(line_.at(i + 1)))));
        return best;
    }

private:
    static constexpr int kWidth = 2000;
    static int bucket(double x) { return std::clamp(static_cast<int>(std::floor(x)) + 500, 0, kWidth - 1); }
    QVector<QPointF> line_;
    std::vector<std::vector<qsizetype>> buckets_;
};

// A recording through the end of daylight saving time: one sample a second, and from the middle on
// the clock one hour back, so an hour of keys comes twice. Some rows hold no point.
constexpr int kRows = 100000;
constexpr int kChange = 50000;

Column ClockSetBack() {
    Column column;
    for (int r = 0; r < kRows; ++r) {
        column.keys.push_back(kNoon + (r < kChange ? r : r - 3600) * kSecond);
        double value = 50 + 40 * std::sin(r * 0.05) + (r % 97 == 0 ? 15 : 0);
        if (r % 1000 == 500)
            value = kNoPoint;
        column.values.push_back(value);
    }
    return column;
}

TEST(ChartColumnPlotTest, AClockSetBackIsDrawnAtEveryRowAndAReplotReadsOnlyTheRowsInView) {
    Column column = ClockSetBack();
    ColumnChart view(column);
    ASSERT_NE(view.plot, nullptr);
    view.chart.bottomAxis().setRange(kNoon, kNoon + 20 * kSecond);
    view.chart.toImage();
    EXPECT_EQ(view.plot->runStarts(), (std::vector<std::size_t>{0, kChange}));

    struct Window {
        const char* name;
        double from; // seconds after the first key
        double to;
        bool decimated;
    };
    const Window windows[] = {
        {"20 s in the hour that comes twice", 48000, 48020, false},
        {"20 s over the last key before the change", 49990, 50010, false},
        {"two hours over the change", 45000, 52200, true},
        {"a day", 0, 86400, true},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const double lower = kNoon + w.from * kSecond;
        const double upper = kNoon + w.to * kSecond;
        view.chart.bottomAxis().setRange(lower, upper);
        view.chart.toImage();

        const std::uint64_t before = view.plot->rowsRead();
        const QVector<QPointF> line = view.plot->linePixels();
        const std::uint64_t walked = view.plot->rowsRead() - before;
        std::vector<std::size_t> inView;
        for (std::size_t r = 0; r < column.keys.size(); ++r)
            if (column.keys[r] >= lower && column.keys[r] <= upper)
                inView.push_back(r);
        ASSERT_FALSE(inView.empty());
        EXPECT_LE(walked, inView.size() + 16) << "rows read for " << inView.size() << " rows in view";
        const bool decimated = static_cast<std::size_t>(line.size()) < inView.size() / 2;
        EXPECT_EQ(decimated, w.decimated) << line.size() << " points for " << inView.size() << " rows";

        // Every row in view lies on the line as drawn, within a pixel; and the search for the rows
        // of the window (the library's interface) holds each of them.
        const LineIndex index(line);
        const int begin = view.plot->findBegin(lower, false);
        const int end = view.plot->findEnd(upper, false);
        int off = 0;
        int outside = 0;
        for (std::size_t r : inView) {
            outside += static_cast<int>(r) < begin || static_cast<int>(r) >= end;
            if (std::bit_cast<std::uint64_t>(column.values[r]) == std::bit_cast<std::uint64_t>(kNoPoint))
                continue;
            const double distance = index.distance(view.pixel(column.keys[r], column.values[r]));
            if (!(distance <= 1.0) && ++off <= 5)
                ADD_FAILURE() << "row " << r << " is " << distance << " px from the line";
        }
        EXPECT_EQ(outside, 0) << "rows in view outside [findBegin, findEnd)";
        EXPECT_EQ(off, 0);
    }

    // Hovering over the rows of a short window finds the line, reading only the rows near the mouse.
    view.chart.bottomAxis().setRange(kNoon + 48000 * kSecond, kNoon + 48020 * kSecond);
    view.chart.toImage();
    for (std::size_t r : {std::size_t{48005}, std::size_t{51607}, std::size_t{48010}, std::size_t{51615}}) {
        SCOPED_TRACE(r);
        const std::uint64_t before = view.plot->rowsRead();
        QVariant details;
        EXPECT_LT(view.plot->selectTest(view.pixel(column.keys[r], column.values[r]), false, &details), 1.0);
        EXPECT_LE(view.plot->rowsRead() - before, 64u);
        const QCPDataSelection nearest = details.value<QCPDataSelection>();
        ASSERT_FALSE(nearest.isEmpty());
        EXPECT_EQ(nearest.dataRange(0).begin(), static_cast<int>(r));
        const auto hit = view.chart.pointAt(view.pixel(column.keys[r], column.values[r]).toPoint());
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->index, r);
    }

    // Rows appended after the change cost only themselves: no walk of the whole table ever again.
    for (int r = 0; r < 10; ++r) {
        column.keys.push_back(column.keys.back() + kSecond);
        column.values.push_back(50);
    }
    const std::uint64_t before = view.plot->rowsRead();
    view.chart.toImage();
    EXPECT_LE(view.plot->rowsRead() - before, 10u + 3 * 45u);
}

// An automatic time axis spans the earliest to the latest key, not the first row's to the last's: after
// a clock set back the last row is not the latest.
TEST(ChartColumnPlotTest, APlotMadeAnewOverMovedRowsTakesWhatTheOldOneDerivedAndReadsNoneOfThem) {
    Column column = ClockSetBack();
    const double lower = kNoon - 3600 * kSecond;
    const double upper = kNoon + kRows * kSecond;
    auto old = std::make_unique<ColumnChart>(column);
    old->chart.bottomAxis().setRange(lower, upper);
    old->chart.toImage();
    const std::vector<std::size_t> runs = old->plot->runStarts();
    const double lo = old->plot->minimumValue();
    const double hi = old->plot->maximumValue();
    const QVector<QPointF> line = old->plot->linePixels();
    std::shared_ptr<void> derived = old->chart.series(0).takeDerived();
    old.reset();

    // The rows move to another source object, as a table moves from a view that goes to its successor.
    const Column moved = std::move(column);
    ColumnChart next(moved);
    next.chart.series(0).adoptDerived(std::move(derived));
    next.chart.bottomAxis().setRange(lower, upper);
    const std::uint64_t before = next.plot->rowsRead();
    EXPECT_EQ(next.plot->runStarts(), runs);
    EXPECT_EQ(next.plot->minimumValue(), lo);
    EXPECT_EQ(next.plot->maximumValue(), hi);
    EXPECT_EQ(next.plot->rowsRead(), before) << "the key runs and the value range were taken, not read";
    next.chart.toImage();
    EXPECT_EQ(next.plot->linePixels(), line) << "the taken block summaries draw the same line";

    // Without what the old plot derived, the new one reads every row.
    ColumnChart fresh(moved);
    fresh.chart.bottomAxis().setRange(lower, upper);
    fresh.plot->minimumValue();
    EXPECT_GE(fresh.plot->rowsRead(), std::uint64_t{kRows});
}

TEST(ChartColumnPlotTest, AnAutomaticTimeAxisSpansTheEarliestToTheLatestKeyAfterAClockSetBack) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> runs; // seconds, each run from .. to
        double lower;
        double upper;
    };
    const Case cases[] = {
        {"100 .. 160 s, then set back to 40 .. 70 s", {{100, 160}, {40, 70}}, 40, 160},
        {"1 .. 50 s, then set back to 10 .. 20 s", {{1, 50}, {10, 20}}, 1, 50},
        {"set back twice, the latest in the middle", {{10, 30}, {5, 90}, {0, 20}}, 0, 90},
        {"no set back", {{3, 9}}, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Column column;
        for (const auto& [from, to] : c.runs)
            for (int t = from; t <= to; ++t) {
                column.keys.push_back(kNoon + t * kSecond);
                column.values.push_back(t % 7);
            }
        ColumnChart view(column);
        view.chart.bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
        view.chart.toImage();
        EXPECT_NEAR(view.chart.bottomAxis().minimum(), kNoon + c.lower * kSecond, 1e-9);
        EXPECT_NEAR(view.chart.bottomAxis().maximum(), kNoon + c.upper * kSecond, 1e-9);
    }
}

// Over ascending keys the search answers as the library's own data container does.
TEST(ChartColumnPlotTest, FindBeginAndEndAnswerAsTheLibrarysContainerOverAscendingKeys) {
    Column column;
    QCPGraphDataContainer container;
    for (double k : {1.0, 2.0, 2.0, 3.0, 5.0, 8.0}) {
        column.keys.push_back(k);
        column.values.push_back(k * 10);
        container.add(QCPGraphData(k, k * 10));
    }
    ColumnChart view(column);
    for (double probe : {0.0, 1.0, 1.5, 2.0, 4.0, 8.0, 9.0}) {
        for (bool expanded : {false, true}) {
            SCOPED_TRACE(std::to_string(probe) + (expanded ? " expanded" : ""));
            EXPECT_EQ(view.plot->findBegin(probe, expanded), container.findBegin(probe, expanded) - container.constBegin());
            EXPECT_EQ(view.plot->findEnd(probe, expanded), container.findEnd(probe, expanded) - container.constBegin());
        }
    }
    EXPECT_EQ(view.plot->dataCount(), 6);
    EXPECT_EQ(view.plot->dataMainKey(4), 5.0);
    EXPECT_EQ(view.plot->dataMainValue(4), 50.0);
}

} // namespace

} // namespace foundation_ui_CChartColumnPlot_test
