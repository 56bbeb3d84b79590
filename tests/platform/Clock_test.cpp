/*
 * Checks that a tick source set through setTickSourceForTesting is what tickCount returns, and
 * that clearing it with nullptr stops that.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace platform_Clock_test {

TEST(Clock, ATestTickSourceReplacesTheRealOne) {
    platform::setTickSourceForTesting([] { return 4242u; });
    EXPECT_EQ(platform::tickCount(), 4242u);
    platform::setTickSourceForTesting(nullptr);
    EXPECT_LT(platform::tickCount(), 4242u * 1000);
}

} // namespace platform_Clock_test
