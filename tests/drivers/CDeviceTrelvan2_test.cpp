// The second-series driver's tables and number format, without an instrument.

#include "drivers/CDeviceTrelvan2.h"

#include "foundation/NumberRoutines.h"

#include <gtest/gtest.h>

namespace drivers_CDeviceTrelvan2_test {

namespace {

// Sets the global decimal separator for one scope and restores the earlier one when the scope
// ends, so a failing case cannot leave a changed separator behind for later tests.
class DecimalSeparatorScope {
public:
    // The current separator is read into previous_ before the new one is set.
    explicit DecimalSeparatorScope(char separator) : previous_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~DecimalSeparatorScope() { SetDecimalSeparator(previous_); }

private:
    char previous_;
};

} // namespace

// The thousands separator is whichever of '.' and ',' is not the decimal one, so 1234.5 with ','
// gives "1.234,500".
TEST(CDeviceTrelvan2Flow, TheFlowHasThreeDecimalsAndThousandsSeparators) {
    const struct {
        char separator;
        float flow;
        const char* text;
    } cases[] = {
        {'.', 5.05f, "5.050"},
        {'.', 0.0f, "0.000"},
        {'.', -5.0f, "-5.000"},
        {'.', 1234.5f, "1,234.500"},
        {'.', -123456.0f, "-123,456.000"},
        {',', 1234.5f, "1.234,500"},
        {',', 999.5f, "999,500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Made inside the loop so each case restores the separator before the next case sets its
        // own.
        DecimalSeparatorScope scope(c.separator);
        EXPECT_EQ(CDeviceTrelvan2::formatFlow(c.flow), c.text);
    }
}

// -1 and 10 fall outside the table and give the same text as code 0.
TEST(CDeviceTrelvan2Flow, UnitCodesOutsideTheTableHaveNoUnit) {
    EXPECT_EQ(CDeviceTrelvan2::flowUnitText(0), "keine");
    EXPECT_EQ(CDeviceTrelvan2::flowUnitText(2), "l/min");
    EXPECT_EQ(CDeviceTrelvan2::flowUnitText(4), "m3/h");
    EXPECT_EQ(CDeviceTrelvan2::flowUnitText(9), "kg/h");
    EXPECT_EQ(CDeviceTrelvan2::flowUnitText(10), "keine");
    EXPECT_EQ(CDeviceTrelvan2::flowUnitText(-1), "keine");
}

TEST(CDeviceTrelvan2MemoryMap, HoldsTheTwentyNineEntriesWithTheTablesEvery512Bytes) {
    const std::vector<TTrelvanMem> map = CDeviceTrelvan2::defaultMemoryMap();
    ASSERT_EQ(map.size(), 29u);
    EXPECT_EQ(map.front().orderId, 98);
    EXPECT_EQ(map.front().eepromAddress, 0x102B);
    EXPECT_EQ(map[7].orderId, SerialNumber);
    EXPECT_EQ(map[7].castType, ctUInt32);
    // Tables 229 to 236 sit at indices 9 to 16, and table k starts at k*0x200, so 236 starts at
    // 0xE00.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(map[static_cast<std::size_t>(9 + k)].orderId, 229 + k);
        EXPECT_EQ(map[static_cast<std::size_t>(9 + k)].eepromAddress, k * 0x200);
    }
    EXPECT_EQ(map[21].orderId, 241);
    EXPECT_EQ(map[21].eepromAddress, 0x1044);
    EXPECT_EQ(map.back().orderId, 611);
}

} // namespace drivers_CDeviceTrelvan2_test
