#include "shell/ui/QtScreenServices.h"

#include "shell/CLineOperation.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

// A worker's notice and plain box that reach the user-interface thread while a line operation runs
// there wait for its end: none opens inside the operation, both come after it in their order.
TEST(QtScreenServicesNotice, AWorkersBoxesWaitForTheLineOperationOnTheUiThread) {
    QtScreenServices screen;
    std::thread worker([&] {
        screen.showNotice("Kanal ausgefallen", "Aufzeichnung");
        screen.messageBox("Sollwert behalten", "Mischer", MsgButtons::Ok, MsgIcon::Warning);
    });
    worker.join();

    std::vector<std::string> shown;
    bool operationRunning = false;
    // Accepts each box as it comes, noting whether the operation still ran then.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown.push_back(box->text().toStdString());
                operationRunning = operationRunning || CLineOperation::Running();
                box->accept();
            }
    });
    closer.start();
    {
        const CLineOperation::Scope update("Firmware-Update");
        // The operation's own waits let the queued calls run.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    }
    // The held boxes come once the operation has ended: wait for them, however slow the machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 2; }, 60000));
    EXPECT_FALSE(operationRunning);
    EXPECT_EQ(shown, (std::vector<std::string>{"Kanal ausgefallen", "Sollwert behalten"}));
}

// What a worker asks of the screen comes in the order asked, work for the user-interface thread (a
// gone line's box) among it, and each box only once the one before it is closed: a later box that
// opened in the earlier one's event loop would lie over it and be read first.
TEST(QtScreenServicesNotice, AWorkersBoxesComeOneAfterTheOtherInTheirOrder) {
    QtScreenServices screen;
    std::thread worker([&] {
        screen.runOnUiThread(
            [&] { screen.messageBox("Verbindung getrennt", "Keine Antwort", MsgButtons::Ok, MsgIcon::Warning); });
        screen.showNotice("Kanal ausgefallen", "Aufzeichnung");
        screen.messageBox("Justierung fehlgeschlagen", "Fehler", MsgButtons::Ok, MsgIcon::Error);
    });
    worker.join();

    std::vector<std::string> shown;
    std::size_t mostAtOnce = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        std::vector<QMessageBox*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                open.push_back(box);
        mostAtOnce = std::max(mostAtOnce, open.size());
        // The one the user sees: the modal one on top.
        if (auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.push_back(top->text().toStdString());
            top->accept();
        }
    });
    closer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 3; }, 60000));
    EXPECT_EQ(shown, (std::vector<std::string>{"Verbindung getrennt", "Kanal ausgefallen", "Justierung fehlgeschlagen"}));
    EXPECT_EQ(mostAtOnce, 1u);
}

} // namespace shell_ui_QtScreenServicesNotice_test
