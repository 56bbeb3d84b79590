/*
 * Stamps a lookup-table id with a moment: it packs the date and time into bit fields of one 32-bit
 * ident and keeps that moment's date and time as texts.
 */
#include "Justierung/LUTid.h"

std::string LUTid::makeFromNow() {
    return makeFromMoment(Now());
}

std::string LUTid::makeFromMoment(TDateTime moment) {
    const TDateTimeParts parts = DecodeDateTime(moment);
    m_ident = pack(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    m_date = DateToStr(moment);
    m_time = TimeToStr(moment);
    return std::to_string(m_ident);
}

std::uint32_t LUTid::pack(int year, int month, int day, int hour, int minute, int second) {
    // Each field is shifted into place and ORed with the others, so month 5 lands as 5 << 22.
    const auto field = [](int value, int shift) { return static_cast<std::uint32_t>(value) << shift; };
    return field(second, 0) | field(minute, 6) | field(hour, 12) | field(day, 17) | field(month, 22) |
           field(year - 2000, 26);
}
