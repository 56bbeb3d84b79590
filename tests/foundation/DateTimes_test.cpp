// Date-times are days since 30 December 1899 with the time of day as fraction; the user's short-date
// and long-time texts follow the formats the tests set.

#include "foundation/DateTimes.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace foundation_DateTimes_test {

namespace {

// One table row: the calendar parts and the serial value they must encode to.
struct DateCase {
    TDateTimeParts parts;
    double value;
};

class DateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTimeTable, EncodesAndDecodesBothWays) {
    const DateCase& c = GetParam();
    // Encoding is compared within 1e-9 because fractions such as 30.5 / 86400 are not exact in
    // binary, while decoding must land on the exact millisecond.
    EXPECT_NEAR(EncodeDateTime(c.parts), c.value, 1e-9);
    const TDateTimeParts back = DecodeDateTime(c.value);
    EXPECT_EQ(back.year, c.parts.year);
    EXPECT_EQ(back.month, c.parts.month);
    EXPECT_EQ(back.day, c.parts.day);
    EXPECT_EQ(back.hour, c.parts.hour);
    EXPECT_EQ(back.minute, c.parts.minute);
    EXPECT_EQ(back.second, c.parts.second);
    EXPECT_EQ(back.millisecond, c.parts.millisecond);
}

// Worked values: 1 January 1900 is two days after the epoch plus a quarter day, so 2.25. 29
// December 1899 at 06:00 is -1.25; the sign covers the whole value, so the fraction still reads as
// the time of day. The leap day 2024-02-29 at 18:00 is 45351.75.
INSTANTIATE_TEST_SUITE_P(Days, DateTimeTable,
                         ::testing::Values(DateCase{{1899, 12, 30, 0, 0, 0, 0}, 0.0},
                                           DateCase{{1900, 1, 1, 6, 0, 0, 0}, 2.25},
                                           DateCase{{1899, 12, 29, 6, 0, 0, 0}, -1.25},
                                           DateCase{{2024, 2, 29, 18, 0, 0, 0}, 45351.75},
                                           DateCase{{2024, 3, 1, 12, 0, 30, 500}, 45352.5 + 30.5 / 86400.0}),
                         [](const ::testing::TestParamInfo<DateCase>& info) {
                             // Names use only digits, letters and underscores, as gtest requires
                             // of parameter names; the 48-byte buffer holds the 23 characters
                             // written for a four-digit year.
                             const TDateTimeParts& d = info.param.parts;
                             char name[48];
                             std::snprintf(name, sizeof name, "%04d_%02d_%02dT%02d_%02d_%02d_%03d", d.year, d.month,
                                           d.day, d.hour, d.minute, d.second, d.millisecond);
                             return std::string(name);
                         });

// The formats are process-wide, so the old ones are saved first and put back at the end.
TEST(DateTimes, TextsFollowTheFormatsSet) {
    const std::string date = ShortDateFormat();
    const std::string time = LongTimeFormat();
    SetShortDateFormat("%d.%m.%Y");
    SetLongTimeFormat("%H:%M:%S");
    const TDateTime value = EncodeDateTime({2024, 3, 1, 7, 5, 9, 0});
    EXPECT_EQ(DateToStr(value), "01.03.2024");
    EXPECT_EQ(TimeToStr(value), "07:05:09");
    SetShortDateFormat("%m/%d/%y");
    EXPECT_EQ(DateToStr(value), "03/01/24");
    SetShortDateFormat(date);
    SetLongTimeFormat(time);
}

TEST(DateTimes, NowIsTheLocalClockUnlessATestSetsIt) {
    const TDateTime before = Now();
    EXPECT_GT(before, EncodeDateTime({2020, 1, 1}));
    SetNowForTesting([] { return 12.5; });
    EXPECT_EQ(Now(), 12.5);
    // An empty function puts the local clock back.
    SetNowForTesting({});
    EXPECT_GE(Now(), before);
    EXPECT_LT(Now() - before, 1.0);
}

} // namespace

} // namespace foundation_DateTimes_test
