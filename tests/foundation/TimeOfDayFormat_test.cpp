// A time-of-day pattern written digit by digit gives strftime's text at every second of a day, and a
// pattern it cannot write so is not taken (its writer keeps strftime).

#include "foundation/TimeOfDayFormat.h"

#include "foundation/DateTimes.h"

#include <gtest/gtest.h>

#include <string>

namespace foundation_TimeOfDayFormat_test {

TEST(TimeOfDayFormat, ATakenPatternWritesStrftimesTextAtEverySecondOfADay) {
    const char* patterns[] = {
        "%H:%M:%S",
        "%T",
        "%I:%M:%S %p",
        "%r",
        "%X",
        "%H시 %M분 %S초",
        "%l.%M %P",
        "%k:%R %%%n%t.",
        "[%H]",
    };
    // A day without a clock change: the texts depend on the time of day alone.
    const TDateTime day = EncodeDateTime({2024, 1, 15, 0, 0, 0, 0});
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        const CTimeOfDayFormat format(pattern);
        ASSERT_TRUE(format.Taken());
        int wrong = 0;
        for (int second = 0; second < 86400 && wrong < 3; ++second) {
            const TDateTimeParts parts{2024, 1, 15, second / 3600, second / 60 % 60, second % 60, 0};
            char expected[kDateTimeTextSize];
            char written[kDateTimeTextSize];
            const std::string strftimes(expected,
                                        FormatDateTime(day + second * kOneSecond, pattern, expected));
            const std::string ours(written, format.Write(parts, written));
            if (ours != strftimes) {
                ADD_FAILURE() << second << " s: \"" << ours << "\", strftime \"" << strftimes << '"';
                ++wrong;
            }
        }
    }
}

TEST(TimeOfDayFormat, APatternNamingMoreThanTheTimeOfDayIsNotTaken) {
    const std::string tooLong = "%H " + std::string(kDateTimeTextSize, 'x');
    const char* patterns[] = {
        "%H:%M:%S %Z", // the zone changes with the date
        "%d %H:%M",    // a date
        "%s",          // seconds since 1970
        "%-H:%M",      // a flag
        "%OH:%M",      // a modifier
        "%EX",
        "%H:%M%",      // a lone % at the end
        "",            // strftime's empty text is also its text for one too long
        tooLong.c_str(),
    };
    for (const char* pattern : patterns)
        EXPECT_FALSE(CTimeOfDayFormat(pattern).Taken()) << pattern;
}

} // namespace foundation_TimeOfDayFormat_test
