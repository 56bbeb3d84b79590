/*
 * Converts between the day-count date-time and calendar parts through std::chrono's civil-date
 * arithmetic, and formats values with strftime. The user's two format patterns and an optional
 * test clock share one store guarded by formatsMutex. The formats are read from the locale on
 * first use and kept until set. Now copies the test clock under the lock and calls it with the
 * lock released.
 */
#include "foundation/DateTimes.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>

namespace {

using namespace std::chrono;

constexpr double kMsPerDay = 86400000.0;
// Day zero. Subtracting it from a civil date gives the day count: 31 December 1899 gives 1 and 1
// January 1900 gives 2.
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

struct Formats {
    std::optional<std::string> shortDate;
    std::optional<std::string> longTime;
    std::function<TDateTime()> now;
};

std::mutex formatsMutex;
Formats formats;

// A private locale object: the process-wide locale stays as it is.
std::string fromLocale(nl_item item, const char* fallback) {
    std::string result = fallback;
    // newlocale with "" takes LC_TIME from the environment; if it fails, the fallback pattern
    // stands.
    if (locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        const char* pattern = nl_langinfo_l(item, loc);
        // A null or empty pattern also leaves the fallback.
        if (pattern && *pattern)
            result = pattern;
        freelocale(loc);
    }
    return result;
}

std::string format(TDateTime value, const std::string& pattern) {
    char text[kDateTimeTextSize];
    // A text that does not fit gives length 0, and so an empty string.
    return std::string(text, FormatDateTime(value, pattern.c_str(), text));
}

// localtime_r fills the caller's tm, with no shared static buffer.
TDateTime systemNow() {
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    TDateTimeParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    // std::tm has no milliseconds, so they come from the clock's count since its epoch. Example: a
    // count ending in 1234567 ms gives 567.
    parts.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDateTime(parts);
}

} // namespace

TDateTime Now() {
    std::function<TDateTime()> now;
    {
        std::lock_guard lock(formatsMutex);
        now = formats.now;
    }
    return now ? now() : systemNow();
}

void SetNowForTesting(std::function<TDateTime()> now) {
    std::lock_guard lock(formatsMutex);
    formats.now = std::move(now);
}

TDateTime EncodeDateTime(const TDateTimeParts& parts) {
    const sys_days date{year{parts.year} / parts.month / parts.day};
    const double days = static_cast<double>((date - kEpoch).count());
    // Milliseconds since midnight. 06:00 is 21600000, a quarter of kMsPerDay, so 31 December 1899
    // 06:00 encodes as 1.25 and 29 December 06:00 as -1.25.
    const double time =
        ((parts.hour * 60.0 + parts.minute) * 60.0 + parts.second) * 1000.0 + parts.millisecond;
    // Before the epoch the fraction still counts forward into the day.
    return days < 0 ? days - time / kMsPerDay : days + time / kMsPerDay;
}

std::size_t FormatDateTime(TDateTime value, const char* pattern, char* out) {
    const TDateTimeParts parts = DecodeDateTime(value);
    std::tm tm{};
    tm.tm_year = parts.year - 1900;
    tm.tm_mon = parts.month - 1;
    tm.tm_mday = parts.day;
    tm.tm_hour = parts.hour;
    tm.tm_min = parts.minute;
    tm.tm_sec = parts.second;
    const year_month_day date{year{parts.year} / parts.month / parts.day};
    tm.tm_wday = static_cast<int>(weekday{sys_days{date}}.c_encoding());
    tm.tm_yday = static_cast<int>((sys_days{date} - sys_days{year{parts.year} / January / 1}).count());
    // -1 leaves daylight saving unknown. tm_wday and tm_yday are filled directly, so weekday and
    // day-of-year fields print without mktime.
    tm.tm_isdst = -1;
    // strftime writes nothing usable and gives 0 when the text and its end do not fit.
    return std::strftime(out, kDateTimeTextSize, pattern, &tm);
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    // Whole days are taken toward zero and the fraction's magnitude as milliseconds. Rounding can
    // reach a full day: a fraction of 0.9999999999 rounds to 86400000 ms, which carries one day
    // away from zero.
    double days = std::trunc(value);
    long long ms = std::llround(std::fabs(value - days) * kMsPerDay);
    if (ms >= static_cast<long long>(kMsPerDay)) {
        ms -= static_cast<long long>(kMsPerDay);
        days += value < 0 ? -1 : 1;
    }
    // After the carry the milliseconds stay below one day, so the hour is at most 23.
    const year_month_day date{kEpoch + sys_days::duration{static_cast<long long>(days)}};
    TDateTimeParts parts;
    parts.year = static_cast<int>(date.year());
    parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.millisecond = static_cast<int>(ms % 1000);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.minute = static_cast<int>(ms / 60000 % 60);
    parts.hour = static_cast<int>(ms / 3600000);
    return parts;
}

std::string ShortDateFormat() {
    std::lock_guard lock(formatsMutex);
    // Read once. The fallback is kept when the locale gives no pattern, until SetShortDateFormat
    // replaces it.
    if (!formats.shortDate)
        formats.shortDate = fromLocale(D_FMT, "%m/%d/%y");
    return *formats.shortDate;
}

std::string LongTimeFormat() {
    std::lock_guard lock(formatsMutex);
    if (!formats.longTime)
        formats.longTime = fromLocale(T_FMT, "%H:%M:%S");
    return *formats.longTime;
}

void SetShortDateFormat(const std::string& pattern) {
    std::lock_guard lock(formatsMutex);
    formats.shortDate = pattern;
}

void SetLongTimeFormat(const std::string& pattern) {
    std::lock_guard lock(formatsMutex);
    formats.longTime = pattern;
}

std::string DateToStr(TDateTime value) {
    return format(value, ShortDateFormat());
}

std::string TimeToStr(TDateTime value) {
    return format(value, LongTimeFormat());
}
