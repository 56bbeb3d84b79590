/*
 * Tests QueryClose against a fake main window. Each named frame is asked in order, and frames
 * after one that refuses are still asked. Polling is stopped by setting comm state 8 while the
 * frames answer. If any frame refuses, the state the window had before (3 here) is set again. The
 * trace records only the frame that refused.
 */
#include "shell/CloseQuery.h"

#include "platform/Trace.h"
#include "support/FakeMainWindowServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace shell_CloseQuery_test {

// The trace names the frame that kept the window open, and no other: a close that does nothing on
// the screen is found there.
TEST(CloseQuery, ARefusingAdjustFrameStillLetsTheLoggerBeAskedAndPollingGoesOn) {
    TempProgramFolder folder;
    const std::string tracePath = (folder.folder() / "trace.log").string();
    // Trace output goes to a file in a temporary folder, so the test can read back what QueryClose
    // wrote.
    platform::setTraceTarget(tracePath);
    FakeMainWindowServices window;
    window.commState = 3;
    std::vector<std::string> asked;
    const bool canClose = QueryClose(window, {{"adjust",
                                               [&] {
                                                   asked.push_back("adjust");
                                                   return false;
                                               }},
                                              {"logger", [&] {
                                                   asked.push_back("logger");
                                                   return true;
                                               }}});
    EXPECT_FALSE(canClose);
    EXPECT_EQ(asked, (std::vector<std::string>{"adjust", "logger"}));
    // commStates lists every state set, in order: 8 for the question, then the earlier 3 back.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3})) << "polling stops for the question, then resumes";
    EXPECT_EQ(window.GetCommState(), 3);
    platform::setTraceTarget("");
    std::ifstream in(tracePath);
    const std::string traced{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(traced.find("closing the program refused by adjust"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("refused by logger"), std::string::npos) << traced;
}

TEST(CloseQuery, WhenEveryFrameAgreesPollingStaysStopped) {
    FakeMainWindowServices window;
    window.commState = 3;
    EXPECT_TRUE(QueryClose(window, {{"adjust", [] { return true; }}, {"logger", [] { return true; }}}));
    // When every frame agrees, only the stop is recorded; nothing sets polling back on.
    EXPECT_EQ(window.commStates, std::vector<int>{8});
}

} // namespace shell_CloseQuery_test
