/*
 * Tests sim::RtuCodec on whole RTU frames: parse sorts each frame into a verdict and decodes the
 * slave, function, start, count, values and PDU of a request, and frame wraps a reply PDU in
 * address and CRC. Each frame given to parse is already cut out by its length. One codec serves
 * several frames in turn, and the tests show that a frame for another address does not put it out
 * of step.
 */
#include "sim/RtuCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim_RtuCodec_test {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = sim::RtuCodec::Verdict;

// One row of the verdict table; name is streamed with a failing expectation to tell which row it
// was.
struct FrameCase {
    const char* name;
    Bytes frame;
    Verdict verdict;
};

TEST(RtuCodec, JudgesFramesCutOutByLength) {
    // The bad CRC row differs from the read request only in its last byte, the cut short row drops
    // that byte, and the trailing byte row adds one, so CRC and length alone decide those
    // verdicts. The row for address 0xF8 is still the length of a read request but gets NotOurs.
    const FrameCase cases[] = {
        {"read request", {0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x09}, Verdict::Request},
        {"bad CRC", {0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x08}, Verdict::BadCrc},
        {"cut short", {0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4}, Verdict::Malformed},
        {"trailing byte", {0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x09, 0x00}, Verdict::Malformed},
        {"address above 247", {0xF8, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xD1, 0xA4}, Verdict::NotOurs},
        {"noise", {0x00, 0xFF}, Verdict::Malformed},
    };
    sim::RtuCodec codec;
    // The codec reports a setup failure through ok() and error(), so that is checked before any
    // frame is judged.
    ASSERT_TRUE(codec.ok()) << codec.error();
    for (const auto& c : cases)
        EXPECT_EQ(codec.parse(c.frame).verdict, c.verdict) << c.name;
}

TEST(RtuCodec, DecodesTheRegistersAndValuesOfEachFunction) {
    sim::RtuCodec codec;
    auto read = codec.parse({0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x09});
    EXPECT_EQ(read.request.slave, 1);
    EXPECT_EQ(read.request.function, 3);
    EXPECT_EQ(read.request.start, 10);
    EXPECT_EQ(read.request.count, 2);
    // A read of function 3 carries a count but no values.
    EXPECT_TRUE(read.request.values.empty());

    auto single = codec.parse({0x01, 0x06, 0x00, 0x0A, 0x12, 0x34, 0xA4, 0xBF});
    EXPECT_EQ(single.request.start, 10);
    EXPECT_EQ(single.request.values, std::vector<std::uint16_t>{0x1234});
    // The PDU is the frame without its address byte and two CRC bytes: an 8-byte frame leaves 5
    // bytes.
    EXPECT_EQ(single.request.pdu, (Bytes{0x06, 0x00, 0x0A, 0x12, 0x34}));

    // Function 16 to slave 7: start 2, count 2, byte count 4, then the words 1 and 2.
    auto multiple =
        codec.parse({0x07, 0x10, 0x00, 0x02, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02, 0xBC, 0xFF});
    ASSERT_EQ(multiple.verdict, Verdict::Request);
    EXPECT_EQ(multiple.request.slave, 7);
    EXPECT_EQ(multiple.request.start, 2);
    EXPECT_EQ(multiple.request.count, 2);
    EXPECT_EQ(multiple.request.values, (std::vector<std::uint16_t>{1, 2}));
}

TEST(RtuCodec, StaysInStepAfterAFrameForAnotherAddress) {
    sim::RtuCodec codec;
    const Bytes toSeven{0x07, 0x10, 0x00, 0x02, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02, 0xBC, 0xFF};
    const Bytes toOne{0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x09};
    // Frames for slave 7 and slave 1 alternate three times, and every one must still come back as
    // a Request.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(codec.parse(toSeven).verdict, Verdict::Request);
        EXPECT_EQ(codec.parse(toOne).verdict, Verdict::Request);
    }
}

TEST(RtuCodec, FramesARepliesPduWithAddressAndCrc) {
    sim::RtuCodec codec;
    // The reply is the address, the PDU and two CRC bytes: a 4-byte PDU gives 7 bytes.
    EXPECT_EQ(codec.frame(1, {0x03, 0x02, 0x00, 0x2A}), (Bytes{0x01, 0x03, 0x02, 0x00, 0x2A, 0x39, 0x9B}));
    // An empty PDU gives an empty frame, not an address and CRC alone.
    EXPECT_TRUE(codec.frame(1, {}).empty());
}

} // namespace

} // namespace sim_RtuCodec_test
