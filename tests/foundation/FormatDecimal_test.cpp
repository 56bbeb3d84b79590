/*
 * Checks FormatDecimal patterns and ShortestFloatText against the decimal separator set with
 * SetDecimalSeparator, which is process-wide and is reset to '.' after each test.
 */
#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace foundation_FormatDecimal_test {

TEST(FormatDecimal, PatternsRoundAndDropTrailingZerosDownToTheRequiredPlaces) {
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"0", 12.6, "13"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"0.0##", 12, "12.0"},
        {"0.0##", 12.3456, "12.346"},
        {"0.0##", 0.1, "0.1"},
        {"0.#", 21.26, "21.3"},
        {"0.#", 21.0, "21"},
        {"0.##", 1234.567, "1234.57"},
        {"0.##", -3.1, "-3.1"},
        {"0.###", 50, "50"},
        {"0.###", 0.0004, "0"},
        {"0.###", -0.0004, "0"},
        {"0.###", 1.2345, "1.234"},
        {"0.00", 1.5, "1.50"},
        {"#.0", 1, ""},
        {"0.", 1, ""},
    };
    for (char sep : {'.', ','}) {
        SetDecimalSeparator(sep);
        for (const Case& c : cases) {
            std::string expected = c.text;
            std::replace(expected.begin(), expected.end(), '.', sep);
            EXPECT_EQ(FormatDecimal(c.pattern, c.value), expected) << c.pattern << " " << c.value;
        }
    }
    SetDecimalSeparator('.');
}

TEST(FormatDecimal, TheShortestFloatTextReadsBackAsTheSameFloat) {
    SetDecimalSeparator(',');
    EXPECT_EQ(ShortestFloatText(100.0f), "100");
    EXPECT_EQ(ShortestFloatText(1.5f), "1,5");
    EXPECT_EQ(ShortestFloatText(0.1f), "0,1");
    EXPECT_EQ(ShortestFloatText(1.26f), "1,26");
    // 16777217 is not representable as a float, so the float holds 16777216.
    EXPECT_EQ(ShortestFloatText(16777217.0f), "16777216");
    SetDecimalSeparator('.');
}

} // namespace foundation_FormatDecimal_test
