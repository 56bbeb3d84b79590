#pragma once
// What the benchmarks of the logger's and the mixer's containers share: a project of eight channels
// filled with a day's samples (one per second) before any view exists, the container over it stacked
// as its tab shows it, and the figures printed: what one round of new samples (one 2035 per channel)
// and one tick refresh (2036) cost, a full refill of every view, a replot of all eight charts
// decimated over the full time axis and in the 20 s window, the bytes each stored sample takes, and
// the longest gap of a 10 ms timer on the user-interface thread while a worker adds 10 samples per
// second to every channel and ticks every 20 ms, as a recording does. Every sample stays stored and
// drawn: the points equal the samples. Arguments: samples per channel (86400), seconds live (5).

#include "bench/ui/BenchTiming.h"
#include "bench/ui/TimerGap.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartSeries.h"
#include "logger/TDataLogValue.h"
#include "logger/TDocLoggerChannel.h"

#include <QApplication>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// What one container's benchmark brings besides its types.
template <class Project, class Channel> struct ContainerBenchSetup {
    const char* program;                  // its name in the usage line
    std::vector<const char*> signalNames; // the first is the flow, the second its set-point
    int chartHeight;                      // of each channel's chart as its tab stacks them
    std::function<void(Project&)> open;   // the project made ready for channels
    // A channel's signals set up as the benchmark shows them (every one in view).
    std::function<void(Channel&)> setUpSignals;
    // Values of a sample beyond the first two signals'.
    std::function<void(TDataLogValue&, long i)> moreValues;
};

namespace container {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.5;
constexpr int kChannels = 8;

inline std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline void Line(const char* what, double value, const char* unit, double goal = 0) {
    if (goal > 0)
        std::printf("%-60s %12.3f %-6s (goal < %g %s: %s)\n", what, value, unit, goal, unit,
                    value < goal ? "met" : "MISSED");
    else
        std::printf("%-60s %12.3f %s\n", what, value, unit);
}

} // namespace container

template <class Project, class Container, class View, class Channel>
int RunContainerBench(int argc, char** argv, const ContainerBenchSetup<Project, Channel>& setup) {
    using namespace container;
    const int kSignals = static_cast<int>(setup.signalNames.size());
    const auto Sample = [&setup](double x, long i, int channel) {
        TDataLogValue sample;
        sample.SetX(x);
        sample.SetY(setup.signalNames[0], FloatToStr(50 + 40 * std::sin(i * 0.001 + channel)));
        sample.SetY(setup.signalNames[1], FloatToStr(50));
        if (setup.moreValues)
            setup.moreValues(sample, i);
        return sample;
    };
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long samples = argc > 1 ? std::atol(argv[1]) : 86400;
    const int liveSeconds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (samples < 2 || liveSeconds < 1) {
        std::fprintf(stderr, "usage: %s [samples per channel >= 2] [seconds >= 1]\n", setup.program);
        return 2;
    }
    QApplication app(argc, argv);
    CreateIDTransformer();

    // ---- The project: eight channels, filled before any view exists.
    Project project;
    if (setup.open)
        setup.open(project);
    std::vector<Channel*> channels;
    for (int c = 0; c < kChannels; ++c) {
        Channel* channel = project.AddChannel(std::to_string(100001 + c));
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        for (const char* name : setup.signalNames)
            channel->AddNewSignal(name);
        setup.setUpSignals(*channel);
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
    Container container;
    container.SetDocument(&project);
    project.AddView(&container);
    container.resize(1200, 18 + kChannels * setup.chartHeight + 35);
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
        for (const View* view : container.ChannelViews())
            made += view->RefillCount();
        return made;
    };
    const auto viewsWithoutRows = [&] {
        for (View* view : container.ChannelViews())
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
        for (View* view : container.ChannelViews())
            view->Chart2->bottomAxis().setRange(from, to);
        return MedianMs(5, [&] {
            for (View* view : container.ChannelViews())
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
        View* view = container.ChannelViews()[c];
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

} // namespace bench
