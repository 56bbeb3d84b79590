#pragma once
// The number routines every layer converts with: text to integer, 64-bit integer, float and bool,
// and float to text in the general, fixed and exponent formats. What they write is what the other
// layers, the files and the settings read back, so they are the program's wire format for numbers.
//
// They stand on std::from_chars/std::to_chars and never on the C library's locale (which the Qt
// application object sets from the environment). The one locale-dependent thing, the decimal
// separator, is read once from the user's locale and kept here.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that is not a number of the asked kind. Its message names the text.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user's decimal separator ("." or ","), read from the locale on first use.
char DecimalSeparator();
// Replaces it; tests run their tables once with each separator.
void SetDecimalSeparator(char separator);

// An optional sign ("+" or "-") and decimal digits; blanks around them are allowed. Throw EConvertError.
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
// An optional sign, digits with at most one decimal separator, an optional exponent ("E" or "e", an
// optional sign, digits); blanks around them are allowed. "inf", "nan" and hexadecimal are refused.
double StrToFloat(std::string_view text);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
bool TryStrToFloat(std::string_view text, double& value);
// As TryStrToFloat, with "." and "," both taken as the decimal separator (still at most one of them).
bool TryStrToFloatEitherSeparator(std::string_view text, double& value);
// Whether the text, its separator "." or ",", is what FloatToStr writes for the number it reads as
// (apart from the separator, which is the user's there): a plain number of at most 15 significant
// digits, no "+", no leading zero (a lone "0" before the separator excepted), no trailing zero after
// the separator, not "-0", and at least 0.00001 in size unless 0. A reader keeps such a text as it is
// instead of making it again from its number.
bool IsGeneralFormNumber(std::string_view text);
// Any number (0 is false, every other true), or "true"/"false" in any case. Throws EConvertError.
bool StrToBool(std::string_view text);
// "-1" for true and "0" for false, the form the settings file keeps.
std::string BoolToStr(bool value);

enum class TFloatFormat { General, Exponent, Fixed };

// The general format with 15 significant digits: the shortest text, no trailing zeros.
std::string FloatToStr(double value);
// FloatToStr's text written to `out`, which has room for kFloatTextSize characters; gives its length.
// Takes no heap block: a writer of millions of numbers formats them straight into its own buffer.
inline constexpr std::size_t kFloatTextSize = 40;
std::size_t FloatToText(double value, char* out);
// precision = significant digits (1..18). General: fixed notation unless the exponent is at least the
// precision or |value| < 1e-5; trailing zeros dropped; digits = the least exponent digits (0..4).
// Fixed: digits = decimals after the separator; more integer digits than the precision give the
// exponent format. Exponent: "d.dddE+x", digits = the least exponent digits (0..4; more counts as 0).
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
