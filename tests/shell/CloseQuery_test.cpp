#include "shell/CloseQuery.h"

#include "support/FakeMainWindowServices.h"

#include <gtest/gtest.h>

namespace shell_CloseQuery_test {

TEST(CloseQuery, ARefusingAdjustFrameStillLetsTheLoggerBeAskedAndPollingGoesOn) {
    FakeMainWindowServices window;
    window.commState = 3;
    std::vector<std::string> asked;
    const bool canClose = QueryClose(window, {[&] {
                                                  asked.push_back("adjust");
                                                  return false;
                                              },
                                              [&] {
                                                  asked.push_back("logger");
                                                  return true;
                                              }});
    EXPECT_FALSE(canClose);
    EXPECT_EQ(asked, (std::vector<std::string>{"adjust", "logger"}));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3})) << "polling stops for the question, then resumes";
    EXPECT_EQ(window.GetCommState(), 3);
}

TEST(CloseQuery, WhenEveryFrameAgreesPollingStaysStopped) {
    FakeMainWindowServices window;
    window.commState = 3;
    EXPECT_TRUE(QueryClose(window, {[] { return true; }, [] { return true; }}));
    EXPECT_EQ(window.commStates, std::vector<int>{8});
}

} // namespace shell_CloseQuery_test
