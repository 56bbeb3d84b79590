// A number field's check hands its writes a text: what the driver makes of that text is the number the
// check took, as single precision holds it, however the user typed it.

#include "params/CParamBaseOptionLogic.h"

#include "comm/CModbus.h"
#include "comm/enumCastType.h"
#include "support/FakeInterfaceOwner.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace params_NumberFieldText_test {

namespace {

using Judge = CParamBaseOptionLogic;

float typedSingle(std::string text) {
    for (char& c : text)
        if (c == ',')
            c = '.';
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(NumberFieldText, TheDriverWritesTheSingleTheCheckTookAndTheShownTextChecksToItself) {
    FakeInterfaceOwner owner;
    CModbus modbus{&owner};
    Judge::NumberField field;
    field.whole = false;
    for (const char* typed : {"8.5", "8,5", "0.1", "1e3", "3.14159265358979", "1e-45", "3.4028234e38",
                              "3.4028234663852886e38", "-3.4028234663852886e38", "340282346638528859811704183484516925440"}) {
        SCOPED_TRACE(typed);
        const Judge::JudgedNumber judged = Judge::JudgeNumber(field, typed);
        ASSERT_TRUE(judged.taken());
        const std::string text = Judge::TakenText(field, judged.value);
        std::uint8_t bytes[4] = {};
        ASSERT_NO_THROW(modbus.writeValue(text, bytes, ctFloat, 4)) << text;
        const std::uint32_t written = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                                      (std::uint32_t(bytes[2]) << 8) | bytes[3];
        EXPECT_EQ(written, bitsOf(typedSingle(typed))) << text;
        // The field then shows that text; a second check of it takes the same number.
        const Judge::JudgedNumber again = Judge::JudgeNumber(field, text);
        ASSERT_TRUE(again.taken()) << text;
        EXPECT_EQ(Judge::TakenText(field, again.value), text);
    }
}

} // namespace

// A field's limits hold for the number typed and for the number the write sends: a text that meets one
// and not the other is refused, whichever way it misses.
TEST(NumberFieldText, ALimitHoldsForTheNumberTypedAndForTheSingleWritten) {
    Judge::NumberField aboveZero;
    aboveZero.whole = false;
    aboveZero.castType = ctFloat;
    aboveZero.lowest = 0.0;
    aboveZero.aboveLowest = true;
    Judge::NumberField temperature;
    temperature.whole = false;
    temperature.castType = ctFloat;
    temperature.lowest = 0.0;
    temperature.highest = 40.0;
    // A maximum that is no single, with a text below it whose single lies above it.
    Judge::NumberField tenth;
    tenth.whole = false;
    tenth.highest = 0.1;
    Judge::NumberField wholeAboveZero;
    wholeAboveZero.castType = ctUInt16;
    wholeAboveZero.lowest = 0.0;
    wholeAboveZero.aboveLowest = true;
    // The register's own lowest is tighter than the field's: it is a number the register holds.
    Judge::NumberField registerLowest;
    registerLowest.castType = ctUInt16;
    registerLowest.lowest = -5.0;
    registerLowest.aboveLowest = true;
    const struct {
        const Judge::NumberField& field;
        const char* typed;
        Judge::NumberVerdict verdict;
    } rows[] = {
        {aboveZero, "1e-50", Judge::NumberVerdict::Below},
        {aboveZero, "-1e-50", Judge::NumberVerdict::Below},
        {aboveZero, "0", Judge::NumberVerdict::Below},
        {aboveZero, "1e-45", Judge::NumberVerdict::Taken},
        {temperature, "40.000001", Judge::NumberVerdict::Above},
        {temperature, "40", Judge::NumberVerdict::Taken},
        {temperature, "39.9999999", Judge::NumberVerdict::Taken},
        {temperature, "-1e-50", Judge::NumberVerdict::Below},
        {tenth, "0.1", Judge::NumberVerdict::Above},
        {tenth, "0.09999999", Judge::NumberVerdict::Taken},
        {wholeAboveZero, "0", Judge::NumberVerdict::Below},
        {wholeAboveZero, "1", Judge::NumberVerdict::Taken},
        {registerLowest, "0", Judge::NumberVerdict::Taken},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(Judge::JudgeNumber(row.field, row.typed).verdict, row.verdict);
    }
    // A number no limit can hold.
    EXPECT_EQ(JudgeLimits(temperature, std::nan(""), std::nan("")), Judge::NumberVerdict::Below);
}

} // namespace params_NumberFieldText_test
