/*
 * Checks FormatIntegers, which fills a printf-style format from a list of integer, text and
 * floating arguments. Whenever the placeholders do not match the arguments in count and kind, it
 * returns the format unchanged.
 */
#include "foundation/TextConversions.h"

#include <gtest/gtest.h>

namespace foundation_FormatIntegers_test {

TEST(FormatIntegers, PlaceholdersThatMatchTheValuesAreFormatted) {
    EXPECT_EQ(FormatIntegers("Address %d:", {5}), "Address 5:");
    EXPECT_EQ(FormatIntegers("%05ld %% %i", {42, -3}), "00042 % -3");
}

TEST(FormatIntegers, ATranslationThatDoesNotMatchIsShownUnformatted) {
    for (const char* format : {"Address %s", "%d and %d", "no placeholder", "trailing %"})
        EXPECT_EQ(FormatIntegers(format, {5}), format) << format;
}

TEST(FormatIntegers, TextArgumentsFillTextPlaceholders) {
    EXPECT_EQ(FormatIntegers("File %s holds %s, device %s", {std::string("a.bprm"), std::string("5"), "4"}),
              "File a.bprm holds 5, device 4");
    EXPECT_EQ(FormatIntegers("%-4s|%d", {std::string("ab"), 7}), "ab  |7");
    // A 600-character argument comes back whole.
    EXPECT_EQ(FormatIntegers("%s", {std::string(600, 'x')}), std::string(600, 'x'));
}

TEST(FormatIntegers, ATextTranslationWithOtherPlaceholdersIsShownAsItStands) {
    const std::vector<FormatArgument> texts{std::string("5"), std::string("5"), std::string("4")};
    for (const char* format : {"%d %s %s", "%s %s", "%s %s %s %s", "%s %f %s", "%s %s %"})
        EXPECT_EQ(FormatIntegers(format, texts), format) << format;
    // An integer does not fill a text placeholder.
    EXPECT_EQ(FormatIntegers("%s", {5}), "%s");
}

TEST(FormatIntegers, FloatingValuesFillOnlyFloatingPlaceholders) {
    // The table check's message: two floating values among four integers.
    EXPECT_EQ(FormatIntegers("%.3f in column %d, row %d > %.3f in column %d, row %d", {80.0, 2, 3, 80.0, 2, 2}),
              "80.000 in column 2, row 3 > 80.000 in column 2, row 2");
    EXPECT_EQ(FormatIntegers("%g|%8.2e", {0.5, 1250.0}), "0.5|1.25e+03");
    // 1e300 with %f gives 301 integer digits, the separator and six decimals: 308 characters.
    EXPECT_EQ(FormatIntegers("%f", {1e300}).size(), 308u);
    // Wrong kinds, a wrong order, or an extra placeholder such as %n leave the format as it
    // stands.
    for (const char* format : {"%d in %d", "%s and %d", "%f and %f", "%.3f %d %n"})
        EXPECT_EQ(FormatIntegers(format, {80.0, 2}), format) << format;
    EXPECT_EQ(FormatIntegers("%f", {5}), "%f");
    // A width too large to format is refused the same way.
    EXPECT_EQ(FormatIntegers("%999999f", {1.0}), "%999999f");
}

} // namespace foundation_FormatIntegers_test
