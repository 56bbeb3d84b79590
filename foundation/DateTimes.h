#pragma once
// Date-times as the program keeps them: a double counting days since 30 December 1899 in local time,
// whose fraction is the time of day (documents carry them as plain doubles). Here are "now" and the
// user's short-date and long-time texts. The two formats come from the user's locale, read once and
// only here; tests set them, and the clock.

#include <cstddef>
#include <functional>
#include <string>

using TDateTime = double;

// One second as a date-time span.
inline constexpr double kOneSecond = 1.0 / 86400.0;

struct TDateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The current local date and time.
TDateTime Now();
// Replaces the clock behind Now(); an empty function restores the system clock.
void SetNowForTesting(std::function<TDateTime()> now);

TDateTime EncodeDateTime(const TDateTimeParts& parts);
// A negative value is a date before the epoch whose time of day is the fraction's magnitude.
TDateTimeParts DecodeDateTime(TDateTime value);

// The user's short-date text of the date part and long-time text of the time part.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);

// The text of a strftime pattern for the date-time written to `out`, which has room for
// kDateTimeTextSize characters, without a heap block; gives its length (0, and no text, for a text
// longer than that). DateToStr and TimeToStr are this with the user's formats.
inline constexpr std::size_t kDateTimeTextSize = 128;
std::size_t FormatDateTime(TDateTime value, const char* pattern, char* out);

// The formats as strftime patterns, read from the locale on first use.
std::string ShortDateFormat();
std::string LongTimeFormat();
void SetShortDateFormat(const std::string& pattern);
void SetLongTimeFormat(const std::string& pattern);
