// A decimated replot reads the block summaries its window covers and only the rows at the ends of its
// pixel columns, and draws exactly what reading every row draws: the same points and the same pixels,
// over a clock set back, rows without a point, gaps and a series switched off.

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnPlot.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartSeries.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <bit>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace foundation_ui_WholeAxisReplot_test {

namespace {

constexpr double kDay = 1.0;
constexpr double kNoon = 45000.5;
// A row without a point, as a channel table's empty cell.
const double kNoPoint = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'0000'0ABCull});

// The keys and three value columns: a signal with rows without a point and a few gaps, a column
// without any point, and a second signal (whose series is switched off).
class Recording : public CChartColumnSource {
public:
    // `rows` over a day, the clock set back an hour at the middle row.
    explicit Recording(std::size_t rows) {
        const double step = kDay / static_cast<double>(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            const double t = static_cast<double>(r);
            keys_.push_back(kNoon + t * step - (r >= rows / 2 ? kDay / 24 : 0.0));
            double value = 50 + 40 * std::sin(t * 0.0005) + (r % 97 == 0 ? 15 : 0) - (r % 1013 == 0 ? 30 : 0);
            if (r % 1000 == 500 || (r >= rows / 5 && r < rows / 5 + rows / 50))
                value = kNoPoint;
            if (r % 20011 == 7)
                value = std::numeric_limits<double>::quiet_NaN();
            signal_.push_back(value);
            blank_.push_back(kNoPoint);
            other_.push_back(20 + 10 * std::cos(t * 0.001));
        }
    }
    std::size_t chartRows() const override { return keys_.size(); }
    const double* chartKeys() const override { return keys_.data(); }
    const double* chartValues(std::size_t column) const override {
        return column == 0 ? signal_.data() : column == 1 ? blank_.data() : column == 2 ? other_.data() : nullptr;
    }
    std::uint64_t chartRevision() const override { return 1; }

private:
    std::vector<double> keys_;
    std::vector<double> signal_;
    std::vector<double> blank_;
    std::vector<double> other_;
};

struct RecordingChart {
    CChart chart;
    std::vector<CChartColumnPlot*> plots;

    explicit RecordingChart(const Recording& recording) {
        chart.resize(900, 400);
        chart.leftAxis().setRange(-10, 110);
        const QColor colors[] = {Qt::red, Qt::blue, Qt::darkGreen};
        for (std::size_t c = 0; c < 3; ++c) {
            CChartSeries& series = chart.addSeries(QString("s%1").arg(c), colors[c]);
            series.drawColumns(recording, c, kNoPoint);
            if (c == 2)
                series.setActive(false);
        }
        auto* plot = chart.findChild<QCustomPlot*>();
        for (int i = 0; i < plot->plottableCount(); ++i)
            plots.push_back(dynamic_cast<CChartColumnPlot*>(plot->plottable(i)));
    }
    void summaries(bool on) {
        for (CChartColumnPlot* plot : plots)
            plot->setBlockSummaries(on);
    }
};

} // namespace

TEST(WholeAxisReplot, DrawsPixelForPixelWhatReadingEveryRowDraws) {
    constexpr std::size_t kRows = 100000;
    const Recording recording(kRows);
    RecordingChart view(recording);
    ASSERT_EQ(view.plots.size(), 3u);
    EXPECT_EQ(view.plots[0]->runStarts(), (std::vector<std::size_t>{0, kRows / 2}));

    struct Window {
        const char* name;
        double from; // in days after the first key
        double to;
    };
    // Each window holds more than two rows per pixel column: each is drawn decimated.
    const Window windows[] = {
        {"the whole axis", -1.0 / 24, 1.0},
        {"the hour that comes twice", 0.5 - 1.0 / 24, 0.5},
        {"across the rows without a point", 0.15, 0.3},
        {"a third of a day from an odd start", 0.123456, 0.4567},
        {"an hour", 0.7, 0.7 + 1.0 / 24},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        view.chart.bottomAxis().setRange(kNoon + w.from, kNoon + w.to);
        view.summaries(false);
        const QImage everyRow = view.chart.toImage();
        std::vector<QVector<QPointF>> rowLines;
        for (CChartColumnPlot* plot : view.plots)
            rowLines.push_back(plot->linePixels());
        view.summaries(true);
        const QImage blocks = view.chart.toImage();
        ASSERT_GT(rowLines[0].size(), 8);
        for (std::size_t p = 0; p < view.plots.size(); ++p) {
            const QVector<QPointF> line = view.plots[p]->linePixels();
            ASSERT_EQ(line.size(), rowLines[p].size()) << "plot " << p;
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QPointF a = line.at(i);
                const QPointF b = rowLines[p].at(i);
                const auto equal = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
                const bool same = equal(a.x(), b.x()) && equal(a.y(), b.y());
                ASSERT_TRUE(same) << "plot " << p << " point " << i;
            }
        }
        EXPECT_TRUE(blocks == everyRow) << "the drawings differ";
    }
}

TEST(WholeAxisReplot, ReadsAboutAsMuchAtTenMillionRowsAsAtAMillion) {
    std::uint64_t first = 0;
    for (const std::size_t rows : {std::size_t{100000}, std::size_t{1000000}, std::size_t{10000000}}) {
        SCOPED_TRACE(rows);
        const Recording recording(rows);
        RecordingChart view(recording);
        view.chart.bottomAxis().setRange(kNoon - kDay / 24, kNoon + kDay);
        view.chart.toImage(); // takes in the rows once
        const std::uint64_t before = view.plots[0]->rowsRead();
        view.chart.toImage();
        const std::uint64_t read = view.plots[0]->rowsRead() - before;
        std::printf("%zu rows: %llu rows and blocks read for the whole axis\n", rows,
                    static_cast<unsigned long long>(read));
        if (rows == 1000000)
            first = read;
        // Per pixel column the rows and blocks at its two ends, on the levels whose blocks fit in it:
        // far fewer than the rows in view, and growing with their logarithm, not with them.
        EXPECT_LE(read, 900u * 1000);
        if (first > 0) {
            EXPECT_LE(read, 4 * first) << "rows and blocks read for the whole axis, against a million rows";
        }
    }
}

} // namespace foundation_ui_WholeAxisReplot_test
