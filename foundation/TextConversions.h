#pragma once
// The program's conventions for numbers in texts: which texts count as "no value", which decimal
// separator is used, and what a bad text does. The reporting conversions show the conversion error in
// a box captioned with text 981 and return 0; none of them lets an exception out.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// While one lives, the conversion boxes of its thread wait in it instead of showing: a file's reader
// holds them until it knows whether the file was whole. Show puts them on the screen in their order
// (or into an enclosing hold); a hold that ends without Show drops them, as for a file cut short,
// whose caller names the file in one box of its own.
class CHeldConversionNotices {
public:
    CHeldConversionNotices();
    ~CHeldConversionNotices();
    CHeldConversionNotices(const CHeldConversionNotices&) = delete;
    CHeldConversionNotices& operator=(const CHeldConversionNotices&) = delete;

    // Ends the holding and shows what was held.
    void Show();
    // Ends the holding; what was held is not shown.
    void Drop();
    // Whether a box is held.
    bool Any() const { return !notices_.empty(); }

    // A conversion box: into this thread's innermost hold, or on the screen when there is none.
    static void ShowOrHold(const std::string& text, const std::string& caption);

private:
    void End();

    CHeldConversionNotices* outer_ = nullptr;
    bool holding_ = true;
    std::vector<std::pair<std::string, std::string>> notices_; // text, caption
};

// Text to number.
std::int32_t TextToInt(const std::string& text);       // a text holding "NaN" is 0 without a box
// As TextToInt, but keeping all 64 bits, so that a value beyond a register's width is seen as such
// rather than cut to its low bits.
std::int64_t TextToInt64(const std::string& text);
std::int32_t TextToIntStrict(const std::string& text); // no "NaN" rule
double TextToDouble(const std::string& text);          // "NaN", "NAN", "None" anywhere: 0 without a box
double TextToDoubleSilent(const std::string& text);
float TextToFloat(const std::string& text);
float TextToFloatSilent(const std::string& text);
std::int32_t TextToTruncatedInt(const std::string& text);
std::int32_t TextToRegisterValue(const std::string& text, bool isFloat);
// Takes "." or "," as the separator when the text holds exactly one such character.
double TextToDoubleAnySeparator(const std::string& text);
// For readers of files saved under either separator: "." and "," both read as the decimal
// separator, exponent texts included ("2.314810000E-4", "1,15741E-6"). Otherwise as TextToDouble:
// the "NaN" rule, and the box and 0 for a text that is no number (two separators are none).
double TextToDoubleEitherSeparator(const std::string& text);
// The same, 0 without a box for a text that is no number.
double TextToDoubleEitherSeparatorSilent(const std::string& text);
// The same without the "NaN" rule: false (value untouched) for a text that is no number.
bool TryTextToDoubleEitherSeparator(const std::string& text, double& value);
std::int32_t HexTextToInt(const std::string& text);
// One hexadecimal digit's value, either case; -1 for any other character.
int HexDigitValue(char c);
bool TextToBool(const std::string& text); // only "true" is true

// Tests; they never show a box (except IsSerialNumberText, through TextToInt).
bool IsInteger(const std::string& text);
bool IsFloat(const std::string& text);
bool IsValidSerialNumber(const std::string& text); // 100000 .. 1000000, both included
bool IsSerialNumberText(const std::string& text);  // greater than 100000
bool IsStandardFlowUnit(const std::string& unit);
bool IsNormalFlowUnit(const std::string& unit);
bool IsMassFlowUnit(const std::string& unit);
bool IsNumpadNumberKey(std::uint16_t key);
bool IsNumberKey(std::uint16_t key);

// Number to text, with the user's decimal separator.
// "%f", "%E", "%.0f" .. "%.5f", "%.10f", "%0.3f", "%0.3E"; any other name gives "".
std::string FormatValue(const std::string& formatName, double value);
// "%0.*f" with the given decimals and significant digits; any other name gives "".
std::string FormatFixed(const std::string& formatName, int digits, int precision, double value);
std::string BoolToText(bool value);
std::string IntToHexText(std::int32_t value);
// "%d.%d.%02d" of the high byte, bits 4..7 and bits 0..3: 0x0312 is "3.1.02".
std::string FormatVersionWord(std::uint16_t word);
// A translated text used as a printf format for integers: every placeholder must be an integer
// conversion (d, i, u with flags, width, precision and length as printf takes them) and their number
// must match the values; otherwise the text is returned as it is, so a translation with a stray "%s"
// can never read past the arguments.
std::string FormatIntegers(const std::string& format, const std::vector<long long>& values);
// One argument of the mixed form: an integer for d, i, u, a text for s, a floating value for f, F, e,
// E, g, G (written with the user's decimal separator).
using FormatArgument = std::variant<long long, std::string, double>;
// The same with texts or floating values among the arguments: each placeholder must be of the
// argument's kind ("%s" with flags, width and precision for a text, "%6.2f" and the like for a floating
// value), in order; otherwise the text is returned as it is.
std::string FormatIntegers(const std::string& format, const std::vector<FormatArgument>& values);
// A braced list of arguments (integers, texts, floating values) takes the mixed form.
std::string FormatIntegers(const std::string& format, std::initializer_list<FormatArgument> values);
// The same for floating-point placeholders (f, F, e, E, g, G).
std::string FormatFloats(const std::string& format, const std::vector<double>& values);
// A decimal pattern of the form "0", "0.0##", "0.#", "0.##", "0.###": as many decimals as the pattern
// has places, rounded, with trailing zeros dropped down to the places written "0"; the user's separator.
// Any other pattern gives "".
std::string FormatDecimal(const std::string& pattern, double value);
// The shortest text (general format, the user's separator) that reads back as the same 32-bit float.
std::string ShortestFloatText(float value);
// "12.500" -> "12.5", "12.000" -> "12" (with the user's separator).
std::string TrimTrailingZeros(const std::string& text);
// Every "." becomes the user's separator.
std::string NormalizeDecimalSeparator(const std::string& text);
