#include "foundation/TextConversions.h"

#include <gtest/gtest.h>

TEST(FormatIntegers, PlaceholdersThatMatchTheValuesAreFormatted) {
    EXPECT_EQ(FormatIntegers("Address %d:", {5}), "Address 5:");
    EXPECT_EQ(FormatIntegers("%05ld %% %i", {42, -3}), "00042 % -3");
}

TEST(FormatIntegers, ATranslationThatDoesNotMatchIsShownUnformatted) {
    for (const char* format : {"Address %s", "%d and %d", "no placeholder", "trailing %"})
        EXPECT_EQ(FormatIntegers(format, {5}), format) << format;
}
