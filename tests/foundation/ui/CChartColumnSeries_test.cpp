#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartSeries.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace foundation_ui_CChartColumnSeries_test {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A row without a point: a NaN of its own, as a channel table's empty cell.
const double kNoPoint = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'0000'0ABCull});

struct Columns : CChartColumnSource {
    std::vector<double> keys;
    std::vector<std::vector<double>> values;
    std::uint64_t revision = 1;

    std::size_t chartRows() const override { return keys.size(); }
    const double* chartKeys() const override { return keys.data(); }
    const double* chartValues(std::size_t column) const override {
        return column < values.size() ? values[column].data() : nullptr;
    }
    std::uint64_t chartRevision() const override { return revision; }

    void append(double key, std::vector<double> row) {
        keys.push_back(key);
        values.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c)
            values[c].push_back(row[c]);
    }
};

// Two charts of the same size and axes: one draws points, the other the columns.
struct ChartPair {
    CChart points;
    CChart columns;

    ChartPair() {
        for (CChart* chart : {&points, &columns}) {
            chart->resize(500, 260);
            chart->leftAxis().setRange(-10, 110);
            chart->bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
        }
    }
    // Each column as a point series (its rows without a point left out) and as a column series.
    void draw(const Columns& source) {
        points.removeAllSeries();
        columns.removeAllSeries();
        const QColor colours[] = {Qt::red, Qt::blue};
        for (std::size_t c = 0; c < source.values.size(); ++c) {
            std::vector<CChartPoint> list;
            for (std::size_t r = 0; r < source.keys.size(); ++r)
                if (std::bit_cast<std::uint64_t>(source.values[c][r]) != std::bit_cast<std::uint64_t>(kNoPoint))
                    list.push_back({source.keys[r], source.values[c][r]});
            points.addSeries("s", colours[c % 2]).setPoints(list);
            columns.addSeries("s", colours[c % 2]).drawColumns(source, c, kNoPoint);
        }
    }
    void expectSamePixels() {
        const QImage a = points.toImage();
        const QImage b = columns.toImage();
        ASSERT_EQ(a.size(), b.size());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
};

TEST(ChartColumnSeriesTest, DrawsTheSamePixelsAsThePointSeriesWithGapsAndRowsWithoutAPoint) {
    struct Case {
        const char* name;
        int rows;
        int gapEvery;     // a NaN row (a gap in the line); 0: none
        int noPointEvery; // a row without a point (the line joins its neighbours); 0: none
    };
    // A few rows are drawn one to one; thousands over 500 pixels are decimated per pixel column.
    for (const Case c : {Case{"few rows, one gap", 12, 5, 0}, Case{"few rows without points", 12, 0, 4},
                         Case{"decimated", 20000, 0, 0}, Case{"decimated without some points", 20000, 0, 997}}) {
        SCOPED_TRACE(c.name);
        Columns source;
        for (int r = 0; r < c.rows; ++r) {
            const double wave = 50 + 40 * std::sin(r * 0.7);
            double second = 20 + (r % 7) * 9;
            if (c.gapEvery && r % c.gapEvery == c.gapEvery - 1)
                second = kNaN;
            if (c.noPointEvery && r % c.noPointEvery == 2)
                second = kNoPoint;
            source.append(45000.5 + r / 86400.0, {wave, second});
        }
        ChartPair pair;
        pair.draw(source);
        pair.expectSamePixels();
        // The same value range for the automatic axes: gaps and rows without a point count for neither.
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(pair.columns.series(s).minimumValue(), pair.points.series(s).minimumValue());
            EXPECT_EQ(pair.columns.series(s).maximumValue(), pair.points.series(s).maximumValue());
            EXPECT_EQ(pair.columns.series(s).lastX(), pair.points.series(s).lastX());
        }
    }
}

TEST(ChartColumnSeriesTest, FollowsAppendedAndReplacedRowsAndKeepsWhatTheUserSetsOfTheSeries) {
    Columns source;
    for (int r = 0; r < 10; ++r)
        source.append(r, {static_cast<double>(r)});
    ChartPair pair;
    pair.draw(source);
    CChartSeries& series = pair.columns.series(0);
    series.setWidth(3);
    series.setColor(Qt::darkGreen);
    pair.points.series(0).setWidth(3);
    pair.points.series(0).setColor(Qt::darkGreen);
    EXPECT_TRUE(series.drawsColumns());
    EXPECT_EQ(series.color(), QColor(Qt::darkGreen));
    EXPECT_EQ(series.width(), 3);
    EXPECT_EQ(series.maximumValue(), 9);

    // Rows appended to the source: the series has them at once, the picture at the next replot.
    for (int r = 10; r < 15; ++r) {
        source.append(r, {r == 12 ? kNaN : 100.0 - r});
        pair.points.series(0).append(r, r == 12 ? kNaN : 100.0 - r);
    }
    EXPECT_EQ(series.count(), 15u);
    EXPECT_EQ(series.maximumValue(), 90);
    EXPECT_EQ(series.last().y, 86);
    pair.expectSamePixels();

    // Rows replaced: the range is taken anew.
    source.keys = {0, 1};
    source.values = {{5, 7}};
    ++source.revision;
    EXPECT_EQ(series.count(), 2u);
    EXPECT_EQ(series.minimumValue(), 5);
    EXPECT_EQ(series.maximumValue(), 7);

    // An inactive series is not drawn; clear lets go of the source.
    series.setActive(false);
    EXPECT_FALSE(series.isActive());
    series.clear();
    EXPECT_EQ(series.count(), 0u);
    EXPECT_TRUE(std::isnan(series.minimumValue()));
}

} // namespace

} // namespace foundation_ui_CChartColumnSeries_test
