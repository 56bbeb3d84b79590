#pragma once
// The longest gap of a 10 ms timer on the user-interface thread while a worker records as a
// recording's worker does: every 20 ms a pass that ticks, every fifth pass new samples first. The
// benchmarks of the containers and of long recordings share it, so their figures mean the same.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Runs the event loop for `seconds`; `addSamples` (every 100 ms) and `tick` (every 20 ms) run on the
// worker. Returns the longest gap in milliseconds.
inline qint64 LongestTimerGap(int seconds, const std::function<void()>& addSamples,
                              const std::function<void()>& tick) {
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        auto due = std::chrono::steady_clock::now();
        int pass = 0;
        while (!stop.load()) {
            due += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(due);
            if (++pass % 5 == 0)
                addSamples();
            tick();
        }
    });
    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (sinceLast.isValid())
            longestGap = std::max(longestGap, sinceLast.restart());
        else
            sinceLast.start();
    });
    timer.start();
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
    QApplication::exec();
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
    return longestGap;
}
