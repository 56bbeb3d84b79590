// The ident packs a moment into bit fields of an unsigned 32-bit number, and a table stamped with a
// new id carries the same ident, date and time.

#include "Justierung/LUT.h"
#include "Justierung/LUTid.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

std::tm moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(LUTid, AMomentIsPackedIntoItsBitFields) {
    LUTid id;
    const std::string text = id.makeFromMoment(moment(2009, 3, 15, 14, 25, 36));

    EXPECT_EQ(text, "618587748");
    const std::uint32_t ident = id.getId();
    EXPECT_EQ(ident & 0x3F, 36u);
    EXPECT_EQ((ident >> 6) & 0x3F, 25u);
    EXPECT_EQ((ident >> 12) & 0x1F, 14u);
    EXPECT_EQ((ident >> 17) & 0x1F, 15u);
    EXPECT_EQ((ident >> 22) & 0xF, 3u);
    EXPECT_EQ(ident >> 26, 9u);
    EXPECT_FALSE(id.getDate().empty());
    EXPECT_FALSE(id.getTime().empty());
}

TEST(LUTid, FromTheYear2032OnTheTopBitIsSetAndTheTextStaysUnsigned) {
    LUTid id;
    EXPECT_EQ(id.makeFromMoment(moment(2032, 1, 1, 0, 0, 0)), "2151809024");
    EXPECT_EQ(id.getId(), 2151809024u);
    EXPECT_EQ(LUTid::pack(2063, 12, 31, 23, 59, 59) >> 26, 63u);
}

TEST(LUTid, ANewIdStampsTheTableWithIdentDateAndTime) {
    LUT lut;
    const std::string text = lut.newId();
    EXPECT_EQ(text, std::to_string(lut.getIdent()));
    EXPECT_GE(lut.getIdent() >> 26, 24u) << "made in 2024 or later";
    EXPECT_FALSE(lut.getDate().empty());
    EXPECT_FALSE(lut.getTime().empty());
}

} // namespace
