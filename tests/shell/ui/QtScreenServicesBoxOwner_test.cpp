/*
 * Checks which window owns a QtScreenServices message box raised from a worker thread.
 * BoxOfAWorkerWhile queues the box from a thread, runs the given dialog modally and polls for the
 * box. The two tests then compare the box's parent and stays-on-top flag, once for a stays-on-top
 * tool window and once for an ordinary one.
 */
#include "shell/ui/QtScreenServices.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace shell_ui_QtScreenServicesBoxOwner_test {

namespace {

struct ShownBox {
    bool seen = false;
    QWidget* owner = nullptr;
    bool staysOnTop = false;
};

// Runs the window modally, as the adjustment runs its preview, with a worker's notice queued before it
// is shown (a table read that fails at once); notes the box and closes both.
ShownBox BoxOfAWorkerWhile(QDialog& window) {
    QtScreenServices screen;
    // The thread is joined before exec starts, so the worker's messageBox call returns without an
    // answer, and the box can only appear once the modal loop runs.
    std::thread([&screen] {
        screen.messageBox("Die Tabelle wurde nicht gelesen.", "Fehler", MsgButtons::Ok, MsgIcon::Error);
    }).join();
    ShownBox shown;
    auto* look = new QTimer(&window);
    look->setInterval(5);
    // Every 5 ms this looks for a visible message box; the one it finds is recorded, accepted, and
    // the modal window rejected, which ends exec.
    QObject::connect(look, &QTimer::timeout, &window, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = {true, box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
                box->accept();
                window.reject();
            }
        }
    });
    look->start();
    // This is a fallback so exec ends after two seconds when no box shows; shown.seen then stays
    // false and the tests' ASSERT fails.
    QTimer::singleShot(2000, &window, &QDialog::reject);
    window.exec();
    return shown;
}

} // namespace

TEST(QtScreenServicesBoxOwner, AWorkersBoxOverAWindowThatStaysOnTopIsItsOwnAndStaysOnTopAsWell) {
    QDialog preview(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    const ShownBox shown = BoxOfAWorkerWhile(preview);
    ASSERT_TRUE(shown.seen);
    EXPECT_EQ(shown.owner, &preview);
    EXPECT_TRUE(shown.staysOnTop) << "the box would open behind the window";
}

TEST(QtScreenServicesBoxOwner, ABoxOfAnOrdinaryWindowStaysInItsLayer) {
    QDialog window;
    const ShownBox shown = BoxOfAWorkerWhile(window);
    ASSERT_TRUE(shown.seen);
    EXPECT_EQ(shown.owner, &window);
    EXPECT_FALSE(shown.staysOnTop) << "over every other program's windows";
}

} // namespace shell_ui_QtScreenServicesBoxOwner_test
