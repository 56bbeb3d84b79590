// A number field's check hands its writes a text: what the driver makes of that text is the number the
// check took, as single precision holds it, however the user typed it.

#include "params/CParamBaseOptionLogic.h"

#include "comm/CModbus.h"
#include "comm/enumCastType.h"
#include "support/FakeInterfaceOwner.h"

#include <gtest/gtest.h>

#include <cfloat>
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

} // namespace params_NumberFieldText_test
