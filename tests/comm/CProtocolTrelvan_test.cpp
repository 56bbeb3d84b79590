// The second series' value conversions: EEPROM bytes to value texts and back, by cast type, and the
// values that do not fit their bytes.

#include "comm/CProtocolTrelvan.h"

#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace comm_CProtocolTrelvan_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test runs with '.' as the decimal separator, so expected texts such as "1.5" and "12.9" do
// not depend on the separator another test left set, and TearDown puts the earlier one back.
class CProtocolTrelvanTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator(saved_); }

    std::string read(Bytes bytes, int castType) {
        // Pads the sample with zeros to at least 600 bytes, so a short list of leading bytes acts
        // as the start of a zero-filled image and readValue never runs past the vector, even for a
        // table (512 bytes).
        bytes.resize(std::max<std::size_t>(bytes.size(), 600), 0);
        return protocol.readValue(bytes.data(), castType, 0);
    }

    // The bytes writeValue leaves in a buffer of `size` bytes that starts as 0xEE.
    Bytes write(const std::string& text, int castType, int byteCount = 0, std::size_t size = 8) {
        // The 0xEE fill marks every byte writeValue does not touch, so a case can show exactly
        // where a write stops.
        Bytes bytes(size, 0xEE);
        protocol.writeValue(text, bytes.data(), castType, byteCount);
        return bytes;
    }

    CProtocolTrelvan protocol;
    FakeScreenServices screen;

private:
    // Initialised when the fixture is built, which is before SetUp changes the separator, so it
    // holds the value to restore.
    char saved_ = DecimalSeparator();
};

} // namespace

TEST_F(CProtocolTrelvanTest, ReadsEveryCastTypeMostSignificantByteFirst) {
    struct Case {
        Bytes bytes;
        int castType;
        std::string text;
    };
    // Casts 1 and 5 read four bytes as a big-endian IEEE 754 float, so 3F C0 00 00 gives 1.5. Cast
    // 2 reads one byte, so the 0x01 after 0xC8 is ignored and the result is 200. Cast 3 reads two
    // bytes unsigned and cast 4 reads four bytes unsigned, while cast 6 reads two bytes signed, so
    // FF FE gives -2. Cast 8 reads text up to a zero byte and at most seven bytes, which is why
    // the eight-byte sample ends at "Wärmend". That sample also shows the single byte 0xE4 coming
    // out as the two-byte UTF-8 "ä". Casts 0, 9, 11 and 13 read as empty.
    const Case cases[] = {
        {{0x41, 0x20, 0x00, 0x00}, 1, "10"},
        {{0x3F, 0xC0, 0x00, 0x00}, 5, "1.5"},
        {{0x3D, 0xCC, 0xCC, 0xCD}, 1, "0.1"},
        {{0x4B, 0x18, 0x96, 0x81}, 1, "1E07"},
        {{0x7F, 0xC0, 0x00, 0x00}, 1, "NaN"},
        {{0xFF, 0xC0, 0x00, 0x00}, 1, "-NaN"},
        {{0x7F, 0x80, 0x00, 0x00}, 1, "INF"},
        {{0xFF, 0x80, 0x00, 0x00}, 5, "-INF"},
        {{0xC8, 0x01}, 2, "200"},
        {{0xFF, 0xFE}, 3, "65534"},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 4, "4294967294"},
        {{0xFF, 0xFE}, 6, "-2"},
        {{0x41, 0x42, 0x43, 0x00, 0x44}, 8, "ABC"},
        {{'W', 0xE4, 'r', 'm', 'e', 'n', 'd', 'e'}, 8, "W\u00e4rmend"},
        {{0x41, 0x42}, 11, ""},
        {{0x41, 0x42}, 0, ""},
        {{0x41, 0x42}, 9, ""},
        {{0x41, 0x42}, 13, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.bytes, c.castType), c.text) << "cast " << c.castType;
}

// Cast 7 reads all 512 bytes as 256 signed big-endian 16-bit items, and every item is followed by
// ';'. Here 00 0C gives 12, FF FE gives -2 and the last pair, 7F FF, gives 32767.
TEST_F(CProtocolTrelvanTest, ATableReadsAs256ItemsEachEndedBySemicolon) {
    Bytes bytes(512, 0);
    bytes[0] = 0x00, bytes[1] = 0x0C, bytes[2] = 0xFF, bytes[3] = 0xFE;
    bytes[510] = 0x7F, bytes[511] = 0xFF;
    const std::string text = read(bytes, 7);
    std::string expected = "12;-2;";
    // Items 2 to 254 are the 253 zero pairs between the first two items and the last.
    for (int i = 2; i < 255; ++i)
        expected += "0;";
    expected += "32767;";
    EXPECT_EQ(text, expected);
    // Writing the table text back into a 512-byte buffer reproduces the image byte for byte, so
    // reading and writing are exact inverses for this table.
    EXPECT_EQ(write(text, 7, 0, 512), bytes);
}

TEST_F(CProtocolTrelvanTest, WritesEveryCastTypeMostSignificantByteFirst) {
    struct Case {
        std::string text;
        int castType;
        int byteCount;
        Bytes bytes; // the first bytes of the buffer; the rest stays 0xEE
    };
    // Cast 1 with "10" writes the same four bytes the read test decodes. "inf" and "-NaN" come out
    // as four zero bytes. Cast 2 writes a single byte, so -1 becomes FF. Casts 3 and 4 accept both
    // signed and unsigned texts at the edges shown. Cast 6 drops the fraction, so 12.9 becomes 00
    // 0C. Cast 8 pads "ABC" with zeros to the six bytes asked for. Cast 11 writes "Wärme" as
    // single bytes (ä as E4) cut to four. Cast 9 writes nothing.
    const Case cases[] = {
        {"10", 1, 0, {0x41, 0x20, 0x00, 0x00, 0xEE}},
        {"-2.5", 5, 0, {0xC0, 0x20, 0x00, 0x00, 0xEE}},
        {"inf", 1, 4, {0x00, 0x00, 0x00, 0x00, 0xEE}},
        {"-NaN", 1, 4, {0x00, 0x00, 0x00, 0x00, 0xEE}},
        {"200", 2, 1, {0xC8, 0xEE}},
        {"-1", 2, 1, {0xFF, 0xEE}},
        {"65535", 3, 2, {0xFF, 0xFF, 0xEE}},
        {"-32768", 3, 2, {0x80, 0x00, 0xEE}},
        {"4294967295", 4, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0xEE}},
        {"-2147483648", 4, 4, {0x80, 0x00, 0x00, 0x00, 0xEE}},
        {"-2", 6, 2, {0xFF, 0xFE, 0xEE}},
        {"12.9", 6, 2, {0x00, 0x0C, 0xEE}},
        {"ABC", 8, 6, {0x41, 0x42, 0x43, 0x00, 0x00, 0x00, 0xEE}},
        {"W\u00e4rme", 11, 4, {0x57, 0xE4, 0x72, 0x6D, 0xEE}},
        {"12", 9, 2, {0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        const Bytes bytes = write(c.text, c.castType, c.byteCount);
        // Only the prefix as long as the expected list is compared. Because each list ends with
        // one 0xEE, a write that ran a byte too far fails the check.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.bytes.size())), c.bytes)
            << "\"" << c.text << "\" as cast " << c.castType;
    }
}

TEST_F(CProtocolTrelvanTest, ATableWriteKeepsItsLastItemWithoutSemicolonAndZeroesTheRest) {
    struct Case {
        std::string text;
        Bytes head;
    };
    // The last item needs no ';' ("5;6"). An empty item and any NaN spelling are each written as
    // 00 00. Every write zero-fills the whole 512 bytes after the items, and the empty text gives
    // 512 zero bytes.
    const Case cases[] = {
        {"12;-2;NAN;", {0x00, 0x0C, 0xFF, 0xFE, 0x00, 0x00}},
        {"5;6", {0x00, 0x05, 0x00, 0x06}},
        {"-NaN;;7;", {0x00, 0x00, 0x00, 0x00, 0x00, 0x07}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const Bytes bytes = write(c.text, 7, 0, 520);
        Bytes expected = c.head;
        expected.resize(512, 0x00);
        // Bytes 512 to 519 must still be 0xEE, which shows a table write never goes beyond 512
        // bytes.
        expected.resize(520, 0xEE);
        EXPECT_EQ(bytes, expected) << c.text;
    }
}

TEST_F(CProtocolTrelvanTest, ValuesThatDoNotFitTheirBytesAreRefusedAndNothingIsWritten) {
    struct Case {
        std::string text;
        int castType;
        std::string named; // the value the record names
    };
    // Cast 2 rejects "4294967496", which is 2^32 + 200. A conversion that wrapped to 32 bits would
    // have let it through as 200, so the range check must see the whole value. In the table cases,
    // items 1 and 2 fit and only 40000 or -40000 lies outside the range of a signed 16-bit item.
    const Case cases[] = {
        {"300", 2, "300"},
        {"-129", 2, "-129"},
        {"4294967496", 2, "4294967496"},
        {"65536", 3, "65536"},
        {"-32769", 3, "-32769"},
        {"4294967296", 4, "4294967296"},
        {"-2147483649", 4, "-2147483649"},
        {"32768", 6, "32768"},
        {"-32769", 6, "-32769"},
        {"3.5E38", 1, "3.5E38"},
        {"1;2;40000;", 7, "40000"},
        {"1;2;-40000", 7, "-40000"},
    };
    for (const Case& c : cases) {
        Bytes bytes(520, 0xEE);
        try {
            protocol.writeValue(c.text, bytes.data(), c.castType, 4);
            ADD_FAILURE() << "\"" << c.text << "\" as cast " << c.castType << " was written";
        } catch (const CExceptions& e) {
            // The refusal is a chain whose first record has code 0 and whose message names the
            // offending value. For a table, that value is the one item out of range.
            EXPECT_EQ(e.getFirst().getCode(), 0);
            EXPECT_NE(e.getFirst().getMessage().find(c.named), std::string::npos)
                << e.getFirst().getMessage();
        }
        // Nothing at all is written, not even the table items before the bad one, so every value
        // is checked before any byte changes.
        EXPECT_EQ(bytes, Bytes(520, 0xEE)) << "\"" << c.text << "\" as cast " << c.castType;
    }
    // A refusal is only thrown; no message box is shown.
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(CProtocolTrelvanTest, TheFrameOperationsDoNothing) {
    std::array<std::uint8_t, 8> frame{};
    // For this protocol buildRequest returns a length of 0, readValues returns nothing, checkEcho
    // is false and calcCRC leaves the frame unchanged.
    EXPECT_EQ(protocol.buildRequest(frame.data(), 1, 3, 20, 2, {"1"}, 1), 0);
    EXPECT_TRUE(protocol.readValues(frame.data(), 1).empty());
    EXPECT_FALSE(protocol.checkEcho(frame.data(), 0, 0));
    protocol.calcCRC(8, frame.data());
    EXPECT_EQ(frame, (std::array<std::uint8_t, 8>{}));
}

} // namespace comm_CProtocolTrelvan_test
