#include "shell/ui/QtScreenServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace shell_ui_QtScreenServicesNotice_test {

TEST(QtScreenServicesNotice, AWorkersNoticeIsQueuedAndSaysWhenTheUserClosedIt) {
    QtScreenServices screen;
    std::atomic<int> closedCalls{0};
    bool closedOnUiThread = false;
    std::thread worker([&] {
        screen.showNotice("Kanal ausgefallen", "Aufzeichnung", [&] {
            closedOnUiThread = QThread::currentThread() == QApplication::instance()->thread();
            ++closedCalls;
        });
    });
    worker.join();
    EXPECT_EQ(closedCalls.load(), 0) << "the worker went on before anything was shown";

    bool sawNotice = false;
    bool openWhileShown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text() == "Kanal ausgefallen") {
                sawNotice = box->windowTitle() == "Aufzeichnung" && box->icon() == QMessageBox::NoIcon;
                openWhileShown = closedCalls.load() == 0;
                box->accept();
            }
        }
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawNotice && closedCalls.load() == 1; }, 60000));
    EXPECT_TRUE(sawNotice);
    EXPECT_TRUE(openWhileShown);
    EXPECT_EQ(closedCalls.load(), 1);
    EXPECT_TRUE(closedOnUiThread);
}

} // namespace shell_ui_QtScreenServicesNotice_test
