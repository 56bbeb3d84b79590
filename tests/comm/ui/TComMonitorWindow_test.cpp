// The monitor's window on the Qt screen services: workers log without waiting for the user
// interface, the lines arrive once its events run, and a worker may show the window.

#include "comm/TComMonitor.h"
#include "comm/ui/TComMonitorWindow.h"
#include "shell/ui/QtScreenServices.h"

#include <QApplication>
#include <QFont>
#include <QListWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace comm_ui_TComMonitorWindow_test {

namespace {

TComMonitorConfig monitorConfig() {
    TComMonitorConfig config;
    config.width = 400;
    config.height = 420;
    return config;
}

void logText(TComMonitor& monitor, const std::string& text) {
    monitor.LogSent(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), 0);
}

} // namespace

TEST(TComMonitorWindow, AWorkersLinesReachTheWindowOnceEventsRunWithoutTheWorkerWaiting) {
    QtScreenServices screen;
    TComMonitor monitor(monitorConfig());
    monitor.CreateMonitorWindow("/dev/ttyUSB0: 9600Baud");

    // The user-interface thread is busy joining the worker: a log call that waited for the window
    // would never return.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            logText(monitor, "line " + std::to_string(i));
    });
    worker.join();
    EXPECT_EQ(screen.monitorWindow(monitor.windowId()), nullptr) << "nothing runs before the events do";

    QApplication::processEvents();
    auto* window = qobject_cast<QListWidget*>(screen.monitorWindow(monitor.windowId()));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->count(), 100);
    EXPECT_TRUE(window->item(99)->text().endsWith("line 99"));
    EXPECT_EQ(window->currentRow(), 99);
    EXPECT_EQ(window->windowTitle(), "/dev/ttyUSB0: 9600Baud");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    // What the window asks for; which font the platform resolves depends on the fonts installed.
    EXPECT_TRUE(window->font().fixedPitch());
    EXPECT_EQ(window->font().styleHint(), QFont::Monospace);
}

TEST(TComMonitorWindow, SetVisibleFromAWorkerShowsTheWindow) {
    QtScreenServices screen;
    TComMonitor monitor(monitorConfig());
    std::thread worker([&] { monitor.SetVisible(true); });
    worker.join();
    QApplication::processEvents();
    QWidget* window = screen.monitorWindow(monitor.windowId());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    monitor.SetVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

TEST(TComMonitorWindow, TheWindowKeepsTheNewest5001Lines) {
    TComMonitorWindow window("t", QRect(0, 0, 400, 420), TComMonitor::kMaxLines);
    std::vector<std::string> lines;
    for (int i = 0; i < 5002; ++i)
        lines.push_back("line " + std::to_string(i));
    window.appendLines(lines);
    ASSERT_EQ(window.count(), 5001);
    EXPECT_EQ(window.item(0)->text(), "line 1");
}

} // namespace comm_ui_TComMonitorWindow_test
