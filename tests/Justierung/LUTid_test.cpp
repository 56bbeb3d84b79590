// The ident packs a moment into bit fields of an unsigned 32-bit number, and a table stamped with a
// new id carries the same ident, date and time.

#include "Justierung/LUT.h"
#include "Justierung/LUTid.h"

#include "foundation/DateTimes.h"

#include <gtest/gtest.h>

#include <string>

namespace Justierung_LUTid_test {

namespace {

// Builds a moment with zero milliseconds.
TDateTime moment(int year, int month, int day, int hour, int minute, int second) {
    return EncodeDateTime({year, month, day, hour, minute, second, 0});
}

class LUTidTest : public ::testing::Test {
protected:
    // The formats are fixed so the date and time texts can be compared. The previous ones were
    // saved when the fixture was built, before SetUp, and are put back in TearDown.
    void SetUp() override {
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
    }
    void TearDown() override {
        SetNowForTesting({});
        SetShortDateFormat(savedDate_);
        SetLongTimeFormat(savedTime_);
    }

private:
    std::string savedDate_ = ShortDateFormat();
    std::string savedTime_ = LongTimeFormat();
};

// The fields are packed as follows: seconds in bits 0 to 5, minutes in 6 to 11, hour in 12 to 16,
// day in 17 to 21, month in 22 to 25, and the year minus 2000 from bit 26 up. For example, 2009
// gives 9.
TEST_F(LUTidTest, AMomentIsPackedIntoItsBitFields) {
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
    EXPECT_EQ(id.getDate(), "15.03.2009");
    EXPECT_EQ(id.getTime(), "14:25:36");
}

// The year 2032 gives 32 << 26, which sets bit 31. The text is still printed as an unsigned
// number. 2063 fills all six year bits with 63.
TEST_F(LUTidTest, FromTheYear2032OnTheTopBitIsSetAndTheTextStaysUnsigned) {
    LUTid id;
    EXPECT_EQ(id.makeFromMoment(moment(2032, 1, 1, 0, 0, 0)), "2151809024");
    EXPECT_EQ(id.getId(), 2151809024u);
    EXPECT_EQ(LUTid::pack(2063, 12, 31, 23, 59, 59) >> 26, 63u);
}

TEST_F(LUTidTest, ANewIdStampsTheTableWithIdentDateAndTimeOfTheClock) {
    // newId takes its moment from the replaced clock, so ident, date and time are all known.
    SetNowForTesting([] { return moment(2024, 7, 1, 8, 5, 9); });
    LUT lut;
    const std::string text = lut.newId();
    EXPECT_EQ(text, std::to_string(LUTid::pack(2024, 7, 1, 8, 5, 9)));
    EXPECT_EQ(lut.getIdent(), LUTid::pack(2024, 7, 1, 8, 5, 9));
    EXPECT_EQ(lut.getDate(), "01.07.2024");
    EXPECT_EQ(lut.getTime(), "08:05:09");
}

} // namespace

} // namespace Justierung_LUTid_test
