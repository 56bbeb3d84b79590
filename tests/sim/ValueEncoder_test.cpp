// The simulator's own value encoder: what a value looks like in the instrument's registers.

#include "sim/ValueEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim_ValueEncoder_test {

namespace {

using Words = std::vector<std::uint16_t>;

TEST(ValueEncoder, PutsValuesMostSignificantFirst) {
    const struct {
        const char* text;
        int cast;
        unsigned count;
        Words words;
    } cases[] = {
        {"50", 1, 2, {0x4248, 0x0000}},
        {"-2.5", 5, 2, {0xC020, 0x0000}},
        {"746190253", 4, 2, {0x2C79, 0xF5AD}},
        {"65534", 3, 1, {0xFFFE}},
        {"-2", 6, 1, {0xFFFE}},
        {"-2.9", 6, 1, {0xFFFE}},        // cut toward zero
        {"N2", 8, 4, {0x4E32, 0, 0, 0}}, // first character in the high byte
        {"°C", 8, 4, {0xB043, 0, 0, 0}}, // Windows-1252 on the line
        {"ABCDEFGHIJ", 8, 4, {0x4142, 0x4344, 0x4546, 0x4748}},
        {"1;-1;2", 7, 4, {1, 0xFFFF, 2, 0}},
        {"0;0.5", 18, 4, {0, 0, 0x3F00, 0}},
        {"", 13, 3, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sim::encodeText(c.text, c.cast, c.count), c.words);
    }
}

TEST(ValueEncoder, NumbersRoundTripByCast) {
    const struct {
        double value;
        int cast;
        unsigned count;
    } cases[] = {{31.5, 1, 2}, {123456789, 4, 2}, {40000, 3, 1}, {-300, 6, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cast);
        EXPECT_EQ(sim::decodeNumber(sim::encodeNumber(c.value, c.cast, c.count), c.cast), c.value);
    }
    EXPECT_EQ(sim::encodeNumber(-5, 4, 2), (Words{0, 0})); // clamped
    EXPECT_EQ(sim::encodeNumber(49.6, 4, 2), (Words{0, 50}));
}

} // namespace

} // namespace sim_ValueEncoder_test
