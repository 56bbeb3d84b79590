#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TfrmMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(MainWindow, OpensCaptionedAndClosesCleanly) {
    auto* window = new TfrmMain;
    window->show();
    bool found = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        found = found || (w->isVisible() && w->windowTitle() == "get Tarvo 5");
    EXPECT_TRUE(found);
    EXPECT_TRUE(window->close());
    delete window;
}

TEST(QtScreenServices, AWorkerNeverWaitsForTheUserInterfaceThread) {
    QtScreenServices screen;
    TfrmMain window;
    screen.setMainWidgets(&window, window.statusBar());

    std::atomic<bool> done{false};
    MsgResult questionAnswer = MsgResult::Ok;
    std::thread worker([&] {
        screen.messageBox("notice", "caption", MsgButtons::Ok, MsgIcon::Information);
        questionAnswer = screen.messageBox("question?", "caption", MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes);
        screen.setStatusText("from a worker");
        EXPECT_FALSE(screen.isUiThread());
        done = true;
    });
    // The user-interface thread is busy and runs no events while the worker makes its calls.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(questionAnswer, MsgResult::Yes);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());

    // Once events run, the queued notice shows (closed here by a timer) and the status text arrives.
    bool sawNotice = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text() == "notice") {
                sawNotice = true;
                box->accept();
            }
        }
    });
    QTest::qWait(100);
    EXPECT_TRUE(sawNotice);
    EXPECT_EQ(window.statusBar()->currentMessage(), "from a worker");
}
