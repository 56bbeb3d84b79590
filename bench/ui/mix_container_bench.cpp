// The mix container with a day's mix of eight gas channels, offscreen: 8 channels x 2 signals
// x 86 400 samples (24 h at one sample per second), stacked in the scroll box as the mixer tab shows
// them (each chart 111 pixels high). It prints
// what one round of new samples (one 2035 per channel) and one tick refresh (2036) cost, a full
// refill of every view, a replot of all eight charts decimated over the full time axis and in the
// 20 s window, the bytes each stored sample takes, and the longest gap of a 10 ms timer on the
// user-interface thread while a worker adds 10 samples per second to every channel and ticks every
// 20 ms, as a recording does. Every sample stays stored and drawn: the points equal the samples.
//
// Usage: bench_mix_container [samples per channel, default 86400] [seconds of live recording, default 5]
// Build it in the release preset for figures worth quoting.

#include "bench/ui/TimerGap.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartSeries.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewGasChannel.h"
#include "mixer/ui/TViewGasLoggerContainer.h"

#include <QApplication>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.5;
constexpr int kChannels = 8;
constexpr int kSignals = 2;
const char* const kNames[kSignals] = {"FlowIst", "FlowSoll"};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The median of a few runs of f, in milliseconds; `before` runs ahead of each, untimed.
double MedianMs(int runs, const std::function<void()>& f, const std::function<void()>& before = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        const auto start = Clock::now();
        f();
        times.push_back(Ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Line(const char* what, double value, const char* unit, double goal = 0) {
    if (goal > 0)
        std::printf("%-60s %12.3f %-6s (goal < %g %s: %s)\n", what, value, unit, goal, unit,
                    value < goal ? "met" : "MISSED");
    else
        std::printf("%-60s %12.3f %s\n", what, value, unit);
}

TDataLogValue Sample(double x, long i, int channel) {
    TDataLogValue sample;
    sample.SetX(x);
    sample.SetY(kNames[0], FloatToStr(50 + 40 * std::sin(i * 0.001 + channel)));
    sample.SetY(kNames[1], FloatToStr(50));
    return sample;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long samples = argc > 1 ? std::atol(argv[1]) : 86400;
    const int liveSeconds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (samples < 2 || liveSeconds < 1) {
        std::fprintf(stderr, "usage: bench_mix_container [samples per channel >= 2] [seconds >= 1]\n");
        return 2;
    }
    QApplication app(argc, argv);
    CreateIDTransformer();

    // ---- The project: eight gas channels of two signals, filled before any view exists.
    TMixDocProject project;
    project.Open("");
    std::vector<TDocGasLogger*> channels;
    for (int c = 0; c < kChannels; ++c) {
        TDocGasLogger* channel = project.AddChannel(std::to_string(100001 + c));
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        for (const char* name : kNames)
            channel->AddNewSignal(name);
        const TGasMixSetups setups = channel->GetSignals();
        for (std::size_t i = 0; i < setups.size(); ++i) {
            TGasMixSetup setup = setups[i];
            setup.ShowInView = true;
            setup.Percentage = setup.SignalName == "FlowSoll" ? 100.0 / kChannels : 0.0;
            channel->SetSignal(i, setup);
        }
        channels.push_back(channel);
    }
    const double window = project.GetPropertyDouble("MaxXAxis");
    const std::size_t heapBefore = HeapInUse();
    for (long i = 0; i < samples; ++i)
        for (int c = 0; c < kChannels; ++c)
            channels[static_cast<std::size_t>(c)]->AddLoggedValue(Sample(kStart + i * kSecond, i, c), false);
    const double storeBytes =
        static_cast<double>(HeapInUse() - heapBefore) / static_cast<double>(samples * kChannels);

    // ---- The container over it.
    const std::size_t heapViews = HeapInUse();
    TViewGasLoggerContainer container;
    container.SetDocument(&project);
    project.AddView(&container);
    container.resize(1200, 18 + 8 * 111 + 35);
    container.show();
    container.UpdateLanguage();
    const auto buildStart = Clock::now();
    container.RebuildChannelViews();
    QCoreApplication::processEvents();
    const double buildMs = Ms(Clock::now() - buildStart);
    const double viewBytes =
        static_cast<double>(HeapInUse() - heapViews) / static_cast<double>(samples * kChannels);

    // A view that holds every sample of its channel answers a refill from its rows and reads nothing:
    // each full refill timed comes to views just built anew over their channels (as a change of their
    // signals' set-up builds them), which hold no row, so every view reads every sample.
    std::size_t refills = 0;
    const auto refillsMade = [&] {
        std::size_t made = 0;
        for (const TViewGasChannel* view : container.ChannelViews())
            made += view->RefillCount();
        return made;
    };
    const auto viewsWithoutRows = [&] {
        for (TViewGasChannel* view : container.ChannelViews())
            view->BuildChart();
        QCoreApplication::processEvents();
        refills = refillsMade();
    };
    bool refillsRead = true;
    const double refillMs = MedianMs(
        3,
        [&] {
            container.UpdateView();
            refillsRead = refillsRead && refillsMade() - refills == container.ChannelViews().size();
        },
        viewsWithoutRows);
    const double refillReplotMs = MedianMs(
        1,
        [&] {
            container.UpdateView();
            QCoreApplication::processEvents();
            refillsRead = refillsRead && refillsMade() - refills == container.ChannelViews().size();
        },
        viewsWithoutRows);

    // Replots of all eight charts, decimated per pixel: the full time axis and the 20 s window.
    const double last = kStart + (samples - 1) * kSecond;
    auto replotAll = [&](double from, double to) {
        for (TViewGasChannel* view : container.ChannelViews())
            view->Chart2->bottomAxis().setRange(from, to);
        return MedianMs(5, [&] {
            for (TViewGasChannel* view : container.ChannelViews())
                view->Chart2->replotNow();
        });
    };
    const double fullReplotMs = replotAll(kStart, last);
    const double windowReplotMs = replotAll(last - window, last);

    // One round of new samples: one per channel, each announced (2035) to its views, then the tick
    // (2036) the worker sends after the pass. The charts replot later, queued.
    long next = samples;
    auto round = [&] {
        const double x = kStart + next * kSecond;
        for (int c = 0; c < kChannels; ++c)
            channels[static_cast<std::size_t>(c)]->AddLoggedValue(Sample(x, next, c), false);
        ++next;
    };
    const double roundMs = MedianMs(21, round);
    const double tickMs = MedianMs(21, [&] { project.UpdateAllViews(WM_DOC_TICK, false, nullptr); });
    const double roundTickMs = MedianMs(21, [&] {
        round();
        project.UpdateAllViews(WM_DOC_TICK, false, nullptr);
    });
    QCoreApplication::processEvents();

    // ---- Live: a worker adds 10 samples per second to every channel and ticks every 20 ms, while a
    // 10 ms timer on the user-interface thread measures its longest gap.
    const qint64 longestGap = LongestTimerGap(
        liveSeconds,
        [&] {
            const long i = next++;
            for (int c = 0; c < kChannels; ++c)
                channels[static_cast<std::size_t>(c)]->AddLoggedValue(Sample(kStart + i * kSecond, i, c),
                                                                      false);
        },
        [&] { project.UpdateAllViews(WM_DOC_TICK, false, nullptr); });

    // Every sample is stored and drawn.
    bool allDrawn = true;
    std::size_t points = 0;
    std::size_t stored = 0;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        TViewGasChannel* view = container.ChannelViews()[c];
        stored += channels[c]->GetValueCount() * kSignals;
        for (int s = 0; s < kSignals; ++s) {
            points += view->Chart2->series(s).count();
            allDrawn = allDrawn && view->Chart2->series(s).count() == channels[c]->GetValueCount();
        }
    }

    std::printf("%d channels x %d signals x %ld samples, %d s live\n", kChannels, kSignals, samples,
                liveSeconds);
    Line("build: every channel view made, laid out and refilled", buildMs, "ms");
    Line("one round: a new sample in each of the 8 views (2035)", roundMs, "ms", 5.0);
    Line("one tick refresh (2036)", tickMs, "ms");
    Line("one round and its tick", roundTickMs, "ms", 5.0);
    Line("full refill of all views (2024)", refillMs, "ms");
    Line("full refill of all views and their replots", refillReplotMs, "ms");
    if (!refillsRead)
        std::printf("%-60s MISSED\n", "a full refill that read no samples");
    Line("replot of all 8 charts, full time axis, decimated", fullReplotMs, "ms", 100.0);
    Line("replot of all 8 charts, 20 s window", windowReplotMs, "ms", 100.0);
    Line("bytes per stored sample (the channel's own list)", storeBytes, "B");
    Line("bytes per stored sample (chart points and table)", viewBytes, "B");
    Line("longest gap of a 10 ms timer while recording", static_cast<double>(longestGap), "ms", 50.0);
    std::printf("%-60s %12zu of %zu (%s)\n", "points drawn of values stored", points, stored,
                allDrawn ? "all" : "MISSING");

    container.hide();
    project.DetachView(&container);
    DestroyIDTransformer();
    return allDrawn ? 0 : 1;
}
