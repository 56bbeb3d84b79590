/*
 * Checks the error-reporting helpers. SystemErrorText turns an errno value into the system's
 * one-line message, or into an empty text for an unknown code. ReportApiError shows an error box
 * with the main window's timer paused around it. CheckApiResult passes success without a box; on
 * failure it asks whether to continue, returns false on Yes or on a worker thread, and ends the
 * program with code 1 on No. The fake screen and window services record the boxes and timer
 * switches and script the answers, so each test reads back what was shown.
 */
#include "foundation/ApiErrors.h"

#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace foundation_ApiErrors_test {

TEST(ApiErrors, SystemErrorTextIsTheSystemsTextOrEmpty) {
    EXPECT_FALSE(SystemErrorText(ENOENT).empty());
    EXPECT_EQ(SystemErrorText(ENOENT).find('\n'), std::string::npos);
    EXPECT_EQ(SystemErrorText(987654), "");
}

TEST(ApiErrors, ReportApiErrorPausesTheTimerAroundItsBox) {
    FakeScreenServices screen;
    FakeMainWindowServices window;
    ReportApiError("WriteFile", EIO);

    ASSERT_EQ(screen.boxes().size(), 1u);
    const auto box = screen.boxes()[0];
    EXPECT_EQ(box.caption, "Application Error");
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(box.text, "WARNING:  WriteFile Failed with the following error: \n" + SystemErrorText(EIO));
    // The timer is switched off before the box and on again after it.
    EXPECT_EQ(window.timerSwitches, (std::vector<bool>{false, true}));
}

TEST(ApiErrors, ReportApiErrorLeavesAStoppedTimerStopped) {
    FakeScreenServices screen;
    FakeMainWindowServices window;
    // A timer that was off is not switched on afterwards.
    window.timerEnabled = false;
    ReportApiError("ReadFile", EIO);
    EXPECT_FALSE(window.timerEnabled);
}

TEST(ApiErrors, ReportApiErrorIsAcceptedFromAWorker) {
    FakeScreenServices screen;
    FakeMainWindowServices window;
    screen.setUiThread(false);
    std::thread worker([] { ReportApiError("ReadFile", EIO); });
    worker.join();
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_TRUE(window.timerEnabled);
}

TEST(ApiErrors, CheckApiResultPassesSuccessWithoutABox) {
    FakeScreenServices screen;
    EXPECT_TRUE(CheckApiResult(true, "CreateFile"));
    EXPECT_TRUE(screen.boxes().empty());
}

TEST(ApiErrors, CheckApiResultAsksAndReturnsFalseOnYes) {
    FakeScreenServices screen;
    screen.answer(MsgResult::Yes);
    // errno is set first because the box text carries its number.
    errno = EACCES;
    EXPECT_FALSE(CheckApiResult(false, "CreateFile"));
    ASSERT_EQ(screen.boxes().size(), 1u);
    const auto box = screen.boxes()[0];
    EXPECT_EQ(box.caption, "Console API Error");
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    std::string head =
        "GlobalFunctions: Error " + std::to_string(EACCES) + " from CreateFile on line 1189:\n";
    EXPECT_EQ(box.text.rfind(head, 0), 0u) << box.text;
    EXPECT_NE(box.text.find("\n\nContinue execution?"), std::string::npos);
}

TEST(ApiErrors, CheckApiResultOnAWorkerIsAnsweredYes) {
    FakeScreenServices screen;
    screen.setUiThread(false);
    // Starts as true so that false shows what the call returned. No answer is scripted; the
    // worker's check counts as Yes.
    bool result = true;
    std::thread worker([&] {
        errno = EIO;
        result = CheckApiResult(false, "SetCommState");
    });
    worker.join();
    EXPECT_FALSE(result);
}

TEST(ApiErrorsDeathTest, CheckApiResultEndsTheProgramOnNo) {
    // The threadsafe style starts the child afresh instead of forking the current process. The No
    // answer must end the child with exit code 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FakeScreenServices screen;
            screen.answer(MsgResult::No);
            errno = EIO;
            CheckApiResult(false, "CloseHandle");
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace foundation_ApiErrors_test
