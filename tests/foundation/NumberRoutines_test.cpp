/*
 * Checks the number routines that read and write decimal text: FloatToStrF in its general, fixed
 * and exponent forms, FloatToStr and FloatToText, the IsGeneralFormNumber check, and the
 * StrToFloat, StrToInt and StrToBool readers. The only locale part is the decimal separator from
 * SetDecimalSeparator, which is process-wide; the fixture sets it to '.' before and after each
 * test. Two tests compare against printf and strtod over 20000 generated values each, from fixed
 * seeds so that every run sees the same values.
 */
#include "foundation/NumberRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace foundation_NumberRoutines_test {

namespace {

class NumberRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }
};

} // namespace

// Worked example: 12345.678 in Fixed with precision 4 needs five integer digits, more than the
// precision, so it falls back to the exponent form 1.235E+4. 1234.5 fits and gets its two
// decimals.
TEST_F(NumberRoutinesTest, FloatToStrFFormatsByFormatPrecisionAndDigits) {
    struct Case {
        double value;
        TFloatFormat format;
        int precision;
        int digits;
        const char* expected;
    } cases[] = {
        // general: fixed unless the exponent reaches the precision or |v| < 1e-5; no trailing zeros
        {0.0, TFloatFormat::General, 15, 0, "0"},
        {-2.5, TFloatFormat::General, 15, 0, "-2.5"},
        {100.0, TFloatFormat::General, 15, 0, "100"},
        {0.1, TFloatFormat::General, 15, 0, "0.1"},
        {0.00001, TFloatFormat::General, 15, 0, "0.00001"},
        {0.000009, TFloatFormat::General, 15, 0, "9E-6"},
        {1e15, TFloatFormat::General, 15, 0, "1E15"},
        {999999999999999.0, TFloatFormat::General, 15, 0, "999999999999999"},
        {0.989f, TFloatFormat::General, 15, 0, "0.989000022411346"},
        {2.0 / 3.0, TFloatFormat::General, 7, 3, "0.6666667"},
        {9999999.5, TFloatFormat::General, 7, 3, "1E007"},
        {-1e-7, TFloatFormat::General, 7, 0, "-1E-7"},
        // at the edges of the plain form: more digits than the precision round, and may carry into
        // the exponent form
        {-0.00001, TFloatFormat::General, 15, 0, "-0.00001"},
        {0.000123456, TFloatFormat::General, 3, 0, "0.000123"},
        {123456.0, TFloatFormat::General, 6, 0, "123456"},
        {99999.96875, TFloatFormat::General, 6, 0, "100000"},
        {999999.5, TFloatFormat::General, 6, 0, "1E6"},
        {1234567.0, TFloatFormat::General, 6, 0, "1.23457E6"},
        // fixed: digits after the separator, rounded half away from zero at the coarser limit
        {2.5, TFloatFormat::Fixed, 10, 0, "3"},
        {-2.5, TFloatFormat::Fixed, 10, 0, "-3"},
        {0.125, TFloatFormat::Fixed, 10, 2, "0.13"},
        {0.995, TFloatFormat::Fixed, 10, 2, "0.99"}, // 0.99499999... as a double
        {9.996, TFloatFormat::Fixed, 10, 2, "10.00"},
        {0.0004, TFloatFormat::Fixed, 10, 3, "0.000"},
        {0.0006, TFloatFormat::Fixed, 10, 3, "0.001"},
        {-0.0004, TFloatFormat::Fixed, 10, 3, "0.000"},
        {3.14159265358979, TFloatFormat::Fixed, 4, 6, "3.142000"},
        {12345.678, TFloatFormat::Fixed, 4, 2, "1.235E+4"},
        {1234.5, TFloatFormat::Fixed, 4, 2, "1235.00"},
        // exponent: precision digits in all, digits = the least exponent digits, more than 4 count as 0
        {1500.0, TFloatFormat::Exponent, 10, 3, "1.500000000E+003"},
        {0.000231481481, TFloatFormat::Exponent, 10, 6, "2.314814810E-4"},
        {-1.0, TFloatFormat::Exponent, 4, 2, "-1.000E+00"},
        {0.0, TFloatFormat::Exponent, 3, 0, "0.00E+0"},
        {9.9999, TFloatFormat::Exponent, 3, 0, "1.00E+1"},
    };
    // The value is streamed on failure so that the failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected) << c.value;
}

namespace {

// The significant digits (no trailing zeros) and the power of ten of the first one, of a general-format
// text or of printf's "%.*e".
std::pair<std::string, int> digitsAndPower(const std::string& text) {
    // Worked example: "0.000123" has no exponent, one digit before the point and the digits
    // "0000123". The first non-zero is at index 4, so the power is 1 - 1 - 4 = -4, giving {"123",
    // -4}, as printf's "1.23e-04" does.
    const std::size_t e = text.find_first_of("Ee");
    std::string mantissa = text.substr(0, e);
    int power = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    const std::size_t point = mantissa.find_first_of(".,");
    // The sign is not a digit, so it is taken off the count of digits before the separator.
    const std::size_t whole = (point == std::string::npos ? mantissa.size() : point) - (mantissa[0] == '-' ? 1 : 0);
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9')
            digits += c;
    const std::size_t first = digits.find_first_not_of('0');
    power += static_cast<int>(whole) - 1 - static_cast<int>(first);
    digits = digits.substr(first);
    // Trailing zeros go, so "1.500000e+03" and "1500" give the same pair {"15", 3}.
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, power};
}

} // namespace

TEST_F(NumberRoutinesTest, GeneralFormatRoundsTheExactValueAtEveryPrecision) {
    // Ties in the exact binary value round away from zero, where printf would round to even.
    EXPECT_EQ(FloatToStrF(2.5, TFloatFormat::General, 1, 0), "3");
    EXPECT_EQ(FloatToStrF(-0.125, TFloatFormat::General, 2, 0), "-0.13");
    // 100000000000000.5 is exact in a double and has 16 significant digits, so at 15 digits the
    // tie rounds up.
    EXPECT_EQ(FloatToStr(100000000000000.5), "100000000000001");
    // The smallest subnormal double is written in exponent form with 15 digits.
    EXPECT_EQ(FloatToStr(5e-324), "4.94065645841247E-324");
    EXPECT_EQ(FloatToStr(-0.0), "0");
    // Elsewhere the digits are printf's, rounded from the exact value, for values of every size and
    // for values read from texts of up to 15 digits (which come back as they were written).
    std::uint64_t state = 88172645463325252u;
    // A shift-and-xor step on state, so the sequence is the same on every run.
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        double value = 0;
        if (i % 2 == 0) {
            // Sign and mantissa bits are random; the exponent field is cleared and set to 1023 -
            // 30 + 0..59, so magnitudes run from about 2^-30 to below 2^30.
            const std::uint64_t bits = next() & ~(std::uint64_t{0x7FF} << 52);
            const std::uint64_t exponent = 1023 - 30 + next() % 60;
            const std::uint64_t word = bits | (exponent << 52);
            std::memcpy(&value, &word, sizeof value);
        } else {
            // A whole number below 10^15, so at most 15 digits, times a power of ten from -25 to
            // 14.
            const std::string text = std::to_string(next() % 1000000000000000u) + "e" +
                                     std::to_string(static_cast<int>(next() % 40) - 25);
            value = std::stod(text);
        }
        for (const int precision : {1, 2, 7, 10, 15}) {
            char expected[64];
            // printf's %.*e takes the count of digits after the point, hence precision - 1.
            std::snprintf(expected, sizeof expected, "%.*e", precision - 1, value);
            const std::string text = FloatToStrF(value, TFloatFormat::General, precision, 0);
            EXPECT_EQ(digitsAndPower(text), digitsAndPower(expected)) << text << " " << expected;
        }
        // The text written into a buffer of the caller's is FloatToStr's.
        char written[kFloatTextSize];
        EXPECT_EQ(std::string(written, FloatToText(value, written)), FloatToStr(value));
    }
    // Infinity, NaN, negative zero and the 15-digit edges are compared too, outside the random
    // ranges.
    for (const double value :
         {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 5e-324, -0.0,
          1e15, 999999999999999.5}) {
        char written[kFloatTextSize];
        EXPECT_EQ(std::string(written, FloatToText(value, written)), FloatToStr(value));
    }
}

TEST_F(NumberRoutinesTest, ATextInTheGeneralFormIsToldWithoutItsNumber) {
    // Accepted texts have no plus sign, no leading zeros, no trailing zeros after the separator,
    // no exponent, at most 15 significant digits and a magnitude of at least 0.00001; either '.'
    // or ',' may separate.
    for (const char* text : {"0", "7", "-12", "100", "0.5", "-0.5", "1,5", "0.00001", "-0.00012345678901234",
                             "999999999999999", "99999999999999.9", "45352.5000115741"})
        EXPECT_TRUE(IsGeneralFormNumber(text)) << text;
    for (const char* text : {"", "-", "-0", "+1", "00", "01", "0.10", "5.", ".5", "1.5.", "1,5,", " 1", "1 ",
                             "0.000001", "1000000000000000", "1.000000000000001", "1E5", "1e-3", "NaN", "-INF"})
        EXPECT_FALSE(IsGeneralFormNumber(text)) << text;
    // Every text it accepts is what FloatToStr writes for its number, and the reader's numbers agree.
    std::uint64_t state = 2463534242u;
    for (int i = 0; i < 20000; ++i) {
        // A linear congruential step; separate bit ranges of the state choose the sign, digit
        // count, separator position and digits.
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::string text = (state >> 63) ? "-" : "";
        const int digits = 1 + static_cast<int>((state >> 40) % 15);
        // Worked example: body "123" with point -2 gives "0.00123", with point 5 gives "12300" and
        // with point 1 gives "1.23".
        const int point = static_cast<int>((state >> 20) % 21) - 5; // digits before the separator
        std::string body = std::to_string((state >> 8) % 1000000000000000u);
        body = body.substr(0, std::min<std::size_t>(body.size(), static_cast<std::size_t>(digits)));
        if (point <= 0)
            text += "0." + std::string(static_cast<std::size_t>(-point), '0') + body;
        else if (point >= static_cast<int>(body.size()))
            text += body + std::string(static_cast<std::size_t>(point) - body.size(), '0');
        else
            text += body.substr(0, static_cast<std::size_t>(point)) + "." + body.substr(static_cast<std::size_t>(point));
        double number = 0;
        ASSERT_TRUE(TryStrToFloat(text, number)) << text;
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.17g", number);
        // The reader must agree exactly with strtod for every generated text.
        EXPECT_EQ(number, std::strtod(text.c_str(), nullptr)) << text;
        // Texts with trailing zeros or too small a magnitude are generated too, so only those the
        // check accepts must come back unchanged from FloatToStr.
        if (IsGeneralFormNumber(text)) {
            EXPECT_EQ(FloatToStr(number), text) << exact;
        }
    }
}

// With ',' set, '.' is not a separator to the reader, and setlocale does not change what is
// written.
TEST_F(NumberRoutinesTest, TheSeparatorIsTheOnlyLocalPart) {
    SetDecimalSeparator(',');
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(FloatToStrF(1500.0, TFloatFormat::Exponent, 4, 0), "1,500E+3");
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    // The C library's locale is not what the routines read.
    SetDecimalSeparator('.');
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(FloatToStr(0.5), "0.5");
}

// Leading and trailing spaces are skipped and underflow to 0 is accepted. Overflow, an inner
// space, words such as inf and nan, hex, and ',' under the '.' separator all fail.
TEST_F(NumberRoutinesTest, StrToFloatTakesSignDigitsSeparatorAndExponentOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},    {"+1.5", true, 1.5},  {"-.5", true, -0.5},    {"5.", true, 5.0},
        {"1E3", true, 1000.0}, {"1e+3", true, 1000}, {"2.5e-1", true, 0.25}, {" 7 ", true, 7.0},
        {"1e-400", true, 0.0}, {"", false, 0},       {"+", false, 0},        {"-", false, 0},
        {".", false, 0},       {"inf", false, 0},    {"nan", false, 0},      {"infinity", false, 0},
        {"0x10", false, 0},    {"1.5.", false, 0},   {"1e", false, 0},       {"1e+", false, 0},
        {"++1", false, 0},     {"+-1", false, 0},    {"1,5", false, 0},      {"1e999", false, 0},
        {"1 000", false, 0},   {"12a", false, 0},
    };
    for (const Case& c : cases) {
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

// The value must fit the target type: 2147483648 is one past the 32-bit maximum and throws, and
// the 64-bit maximum reads back while one more throws.
TEST_F(NumberRoutinesTest, StrToIntTakesSignAndDigitsAndChecksTheRange) {
    EXPECT_EQ(StrToInt(" -42"), -42);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    for (const char* bad : {"", "-", "1.0", "1e3", "0x1F", "$1F", "--1"})
        EXPECT_THROW(StrToInt64(bad), EConvertError) << bad;
}

// Any number is read, zero as false and others as true; the words match regardless of case, and
// BoolToStr writes true as "-1".
TEST_F(NumberRoutinesTest, StrToBoolTakesNumbersAndBoolWords) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"0", false},   {"1", true},      {"-1", true},  {"0.0", false},
                 {"true", true}, {"FALSE", false}, {"True", true}};
    for (const Case& c : cases)
        EXPECT_EQ(StrToBool(c.text), c.value) << c.text;
    for (const char* bad : {"yes", "", "on", "t"})
        EXPECT_THROW(StrToBool(bad), EConvertError) << bad;
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
}

} // namespace foundation_NumberRoutines_test
