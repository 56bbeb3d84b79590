/*
 * Checks WaitMs, which waits and may run pending events, and MovingAverage over a bounded list.
 * The fake screen services count the event runs and can pretend to be off the user interface
 * thread. Events must run only when the caller asks and the call is on that thread.
 */
#include "foundation/WaitAndAverage.h"

#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <chrono>

namespace foundation_WaitAndAverage_test {

TEST(WaitMs, LetsEventsRunOnlyOnTheUserInterfaceThreadAndWhenAsked) {
    FakeScreenServices screen;
    WaitMs(0, true);
    EXPECT_GE(screen.processEventsCount(), 1) << "events run at least once, also for 0 ms";

    screen.clear();
    WaitMs(5, false);
    EXPECT_EQ(screen.processEventsCount(), 0);

    // With the fake reporting another thread, WaitMs asked to run events runs none.
    screen.setUiThread(false);
    WaitMs(5, true);
    EXPECT_EQ(screen.processEventsCount(), 0);
}

TEST(WaitMs, WaitsLongerThanAsked) {
    FakeScreenServices screen;
    auto start = std::chrono::steady_clock::now();
    WaitMs(20, true);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The wait must exceed the 20 ms asked for. The 2000 ms ceiling leaves room for a slow
    // machine.
    EXPECT_GT(elapsed, std::chrono::milliseconds(20));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
}

// Each call appends the value, drops the oldest once the list is past its maximum, and returns the
// mean. For 1 to 5 the mean is 3. Adding 6 drops the 1, giving 20 / 5 = 4. With a maximum of 0 the
// new value alone, 7, is the mean.
TEST(MovingAverage, DropsTheOldestValueAtTheMaximum) {
    std::vector<double> values;
    double mean = 0;
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0})
        mean = MovingAverage(values, v, 5);
    EXPECT_DOUBLE_EQ(mean, 3.0);
    EXPECT_DOUBLE_EQ(MovingAverage(values, 6.0, 5), 4.0);
    EXPECT_EQ(values, (std::vector<double>{2, 3, 4, 5, 6}));
    std::vector<double> none;
    EXPECT_DOUBLE_EQ(MovingAverage(none, 7.0, 0), 7.0);
}

} // namespace foundation_WaitAndAverage_test
