/*
 * Tests how many decimals a value is shown with, which depends on the filter mode and on the
 * value's size. It also tests that mode 2 keeps a running average of the last fifty values until
 * the filter is cleared.
 */
#include "shell/CDisplayPrecision.h"

#include <gtest/gtest.h>

namespace shell_CDisplayPrecision_test {

TEST(DisplayPrecision, DecimalsFollowTheFilterModeAndTheValueOnAnEmptyHistory) {
    struct Case {
        int mode;
        double value;
        int decimals;
    };
    // In mode 0, 12.3 gives 1 decimal and 0.05 gives 4. Zero and negative values give 3, and mode
    // 7, outside 0 to 2, also gives 3 for 12.3.
    const Case cases[] = {
        {0, 0.05, 4}, {0, 12.3, 1}, {0, 1.5, 2},    {0, 0.002, 5}, {0, 500, 0}, {0, 5000, 0},
        {0, 0, 3},    {0, -2, 3},   {0, 50, 1},     {1, 0.002, 2}, {1, 0.5, 4}, {1, 5, 3},
        {1, 50, 2},   {1, 1e6, 0},  {1, 0, 3},      {2, 0.002, 2}, {2, 0.5, 4}, {2, 5, 4},
        {2, 50, 3},   {2, 1e6, 0},  {2, 0.0005, 3}, {7, 12.3, 3},
    };
    for (const Case& c : cases) {
        CDisplayPrecision precision;
        precision.FilterMode = c.mode;
        EXPECT_EQ(precision.GetDisplayPrecision(c.value), c.decimals)
            << "mode " << c.mode << " value " << c.value;
    }
}

TEST(DisplayPrecision, TheSlowFilterAveragesTheLastFiftyValues) {
    CDisplayPrecision precision;
    precision.FilterMode = 2;
    for (int i = 1; i <= 60; ++i)
        precision.GetDisplayPrecision(i);
    // Sixty calls with 1 to 60 leave 11 to 60 in the window, and (11 + 60) / 2 = 35.5.
    EXPECT_DOUBLE_EQ(precision.FilteredFlow(), 35.5); // 11..60
    precision.ClearValueFilter();
    // After clearing, a single value of 2 is the whole history, so the average is 2.
    precision.GetDisplayPrecision(2);
    EXPECT_DOUBLE_EQ(precision.FilteredFlow(), 2.0);
}

} // namespace shell_CDisplayPrecision_test
