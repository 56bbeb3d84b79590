// A recording's chart with a million samples of three signals, offscreen: what one sample costs to
// append, what a full refill costs, what a replot costs in a 20 s window and over the whole time axis,
// each with and without per-pixel decimation (the ratio is what the decimation saves), and how many
// bytes the chart holds per point, and what the channel view's table costs: filled with every sample
// and scrolled to its last row (its cell texts are made only for the rows painted), and the whole
// channel view over a channel of the same samples: one refill and one new sample. Samples arrive at
// 10 per second, as a fast recording takes them. Last, the 20 s window replotted over a column whose
// clock was set back one hour in the middle of the table (the end of daylight saving time), which
// must cost what the same window costs without it.
//
// Usage: bench_chart [samples per signal, default 1000000]
// Build it in the release preset for figures worth quoting.

#include "bench/ui/BenchTiming.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartSeries.h"
#include "logger/CChannelTable.h"
#include "logger/TDocDataLogger.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TViewChannelLogger.h"
#include "platform/StableColumn.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

using bench::Clock;
using bench::MedianMs;
using bench::Ms;

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.5; // 15 March 2023, noon
constexpr int kSignals = 3;

// Large blocks are mapped, not taken from the heap's arena: both count, and so do the pages backed
// for the table's columns.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + CStableColumn::BackedBytes();
}

// One key and one value column, drawn by a series without a copy.
using Column = CChartVectorColumn;

void Line(const char* what, double value, const char* unit, double goal = 0) {
    if (goal > 0)
        std::printf("%-52s %12.3f %-6s (goal < %g %s: %s)\n", what, value, unit, goal, unit,
                    value < goal ? "met" : "MISSED");
    else
        std::printf("%-52s %12.3f %s\n", what, value, unit);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long samples = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (samples < 2) {
        std::fprintf(stderr, "usage: bench_chart [samples per signal >= 2]\n");
        return 2;
    }
    QApplication app(argc, argv);

    // The recorded samples as a channel would keep them: time and one value per signal.
    std::vector<double> times(static_cast<std::size_t>(samples));
    std::vector<std::vector<double>> values(kSignals, std::vector<double>(times.size()));
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    double flow = 50;
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = kStart + static_cast<double>(i) * 0.1 * kSecond;
        flow = std::clamp(flow + noise(random), 0.0, 100.0);
        values[0][i] = flow;
        values[1][i] = flow + 3 * noise(random);
        values[2][i] = 22 + 0.2 * noise(random);
    }

    CChart chart;
    chart.resize(1000, 400);
    chart.setMargins(5, 5, 5, 5);
    CChartSeries* series[kSignals] = {&chart.addSeries("FlowIst", Qt::red),
                                      &chart.addSeries("FlowSoll", Qt::blue),
                                      &chart.addSeries("Temperatur", Qt::darkGreen)};
    series[2]->setValueAxis(chart.rightAxis());
    chart.rightAxis().setVisible(true);
    chart.leftAxis().setRange(0, 110);
    chart.rightAxis().setRange(20, 25);
    chart.show();
    QCoreApplication::processEvents();

    std::printf("bench_chart: %ld samples x %d signals, 10 samples per second (%.1f h), chart %dx%d px\n",
                samples, kSignals, static_cast<double>(samples) / 36000.0, chart.width(), chart.height());

    // ---- Appending, as each new sample does: one point per signal, the 20 s window moved on.
    const double window = 20 * kSecond;
    CChartAxis& bottom = chart.bottomAxis();
    const std::size_t heapBefore = HeapInUse();
    const auto appendStart = Clock::now();
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double x = times[i];
        for (int s = 0; s < kSignals; ++s)
            series[s]->append(x, values[static_cast<std::size_t>(s)][i]);
        if (x > bottom.maximum())
            bottom.setRange(x - window, x);
    }
    const double appendMs = Ms(Clock::now() - appendStart);
    const double points = static_cast<double>(samples) * kSignals;
    const double bytesAppended = static_cast<double>(HeapInUse() - heapBefore) / points;
    QCoreApplication::processEvents(); // the one queued replot of the whole burst

    // ---- Replots: the last 20 s and the whole axis, decimated (the default) and not.
    auto setDecimation = [&](bool on) {
        for (CChartSeries* s : series)
            s->setAdaptiveSampling(on);
    };
    auto replot = [&] { chart.replotNow(); };
    bottom.setRange(times.back() - window, times.back());
    const double windowDecimated = MedianMs(15, replot);
    setDecimation(false);
    const double windowPlain = MedianMs(15, replot);
    setDecimation(true);
    bottom.setRange(times.front(), times.back());
    const double fullDecimated = MedianMs(7, replot);
    setDecimation(false);
    const double fullPlain = MedianMs(3, replot);
    setDecimation(true);

    // ---- A live recording: each sample appended and drawn in its own turn of the event loop (on a
    // full chart, in the 20 s window).
    constexpr int kLive = 1000;
    double x = times.back();
    const double liveMs = MedianMs(1, [&] {
        for (int i = 0; i < kLive; ++i) {
            x += 0.1 * kSecond;
            for (CChartSeries* s : series)
                s->append(x, 50);
            bottom.setRange(x - window, x);
            QCoreApplication::processEvents();
        }
    });

    // ---- Refill, as a full update does: clear and add every stored sample.
    std::vector<CChartPoint> buffer;
    const double refillSetMs = MedianMs(3, [&] {
        for (int s = 0; s < kSignals; ++s) {
            buffer.resize(times.size());
            for (std::size_t i = 0; i < times.size(); ++i)
                buffer[i] = {times[i], values[static_cast<std::size_t>(s)][i]};
            series[s]->clear();
            series[s]->setPoints(buffer);
        }
    });
    buffer = {};
    const double refillAppendMs = MedianMs(3, [&] {
        for (int s = 0; s < kSignals; ++s) {
            series[s]->clear();
            for (std::size_t i = 0; i < times.size(); ++i)
                series[s]->append(times[i], values[static_cast<std::size_t>(s)][i]);
        }
    });
    QCoreApplication::processEvents();

    // ---- What a chart refilled from scratch holds (clearing keeps a series' capacity for the next
    // refill, so a fresh chart is measured).
    std::vector<std::vector<CChartPoint>> sets(kSignals, std::vector<CChartPoint>(times.size()));
    for (std::size_t s = 0; s < sets.size(); ++s)
        for (std::size_t i = 0; i < times.size(); ++i)
            sets[s][i] = {times[i], values[s][i]};
    const std::size_t heapFresh = HeapInUse();
    double bytesRefilled = 0;
    {
        CChart fresh;
        for (const auto& set : sets)
            fresh.addSeries("s", Qt::black).setPoints(set);
        bytesRefilled = static_cast<double>(HeapInUse() - heapFresh) / points;
    }

    // ---- A 20 s window over a clock set back one hour in the middle of the table, before the
    // change, in the hour that comes twice, and at the end.
    Column setBack;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double back = i >= times.size() / 2 ? 3600 * kSecond : 0;
        setBack.keys.push_back(times[i] - back);
        setBack.values.push_back(values[0][i]);
    }
    double clockBackMs = 0;
    {
        CChart back;
        back.resize(1000, 400);
        back.leftAxis().setRange(0, 110);
        back.addSeries("FlowIst", Qt::red).drawColumns(setBack, 0, std::nan(""));
        back.show();
        QCoreApplication::processEvents();
        const double middle = setBack.keys[setBack.keys.size() / 2 - 1];
        for (double end : {middle - 3600 * kSecond, middle - 1800 * kSecond, setBack.keys.back()}) {
            back.bottomAxis().setRange(end - window, end);
            clockBackMs = std::max(clockBackMs, MedianMs(15, [&] { back.replotNow(); }));
        }
    }

    std::printf("\n");
    Line("append one sample (3 points, window moved)", appendMs * 1000.0 / static_cast<double>(samples), "us",
         1000.0);
    Line("append one sample and replot it (live, 20 s window)", liveMs * 1000.0 / kLive, "us", 1000.0);
    Line("refill: clear + set all points of 3 series", refillSetMs, "ms");
    Line("refill: clear + append all points of 3 series", refillAppendMs, "ms");
    Line("replot 20 s window, decimated", windowDecimated, "ms", 10);
    Line("replot 20 s window, not decimated", windowPlain, "ms");
    Line("  ratio decimated / not decimated", windowDecimated / windowPlain, "");
    Line("replot 20 s window, clock set back 1 h mid-table", clockBackMs, "ms", 10);
    Line("replot full time axis, decimated", fullDecimated, "ms", 100);
    Line("replot full time axis, not decimated", fullPlain, "ms");
    Line("  ratio decimated / not decimated", fullDecimated / fullPlain, "");
    Line("bytes per point, grown by appending", bytesAppended, "B");
    Line("bytes per point, after a refill", bytesRefilled, "B");

    // ---- The channel view's table over the same samples: filled as a refill fills it, then scrolled
    // from its first row to its last and painted there (as each new sample makes it current).
    const std::size_t heapTable = HeapInUse();
    const auto tableStart = Clock::now();
    CChannelTable rows;
    rows.Reset({"Zeit", "FlowIst", "FlowSoll", "Temperatur"});
    std::vector<double> row(kSignals);
    for (std::size_t i = 0; i < times.size(); ++i) {
        for (int s = 0; s < kSignals; ++s)
            row[static_cast<std::size_t>(s)] = values[static_cast<std::size_t>(s)][i];
        rows.AppendRow(times[i], row);
    }
    TChannelTableModel model;
    model.Replace(std::move(rows));
    QTableView table;
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(18);
    table.horizontalHeader()->setDefaultSectionSize(130);
    table.setModel(&model);
    table.resize(1000, 400);
    table.show();
    QCoreApplication::processEvents();
    table.viewport()->repaint();
    const double tableFillMs = Ms(Clock::now() - tableStart);
    const double tableBytes = static_cast<double>(HeapInUse() - heapTable) / static_cast<double>(samples);
    // Only the scroll to the end and its paint count, not the way back to the top.
    std::vector<double> scrolls;
    for (int run = 0; run < 9; ++run) {
        table.scrollToTop();
        table.viewport()->repaint();
        const auto start = Clock::now();
        table.setCurrentIndex(model.index(model.rowCount() - 1, 0));
        table.scrollToBottom();
        table.viewport()->repaint();
        scrolls.push_back(Ms(Clock::now() - start));
    }
    std::sort(scrolls.begin(), scrolls.end());
    const double scrollMs = scrolls[scrolls.size() / 2];
    // A recording shown as the table: each new row made current (the table follows it) and painted.
    CChannelTable newRow;
    newRow.Reset({"Zeit", "FlowIst", "FlowSoll", "Temperatur"});
    newRow.AppendRow(times.back(), {50, 50, 22});
    const double tableRowMs = MedianMs(1,
                                       [&] {
                                           for (int i = 0; i < 100; ++i) {
                                               model.Append(newRow);
                                               table.setCurrentIndex(model.index(model.rowCount() - 1, 0));
                                               QCoreApplication::processEvents();
                                           }
                                       }) /
                              100.0;

    // ---- The channel chart view over a channel holding the same samples as value texts: one refill
    // (the samples copied, every value converted, the chart's points and the table), then samples
    // added one by one, each drawn in its own turn of the event loop. A view that holds every sample
    // answers a refill from its rows and reads nothing: each refill timed comes to the view just built
    // anew over its channel (as a change of its signals' set-up builds it), which holds no row.
    CreateIDTransformer();
    const char* names[kSignals] = {"FlowIst", "FlowSoll", "Temperatur"};
    TDocDataLogger channel(nullptr, "100001");
    for (const char* name : names)
        channel.AddNewSignal(name);
    for (std::size_t i = 0; i < channel.GetSignalCount(); ++i) {
        TSignalSetup setup = channel.GetSignal(i);
        setup.ShowInView = true;
        channel.SetSignal(i, setup);
    }
    auto addSample = [&](double x, std::size_t i) {
        TDataLogValue sample;
        sample.SetX(x);
        for (int s = 0; s < kSignals; ++s)
            sample.SetY(names[s], FloatToStr(values[static_cast<std::size_t>(s)][i]));
        channel.AddLoggedValue(std::move(sample), false);
    };
    for (std::size_t i = 0; i < times.size(); ++i)
        addSample(times[i], i);
    double viewRefillMs = 0;
    bool viewRead = false;
    double viewLiveUs = 0;
    {
        TViewChannelLogger view;
        view.SetDocument(&channel);
        view.resize(1000, 400);
        view.BuildChart();
        view.show();
        QCoreApplication::processEvents();
        std::size_t refills = 0;
        viewRefillMs = MedianMs(
            3,
            [&] {
                channel.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
                QCoreApplication::processEvents();
            },
            [&] {
                view.BuildChart();
                QCoreApplication::processEvents();
                refills = view.RefillCount();
            });
        viewRead = view.RefillCount() > refills && view.TableModel()->Table().SampleCount() == times.size();
        double xLive = times.back();
        viewLiveUs = MedianMs(1,
                              [&] {
                                  for (int i = 0; i < kLive; ++i) {
                                      xLive += 0.1 * kSecond;
                                      addSample(xLive, static_cast<std::size_t>(i));
                                      QCoreApplication::processEvents();
                                  }
                              }) *
                     1000.0 / kLive;
    }
    channel.ClearValues();
    DestroyIDTransformer();

    Line("table: fill with all samples and paint", tableFillMs, "ms");
    Line("table: scroll to the last row and paint it", scrollMs, "ms");
    Line("table: one new row made current and painted", tableRowMs, "ms");
    Line("table: bytes per sample (time + 3 values)", tableBytes, "B");
    Line("channel view: refill (copy, convert, draw, table)", viewRefillMs, "ms");
    if (!viewRead)
        std::printf("channel view: the refill read no samples: MISSED\n");
    Line("channel view: one new sample drawn and replotted", viewLiveUs, "us", 1000.0);
    return 0;
}
