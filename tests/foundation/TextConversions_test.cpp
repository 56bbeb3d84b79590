/*
 * Checks number reading and writing under the user's decimal separator, along with small text
 * helpers and the translated conversion messages. Each parameterised case runs once under a comma
 * and once under a point. The fixture's fake screen services record every box that a failing
 * conversion shows, and each test counts them. Loud forms show one box for each text they fail on,
 * while the silent, Any and Try forms show none. Plain tests at the end work apart from the
 * fixture, so they rely on TearDown having put the point back.
 */
#include "foundation/TextConversions.h"

#include "foundation/ConversionMessage.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextHelpers.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace foundation_TextConversions_test {

namespace {

// Every case runs once with "," and once with "." as the user's separator. Texts are written with
// "." and take the active separator.
class TextConversionsTest : public ::testing::TestWithParam<char> {
protected:
    // The separator is global state, so TearDown resets it to '.' for the tests outside this suite
    // that run afterwards.
    void SetUp() override { SetDecimalSeparator(GetParam()); }
    void TearDown() override { SetDecimalSeparator('.'); }

    // Turns each point into the active separator, so "1.5" becomes "1,5" in the Comma run. A text
    // without a point, such as "2", comes back unchanged.
    std::string local(std::string text) const {
        std::replace(text.begin(), text.end(), '.', GetParam());
        return text;
    }

    FakeScreenServices screen;
};

// Names the two instances Comma and Point in the test names.
std::string separatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == ',' ? "Comma" : "Point";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Separators, TextConversionsTest, ::testing::Values(',', '.'), separatorName);

// Reads a comma or a point whatever the user's separator is. A text holding both, a letter, the
// exponent form or nothing gives 0 without a box.
TEST_P(TextConversionsTest, AnySeparatorTakesPointOrCommaButNotBoth) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"1.5", 1.5}, {"1,5", 1.5}, {"1.000,5", 0.0}, {"-7", -7.0},
                 {"", 0.0},    {"1x5", 0.0}, {"2e3", 0.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextToDoubleAnySeparator(c.text), c.expected) << c.text;
    EXPECT_TRUE(screen.boxes().empty());
}

// Files saved under either separator read under both, the exponent form included.
TEST_P(TextConversionsTest, EitherSeparatorReadsPointAndCommaWithExponents) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"1,15741E-6", 1.15741e-6}, {"2.314810000E-4", 2.31481e-4}, {"-7", -7.0},
                 {" 12,5", 12.5},            {"5.60519385729927E-45", 5.60519385729927e-45},
                 {"1e3", 1000.0},            {"NaN", 0.0},             {"None", 0.0}};
    // The loud and silent forms agree on good texts. A leading space is accepted, and "NaN" or
    // "None" reads as 0 without a box.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TextToDoubleEitherSeparator(c.text), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(TextToDoubleEitherSeparatorSilent(c.text), c.expected) << c.text;
    }
    EXPECT_TRUE(screen.boxes().empty());

    // Only the loud form shows a box, one for each of the four bad texts.
    for (const char* bad : {"1.000,5", "", "2E", "x"}) {
        EXPECT_EQ(TextToDoubleEitherSeparatorSilent(bad), 0.0) << bad;
        EXPECT_EQ(TextToDoubleEitherSeparator(bad), 0.0) << bad;
    }
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    // The caption is the language table's text 981, as in every conversion box checked in this
    // file.
    EXPECT_EQ(boxes[0].caption, GetText(981));
    EXPECT_NE(boxes[0].text.find("1.000,5"), std::string::npos) << "the box names the text as written";

    // The try form tells a text that is no number from 0, and knows no "NaN" rule.
    double value = -1.0;
    // On success the result is stored and true comes back. On failure false comes back and the -1
    // sentinel stays untouched, which shows that nothing was written.
    EXPECT_TRUE(TryTextToDoubleEitherSeparator("1,15741E-6", value));
    EXPECT_DOUBLE_EQ(value, 1.15741e-6);
    for (const char* bad : {"-INF", "NaN", "", " "}) {
        value = -1.0;
        EXPECT_FALSE(TryTextToDoubleEitherSeparator(bad, value)) << bad;
        EXPECT_EQ(value, -1.0) << bad;
    }
    // The Try form shows no box, so the count is still four.
    EXPECT_EQ(screen.boxes().size(), 4u);
}

// A text holding "NaN", such as "xNaNx", gives 0 silently. The lower-case "nan" falls outside that
// rule and is reported in a box with only an Ok button.
TEST_P(TextConversionsTest, TextToIntIgnoresNaNButReportsOtherNonNumbers) {
    EXPECT_EQ(TextToInt("xNaNx"), 0);
    EXPECT_TRUE(screen.boxes().empty());

    EXPECT_EQ(TextToInt("nan"), 0);
    auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, GetText(981));
    EXPECT_NE(boxes[0].text.find("nan"), std::string::npos);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
}

// "4294967297" is 2^32 + 1, so keeping its low 32 bits leaves 1. Each of the six bad texts that
// follow shows one box, which makes six in all.
TEST_P(TextConversionsTest, TextToIntReadsIntegersAndKeepsTheLow32Bits) {
    EXPECT_EQ(TextToInt("19200"), 19200);
    EXPECT_EQ(TextToInt("+12"), 12);
    EXPECT_EQ(TextToInt("-12"), -12);
    EXPECT_EQ(TextToInt("4294967297"), 1);
    EXPECT_TRUE(screen.boxes().empty());
    for (const char* bad : {"", "+", "+-1", "1.5", "0x10", "12a"})
        EXPECT_EQ(TextToInt(bad), 0) << bad;
    EXPECT_EQ(screen.boxes().size(), 6u);
}

// "None" and "NAN" give 0 quietly, but the empty text is reported.
TEST_P(TextConversionsTest, TextToDoubleTreatsNoValueTextsAsZeroAndReportsTheEmptyText) {
    EXPECT_DOUBLE_EQ(TextToDouble("None"), 0.0);
    EXPECT_DOUBLE_EQ(TextToDouble("NAN"), 0.0);
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_DOUBLE_EQ(TextToDouble(""), 0.0);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(981));
}

TEST_P(TextConversionsTest, TextToDoubleReadsSignsSeparatorAndExponents) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"1.5", 1.5},      {"+2.25", 2.25}, {"-0.5", -0.5},
                 {"1.5E3", 1500.0}, {"2e-3", 0.002}, {"  7", 7.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextToDouble(local(c.text)), c.expected) << c.text;
    EXPECT_TRUE(screen.boxes().empty());
    // The seven bad texts are an infinity, two separators, a hex float, an exponent with no
    // digits, an exponent with no mantissa, a doubled sign and an inner space. Each one shows its
    // own box.
    for (const char* bad : {"inf", "1.5.5", "0x1p3", "1e", "e5", "--1", "1 5"})
        EXPECT_DOUBLE_EQ(TextToDouble(local(bad)), 0.0) << bad;
    EXPECT_EQ(screen.boxes().size(), 7u);
}

TEST_P(TextConversionsTest, SilentConversionsShowNoBox) {
    EXPECT_DOUBLE_EQ(TextToDoubleSilent("abc"), 0.0);
    EXPECT_FLOAT_EQ(TextToFloatSilent(local("2.5")), 2.5f);
    EXPECT_FALSE(IsFloat("abc"));
    EXPECT_FALSE(IsInteger("1.5"));
    // This passes because of the NaN rule that TextToInt keeps, even though "xNaN" is no integer.
    EXPECT_TRUE(IsInteger("xNaN"));
    EXPECT_TRUE(screen.boxes().empty());
}

// The valid range includes both of its ends, and fractions just outside it fail.
// IsSerialNumberText differs from IsValidSerialNumber at 100000 itself, which it rejects.
TEST_P(TextConversionsTest, SerialNumbersLieFrom100000To1000000) {
    EXPECT_TRUE(IsValidSerialNumber("100000"));
    EXPECT_TRUE(IsValidSerialNumber("1000000"));
    EXPECT_FALSE(IsValidSerialNumber(local("99999.99")));
    EXPECT_FALSE(IsValidSerialNumber(local("1000000.01")));
    EXPECT_FALSE(IsValidSerialNumber("abc"));
    EXPECT_FALSE(IsSerialNumberText("100000"));
    EXPECT_TRUE(IsSerialNumberText("100001"));
    EXPECT_TRUE(screen.boxes().empty());
}

// A bare %f writes up to 15 significant digits and turns to the exponent form for very large or
// very small values, as in "1E-6". %E writes ten significant digits, and %0.3E pads the exponent
// to three digits. %.0f rounds 2.5 up to "3", and -0.0004 at %.3f loses its sign. The formats it
// does not know, %g and %.2F, give the empty text.
TEST_P(TextConversionsTest, FormatValueWritesTheNamedFormatWithTheSeparator) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%.2f", 3.14159, "3.14"},
        {"%.0f", 2.5, "3"},
        {"%.3f", -0.0004, "0.000"},
        {"%0.3f", 12.0, "12.000"},
        {"%.10f", 0.1, "0.1000000000"},
        {"%f", 0.1, "0.1"},
        {"%f", 1.0 / 3.0, "0.333333333333333"},
        {"%f", 123456789012345678.0, "1.23456789012346E17"},
        {"%f", 0.000001, "1E-6"},
        {"%E", 0.000231481481, "2.314814810E-4"},
        {"%E", -1500.0, "-1.500000000E+3"},
        {"%0.3E", 1500.0, "1.500000000E+003"},
        {"%g", 1.0, ""},
        {"%.2F", 1.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.format, c.value), local(c.expected)) << c.format << " " << c.value;
    // Only the starred form is taken: 2/3 with the argument 2 gives "0.67", while a plain "%.2f"
    // gives the empty text.
    EXPECT_EQ(FormatFixed("%0.*f", 2, 10, 2.0 / 3.0), local("0.67"));
    EXPECT_EQ(FormatFixed("%.2f", 2, 10, 1.0), "");
}

// Seven significant digits cover 1234567, but 12345678 needs eight, so it turns to the exponent
// form with a three-digit exponent.
TEST_P(TextConversionsTest, GeneralFormatWithPrecisionSevenDropsTrailingZeros) {
    EXPECT_EQ(FloatToStrF(50.0, TFloatFormat::General, 7, 3), "50");
    EXPECT_EQ(FloatToStrF(0.1f, TFloatFormat::General, 7, 3), local("0.1"));
    EXPECT_EQ(FloatToStrF(1234567.0, TFloatFormat::General, 7, 3), "1234567");
    EXPECT_EQ(FloatToStrF(12345678.0, TFloatFormat::General, 7, 3), local("1.234568E007"));
}

// Every written form reads back to within 1e-9 relative. %.10f also gets 1e-10 absolute, because
// it rounds at the tenth decimal: 0.000231481481 is written as 0.0002314815.
TEST_P(TextConversionsTest, EveryWrittenFormReadsBack) {
    const double values[] = {0.0,  1.0,           -2.5,        3.14159265358979,
                             1e-7, 6.02214076e23, -123456.789, 0.000231481481};
    for (double v : values) {
        for (const char* format : {"%f", "%E", "%0.3E", "%.10f"}) {
            std::string text = FormatValue(format, v);
            double back = TextToDouble(text);
            EXPECT_NEAR(back, v, std::abs(v) * 1e-9 + (std::string(format) == "%.10f" ? 1e-10 : 0)) << text;
        }
        // FloatToStrF in Fixed with 15 and 4 reads back equal to the starred FormatFixed given 4
        // and 15.
        EXPECT_DOUBLE_EQ(TextToDouble(FloatToStrF(v, TFloatFormat::Fixed, 15, 4)),
                         TextToDouble(FormatFixed("%0.*f", 4, 15, v)));
    }
    EXPECT_TRUE(screen.boxes().empty());
}

// Zeros are cut only after the separator, and the separator goes too when nothing follows it.
// "200" has no separator and stays whole.
TEST_P(TextConversionsTest, TrimTrailingZerosCutsOnlyDecimals) {
    EXPECT_EQ(TrimTrailingZeros(local("2.50")), local("2.5"));
    EXPECT_EQ(TrimTrailingZeros(local("2.00")), "2");
    EXPECT_EQ(TrimTrailingZeros(local("2.05")), local("2.05"));
    EXPECT_EQ(TrimTrailingZeros("200"), "200");
    EXPECT_EQ(NormalizeDecimalSeparator("1.5"), local("1.5"));
}

// 0x0312 gives 3 from the high byte, then the low byte's nibbles 1 and 2, with the last written in
// two digits as "02".
TEST(TextConversions, SmallFormatsAndKeys) {
    EXPECT_EQ(FormatVersionWord(0x060A), "6.0.10");
    EXPECT_EQ(FormatVersionWord(0x0312), "3.1.02");
    EXPECT_EQ(FormatVersionWord(0x044C), "4.4.12");
    EXPECT_EQ(IntToHexText(255), "ff");
    EXPECT_EQ(IntToHexText(-1), "ffffffff");
    EXPECT_EQ(HexTextToInt("130E"), 0x130E);
    EXPECT_EQ(HexTextToInt("0fff"), 0xFFF);
    EXPECT_EQ(HexTextToInt("zz"), 0);
    EXPECT_TRUE(TextToBool("true"));
    EXPECT_FALSE(TextToBool("True"));
    EXPECT_EQ(BoolToText(false), "false");
    EXPECT_TRUE(IsNumberKey(190));
    EXPECT_TRUE(IsNumberKey('7'));
    EXPECT_FALSE(IsNumberKey(65));
    EXPECT_TRUE(IsNumpadNumberKey(110));
}

// The unit tests match substrings and are case-sensitive, so "KG/H" is no mass unit.
TEST(TextConversions, FlowUnitsAreFoundAsSubstrings) {
    EXPECT_TRUE(IsStandardFlowUnit("m\u00b3s/h"));
    EXPECT_TRUE(IsStandardFlowUnit("mls/h"));
    EXPECT_FALSE(IsStandardFlowUnit("ln/min"));
    EXPECT_TRUE(IsNormalFlowUnit("mln/min"));
    EXPECT_TRUE(IsMassFlowUnit("kg/h"));
    EXPECT_FALSE(IsMassFlowUnit("KG/H"));
}

// -2.9 truncates toward zero to -2. ±1e12 stops at the ends of the 32-bit range without a box.
TEST(TextConversions, OutOfRangeNumbersStopAtTheIntegerRange) {
    FakeScreenServices screen;
    EXPECT_EQ(TextToTruncatedInt("-2.9"), -2);
    EXPECT_EQ(TextToTruncatedInt("1e12"), 2147483647);
    EXPECT_EQ(TextToRegisterValue("-1e12", true), -2147483647 - 1);
    EXPECT_EQ(TextToRegisterValue("42", false), 42);
    EXPECT_TRUE(screen.boxes().empty());
}

// The directory keeps its trailing slash. "./" parts are dropped, "../" parts are kept, and a bare
// name gives the empty text.
TEST(TextHelpers, ExtractDirectorySplitsAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"./get-tarvo-5", ""},
        {"get-tarvo-5", ""},
        {"/opt/tarvo/get-tarvo-5", "/opt/tarvo/"},
        {"./bin/get-tarvo-5", "bin/"},
        {"/opt/./tarvo/get-tarvo-5", "/opt/tarvo/"},
        {"../bin/get-tarvo-5", "../bin/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractDirectory(c.path), c.expected) << c.path;
}

TEST(TextHelpers, SmallTextHelpers) {
    // Only spaces are removed, so the tab stays. KeepAlphanumeric keeps the slash but drops
    // spaces, parentheses and "³".
    EXPECT_EQ(RemoveSpaces(" 1 2\t3 "), "12\t3");
    EXPECT_EQ(KeepAlphanumeric("ml/min (x)\u00b3"), "ml/minx");
    // The text after '(', or from the start when there is no '(', up to ':'. A missing colon, or a
    // colon before the parenthesis, gives the empty text.
    EXPECT_EQ(TextBetweenParenAndColon("Gas (123456: Air)"), "123456");
    EXPECT_EQ(TextBetweenParenAndColon("123456: Air"), "123456");
    EXPECT_EQ(TextBetweenParenAndColon("Gas (123456)"), "");
    EXPECT_EQ(TextBetweenParenAndColon("a:b (c"), "");
    // The zeroed buffer keeps the copy terminated, since WideToNarrowCopy copies at most 4
    // characters here and returns how many it copied.
    char buffer[8] = {};
    EXPECT_EQ(WideToNarrowCopy(buffer, 4, "path/x"), 4u);
    EXPECT_STREQ(buffer, "path");
}

// The conversion box says what went wrong in the user's language, with the offending text; English
// keeps the class library's wording.
TEST(ConversionMessages, IntegerAndFloatingTextsAreNumberedAndNameTheText) {
    FakeScreenServices screen;
    // Saves the language to restore it at the end, taking "DE" when none is set.
    const std::string before = SLanguageManager::GetLanguage().empty() ? "DE" : SLanguageManager::GetLanguage();
    struct Case {
        const char* language;
        const char* integer;
        const char* floating;
    };
    const Case cases[] = {
        {"EN", "'abc' is not a valid integer value", "'a' is not a valid floating point value"},
        {"DE", "'abc' ist kein gültiger ganzzahliger Wert", "'a' ist kein gültiger Gleitkommawert"},
        {"FR", "'abc' n'est pas une valeur entière valide", "'a' n'est pas une valeur à virgule flottante valide"},
        {"IT", "'abc' non è un valore intero valido", "'a' non è un valore a virgola mobile valido"},
        {"KR", "'abc'은(는) 올바른 정수 값이 아닙니다", "'a'은(는) 올바른 부동 소수점 값이 아닙니다"},
    };
    for (const Case& c : cases) {
        SetLanguage(c.language);
        // Clearing for each language leaves just the two boxes from this pass.
        screen.clear();
        EXPECT_EQ(TextToInt("abc"), 0);
        EXPECT_EQ(TextToDouble("a"), 0.0);
        const auto boxes = screen.boxes();
        ASSERT_EQ(boxes.size(), 2u) << c.language;
        EXPECT_EQ(boxes[0].text, c.integer);
        EXPECT_EQ(boxes[1].text, c.floating);
        EXPECT_EQ(boxes[0].caption, GetText(981));
    }
    SetLanguage(before);
    // The exception's own message stays as it was, for traces and files.
    try {
        // The thrown EConvertError keeps the English wording whatever the language is. A boolean
        // message, which the table has no row for, comes back as written.
        StrToInt("x1");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
    }
    EXPECT_EQ(ConversionMessage(EConvertError("'true?' is not a valid boolean value")),
              "'true?' is not a valid boolean value");
}

} // namespace foundation_TextConversions_test
