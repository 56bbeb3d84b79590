/*
 * Tests how ShowCaughtException turns whatever a handler catches into a window on a fake screen,
 * and the rules that keep the screen from filling up. A CExceptions keeps its chain, so the newest
 * record is last. A standard library exception and an EConvertError show only their what() text.
 * Anything else, such as a thrown int, becomes a one-record chain that names the catching class.
 * While an exceptions window is open, no other is shown. A user message is only held back while
 * the same text and caption is still on the screen.
 */
#include "shell/CatchPattern.h"

#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace shell_CatchPattern_test {

namespace {

// Passes everything its body throws to ShowCaughtException under its own class name, as a form's
// handler does; the fourth record's expected class name comes from this.
struct Handler {
    void run(const std::function<void()>& body) {
        try {
            body();
        } catch (...) {
            ShowCaughtException(std::current_exception(), ClassNameOf(*this), EXC_WHERE);
        }
    }
};

} // namespace

TEST(CatchPattern, EachKindOfErrorOpensTheWindowItsWay) {
    // The case starts and ends with no language manager instance, so it neither inherits one nor
    // leaves one behind.
    SLanguageManager::DeleteInstance();
    FakeScreenServices screen;
    Handler handler;
    handler.run([] { throw CExceptions("no reply", "CSerial", "CSerial", 12, 2); });
    handler.run([] { throw std::out_of_range("vector index"); });
    handler.run([] { throw EConvertError("'x' is no number"); });
    // An int is no exception type: expected as one record with a language text, this Handler's
    // class, the file name without its extension, a positive line and code 0.
    handler.run([] { throw 10000; });

    const auto windows = screen.exceptionsWindows();
    ASSERT_EQ(windows.size(), 4u);
    ASSERT_TRUE(windows[0].chain);
    EXPECT_EQ(windows[0].chain->back().getMessage(), "no reply");
    // A standard exception carries no chain, only its message.
    EXPECT_FALSE(windows[1].chain);
    EXPECT_EQ(windows[1].message, "vector index");
    EXPECT_EQ(windows[2].message, "'x' is no number") << "our platform's exceptions show their what()";
    ASSERT_TRUE(windows[3].chain);
    ASSERT_EQ(windows[3].chain->size(), 1u);
    const CException& record = windows[3].chain->front();
    EXPECT_EQ(record.getMessage(), GetText(481));
    EXPECT_EQ(record.getClassName(), "shell_CatchPattern_test::(anonymous namespace)::Handler");
    EXPECT_EQ(record.getFile(), "CatchPattern_test");
    EXPECT_GT(record.getLine(), 0);
    EXPECT_EQ(record.getCode(), 0);
    SLanguageManager::DeleteInstance();
}

TEST(CatchPattern, WhileAWindowExistsNothingMoreIsShown) {
    FakeScreenServices screen;
    // Marking a window as created raises the open count to 1; from then on both throws and a
    // direct ShowInExceptionsWindow show nothing. Once it is destroyed and the count is 0, the
    // next throw opens one again.
    ExceptionsWindowCreated();
    EXPECT_EQ(ExceptionsWindowOpenCount(), 1);
    Handler().run([] { throw CExceptions("no reply", "CSerial", "CSerial", 12, 2); });
    Handler().run([] { throw std::runtime_error("x"); });
    EXPECT_FALSE(ShowInExceptionsWindow(std::string("y")));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    ExceptionsWindowDestroyed();
    EXPECT_EQ(ExceptionsWindowOpenCount(), 0);
    Handler().run([] { throw std::runtime_error("x"); });
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
}

TEST(CatchPattern, AUserMessageIsItsOwnBoxAndOnlyTheSameOneStillOnTheScreenIsNotShownAgain) {
    FakeScreenServices screen;
    ExceptionsWindowCreated();
    // Held back only for the same text and caption: a different text or a different caption makes
    // a new notice (3 open), and an open exceptions window does not block user messages.
    EXPECT_TRUE(ShowUserMessage("100001 is off", "Recording"));
    EXPECT_FALSE(ShowUserMessage("100001 is off", "Recording")) << "still on the screen";
    EXPECT_TRUE(ShowUserMessage("100001, 100002 are off", "Recording"));
    EXPECT_TRUE(ShowUserMessage("100001 is off", "Mixing")) << "another caption is another message";
    EXPECT_EQ(screen.openNoticeCount(), 3u);
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    ExceptionsWindowDestroyed();
    screen.closeNotices();
    // After the notices are closed, the first pair is shown again as the fourth box.
    EXPECT_TRUE(ShowUserMessage("100001 is off", "Recording")) << "closed, so shown again";
    ASSERT_EQ(screen.boxes().size(), 4u);
    EXPECT_EQ(screen.boxes()[3].text, "100001 is off");
    EXPECT_EQ(screen.boxes()[3].caption, "Recording");
}

TEST(CatchPattern, TheApplicationHandlersTextEndsWithTheSendersClass) {
    SLanguageManager::DeleteInstance();
    // Expected as: text 123, the type name, "->", text 124, the message, then
    // "->Stack-Trace:Sender:" and the sender. With no sender, the text ends in the 7 characters
    // "Sender:".
    const std::string withSender = AppExceptionText("std::out_of_range", "vector index", "QTimer");
    EXPECT_EQ(withSender, GetText(123) + "std::out_of_range->" + GetText(124) +
                              "vector index->Stack-Trace:Sender:QTimer");
    const std::string without = AppExceptionText("std::out_of_range", "vector index", "");
    EXPECT_EQ(without.substr(without.size() - 7), "Sender:");
    SLanguageManager::DeleteInstance();
}

} // namespace shell_CatchPattern_test
