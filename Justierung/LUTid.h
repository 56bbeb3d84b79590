#pragma once
// The identity of a lookup table: an ident number that packs the moment it was made, and that
// moment's date and time as texts. Bits 0 to 5 hold the second, 6 to 11 the minute, 12 to 16 the
// hour, 17 to 21 the day, 22 to 25 the month and 26 to 31 the year - 2000; from 2032 on the top bit
// is set, so the ident is unsigned throughout.

#include "foundation/DateTimes.h"

#include <cstdint>
#include <string>

class LUTid {
public:
    explicit LUTid(std::uint32_t ident = 0) : m_ident(ident) {}
    virtual ~LUTid() = default;

    // Stamps the id with the moment Now() gives; returns the ident as unsigned decimal text.
    std::string makeFromNow();
    // The same for a given local moment. Date and time are the user's short-date and long-time
    // texts, the forms the second series' table files write.
    std::string makeFromMoment(TDateTime moment);

    std::uint32_t getId() const { return m_ident; }
    const std::string& getDate() const { return m_date; }
    const std::string& getTime() const { return m_time; }

    static std::uint32_t pack(int year, int month, int day, int hour, int minute, int second);

private:
    std::uint32_t m_ident = 0;
    std::string m_date;
    std::string m_time;
};
