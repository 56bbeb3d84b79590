// Long recordings: what one stored sample costs, what appending, a refill and reopening a saved
// project cost per sample, what a key typed into the reopened channel's table, its copy to the
// clipboard and another channel's failure beside it cost, how long a 10 ms timer waits while eight
// channels record, and how the settings file and production data readers grow with their size. Each figure stands beside its goal
// with "met" or "MISSED".
//
// Usage: bench_recording [samples for the refill and the reopen, default 1000000]
// Build it in the release preset for figures worth quoting.

#include "Justierung/DatFile.h"
#include "bench/ui/BenchTiming.h"
#include "bench/ui/TimerGap.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CRowTableView.h"
#include "foundation/ui/LanguageDates.h"
#include "logger/CChannelTable.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TChannelTableModel.h"
#include "logger/ui/TDataloggerFrame.h"
#include "logger/ui/TViewChannel.h"
#include "logger/ui/TViewChannelLogger.h"
#include "logger/ui/TViewLoggerContainer.h"
#include "platform/IniFile.h"
#include "platform/ProfileFile.h"
#include "platform/StableColumn.h"
#include "shell/ui/QtScreenServices.h"
#include "tests/support/CountedHeap.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Ms;

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 45000.5;

// The CPU time of the calling thread (user and system, page faults included), in ms: on a machine
// busy with other work the wall-clock figures also hold the time the thread waited for a processor.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The pages the calling thread took fresh from the kernel so far (minor page faults).
long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The system part of the calling thread's CPU time (the kernel's work for it: fresh pages), in ms.
double ThreadSystemMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
}

// The CPU time of the last TimeMs.
double lastCpuMs = 0.0;

double TimeMs(const std::function<void()>& f) {
    const double cpuStart = ThreadCpuMs();
    const auto start = Clock::now();
    f();
    const double ms = Ms(Clock::now() - start);
    lastCpuMs = ThreadCpuMs() - cpuStart;
    return ms;
}

// A figure with an upper goal ("at most" when inclusive, else "under").
void Goal(const std::string& what, double value, const char* unit, double goal, bool inclusive = false) {
    const bool met = inclusive ? value <= goal : value < goal;
    std::printf("%-58s %12.3f %-3s (goal %s %g %s: %s)\n", what.c_str(), value, unit, inclusive ? "<=" : "<", goal,
                unit, met ? "met" : "MISSED");
}

void Figure(const std::string& what, double value, const char* unit) {
    std::printf("%-58s %12.3f %s\n", what.c_str(), value, unit);
}

std::string SignalName(int s) {
    return "Signal" + std::to_string(s + 1);
}

// A channel of `count` signals, every one shown.
TDocDataLogger* AddChannel(TDocDataLoggerProject& project, const std::string& serial, int count) {
    TDocDataLogger* channel = project.AddChannel(serial);
    channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    for (int s = 0; s < count; ++s)
        channel->AddNewSignal(SignalName(s));
    for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
        TSignalSetup setup = channel->GetSignal(i);
        setup.ShowInView = true;
        channel->SetSignal(i, setup);
    }
    return channel;
}

// Values as sampling stores them: the instrument's texts of changing numbers.
TDataLogValue Sample(long i, int count, int channel = 0) {
    TDataLogValue sample;
    sample.SetX(kStart + static_cast<double>(i) * kSecond);
    for (int s = 0; s < count; ++s)
        sample.SetY(SignalName(s), FloatToStr(50 + 40 * std::sin(static_cast<double>(i) * 0.001 + s + channel)));
    return sample;
}

// ---- the store and appending
void StoreFigures(const fs::path& folder) {
    constexpr long kSamples = 200000;
    for (const int k : {1, 5, 10}) {
        TDocDataLoggerProject project;
        project.SetLogFolder(folder);
        TDocDataLogger* channel = AddChannel(project, "20000" + std::to_string(k), k);
        std::vector<TDataLogValue> samples;
        samples.reserve(kSamples);
        for (long i = 0; i < kSamples; ++i)
            samples.push_back(Sample(i, k));
        const std::size_t heapBefore = testsupport::HeapInUse();
        const double appendMs = TimeMs([&] {
            for (const TDataLogValue& sample : samples)
                channel->AddLoggedValue(sample, false);
        });
        const double bytes = static_cast<double>(testsupport::HeapInUse() - heapBefore) / kSamples;
        Goal("bytes per stored sample, k = " + std::to_string(k), bytes, "B", 16.0 + 8.0 * k, true);
        Figure("  append per sample, no log line", appendMs * 1000.0 / kSamples, "us");
        channel->ClearValues();
        channel->WriteLogHeader();
        constexpr long kLogged = 20000;
        const double loggedMs = TimeMs([&] {
            for (long i = 0; i < kLogged; ++i)
                channel->AddLoggedValue(samples[static_cast<std::size_t>(i)], true);
        });
        Figure("  append per sample with its log line", loggedMs * 1000.0 / kLogged, "us");
    }
}

// A first-series float register's text, as the protocol gives it (7 significant digits, the exponent
// form at or above 10^7 and below 10^-5, its exponent in three digits: "6.999995E007", "7.798556E-007").
std::string InstrumentText(double value) {
    return FloatToStrF(static_cast<float>(value), TFloatFormat::General, 7, 3);
}

// Sample i of three instrument texts: a totaliser past 10^7, then two values that are either small
// flows near zero (exponent form) or ordinary readings (plain decimals).
TDataLogValue InstrumentSample(long i, bool allExponent) {
    const double t = static_cast<double>(i);
    TDataLogValue sample;
    sample.SetX(kStart + t * kSecond);
    sample.SetY(SignalName(0), InstrumentText(1.2e7 + t * 0.37));
    if (allExponent) {
        sample.SetY(SignalName(1), InstrumentText(7.5e-7 + 5e-7 * std::sin(t * 0.001)));
        sample.SetY(SignalName(2), InstrumentText(-1.5e-6 + 1e-6 * std::cos(t * 0.0007)));
    } else {
        sample.SetY(SignalName(1), InstrumentText(50 + 40 * std::sin(t * 0.001)));
        sample.SetY(SignalName(2), InstrumentText(21.5 + std::cos(t * 0.0007)));
    }
    return sample;
}

// A million samples of instrument texts appended one by one through the channel (its lock, the views'
// message): the heap they hold per sample, and the longest single append.
void InstrumentTextFigures(const fs::path& folder) {
    constexpr long kSamples = 1000000;
    std::printf("Instrument texts (first-series floats, 3 values, %ld samples appended one by one):\n", kSamples);
    for (const bool allExponent : {false, true}) {
        TDocDataLoggerProject project;
        project.SetLogFolder(folder);
        TDocDataLogger* channel = AddChannel(project, allExponent ? "200101" : "200102", 3);
        const std::size_t heapBefore = testsupport::HeapInUse();
        Clock::duration longest{};
        double longestCpu = 0.0;
        for (long i = 0; i < kSamples; ++i) {
            TDataLogValue sample = InstrumentSample(i, allExponent);
            const double cpuStart = ThreadCpuMs();
            const auto start = Clock::now();
            channel->AddLoggedValue(std::move(sample), false);
            longest = std::max(longest, Clock::now() - start);
            longestCpu = std::max(longestCpu, ThreadCpuMs() - cpuStart);
        }
        const double bytes = static_cast<double>(testsupport::HeapInUse() - heapBefore) / kSamples;
        const std::string what = allExponent ? "all three in exponent form" : "a totaliser past 10^7";
        Goal("bytes per stored sample, " + what, bytes, "B", 16.0 + 8.0 * 3, true);
        Goal("  longest single append", Ms(longest), "ms", 5.0, true);
        Figure("  longest single append, CPU time of the thread", longestCpu, "ms");
    }
}

// ---- the refill of a channel view
// The first refill runs before any other figure of the program, in a heap that nothing freed yet: what
// a user meets when the first channel is shown after the program started. A repeated refill, in a heap
// the first one left, is printed beside it.
// The goal is on the clock the user waits by; the thread's CPU time stands beneath it. On a quiet
// machine the two agree (75-85 ms per million samples, first and repeated alike). On a loaded one the
// refill, a single burst of work on one thread, waits for a core: with 24 busy threads on 8 cores the
// first refill took 177-230 ms by the clock for 89-115 ms of CPU time, the repeated one the same. The
// process does nothing else around the refill that a fresh probe would not; a miss with a CPU time
// under the goal is the machine's load, which the line "waiting for a core" shows.
// A view that holds every sample of its channel answers a refill from the rows it holds and reads
// nothing, so each refill timed here comes to a view just built anew over its channel (as a change
// of its signals' set-up builds it), which holds no row: it reads every sample.
void RefillFigures(long samples) {
    TDocDataLoggerProject project;
    TDocDataLogger* channel = AddChannel(project, "300001", 3);
    for (long i = 0; i < samples; ++i)
        channel->AddLoggedValue(Sample(i, 3), false);
    TViewChannelLogger view;
    view.SetDocument(channel);
    view.resize(1000, 400);
    view.BuildChart();
    view.show();
    QCoreApplication::processEvents();
    const auto refill = [&] {
        view.BuildChart();
        QCoreApplication::processEvents();
        const std::size_t refills = view.RefillCount();
        const double ms = TimeMs([&] {
                              channel->UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
                              QCoreApplication::processEvents();
                          }) *
                          1e6 / static_cast<double>(samples);
        if (view.RefillCount() == refills ||
            view.TableModel()->Table().SampleCount() != static_cast<std::size_t>(samples))
            std::printf("  the refill read no samples: MISSED\n");
        return ms;
    };
    std::printf("Refill of a channel view (TViewChannelLogger, 3 signals, %ld samples), first in a fresh process:\n",
                samples);
    const double perMillion = 1e6 / static_cast<double>(samples);
    const auto figures = [&](const std::string& what, bool goal) {
        const double ms = refill();
        if (goal)
            Goal(what, ms, "ms", 150.0, true);
        else
            Figure(what, ms, "ms");
        Figure("    its CPU time of the thread", lastCpuMs * perMillion, "ms");
        Figure("    waiting for a core", std::max(0.0, ms - lastCpuMs * perMillion), "ms");
    };
    figures("  first refill, ms per million samples", true);
    figures("  repeated refill, ms per million samples", false);
    view.SetDocument(nullptr);
}

// ---- the channel view's table growing
// The worst single new row of the table model (TChannelTableModel::Append with one row, as a new
// sample is drawn), over `samples` rows: after a refill of them, across the end of the room a refill
// used to leave them (an eighth); and in a table that grows row by row from nothing to them, through
// every growth. No row may pay for the table's size: the worst row after a refill is judged by its CPU
// time against the same model's after a refill of 100000 rows, refilled as often as it takes to append
// as many rows (the worst of many rows is worse than the worst of few on any machine). The table is
// shown, as when the user watches the rows come in: its view takes every new row.
void TableGrowthFigures(long samples) {
    const std::vector<std::string> headers{"Zeit", SignalName(0), SignalName(1), SignalName(2)};
    const auto row = [&](long i) {
        CChannelTable one;
        one.Reset(headers);
        const double t = static_cast<double>(i);
        one.AppendRow(kStart + t * kSecond, {50 + 40 * std::sin(t * 0.001), 21.5 + std::cos(t), t});
        return one;
    };
    // The worst row, and the worst of the rows that took no fresh page from the kernel: a row that
    // reaches a page its columns never used pays the kernel for it, whatever the table's size.
    struct Worst {
        double ms = 0.0;
        double cpu = 0.0;
        long faults = 0;
        double withoutFaultMs = 0.0;
        double withoutFaultCpu = 0.0;
        long withoutFaultRow = -1;
    };
    const auto worstOf = [&](TChannelTableModel& model, long from, long to) {
        Worst worst;
        for (long i = from; i < to; ++i) {
            const CChannelTable one = row(i);
            const long faultsStart = ThreadPageFaults();
            const double cpuStart = ThreadCpuMs();
            const auto start = Clock::now();
            model.Append(one);
            const double ms = Ms(Clock::now() - start);
            const double cpu = ThreadCpuMs() - cpuStart;
            const long faults = ThreadPageFaults() - faultsStart;
            if (ms > worst.ms) {
                worst.ms = ms;
                worst.cpu = cpu;
                worst.faults = faults;
            }
            if (faults == 0) {
                worst.withoutFaultMs = std::max(worst.withoutFaultMs, ms);
                if (cpu > worst.withoutFaultCpu) {
                    worst.withoutFaultCpu = cpu;
                    worst.withoutFaultRow = i;
                }
            }
            // The program's event loop turns between two samples (they arrive as queued calls): what
            // the shown table posts for a row (its repaint) is handled there, not left to pile up.
            // Here it turns every so many rows, outside the times taken.
            if ((i & 4095) == 0)
                QCoreApplication::processEvents();
        }
        return worst;
    };
    const auto report = [](const std::string& what, const Worst& worst) {
        Goal(what, worst.ms, "ms", 5.0, true);
        Figure("    its CPU time of the thread", worst.cpu, "ms");
        Figure("    fresh pages it took from the kernel", static_cast<double>(worst.faults), "");
        Goal("    worst row that took no fresh page", worst.withoutFaultMs, "ms", 5.0, true);
    };
    // A table of `rows` refilled and shown, then the rows past an eighth more appended one by one.
    const auto afterARefill = [&](long rows) {
        TChannelTableModel model;
        model.Reset(headers);
        CStableColumn times;
        std::vector<CStableColumn> values(3);
        times.reserve(static_cast<std::size_t>(rows));
        for (CStableColumn& column : values)
            column.reserve(static_cast<std::size_t>(rows));
        for (long i = 0; i < rows; ++i) {
            const CChannelTable one = row(i);
            times.push_back(one.Time(0));
            for (std::size_t c = 0; c < 3; ++c)
                values[c].push_back(one.Value(c, 0));
        }
        CChannelTable table;
        table.Reset(headers);
        table.AppendColumns(std::move(times), std::move(values));
        model.Replace(std::move(table));
        CRowTableView shown;
        shown.resize(600, 400);
        shown.setModel(&model);
        shown.show();
        QCoreApplication::processEvents();
        return worstOf(model, rows, rows + rows / 8 + 8192);
    };
    std::printf("The channel view's table growing one row at a time (%ld rows, 3 values):\n", samples);
    {
        const Worst worst = afterARefill(samples);
        Figure("  worst single row after a refill, past an eighth more", worst.ms, "ms");
        Figure("    its CPU time of the thread", worst.cpu, "ms");
        Figure("    fresh pages it took from the kernel", static_cast<double>(worst.faults), "");
        Figure("    worst row that took no fresh page", worst.withoutFaultMs, "ms");
        Figure("    worst CPU time of a row that took no fresh page", worst.withoutFaultCpu, "ms");
        Figure("      at row", static_cast<double>(worst.withoutFaultRow), "");
        // The kernel's NUMA balancing changes the protection of a process's pages in the thread that
        // runs, a few hundred megabytes at a time; the columns' ranges are kept out of it. Where it is
        // on, a row that pays for a large table points at memory that is not.
        {
            int balancing = -1;
            std::ifstream("/proc/sys/kernel/numa_balancing") >> balancing;
            Figure("    the kernel's NUMA balancing (0 off, -1 unknown)", balancing, "");
        }
        constexpr long kReferenceRows = 100000;
        const long appended = samples / 8 + 8192;
        const long refills = std::max(1L, (appended + kReferenceRows / 8 + 8192 - 1) / (kReferenceRows / 8 + 8192));
        Worst reference;
        for (long k = 0; k < refills; ++k)
            reference.withoutFaultCpu = std::max(reference.withoutFaultCpu, afterARefill(kReferenceRows).withoutFaultCpu);
        Figure("  reference: the same after " + std::to_string(refills) + " refills of " +
                   std::to_string(kReferenceRows) + " rows",
               reference.withoutFaultCpu, "ms");
        Goal("  its worst row's CPU time (no fresh page) over the reference's",
             worst.withoutFaultCpu / std::max(reference.withoutFaultCpu, 1e-6), "", 3.0, true);
    }
    {
        TChannelTableModel model;
        model.Reset(headers);
        CRowTableView shown;
        shown.resize(600, 400);
        shown.setModel(&model);
        shown.show();
        QCoreApplication::processEvents();
        report("  worst single row growing from nothing", worstOf(model, 0, samples));
    }
    // The machine's own stalls, for comparison: as many pages as the table's four columns take for the
    // rows above, each written once (the worst fresh page); then, as many times as rows were appended
    // above, four numbers written into those pages, now held (no work that could take long: its worst
    // is what the machine stalls a thread for, once in so many tries).
    {
        const std::size_t pages = static_cast<std::size_t>(samples) * 4 * sizeof(double) / 4096 + 1;
        const std::size_t bytes = pages * 4096;
        void* range = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range != MAP_FAILED) {
            auto* cells = static_cast<volatile double*>(range);
            Clock::duration worst{};
            for (std::size_t p = 0; p < pages; ++p) {
                const auto start = Clock::now();
                cells[p * 512] = 1.0;
                worst = std::max(worst, Clock::now() - start);
            }
            Figure("  reference: worst single write to a fresh page (" + std::to_string(pages) + " pages)", Ms(worst),
                   "ms");
            worst = {};
            const std::size_t quarter = pages * 512 / 4;
            const std::size_t tries = static_cast<std::size_t>(samples + samples / 8 + 8192);
            for (std::size_t i = 0; i < tries; ++i) {
                const std::size_t at = i % quarter;
                const auto start = Clock::now();
                for (std::size_t c = 0; c < 4; ++c)
                    cells[c * quarter + at] = static_cast<double>(i);
                worst = std::max(worst, Clock::now() - start);
            }
            Figure("  reference: worst of " + std::to_string(tries) + " writes of four held numbers", Ms(worst), "ms");
            munmap(range, bytes);
        }
    }
}

// ---- reopening a saved project
// The saved project's signals, as a recording of one instrument of 100 ln/min leaves them: signal ids
// the program knows, a colour each, and the value axes the channel chart wrote back before the
// project was saved (the range's maximum and 10 % above it). Without them a reopened chart would
// take the axes from the dictionary (a flow's range is the instrument's, so -1 .. 1 while it is
// absent) and draw the lines in no colour.
struct SavedSignal {
    const char* name;
    std::int32_t colour;
    double scaleMax;
    const char* unit;
};
constexpr SavedSignal kSavedSignals[] = {
    {"FlowIst", 0x0000FF, 110.0, "ln/min"},
    {"FlowSoll", 0x008000, 110.0, "ln/min"},
    {"Temperatur", 0xFF0000, 66.0, "\u00B0C"},
};

// Sample i of the saved project: the flows between 10 and 90 ln/min, the temperature about 21.5 degrees.
TDataLogValue SavedSample(long i) {
    TDataLogValue sample;
    sample.SetX(kStart + static_cast<double>(i) * kSecond);
    const double t = static_cast<double>(i) * 0.001;
    sample.SetY(kSavedSignals[0].name, FloatToStr(50 + 40 * std::sin(t)));
    sample.SetY(kSavedSignals[1].name, FloatToStr(50 + 40 * std::sin(t + 1)));
    sample.SetY(kSavedSignals[2].name, FloatToStr(21.5 + 1.5 * std::sin(t + 2)));
    return sample;
}

// A saved project of one channel with three shown signals and `lines` samples; with clockBack the
// clock goes back one hour at the middle sample, as it does at the end of summer time. Its settings
// are a new project's (a 20 s time window, a sample a second).
void WriteProject(const fs::path& folder, const fs::path& file, long lines, bool clockBack) {
    TDocDataLoggerProject project;
    // A new project, as the program makes one when it opens no file.
    project.Open(std::string());
    project.SetPropertyByName("SampleRate", kSecond);
    project.SetLogFolder(folder / "write");
    fs::create_directories(folder / "write");
    TDocDataLogger* channel = project.AddChannel("400001");
    channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    for (const SavedSignal& saved : kSavedSignals)
        channel->AddNewSignal(saved.name);
    for (std::size_t i = 0; i < channel->GetSignalCount(); ++i) {
        TSignalSetup setup = channel->GetSignal(i);
        for (const SavedSignal& saved : kSavedSignals)
            if (setup.SignalName == saved.name) {
                setup.ShowInView = true;
                setup.Color = saved.colour;
                setup.ScaleYMin = 0.0;
                setup.ScaleYMax = saved.scaleMax;
                setup.ScaleYUnit = saved.unit;
            }
        channel->SetSignal(i, setup);
    }
    channel->WriteLogHeader();
    // The log file the project copies: written in one go, as a recording would have left it: the
    // time, then each signal's value and each action column (empty here), each followed by a TAB and
    // a blank, so that every line has the fields its header names.
    {
        std::ofstream log(channel->GetLogFilePath(), std::ios::binary | std::ios::app);
        for (long i = 0; i < lines; ++i) {
            TDataLogValue sample = SavedSample(i);
            const double back = clockBack && i >= lines / 2 ? 1.0 / 24 : 0.0;
            std::string line = FloatToStr(sample.GetX() - back) + "\t";
            for (std::size_t s = 0; s < channel->GetSignalCount(); ++s)
                line += sample.GetValueAsString(channel->GetSignal(s).SignalName) + "\t ";
            for (std::size_t a = 0; a < channel->GetActionCount(); ++a)
                line += "\t ";
            log << line << "\r\n";
        }
    }
    // Saved as the program saves it: CR LF line ends, the unit's degree sign in the file's 8-bit code.
    if (!project.SaveAs(fs::absolute(file).string()))
        throw std::runtime_error("cannot write " + file.string());
}

// The channel view's own chart (its column plot over the table's columns) replotted now, in the 20 s
// window at the end and over the whole time axis: the median of several.
void ReplotFigures(TViewChannel& view, const std::string& what) {
    CChart& chart = *view.Chart2;
    CChartAxis& bottom = chart.bottomAxis();
    const CChannelTable& table = view.TableModel()->Table();
    if (table.SampleCount() == 0)
        return;
    const double minimum = bottom.minimum();
    const double maximum = bottom.maximum();
    const double last = table.Time(table.SampleCount() - 1);
    const auto median = [&](int runs) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(TimeMs([&] { chart.replotNow(); }));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    bottom.setRange(last - 20 * kSecond, last);
    Goal("  " + what + ": replot, 20 s window", median(15), "ms", 10.0);
    const auto [earliest, latest] = std::minmax_element(table.Times().begin(), table.Times().end());
    bottom.setRange(*earliest, *latest);
    Goal("  " + what + ": replot, whole time axis", median(5), "ms", 20.0);
    bottom.setRange(minimum, maximum);
}

// Through the logger tab (TDataloggerFrame::OpenFile, what Open does once the file is chosen): its
// container and the channels' views are attached while the file is read, as for a user. The tab is a
// fresh one, so nothing it held before is given back during the open. Every heap block is counted
// where it passes (testsupport::CountedHeap, which in this build replaces malloc itself, so Qt's blocks
// count too): the peak is what the open added at its highest, against what it added and kept.
struct Reopened {
    double ms = 0.0;
    double cpuMs = 0.0;
    double peakOverAfter = 0.0;
    double kept = 0.0; // bytes
    std::size_t read = 0;
};

Reopened ReopenThroughTheTab(TDataloggerFrame& frame, const fs::path& file) {
    Reopened r;
    QCoreApplication::processEvents();
    const long long before = testsupport::CountedHeap::live.load();
    testsupport::CountedHeap::Restart();
    r.ms = TimeMs([&] {
        frame.OpenFile(file.string());
        QCoreApplication::processEvents();
    });
    r.cpuMs = lastCpuMs;
    r.kept = static_cast<double>(testsupport::CountedHeap::live.load() - before);
    r.peakOverAfter = static_cast<double>(testsupport::CountedHeap::peak.load() - before) / r.kept;
    if (TDocDataLogger* channel = frame.Project()->GetChannelBySerial("400001"))
        r.read = channel->GetValueCount();
    return r;
}

// The first and the tenth sample after a refill (what a resume after a pause does), each drawn and
// replotted: the first must not pay for growing the whole table. Three refills, each followed by ten
// samples; the medians stand for them, as one first sample alone varies by a tenth of a millisecond.
// Before each refill a sample is added that the views do not hear of (as a project's reader adds its
// samples): a view holding every sample would answer the refill from its rows and read nothing.
void NewSamplesAfterARefill(TDataloggerFrame& frame, long lines) {
    TDocDataLoggerProject& project = *frame.Project();
    TDocDataLogger* channel = project.GetChannelBySerial("400001");
    if (!channel || frame.Container()->ChannelViews().empty())
        return;
    const TViewChannel& view = *frame.Container()->ChannelViews()[0];
    bool read = true;
    std::vector<double> firsts;
    std::vector<double> tenths;
    std::vector<double> ratios;
    long next = lines;
    for (int refill = 0; refill < 3; ++refill) {
        {
            TDocLoggerChannel::CBulkAppend unheard(*channel);
            channel->AddLoggedValue(SavedSample(next++), false);
        }
        const std::size_t refills = view.RefillCount();
        project.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
        QCoreApplication::processEvents();
        read = read && view.RefillCount() > refills;
        std::vector<double> ms;
        for (long k = 0; k < 10; ++k, ++next)
            ms.push_back(TimeMs([&] {
                channel->AddLoggedValue(SavedSample(next), false);
                QCoreApplication::processEvents();
            }));
        firsts.push_back(ms.front());
        tenths.push_back(ms.back());
        ratios.push_back(ms.front() / ms.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("New samples after a refill of %ld samples (the tab's channel view, drawn and replotted; "
                "medians of three refills):\n",
                lines);
    Goal("  first new sample", median(firsts), "ms", 5.0, true);
    Figure("  tenth new sample", median(tenths), "ms");
    Goal("  first over tenth", median(ratios), "", 5.0, true);
    if (!read)
        std::printf("  a refill read no samples: MISSED\n");
}

// A key typed into the channel's table, shown over every row, after a click on a row in view, as a
// user types by mistake: a letter no cell starts with. The key must not cost what a walk over every
// row costs.
void TableKeyFigure(TViewChannel& view) {
    CRowTableView& table = *view.StringGrid1;
    QAbstractItemModel* model = table.model();
    if (!model || model->rowCount() < 4)
        return;
    const QPoint at = table.visualRect(model->index(table.firstVisibleRow() + 2, 0)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, table.viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &click);
    }
    QCoreApplication::processEvents();
    const double ms = TimeMs([&] {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(&table, &key);
        }
        QCoreApplication::processEvents();
    });
    std::printf("The channel's table shown over its %zu rows, a row clicked:\n",
                view.TableModel()->Table().SampleCount());
    Goal("  the key x typed into it", ms, "ms", 5.0, true);
    Figure("    its CPU time of the thread", lastCpuMs, "ms");
}

// The processors the process may run on (taskset narrows them): the copy takes that many threads.
unsigned UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return 1;
}

// The reference of a copy: the same rows' texts formatted on `threads` threads, each its share of
// the rows, written as UTF-16 straight into a fresh buffer of the copy's length, each thread into its
// share of it (a row that would cross the end of a share is cut). What a copy costs beyond it is the
// price of writing the text in order without knowing its length beforehand.
double ReferenceCopyMs(const CChannelTable& table, std::size_t units, unsigned threads) {
    const auto start = Clock::now();
    std::unique_ptr<char16_t[]> buffer(new char16_t[units]);
    const std::size_t rows = table.SampleCount();
    const auto share = [&](unsigned t) {
        CChannelTable::CRowTexts texts(table);
        std::vector<char> text(texts.MaxRowSize());
        char16_t* out = buffer.get() + units * t / threads;
        char16_t* const end = buffer.get() + units * (t + 1) / threads;
        for (std::size_t sample = rows * t / threads; sample < rows * (t + 1) / threads; ++sample) {
            const std::size_t length = std::min<std::size_t>(texts.Write(sample, text.data()), end - out);
            for (std::size_t i = 0; i < length; ++i)
                out[i] = static_cast<unsigned char>(text[i]);
            out += length;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(share, t);
        share(0);
    }
    const double ms = Ms(Clock::now() - start);
    // Read, so the writes are not left out.
    volatile char16_t last = buffer[units - 1];
    (void)last;
    return ms;
}

// "Messdaten in die Zwischenablage speichern" (the first item of the chart's menu) over every row of the
// channel's table, into the clipboard as the program has it (QtScreenServices): the time until the
// clipboard holds the text, against a reference that formats the same rows on as many threads into a
// buffer of the text's final size (the mean of one just before and one just after), and the heap it
// took at its peak above what was held before, against the text's length in characters (one byte a
// character in UTF-8: the table's texts are digits and separators, its few headers aside). The
// clipboard's text takes two bytes a character, so the peak may reach three times the text and no
// more. The heap is counted where it passes (testsupport::CountedHeap).
void CopyFigure(TViewChannel& view) {
    QtScreenServices screen;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    QCoreApplication::processEvents();
    const CChannelTable& table = view.TableModel()->Table();
    const unsigned threads = UsableCores();
    // The first reference before the copy's length is known: a buffer longer than any row of this
    // table's needs, whose rest beyond the rows' texts is never touched (no page of it is taken).
    const std::size_t guessed = static_cast<std::size_t>(table.SampleCount()) * 100 + 4096;
    const double before = ReferenceCopyMs(table, guessed, threads);
    testsupport::CountedHeap::Count(true);
    const long long held = testsupport::CountedHeap::live.load();
    testsupport::CountedHeap::Restart();
    const double kernelStart = ThreadSystemMs();
    const double ms = TimeMs([&] {
        view.MessdatenindieZwischenablagespeichern1->trigger();
        QCoreApplication::processEvents();
    });
    const double cpuMs = lastCpuMs;
    const double kernelMs = ThreadSystemMs() - kernelStart;
    const double peak = static_cast<double>(testsupport::CountedHeap::peak.load() - held);
    const double kept = static_cast<double>(testsupport::CountedHeap::live.load() - held);
    testsupport::CountedHeap::Count(false);
    const auto characters = static_cast<double>(clipboard->text().size());
    const double after = ReferenceCopyMs(table, static_cast<std::size_t>(characters) + 1, threads);
    const double reference = (before + after) / 2;
    std::printf("The channel's table copied to the clipboard (%zu rows, %.0f characters, %u threads):\n",
                table.SampleCount(), characters, threads);
    Figure("  the copy, until the clipboard holds it", ms / 1000.0, "s");
    Figure("    its CPU time of the thread", cpuMs / 1000.0, "s");
    // The clipboard's text takes fresh pages; where the kernel must first take them back from other
    // use (files just written, other programs), that is where the time goes.
    Figure("    of it, the kernel's time for the thread", kernelMs / 1000.0, "s");
    Figure("  reference: the rows formatted into a buffer of its size, before", before / 1000.0, "s");
    Figure("  reference: the same, after", after / 1000.0, "s");
    Goal("  the copy over the reference", ms / reference, "", 1.5, true);
    if (characters == 0) {
        std::printf("  the clipboard holds no text: MISSED\n");
    } else {
        Goal("  peak heap above what was held, over the text's size", peak / characters, "", 3.0, true);
        Figure("  heap held after it, over the text's size", kept / characters, "");
    }
    clipboard->clear();
    QCoreApplication::processEvents();

    // What the table's dates in the language's form cost: the same copy with the dates in the user's
    // own form, as a table without the view's form writes them, then the form given back.
    auto& shown = const_cast<CChannelTable&>(table);
    shown.SetDateForm({});
    const double userDatesMs = TimeMs([&] {
        view.MessdatenindieZwischenablagespeichern1->trigger();
        QCoreApplication::processEvents();
    });
    shown.SetDateForm([](TDateTime time) { return LanguageShortDate(time).toStdString(); });
    Figure("  the same copy with the user's own dates", userDatesMs / 1000.0, "s");
    Figure("  the copy with the language's dates over it", ms / userDatesMs, "");
    clipboard->clear();
    QCoreApplication::processEvents();
}

// One channel's failure beside the long channel: a second channel of a thousand samples, its
// instrument not in the device list, takes a sample, which fails; the channel is switched off and
// the container makes its views anew (the notice goes to the null screen's trace). The long
// channel's samples did not change: the failure must not read them again.
void FailureFigure(TDataloggerFrame& frame, long lines) {
    TDocDataLoggerProject& project = *frame.Project();
    TDocDataLogger* failing = project.AddChannel("400002");
    failing->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    for (const SavedSignal& saved : kSavedSignals)
        failing->AddNewSignal(saved.name);
    for (std::size_t i = 0; i < failing->GetSignalCount(); ++i) {
        TSignalSetup setup = failing->GetSignal(i);
        setup.ShowInView = true;
        failing->SetSignal(i, setup);
    }
    for (long i = 0; i < 1000; ++i)
        failing->AddLoggedValue(SavedSample(i), false);
    project.UpdateAllViews(WM_DOC_UPDATE, true, nullptr);
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    const double ms = TimeMs([&] {
        failing->Sample();
        // The rebuild is queued after the channel's notice, and its views' work after it.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    });
    std::printf("One channel's failure beside a channel of %ld samples (the views made anew):\n", lines);
    Goal("  the failure, until the views are rebuilt", ms, "ms", 50.0, true);
    Figure("    its CPU time of the thread", lastCpuMs, "ms");
    if (!failing->HasFailed())
        std::printf("  the channel did not fail: MISSED\n");
}

void ReopenFigures(const fs::path& folder, long lines) {
    const fs::path file = folder / "long.bprj";
    const fs::path shorter = folder / "shorter.bprj";
    const fs::path clockBack = folder / "clockback.bprj";
    WriteProject(folder, file, lines, false);
    WriteProject(folder, shorter, std::max(2L, lines / 10), false);
    WriteProject(folder, clockBack, lines, true);
    const std::string perLine = " (" + std::to_string(lines) + " lines, 3 values)";
    std::size_t read = 0;
    {
        // The data folder (where the channels' logs are rebuilt) is the working folder's.
        fs::create_directories(folder / "tab");
        const fs::path before = fs::current_path();
        fs::current_path(folder / "tab");
        const auto freshTab = [](TDataloggerFrame& tab) {
            tab.resize(1200, 800);
            tab.show();
        };
        // The channel as a user looks at it: its chart, then its table shown over it (the table view
        // and its headers included). What a tab holds beside its samples (the chart's paint buffer, the
        // widgets) does not grow with them: the bytes per sample are the growth from a tenth of the
        // lines to all of them.
        const auto showTable = [](TDataloggerFrame& tab, bool shown) {
            if (tab.Container()->ChannelViews().empty())
                return;
            TViewChannel* view = tab.Container()->ChannelViews()[0];
            view->SpeedDiagram->click();
            if (shown)
                view->SpeedListe->click();
            QCoreApplication::processEvents();
        };
        const long smallLines = std::max(2L, lines / 10);
        // The heap is counted during the reopens and the table's showing (their times include the
        // counting), not while the times below are taken.
        testsupport::CountedHeap::Count(true);
        Reopened small;
        long long smallShown = 0;
        {
            TDataloggerFrame tab;
            freshTab(tab);
            const long long beforeOpen = testsupport::CountedHeap::live.load();
            small = ReopenThroughTheTab(tab, shorter);
            showTable(tab, true);
            smallShown = testsupport::CountedHeap::live.load() - beforeOpen;
        }
        auto tab = std::make_unique<TDataloggerFrame>();
        TDataloggerFrame& frame = *tab;
        freshTab(frame);
        const long long beforeOpen = testsupport::CountedHeap::live.load();
        const Reopened r = ReopenThroughTheTab(frame, file);
        read = r.read;
        const double bytes = (r.kept - small.kept) / static_cast<double>(lines - smallLines);
        std::printf("Reopening through the logger tab, its views attached%s:\n", perLine.c_str());
        Goal("  us per data line", r.ms * 1000.0 / static_cast<double>(lines), "us", 5.0, true);
        Figure("    its CPU time of the thread", r.cpuMs * 1000.0 / static_cast<double>(lines), "us");
        Goal("  heap bytes per line (store and views, growth from a tenth)", bytes, "B", 2 * (16.0 + 8.0 * 3), true);
        Goal("  peak heap during the reopen over the heap after it", r.peakOverAfter, "", 1.25, true);
        Goal("  the same at a tenth of the lines (" + std::to_string(std::max(2L, lines / 10)) + ")",
             small.peakOverAfter, "", 1.25, true);
        Goal("  growth of that share from a tenth of the lines", r.peakOverAfter - small.peakOverAfter, "", 0.01,
             true);
        if (!frame.Container()->ChannelViews().empty()) {
            showTable(frame, true);
            const double shown = static_cast<double>(testsupport::CountedHeap::live.load() - beforeOpen - smallShown) /
                                 static_cast<double>(lines - smallLines);
            std::printf("A channel with its chart and table (the reopened one, table shown; per sample: the growth "
                        "from a tenth of the lines):\n");
            Goal("  heap bytes per sample, store and views", shown, "B", 2 * (16.0 + 8.0 * 3), true);
            Goal("  17 million samples of 3 values at that rate", shown * 17e6 / 1e9, "GB", 1.4, true);
            // The table view itself (rows placed by arithmetic, nothing kept per row): a second one
            // shown over the same model, its heap per sample.
            {
                const long long beforeView = testsupport::CountedHeap::live.load();
                auto table = std::make_unique<CRowTableView>();
                table->resize(600, 400);
                table->setModel(frame.Container()->ChannelViews()[0]->TableModel());
                table->show();
                QCoreApplication::processEvents();
                Figure("    of it, the table view, bytes per sample",
                       static_cast<double>(testsupport::CountedHeap::live.load() - beforeView) /
                           static_cast<double>(lines),
                       "B");
            }
            showTable(frame, false);
        }
        testsupport::CountedHeap::Count(false);
        if (!frame.Container()->ChannelViews().empty())
            ReplotFigures(*frame.Container()->ChannelViews()[0], "the channel view's column plot");
        NewSamplesAfterARefill(frame, lines);
        if (!frame.Container()->ChannelViews().empty()) {
            showTable(frame, true);
            TViewChannel& view = *frame.Container()->ChannelViews()[0];
            TableKeyFigure(view);
            CopyFigure(view);
            showTable(frame, false);
        }
        FailureFigure(frame, lines);
        tab.reset();

        testsupport::CountedHeap::Count(true);
        TDataloggerFrame backTab;
        freshTab(backTab);
        const Reopened back = ReopenThroughTheTab(backTab, clockBack);
        testsupport::CountedHeap::Count(false);
        std::printf("Reopening a project whose clock went back one hour at its middle sample%s:\n", perLine.c_str());
        Goal("  us per data line", back.ms * 1000.0 / static_cast<double>(lines), "us", 5.0, true);
        Goal("  peak heap during the reopen over the heap after it", back.peakOverAfter, "", 1.25, true);
        if (back.read != static_cast<std::size_t>(lines))
            std::printf("  only %zu of %ld lines read back: MISSED\n", back.read, lines);
        if (!backTab.Container()->ChannelViews().empty())
            ReplotFigures(*backTab.Container()->ChannelViews()[0], "its column plot");
        fs::current_path(before);
    }
    if (read != static_cast<std::size_t>(lines))
        std::printf("  only %zu of %ld lines read back: MISSED\n", read, lines);

    fs::create_directories(folder / "read");
    TDocDataLoggerProject project;
    project.SetLogFolder(folder / "read");
    const std::size_t heapBefore = testsupport::HeapInUse();
    const double ms = TimeMs([&] { project.Open(file.string()); });
    const double bytes = static_cast<double>(testsupport::HeapInUse() - heapBefore) / static_cast<double>(lines);
    Figure("  the project alone, without views: us per data line", ms * 1000.0 / static_cast<double>(lines), "us");
    Figure("  the project alone: heap bytes per line", bytes, "B");
}

// ---- the timer on the user-interface thread while eight channels record
void TimerGapFigure() {
    constexpr int kChannels = 8;
    constexpr long kSamples = 86400;
    TDocDataLoggerProject project;
    std::vector<TDocDataLogger*> channels;
    for (int c = 0; c < kChannels; ++c)
        channels.push_back(AddChannel(project, std::to_string(500001 + c), 3));
    for (long i = 0; i < kSamples; ++i)
        for (int c = 0; c < kChannels; ++c)
            channels[static_cast<std::size_t>(c)]->AddLoggedValue(Sample(i, 3, c), false);
    TViewLoggerContainer container;
    container.SetDocument(&project);
    project.AddView(&container);
    container.resize(1200, 18 + 8 * 110 + 35);
    container.show();
    container.UpdateLanguage();
    container.RebuildChannelViews();
    QCoreApplication::processEvents();

    long next = kSamples;
    const qint64 longestGap = LongestTimerGap(
        5,
        [&] {
            for (int c = 0; c < kChannels; ++c)
                channels[static_cast<std::size_t>(c)]->AddLoggedValue(Sample(next, 3, c), false);
            ++next;
        },
        [&] { project.UpdateAllViews(WM_DOC_TICK, false, nullptr); });
    Goal("longest gap of a 10 ms timer, 8 channels recording", static_cast<double>(longestGap), "ms", 50.0);
    container.hide();
    project.DetachView(&container);
}

// ---- the readers
void ReaderFigures(const fs::path& folder) {
    constexpr int kKeys = 1000000;
    std::string text = "[Settings]\n";
    for (int i = 0; i < kKeys; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
    long sum = 0;
    const double iniMs = TimeMs([&] {
        platform::IniFile ini;
        ini.fromText(text);
        for (const std::string& key : ini.keys("settings"))
            sum += ini.readInteger("SETTINGS", key, 0);
    });
    Goal("settings file: 1 million keys in one section, read", iniMs, "ms", 2000.0);
    const double profileMs = TimeMs([&] {
        const platform::ProfileFile profile = platform::ProfileFile::fromBytes(text);
        for (const std::string& key : profile.keys("settings"))
            sum += static_cast<long>(profile.readString("SETTINGS", key, "").size());
    });
    Goal("profile file: 1 million keys in one section, read", profileMs, "ms", 2000.0);

    constexpr int kSets = 4000;
    const fs::path dat = folder / "200001.dat";
    {
        std::ofstream out(dat, std::ios::binary);
        for (int n = 0; n < kSets; ++n) {
            out << "[DATA" << n << "]\r\nDate=2032-03-15\r\nMode=" << (n % 3 ? "Flow" : "Pressure") << "\r\n";
            for (const char* column : DATA::ColumnNames) {
                out << column << '=';
                for (int p = 0; p < 11; ++p)
                    out << (p ? ";" : "") << 10.5 * p + n;
                out << "\r\n";
            }
            out << "RefUsed=A;A;A;B;B;B;B;C;C;C;C\r\nSamples=11\r\nGas=N2\r\nOperator=bench\r\n\r\n";
        }
    }
    DatFile file(dat.string());
    std::size_t listed = 0;
    const double datMs = TimeMs([&] {
        file.Read();
        listed = file.GetDataSetList().size();
    });
    Goal("production data: 4000 data sets read and listed", datMs, "ms", 500.0);
    if (file.GetDataSets().size() != kSets || listed == 0 || sum == 0)
        std::printf("  the readers gave back too little: MISSED\n");
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long samples = argc > 1 ? std::atol(argv[1]) : 1000000;
    // A second argument runs one part alone (refill, readers, store, texts, growth, reopen, timer): for
    // a profiler's run; "long" runs the parts that grow with the recording (growth, reopen), for
    // 17 million samples: bench_recording 17000000 long. "project FILE" writes the long project the
    // reopen reads (one channel, 3 signals, a sample a second) to FILE and measures nothing, so the
    // program itself can open it.
    const std::string only = argc > 2 ? argv[2] : "";
    if (samples < 2 || (only == "project" && argc < 4)) {
        std::fprintf(stderr, "usage: bench_recording [samples >= 2] "
                             "[refill|readers|store|texts|growth|reopen|timer|long|project FILE]\n");
        return 2;
    }
    // Counted only where the heap is measured (ReopenFigures).
    testsupport::CountedHeap::Count(false);
    QApplication app(argc, argv);
    CreateIDTransformer();
    const fs::path folder = fs::temp_directory_path() / ("bench_recording-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (only == "project") {
        WriteProject(folder, argv[3], samples, false);
        fs::remove_all(folder);
        DestroyIDTransformer();
        return 0;
    }
    const auto runs = [&](const std::string& part) {
        return only.empty() || only == part || (only == "long" && (part == "growth" || part == "reopen"));
    };

    // The refill first: it is measured in a fresh process.
    if (runs("refill"))
        RefillFigures(samples);
    if (runs("readers"))
        ReaderFigures(folder);
    if (runs("store"))
        StoreFigures(folder);
    if (runs("texts"))
        InstrumentTextFigures(folder);
    if (runs("growth"))
        TableGrowthFigures(samples);
    if (runs("reopen"))
        ReopenFigures(folder, samples);
    if (runs("timer"))
        TimerGapFigure();

    fs::remove_all(folder);
    DestroyIDTransformer();
    return 0;
}
