// Firmware version texts compare by their numbers, and anything that is not a version is older than
// every version.

#include "foundation/FirmwareVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace foundation_FirmwareVersion_test {

TEST(FirmwareVersion, ComparesMajorMiddleAndMinorAsNumbers) {
    struct Case {
        std::string a;
        std::string b;
        int sign;
    };
    const Case cases[] = {
        {"4.10.00", "4.3.06", 1}, // the text order would say below
        {"4.3.06", "4.3.06", 0},   {"4.3.6", "4.3.06", 0},    {"4.2.99", "4.3.06", -1},
        {"4.3.05", "4.3.06", -1},  {"10.0.00", "9.9.99", 1},  {"6.0.10", "6.0.9", 1},
        {"", "0.0.00", -1},        {"4.3", "0.0.00", -1},     {"4.3.06x", "0.0.00", -1},
        {"4.-3.06", "0.0.00", -1}, {" 4.3.06", "0.0.00", -1}, {"abc", "", 0},
        {"4.3.06", "garbage", 1},
    };
    for (const Case& c : cases) {
        const int result = CompareFirmwareVersions(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(FirmwareVersionBelow("4.2.99", "4.3.06"));
    EXPECT_FALSE(FirmwareVersionBelow("4.10.00", "4.3.06"));
}

} // namespace foundation_FirmwareVersion_test
