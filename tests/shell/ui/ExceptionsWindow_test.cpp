/*
 * Tests the exceptions window TfrmExceptionsForm: its message and detail text for a CExceptions
 * chain, a library exception and an empty chain, its copy button, and its open-window count. It
 * also tests how errors thrown from timer callbacks reach it through the application's handler.
 * Most tests use FakeScreenServices to watch boxes and windows. The timer test uses
 * QtScreenServices, so real windows open and are closed there, and exceptionsWindows() counts them
 * from the top-level widgets.
 */
#include "shell/ui/TfrmExceptionsForm.h"

#include "foundation/SLanguageManager.h"
#include "shell/CatchPattern.h"
#include "shell/ui/QtScreenServices.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace shell_ui_ExceptionsWindow_test {

namespace {

// Counts real windows independently of any screen services, by filtering every top-level widget
// for the form type.
std::vector<TfrmExceptionsForm*> exceptionsWindows() {
    std::vector<TfrmExceptionsForm*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmExceptionsForm*>(w))
            found.push_back(form);
    return found;
}

} // namespace

TEST(TfrmExceptionsForm, ShowsTheChainNewestFirstAndCopiesExactlyTheDetails) {
    FakeScreenServices screen;
    // The chain's constructor entry is the oldest; the window lists the newest first, so "refresh
    // failed" is the message line.
    CExceptions chain("no reply", "CSerial", "CSerial", 120, 2);
    chain.AddException("read failed", "CDeviceDravo4", "CDeviceDravo4", 340, 0);
    chain.AddException("refresh failed", "TfrmMain", "TfrmMain", 77, 0);
    {
        TfrmExceptionsForm form(chain, nullptr);
        EXPECT_EQ(TfrmExceptionsForm::GetOpenCount(), 1);
        form.show();
        EXPECT_EQ(form.m_txtMessage->toPlainText(), "refresh failed (TfrmMain)");
        const QStringList lines = form.m_txtDetails->toPlainText().split('\n');
        // Six detail lines per exception: three entries give 18 lines, with blocks starting at 0,
        // 6 and 12. The last block belongs to the first entry, "no reply".
        ASSERT_EQ(lines.size(), 18);
        EXPECT_EQ(lines[0], "1. Exception:");
        EXPECT_EQ(lines[6], "2. Exception:");
        EXPECT_EQ(lines[12], "3. Exception:");
        EXPECT_EQ(lines[13], "Message: no reply");
        EXPECT_EQ(form.windowTitle(), QString::fromStdString("get Tarvo " + GetText(125)));
        EXPECT_EQ(form.m_btnToClipboard->text(), QString::fromStdString(GetText(425)));

        // Copying joins the detail lines with "\r\n" plus a trailing one, shows the box with texts
        // 163/164 and hides the form.
        form.m_btnToClipboard->click();
        EXPECT_EQ(QApplication::clipboard()->text(), lines.join("\r\n") + "\r\n");
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].text, GetText(163));
        EXPECT_EQ(screen.boxes()[0].caption, GetText(164));
        EXPECT_FALSE(form.isVisible());
    }
    // The form's destruction at the end of the block brings the count back to zero.
    EXPECT_EQ(TfrmExceptionsForm::GetOpenCount(), 0);
}

TEST(TfrmExceptionsForm, ALibraryExceptionShowsItsMessageAndText219AndAnEmptyChainText218) {
    TfrmExceptionsForm library(std::string("vector index"), nullptr);
    EXPECT_EQ(library.m_txtMessage->toPlainText(), "vector index");
    EXPECT_EQ(library.m_txtDetails->toPlainText(), QString::fromStdString(GetText(219)));
    CExceptions empty("x", "y", "z", 1, 0);
    empty.clear();
    TfrmExceptionsForm none(empty, nullptr);
    EXPECT_EQ(none.m_txtMessage->toPlainText(), QString::fromStdString(GetText(218)));
    EXPECT_TRUE(none.m_txtDetails->toPlainText().isEmpty());
    // Both forms are still alive here, so both count.
    EXPECT_EQ(TfrmExceptionsForm::GetOpenCount(), 2);
}

TEST(TfrmExceptionsForm, TwoTimersThrowingForASecondOpenOneWindowAndAfterItsCloseBoxTheNextErrorOpensAnew) {
    QtScreenServices screen;
    QTimer chainTimer, libraryTimer;
    // Errors counted while a window is open: they reach the open window, none opens another.
    int throwsWhileOpen = 0;
    // Both timers throw every 50 ms, one a chain and one a library exception. A throw counts only
    // when a window is already open.
    QObject::connect(&chainTimer, &QTimer::timeout, [&] {
        throwsWhileOpen += !exceptionsWindows().empty();
        throw CExceptions("tick failed", "CSerial", "CSerial", 1, 2);
    });
    QObject::connect(&libraryTimer, &QTimer::timeout, [&] {
        throwsWhileOpen += !exceptionsWindows().empty();
        throw std::runtime_error("tick failed");
    });
    std::size_t mostWindows = 0;
    bool closed = false;
    // The first window's own event loop runs the timers on; after enough errors reached it they stop,
    // and the window is closed by its close box.
    QTimer watch;
    // Every 10 ms: record the most windows seen, stop both throwers after four throws met an open
    // window, then close every open form once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        mostWindows = std::max(mostWindows, exceptionsWindows().size());
        if (chainTimer.isActive() && throwsWhileOpen >= 4) {
            chainTimer.stop();
            libraryTimer.stop();
        } else if (!chainTimer.isActive() && !closed && !exceptionsWindows().empty()) {
            for (TfrmExceptionsForm* form : exceptionsWindows())
                form->close();
            closed = true;
        }
    });
    watch.start(10);
    chainTimer.start(50);
    libraryTimer.start(50);
    // The wait returns only after the close, with no window left; 60 s bounds a hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed && exceptionsWindows().empty(); }, 60000));
    EXPECT_GE(throwsWhileOpen, 4) << "errors kept coming while the window was open";
    EXPECT_EQ(mostWindows, 1u);
    EXPECT_EQ(TfrmExceptionsForm::GetOpenCount(), 0);

    mostWindows = 0;
    closed = false;
    // The watch timer still runs, so it also closes the window this single throw opens;
    // mostWindows must reach exactly one.
    QTimer::singleShot(0, [] { throw std::runtime_error("once more"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed && exceptionsWindows().empty(); }, 60000));
    EXPECT_EQ(mostWindows, 1u) << "the next error opens a new window";
    watch.stop();
}

// A lost line has had its boxes where it was met; what of it reaches the application's handler (a
// missing reply, or an instrument no longer reachable, under the driver's records) opens no window.
TEST(TfrmExceptionsForm, AGoneLineLeavingAHandlerOpensNoWindowAnyOtherChainDoes) {
    FakeScreenServices screen;
    CExceptions gone("device no longer reachable", "CSerial", "CSerial", 1, 3);
    CExceptions missing = CExceptions::LineFault("no reply", "CSerial", "CSerial", 1);
    CExceptions refused("refused", "CSerial", "CSerial", 1, 2);
    // Every chain gets the same later entry, so only its first entry separates a line fault from a
    // refusal.
    for (CExceptions* chain : {&gone, &missing, &refused})
        chain->AddException("read failed", "CDeviceDravo6", "CDeviceDravo6", 2, 0);
    QTimer::singleShot(0, [&gone] { throw gone; });
    // Runs the single-shot, letting the thrown copy reach the application's handler before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << "the port announced the line gone";
    // A missed reply was announced by nobody; a refusal is no line fault.
    for (const CExceptions* chain : {&missing, &refused}) {
        // Cleared each round so the count covers only this chain's window.
        screen.clear();
        QTimer::singleShot(0, [chain] { throw *chain; });
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.exceptionsWindows().size(), 1u) << chain->getFirst().getMessage();
    }
}

} // namespace shell_ui_ExceptionsWindow_test
