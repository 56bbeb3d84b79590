#include "Justierung/LUTid.h"

namespace {

// The user's short date and long time forms; the table files carry them as written.
std::string formatMoment(const char* format, const std::tm& moment) {
    char text[64] = {};
    std::strftime(text, sizeof text, format, &moment);
    return text;
}

} // namespace

std::string LUTid::makeFromNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return makeFromMoment(local);
}

std::string LUTid::makeFromMoment(const std::tm& moment) {
    m_ident = pack(moment.tm_year + 1900, moment.tm_mon + 1, moment.tm_mday, moment.tm_hour, moment.tm_min,
                   moment.tm_sec);
    m_date = formatMoment("%x", moment);
    m_time = formatMoment("%X", moment);
    return std::to_string(m_ident);
}

std::uint32_t LUTid::pack(int year, int month, int day, int hour, int minute, int second) {
    const auto field = [](int value, int shift) { return static_cast<std::uint32_t>(value) << shift; };
    return field(second, 0) | field(minute, 6) | field(hour, 12) | field(day, 17) | field(month, 22) |
           field(year - 2000, 26);
}
