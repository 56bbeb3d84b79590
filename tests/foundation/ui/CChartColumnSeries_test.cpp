#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartSeries.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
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

bool IsNoPoint(double value) {
    return std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(kNoPoint);
}

// The plotting library's own graph in a chart (the reference the layer's line plot follows).
QCPGraph* AddLibraryGraph(CChart& chart, const QColor& colour) {
    QCustomPlot* plot = chart.findChild<QCustomPlot*>();
    QCPGraph* graph = plot->addGraph(plot->xAxis, plot->yAxis);
    graph->setPen(QPen(colour, 1));
    graph->setAntialiased(true);
    graph->setAdaptiveSampling(true);
    return graph;
}

// Three charts of the same size and axes: the library's graph of the points (a row without a point
// left out), the layer's series of the same points, and the layer's series of the columns.
struct ChartPair {
    CChart library;
    CChart points;
    CChart columns;

    ChartPair() {
        for (CChart* chart : {&library, &points, &columns}) {
            chart->resize(500, 260);
            chart->leftAxis().setRange(-10, 110);
            chart->bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
        }
    }
    std::vector<CChart*> layer() { return {&points, &columns}; }
    void draw(const Columns& source) {
        library.findChild<QCustomPlot*>()->clearGraphs();
        points.removeAllSeries();
        columns.removeAllSeries();
        const QColor colours[] = {Qt::red, Qt::blue};
        for (std::size_t c = 0; c < source.values.size(); ++c) {
            std::vector<CChartPoint> list;
            QCPGraph* graph = AddLibraryGraph(library, colours[c % 2]);
            for (std::size_t r = 0; r < source.keys.size(); ++r)
                if (!IsNoPoint(source.values[c][r])) {
                    list.push_back({source.keys[r], source.values[c][r]});
                    graph->addData(source.keys[r], source.values[c][r]);
                }
            points.addSeries("s", colours[c % 2]).setPoints(list);
            columns.addSeries("s", colours[c % 2]).drawColumns(source, c, kNoPoint);
        }
        // The library's chart has no series of the layer for its automatic axis.
        if (!source.keys.empty())
            library.bottomAxis().setRange(source.keys.front(), source.keys.back());
    }
    void expectSamePixels() {
        const QImage reference = library.toImage();
        for (CChart* chart : layer()) {
            SCOPED_TRACE(chart == &points ? "points" : "columns");
            const QImage image = chart->toImage();
            ASSERT_EQ(image.size(), reference.size());
            int differing = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    differing += image.pixel(x, y) != reference.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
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
        QCustomPlot* library = pair.library.findChild<QCustomPlot*>();
        for (int s = 0; s < 2; ++s) {
            bool found = false;
            const QCPRange values = library->graph(s)->getValueRange(found);
            EXPECT_EQ(pair.points.series(s).minimumValue(), values.lower);
            EXPECT_EQ(pair.points.series(s).maximumValue(), values.upper);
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
    QCPGraph* graph = pair.library.findChild<QCustomPlot*>()->graph(0);
    graph->setPen(QPen(Qt::darkGreen, 3));
    EXPECT_TRUE(series.drawsColumns());
    EXPECT_EQ(series.color(), QColor(Qt::darkGreen));
    EXPECT_EQ(series.width(), 3);
    EXPECT_EQ(series.maximumValue(), 9);

    // Rows appended to the source: the series has them at once, the picture at the next replot.
    for (int r = 10; r < 15; ++r) {
        source.append(r, {r == 12 ? kNaN : 100.0 - r});
        pair.points.series(0).append(r, r == 12 ? kNaN : 100.0 - r);
        graph->addData(r, r == 12 ? kNaN : 100.0 - r);
    }
    pair.library.bottomAxis().setRange(0, 14);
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

// Hovering finds the line where it is drawn, across a row without a point too, and reports the
// same point as the library's own graph of the points does.
TEST(ChartColumnSeriesTest, HoverFindsTheDrawnLineAcrossARowWithoutAPointAsTheLibrarysGraph) {
    Columns source;
    const double values[] = {10, 10, kNoPoint, 10, 10};
    for (int r = 0; r < 5; ++r)
        source.append(r, {values[r]});
    ChartPair pair;
    pair.draw(source);
    for (CChart* chart : {&pair.library, &pair.points, &pair.columns}) {
        chart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
        chart->toImage();
    }
    QCustomPlot* library = pair.library.findChild<QCustomPlot*>();
    QCPGraph* graph = library->graph(0);

    struct Probe {
        double key;
        double value;
        bool found;
    };
    for (const Probe p : {Probe{1.5, 10, true}, Probe{2.0, 10, true}, Probe{2.5, 10, true}, Probe{0, 10, true},
                          Probe{3.5, 10, true}, Probe{2.0, 12, true}, Probe{2.0, 30, false}, Probe{1.0, 60, false}}) {
        SCOPED_TRACE(testing::Message() << "key " << p.key << ", value " << p.value);
        const QPoint at(qRound(pair.columns.bottomAxis().toPixel(p.key)), qRound(pair.columns.leftAxis().toPixel(p.value)));
        int index = -1;
        const bool libraryFinds = library->plottableAt(QPointF(at), false, &index) == graph;
        EXPECT_EQ(libraryFinds, p.found);
        for (CChart* chart : pair.layer()) {
            SCOPED_TRACE(chart == &pair.points ? "points" : "columns");
            const std::optional<CChart::Hit> hit = chart->pointAt(at);
            ASSERT_EQ(hit.has_value(), libraryFinds);
            if (!hit)
                continue;
            EXPECT_EQ(hit->series, &chart->series(0));
            EXPECT_EQ(hit->x, graph->data()->at(index)->key);
            EXPECT_EQ(hit->y, graph->data()->at(index)->value);
            EXPECT_EQ(hit->x, chart->series(0).point(hit->index).x);
        }
    }

    // The mouse moved onto the line across the row without a point, as the user hovers.
    QSignalSpy enter(&pair.columns, &CChart::seriesMouseEnter);
    QWidget* plot = pair.columns.findChild<QCustomPlot*>();
    const QPoint middle(qRound(pair.columns.bottomAxis().toPixel(1.8)), qRound(pair.columns.leftAxis().toPixel(10)));
    QMouseEvent move(QEvent::MouseMove, QPointF(middle), plot->mapToGlobal(QPointF(middle)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<CChartSeries*>(), &pair.columns.series(0));
    EXPECT_EQ(enter.at(0).at(1).value<std::size_t>(), 1u) << "the nearer row with a point";
}

// The series' own points draw as the library's graph draws them: filled left steps (the set-point
// preview) with the zero line in the plot or below it, and points appended out of x order.
TEST(ChartColumnSeriesTest, OwnPointsDrawAsTheLibrarysGraphAsStairsAndWhenAppendedOutOfOrder) {
    struct Case {
        const char* name;
        bool stairs;
        double axisLow;
        std::vector<CChartPoint> appended;
    };
    const std::vector<CChartPoint> steps = {{0, 20}, {1, 20}, {2, 80}, {3, 80}, {4, 50}, {5, 50}, {6, 10}, {7, 10}};
    const std::vector<CChartPoint> shuffled = {{0, 20}, {1, 60}, {4, 30}, {2, 90}, {3, 10}, {5, 50}, {3.5, 70}, {7, 40}};
    for (const Case& c : {Case{"stairs, zero in the plot", true, -10, steps},
                          Case{"stairs, zero below the plot", true, 5, steps},
                          Case{"appended out of order", false, -10, shuffled}}) {
        SCOPED_TRACE(c.name);
        CChart library;
        CChart layer;
        for (CChart* chart : {&library, &layer}) {
            chart->resize(320, 140);
            chart->bottomAxis().setDateTime(false);
            chart->bottomAxis().setRange(0, 7);
            chart->leftAxis().setRange(c.axisLow, 100);
        }
        QCPGraph* graph = AddLibraryGraph(library, Qt::blue);
        CChartSeries& series = layer.addSeries("s", Qt::blue);
        if (c.stairs) {
            graph->setLineStyle(QCPGraph::lsStepLeft);
            graph->setBrush(QColor(0, 0, 255, 90));
            series.setFilledStairs(true);
        }
        for (const CChartPoint& p : c.appended) {
            graph->addData(p.x, p.y);
            series.append(p.x, p.y);
        }
        const QImage reference = library.toImage();
        const QImage image = layer.toImage();
        ASSERT_EQ(image.size(), reference.size());
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += image.pixel(x, y) != reference.pixel(x, y);
        EXPECT_EQ(differing, 0);
        for (std::size_t i = 0; i < series.count(); ++i)
            EXPECT_EQ(series.point(i).x, graph->data()->at(static_cast<int>(i))->key) << i;
    }
}

} // namespace

} // namespace foundation_ui_CChartColumnSeries_test
