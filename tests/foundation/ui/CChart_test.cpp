#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColorLine.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace foundation_ui_CChart_test {

namespace {

constexpr double kSecond = 1.0 / 86400.0;
// 15 March 2023, 12:00:00 in days since 30 December 1899.
constexpr double kNoon = 45000.5;

class ChartTest : public ::testing::Test {
protected:
    void show(CChart& chart, int width = 600, int height = 300) {
        chart.resize(width, height);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        QCoreApplication::processEvents();
    }
    // The plot widget inside the chart, which takes the mouse.
    static QWidget* plotWidget(CChart& chart) { return chart.findChild<QWidget*>(); }
};

std::vector<double> LabelGaps(CChartAxis& axis);

// Rows of the image column x between top and bottom whose pixel has exactly that colour.
int PixelsOfColour(const QImage& image, int x, int top, int bottom, QColor colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        n += image.pixelColor(x, y) == colour;
    return n;
}

TEST_F(ChartTest, CustomAxesAreDrawnFiftyPixelsApartOutsideThePlotAndTheLeftMarginFollows) {
    CChart chart;
    chart.setMargins(5, 5, 5, 5);
    chart.leftAxis().setTitle("Flow [ln/min]");
    show(chart);
    const QColor colours[] = {Qt::red, Qt::blue};

    struct Expected {
        int customAxes;
        int marginLeft;
    };
    for (Expected e : {Expected{0, 5}, Expected{1, 55}, Expected{2, 105}}) {
        SCOPED_TRACE(e.customAxes);
        while (chart.customAxisCount() < e.customAxes) {
            CChartAxis& axis = chart.addCustomLeftAxis();
            axis.setTitle(QString("custom %1").arg(chart.customAxisCount()));
            axis.setLineColor(colours[chart.customAxisCount() - 1]);
            axis.setRange(0, 100);
        }
        const QImage image = chart.toImage();
        EXPECT_EQ(chart.marginLeft(), e.marginLeft);
        const QRect plot = chart.plotRect();
        // The standard axis's labels and title still fit between the custom axes and the plot.
        EXPECT_GE(plot.left(), e.marginLeft + 20);
        for (int k = 1; k <= e.customAxes; ++k) {
            CChartAxis& axis = chart.customAxis(k - 1);
            EXPECT_EQ(axis.position(), -50 * k);
            EXPECT_EQ(axis.linePixel(), plot.left() - 50 * k);
            // The axis line is really drawn there, down the whole plot height.
            EXPECT_GE(PixelsOfColour(image, axis.linePixel(), plot.top(), plot.bottom(), colours[k - 1]),
                      plot.height() - 2);
        }
    }
}

TEST_F(ChartTest, ABitmapFileBeginsWithBMAndHasTheChartsSizeAlsoForAChartNeverShown) {
    QTemporaryDir dir;
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        CChart chart;
        chart.addSeries("FlowIst", Qt::red).append(kNoon, 1);
        if (shown)
            show(chart, 451, 146);
        else
            chart.resize(451, 146);
        const QString path = dir.filePath(shown ? "shown.bmp" : "hidden.bmp");

        ASSERT_TRUE(chart.saveBmp(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(2), QByteArray("BM"));
        EXPECT_EQ(QImage(path).size(), QSize(451, 146));
    }
    CChart chart;
    EXPECT_FALSE(chart.saveBmp(dir.filePath("no such folder/chart.bmp")));
}

TEST_F(ChartTest, CopyPutsThePictureOnTheClipboard) {
    CChart chart;
    show(chart, 400, 200);
    QGuiApplication::clipboard()->setText("before");

    ASSERT_TRUE(chart.copyToClipboard());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(400, 200));
}

TEST_F(ChartTest, ALegendCheckBoxSwitchesItsSeriesOnlyWhenTheLegendHasCheckBoxes) {
    for (bool checkBoxes : {true, false}) {
        SCOPED_TRACE(checkBoxes);
        CChart chart;
        chart.addSeries("FlowIst", Qt::red).append(kNoon, 1);
        CChartSeries& valve = chart.addSeries("Ventil", Qt::blue);
        valve.append(kNoon, 2);
        chart.legend().setVisible(true);
        chart.legend().setCheckBoxes(true);
        chart.legend().setSeriesColoredFont(true);
        chart.legend().setPosition(QPoint(100, 0));
        show(chart);
        chart.replotNow();
        EXPECT_EQ(chart.legend().rect().topLeft(), QPoint(100, 0));
        const QPoint box = chart.legend().checkBoxRect(valve).center();
        ASSERT_TRUE(chart.legend().rect().contains(box));
        chart.legend().setCheckBoxes(checkBoxes);
        chart.replotNow();

        QTest::mouseClick(plotWidget(chart), Qt::LeftButton, {}, box);
        EXPECT_EQ(valve.isActive(), !checkBoxes);
        EXPECT_TRUE(chart.series(0).isActive());
        QTest::mouseClick(plotWidget(chart), Qt::LeftButton, {}, box);
        EXPECT_TRUE(valve.isActive());
    }
}

TEST_F(ChartTest, ABurstOfSamplesCostsOneReplot) {
    CChart chart;
    CChartSeries* series[] = {&chart.addSeries("a", Qt::red), &chart.addSeries("b", Qt::green),
                              &chart.addSeries("c", Qt::blue, true)};
    show(chart);
    QSignalSpy replots(&chart, &CChart::replotted);

    for (int i = 0; i < 1000; ++i) {
        const double x = kNoon + i * kSecond;
        for (CChartSeries* s : series)
            s->append(x, std::sin(i * 0.01));
        chart.bottomAxis().setRange(x - 20 * kSecond, x);
    }
    EXPECT_EQ(replots.count(), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(replots.count(), 1);
    EXPECT_EQ(series[2]->count(), 1000u);
}

TEST_F(ChartTest, AnAutomaticAxisSettlesAfterOneReplotAndAsksAgainOnlyWhenItsDataMoves) {
    // Each scaling pushes the axis's range as the replot begins; the chart must not ask for the
    // next replot from there, or it is drawn on every turn of the event loop.
    for (const auto scaling : {CChartAxis::Scaling::Automatic, CChartAxis::Scaling::AutomaticMaximum}) {
        CChart chart;
        CChartSeries& series = chart.addSeries("a", Qt::red);
        for (int i = 0; i < 5; ++i)
            series.append(i, 10.0 * i);
        chart.bottomAxis().setDateTime(false);
        chart.bottomAxis().setScaling(scaling);
        chart.leftAxis().setScaling(scaling);
        show(chart);
        QSignalSpy replots(&chart, &CChart::replotted);
        chart.requestReplot();
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(replots.count(), 1) << "scaling " << static_cast<int>(scaling);

        series.append(5, 80);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(replots.count(), 2) << "scaling " << static_cast<int>(scaling);
        EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), 80);
    }
}

TEST_F(ChartTest, ChartsAskingTogetherAreReplottedOnceEachInTurnsAndADeletedOneIsPassedOver) {
    constexpr int kCharts = 5;
    std::vector<std::unique_ptr<CChart>> charts;
    for (int c = 0; c < kCharts; ++c) {
        charts.push_back(std::make_unique<CChart>());
        charts.back()->addSeries("a", Qt::red);
        show(*charts.back(), 300, 150);
    }
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    std::vector<std::unique_ptr<QSignalSpy>> replots;
    for (auto& chart : charts)
        replots.push_back(std::make_unique<QSignalSpy>(chart.get(), &CChart::replotted));
    // The first chart's replot takes longer than a turn may: the others wait for later turns.
    QObject::connect(charts[0].get(), &CChart::replotted, [] { QThread::msleep(30); });

    for (auto& chart : charts)
        for (int i = 0; i < 10; ++i)
            chart->series(0).append(kNoon + i * kSecond, i);
    replots[3].reset();
    charts[3].reset();

    QCoreApplication::processEvents();
    EXPECT_EQ(replots[0]->count(), 1);
    EXPECT_EQ(replots[1]->count(), 0);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    for (int c = 0; c < kCharts; ++c)
        if (replots[static_cast<std::size_t>(c)]) {
            EXPECT_EQ(replots[static_cast<std::size_t>(c)]->count(), 1) << "chart " << c;
        }
}

TEST_F(ChartTest, ADateTimeAxisLabelsDaysSince1899InTheUsersLongTimeFormat) {
    const QLocale previous;
    struct Case {
        QLocale locale;
        QString format; // empty: the long time format
        QStringList labels;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), {}, {"12:00:00", "12:00:20", "12:00:40", "12:01:00"}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {},
         {"12:00:00 PM", "12:00:20 PM", "12:00:40 PM", "12:01:00 PM"}},
        {QLocale(QLocale::German, QLocale::Germany),
         "dd.MM.yyyy HH:mm:ss",
         {"15.03.2023 12:00:00", "15.03.2023 12:00:20", "15.03.2023 12:00:40", "15.03.2023 12:01:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.format.toStdString());
        QLocale::setDefault(c.locale);
        CChart chart;
        if (!c.format.isEmpty())
            chart.bottomAxis().setDateTimeFormat(c.format);
        chart.bottomAxis().setIncrement(20 * kSecond);
        chart.bottomAxis().setRange(kNoon, kNoon + 60 * kSecond);
        show(chart);
        chart.replotNow();
        EXPECT_EQ(chart.bottomAxis().tickLabels(), c.labels);
    }
    QLocale::setDefault(previous);

    // Without an increment the ticks are chosen to suit the range; a tiny one cannot flood the axis.
    CChart chart;
    chart.bottomAxis().setRange(kNoon, kNoon + 0.5);
    show(chart);
    chart.replotNow();
    const int automatic = static_cast<int>(chart.bottomAxis().tickLabels().size());
    EXPECT_GE(automatic, 3);
    EXPECT_LE(automatic, 12);
    chart.bottomAxis().setIncrement(0.001 * kSecond);
    chart.replotNow();
    EXPECT_LE(chart.bottomAxis().tickLabels().size(), 101);
}

// However a time axis is set up and rebuilt, its labels lie side by side within the axis: for spans
// from nothing to a million seconds; with no step, the step a view takes for the span it shows (a
// fifth of it), and a tiny one; and after each kind of rebuild: the range grown over a recording
// twenty times longer than that span with the step kept, the chart made narrower, the step set anew.
TEST_F(ChartTest, TimeLabelsStayWithinTheAxisWidthForAnySpanAndAfterEachRebuild) {
    const QFontMetrics metrics{QFont()};
    const auto fits = [&](CChart& chart, const std::string& state) {
        chart.replotNow();
        const QStringList labels = chart.bottomAxis().tickLabels();
        int widest = 0;
        for (const QString& label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        const int width = chart.plotRect().width();
        EXPECT_LE(labels.size() * widest, width + widest)
            << state << ": " << labels.size() << " labels of " << widest << " px on " << width << " px";
        EXPECT_GE(labels.size(), 1) << state;
    };
    for (double span : {0.0, 1.0, 60.0, 3600.0, 86400.0, 1e6}) {
        for (double step : {0.0, 0.2 * span * kSecond, 0.001 * kSecond}) {
            const std::string what = std::to_string(span) + " s, step " + std::to_string(step / kSecond) + " s";
            CChart chart;
            chart.bottomAxis().setIncrement(step);
            chart.bottomAxis().setRange(kNoon, kNoon + span * kSecond);
            show(chart, 800, 200);
            fits(chart, what);
            chart.bottomAxis().setRange(kNoon, kNoon + 20 * span * kSecond);
            fits(chart, what + ", over a longer recording");
            chart.resize(220, 200);
            QCoreApplication::processEvents();
            fits(chart, what + ", narrow");
            chart.bottomAxis().setIncrement(step);
            fits(chart, what + ", step set anew");
        }
    }
}

// A time axis with a fixed step, as the stacked charts set it (a fifth of the window), over windows
// that start anywhere (a window opened now, or slid to end at the newest sample): its labels count
// from the window's left end, so that end is labelled, the right one too when the window is whole
// steps long, and there are always at least two labels, each telling another time.
TEST_F(ChartTest, AFixedStepTimeAxisLabelsItsLeftEndAndAtLeastTwoTimes) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        double start; // seconds past noon
        double span;  // seconds
        double step;  // seconds
        int width;    // the chart's width
        bool rightEnd;
    };
    const Case cases[] = {
        {1.45, 4, 0.8, 450, true},         {1.45, 4, 0.8, 160, true},     {13.6, 20, 4, 450, true},
        {0.0, 20, 4, 450, true},
        {7.25, 60, 12, 450, true},         {1234.6, 3600, 720, 450, true}, {0.37, 20, 4, 160, false},
        {-0.001, 48.002, 12, 450, true}, // a refilled stack's window, a millisecond beyond whole steps
    };
    const auto text = [](double seconds) {
        const QDateTime wallClock = QDateTime::fromMSecsSinceEpoch(
            qRound64((kNoon - 25569.0) * 86400000.0) + qRound64(std::round(seconds) * 1000.0), Qt::UTC);
        return QLocale().toString(wallClock, CChartAxis::LongTimeFormat());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 s from %2 s on %3 px").arg(c.span).arg(c.start).arg(c.width).toStdString());
        // As a stacked chart: no value axis, the plot a few pixels from the chart's edges.
        CChart chart;
        chart.leftAxis().setVisible(false);
        chart.setMargins(5, 5, 5, 5);
        chart.bottomAxis().setLabelFontSize(8);
        chart.bottomAxis().setIncrement(c.step * kSecond);
        chart.bottomAxis().setRange(kNoon + c.start * kSecond, kNoon + (c.start + c.span) * kSecond);
        show(chart, c.width, 150);
        const QImage image = chart.toImage();
        const QStringList labels = chart.bottomAxis().tickLabels();
        const std::string shown = labels.join('|').toStdString();
        ASSERT_GE(labels.size(), 2) << shown;
        EXPECT_EQ(labels.front().toStdString(), text(c.start).toStdString()) << shown;
        if (c.rightEnd) {
            EXPECT_EQ(labels.back().toStdString(), text(c.start + c.span).toStdString()) << shown;
        }
        for (qsizetype i = 1; i < labels.size(); ++i)
            EXPECT_NE(labels[i], labels[i - 1]) << shown;
        // The end labels are drawn, not left out for the chart's edge: text below either end of the plot.
        const QRect plot = chart.plotRect();
        const auto inkBelow = [&](int x) {
            int n = 0;
            for (int y = plot.bottom() + 4; y < image.height(); ++y)
                n += qGray(image.pixel(x, y)) < 128;
            return n;
        };
        int left = 0;
        int right = 0;
        for (int x = plot.left() - 3; x <= plot.left() + 3; ++x)
            left += inkBelow(x);
        for (int x = plot.right() - 3; x <= plot.right() + 3; ++x)
            right += inkBelow(x);
        EXPECT_GT(left, 0) << "the left end's label is drawn";
        if (c.rightEnd) {
            EXPECT_GT(right, 0) << "the right end's label is drawn";
        }
    }
    QLocale::setDefault(previous);
}

// A value axis with a fixed step keeps its labels apart however low the chart (0 ... 100 in tens).
TEST_F(ChartTest, ValueLabelsWithAFixedStepNeverStackOnALowChart) {
    const int labelHeight = QFontMetrics(QFont()).height();
    for (int height : {60, 90, 300}) {
        SCOPED_TRACE(height);
        CChart chart;
        chart.leftAxis().setRange(0, 100);
        chart.leftAxis().setIncrement(10);
        show(chart, 400, height);
        chart.replotNow();
        const std::vector<double> gaps = LabelGaps(chart.leftAxis());
        ASSERT_FALSE(gaps.empty());
        for (double gap : gaps)
            EXPECT_GT(gap, labelHeight) << "labels overlap";
    }
}

TEST_F(ChartTest, AutomaticAxesFollowTheActiveSeriesAndKeepTheirRangeWhenFixedAgain) {
    CChart chart;
    CChartSeries& flow = chart.addSeries("FlowIst", Qt::red);
    CChartSeries& off = chart.addSeries("Druck", Qt::blue);
    for (double v : {4.0, 2.0, 8.0})
        flow.append(kNoon + v * kSecond, v);
    off.append(kNoon + 100 * kSecond, 1000);
    off.setActive(false);
    CChartAxis& left = chart.leftAxis();
    left.setRange(0, 550);

    left.setScaling(CChartAxis::Scaling::AutomaticMaximum);
    EXPECT_DOUBLE_EQ(left.minimum(), 0);
    EXPECT_DOUBLE_EQ(left.maximum(), 8);
    left.setScaling(CChartAxis::Scaling::Automatic);
    EXPECT_DOUBLE_EQ(left.minimum(), 2);
    EXPECT_DOUBLE_EQ(left.maximum(), 8);
    flow.append(kNoon + 10 * kSecond, 9);
    EXPECT_DOUBLE_EQ(left.maximum(), 9);
    left.setScaling(CChartAxis::Scaling::Fixed);
    flow.append(kNoon + 11 * kSecond, 20);
    EXPECT_DOUBLE_EQ(left.maximum(), 9);

    chart.bottomAxis().setScaling(CChartAxis::Scaling::Automatic);
    EXPECT_DOUBLE_EQ(chart.bottomAxis().minimum(), kNoon + 2 * kSecond);
    EXPECT_DOUBLE_EQ(chart.bottomAxis().maximum(), kNoon + 11 * kSecond);

    // An empty range is kept as set (it is written back into files) but still drawn.
    left.setRange(5, 5);
    EXPECT_DOUBLE_EQ(left.minimum(), 5);
    EXPECT_DOUBLE_EQ(left.maximum(), 5);
    show(chart);
    chart.replotNow();
    EXPECT_LT(left.toPixel(6), left.toPixel(4));
}

TEST_F(ChartTest, TheMouseNearALineReportsThePointUnderItAndLeavingItIsReported) {
    CChart chart;
    chart.addSeries("far", Qt::green).append(kNoon, 90);
    CChartSeries& flow = chart.addSeries("FlowIst", Qt::red);
    for (int i = 0; i < 5; ++i)
        flow.append(kNoon + i * kSecond, i * 10.0);
    chart.bottomAxis().setRange(kNoon, kNoon + 4 * kSecond);
    chart.leftAxis().setRange(0, 100);
    show(chart);
    chart.replotNow();
    QSignalSpy enter(&chart, &CChart::seriesMouseEnter);
    QSignalSpy leave(&chart, &CChart::seriesMouseLeave);
    auto pixelOf = [&](double seconds, double value) {
        return QPoint(qRound(chart.bottomAxis().toPixel(kNoon + seconds * kSecond)),
                      qRound(chart.leftAxis().toPixel(value)));
    };

    const auto hit = chart.pointAt(pixelOf(2, 20) + QPoint(0, 2));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->series, &flow);
    EXPECT_EQ(hit->index, 2u);
    EXPECT_DOUBLE_EQ(hit->y, 20);
    // Between two points the line itself counts; the nearer point is reported.
    const auto between = chart.pointAt(pixelOf(2.8, 28));
    ASSERT_TRUE(between);
    EXPECT_EQ(between->index, 3u);
    EXPECT_FALSE(chart.pointAt(pixelOf(2, 60)));
    flow.setActive(false);
    EXPECT_FALSE(chart.pointAt(pixelOf(2, 20)));
    flow.setActive(true);

    QTest::mouseMove(plotWidget(chart), pixelOf(1, 10));
    QTest::mouseMove(plotWidget(chart), pixelOf(1.1, 11)); // still on the line: no second notice
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).value<CChartSeries*>(), &flow);
    EXPECT_EQ(enter.at(0).at(1).value<std::size_t>(), 1u);
    QTest::mouseMove(plotWidget(chart), pixelOf(1, 60));
    ASSERT_EQ(leave.count(), 1);
    EXPECT_EQ(leave.at(0).at(0).value<CChartSeries*>(), &flow);
}

TEST_F(ChartTest, ADraggableColourLineFollowsTheMouseAndAFixedOneStays) {
    for (bool draggable : {true, false}) {
        SCOPED_TRACE(draggable);
        CChart chart;
        chart.leftAxis().setRange(0, 100);
        CChartColorLine& line = chart.addColorLine();
        line.setAxis(&chart.leftAxis());
        line.setValue(50);
        line.setColor(Qt::red);
        line.setPenStyle(Qt::DashDotLine);
        line.setDraggable(draggable);
        show(chart);
        chart.replotNow();
        QSignalSpy moved(&chart, &CChart::colorLineMoved);
        const int x = chart.plotRect().center().x();
        const int from = qRound(chart.leftAxis().toPixel(50));
        const int to = qRound(chart.leftAxis().toPixel(25));

        QTest::mousePress(plotWidget(chart), Qt::LeftButton, {}, QPoint(x, from + 1));
        QMouseEvent move(QEvent::MouseMove, QPointF(x, to), plotWidget(chart)->mapToGlobal(QPointF(x, to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plotWidget(chart), &move);
        QTest::mouseRelease(plotWidget(chart), Qt::LeftButton, {}, QPoint(x, to));

        EXPECT_EQ(moved.count(), draggable ? 1 : 0);
        EXPECT_NEAR(line.value(), draggable ? 25 : 50, 0.5);
    }
}

} // namespace

namespace {

// The pixel distances between neighbouring tick labels of a value axis whose labels are whole numbers.
std::vector<double> LabelGaps(CChartAxis& axis) {
    std::vector<double> pixels;
    for (const QString& label : axis.tickLabels())
        pixels.push_back(axis.toPixel(label.toDouble()));
    std::vector<double> gaps;
    for (std::size_t i = 1; i < pixels.size(); ++i)
        gaps.push_back(std::abs(pixels[i] - pixels[i - 1]));
    return gaps;
}

} // namespace

TEST_F(ChartTest, ALabelsSeparationKeepsValueLabelsThatFarApartOnAnyHeight) {
    const int labelHeight = QFontMetrics(QFont()).height();
    for (int height : {90, 140, 300}) {
        SCOPED_TRACE(height);
        CChart chart;
        chart.leftAxis().setRange(0, 100);
        show(chart, 400, height);
        chart.toImage();
        const std::vector<double> library = LabelGaps(chart.leftAxis());
        chart.leftAxis().setLabelsSeparation(30);
        chart.toImage();
        const std::vector<double> gaps = LabelGaps(chart.leftAxis());
        ASSERT_FALSE(gaps.empty()) << "two labels at least";
        for (double gap : gaps)
            EXPECT_GE(gap, std::max(30, labelHeight + 2) - 1);
        // Never more labels than the library's own choice.
        EXPECT_LE(gaps.size(), library.size());
        // Without it the labels of a low chart still never overlap.
        for (double gap : library)
            EXPECT_GT(gap, labelHeight);
    }
}

// A range shorter than the readable step its labels' separation asks for (a controller's range of 80
// on a low chart, where the step would be 100) still labels both its ends.
TEST_F(ChartTest, AValueAxisOnALowChartLabelsAtLeastBothEndsOfItsRange) {
    for (double top : {80.0, 100.0, 8.0, 30.0, 45.0}) {
        for (int height : {60, 75, 90}) {
            SCOPED_TRACE(QStringLiteral("0 .. %1 on %2 pixels").arg(top).arg(height).toStdString());
            CChart chart;
            chart.leftAxis().setRange(0, top);
            chart.leftAxis().setLabelsSeparation(30);
            show(chart, 400, height);
            chart.toImage();
            const QStringList labels = chart.leftAxis().tickLabels();
            EXPECT_GE(labels.size(), 2) << labels.join('|').toStdString();
            EXPECT_TRUE(labels.startsWith("0")) << labels.join('|').toStdString();
        }
    }
}

// A legend to be shown draws no box while it has no line: a chart without signals shows none.
TEST_F(ChartTest, ALegendWithoutLinesDrawsNoBox) {
    CChart chart;
    chart.legend().setVisible(true);
    show(chart);
    chart.replotNow();
    EXPECT_TRUE(chart.legend().isVisible());
    EXPECT_FALSE(chart.legend().isDrawn());
    chart.addSeries("FlowIst", Qt::red).append(kNoon, 1);
    chart.replotNow();
    EXPECT_TRUE(chart.legend().isDrawn());
    EXPECT_FALSE(chart.legend().rect().isEmpty());
    chart.removeAllSeries();
    chart.replotNow();
    EXPECT_FALSE(chart.legend().isDrawn());
    chart.legend().setVisible(false);
    chart.addSeries("FlowIst", Qt::red).append(kNoon, 1);
    EXPECT_FALSE(chart.legend().isDrawn());
}

TEST_F(ChartTest, TheLabelsSizeKeepsTheTitleInPlaceWhateverTheLabelsWidthAndTheOffsetMovesTheLines) {
    // The plot's left edge for a left axis over two ranges whose labels differ in width.
    auto plotLefts = [this](int labelsSize) {
        CChart chart;
        chart.leftAxis().setTitle("Flow");
        chart.leftAxis().setLabelsSize(labelsSize);
        chart.leftAxis().setRange(0, 5);
        show(chart, 400, 200);
        chart.toImage();
        const int narrow = chart.plotRect().left();
        chart.leftAxis().setRange(0, 50);
        chart.toImage();
        return std::pair{narrow, chart.plotRect().left()};
    };
    const auto [narrowFree, wideFree] = plotLefts(0);
    EXPECT_LT(narrowFree, wideFree) << "without a room the title follows the labels";
    const auto [narrowKept, wideKept] = plotLefts(25);
    EXPECT_EQ(narrowKept, wideKept);
    EXPECT_GE(narrowKept, narrowFree + 25 - QFontMetrics(QFont()).horizontalAdvance("5"));

    CChart chart;
    chart.rightAxis().setVisible(true);
    CChartAxis& custom = chart.addCustomLeftAxis();
    for (CChartAxis* axis : {&chart.leftAxis(), &chart.rightAxis(), &custom})
        axis->setMinimumOffset(5);
    show(chart);
    chart.toImage();
    const QRect plot = chart.plotRect();
    EXPECT_EQ(chart.leftAxis().linePixel(), plot.left() - 5);
    EXPECT_EQ(chart.rightAxis().linePixel(), plot.right() + 5);
    EXPECT_EQ(custom.linePixel(), plot.left() - 50) << "a custom axis keeps its place";
}

TEST_F(ChartTest, TheCopyHasNoFrameAndTheFrameIsLoweredAfterIt) {
    const QColor shadow(128, 128, 128);
    CChart chart;
    chart.leftAxis().setRange(0, 10);
    show(chart);
    EXPECT_EQ(chart.innerBevel(), CChart::Bevel::None);
    // Pixels of the frame's dark colour along the plot's top edge.
    auto topEdge = [&](const QImage& image) {
        const QRect plot = chart.plotRect();
        int n = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            n += image.pixelColor(x, plot.top()) == shadow;
        return n;
    };
    chart.setInnerBevel(CChart::Bevel::Lowered);
    EXPECT_GT(topEdge(chart.toImage()), chart.plotRect().width() / 2);

    ASSERT_TRUE(chart.copyToClipboard());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(topEdge(copied), 0);
    EXPECT_EQ(chart.innerBevel(), CChart::Bevel::Lowered);
    EXPECT_GT(topEdge(chart.toImage()), chart.plotRect().width() / 2);
}

} // namespace foundation_ui_CChart_test
