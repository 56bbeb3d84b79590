/*
 * Turns texts into numbers and back for the program's fields, reports texts that will not convert,
 * and fills translated texts with values. Reporting functions return 0 and send an EConvertError
 * through reportConversion, which translates it with ConversionMessage and passes it to
 * CHeldConversionNotices::ShowOrHold; the Silent and Try variants report nothing. Each
 * CHeldConversionNotices pushes itself on a per-thread stack, so notices collect in the innermost
 * hold until Show replays them or Drop discards them. The printf helpers check every placeholder
 * against its value and return a mismatched format unchanged.
 */
#include "foundation/TextConversions.h"

#include "foundation/ConversionMessage.h"

#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

constexpr int kConversionCaption = 981;
// "'%s' is not a valid integer value", "'%s' is not a valid floating point value".
constexpr int kIntegerText = 1661;
constexpr int kFloatText = 1662;

// The innermost hold of this thread, if any.
thread_local CHeldConversionNotices* heldNotices = nullptr;

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The caption comes from the language table when it loads and the message is translated by
// ConversionMessage; the notice is then shown now or held by this thread's innermost hold.
void reportConversion(const EConvertError& error) {
    std::string caption;
    try {
        caption = GetText(kConversionCaption);
    } catch (...) {
        // The box still says what went wrong when the table is missing.
    }
    CHeldConversionNotices::ShowOrHold(ConversionMessage(error), caption);
}

// C++ leaves a double out of the integer's range undefined; such values stop at the range's ends.
std::int32_t truncateToInt(double value) {
    // NaN has no integer to stop at and gives 0.
    if (std::isnan(value))
        return 0;
    // For example, 3e9 gives 2147483647 and -3e9 gives -2147483648; values inside the range
    // truncate toward zero, 2.9 to 2 and -2.9 to -2.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Texts written with "." read back with a "," separator too.
double floatReporting(const std::string& text) {
    double value = 0;
    // The dot becomes the program's decimal separator before parsing; on failure the message
    // quotes the text as given, not the normalized one, and 0 is returned.
    if (TryStrToFloat(NormalizeDecimalSeparator(text), value))
        return value;
    reportConversion(EConvertError("'" + text + "' is not a valid floating point value"));
    return 0.0;
}

// For example, "4294967295" gives -1 and "4294967296" gives 0; text that StrToInt64 cannot read
// throws EConvertError, which is reported.
std::int32_t int64ToReporting(const std::string& text) {
    try {
        // Callers use the low 32 bits of the 64-bit value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(StrToInt64(text)));
    } catch (const EConvertError& e) {
        reportConversion(e);
        return 0;
    }
}

bool anyOf(const std::string& unit, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (contains(unit, p))
            return true;
    return false;
}

} // namespace

void CHeldConversionNotices::ShowOrHold(const std::string& text, const std::string& caption) {
    // While any hold exists on this thread, the notice goes to the innermost one and no box opens.
    if (heldNotices) {
        heldNotices->notices_.emplace_back(text, caption);
        return;
    }
    Screen().messageBox(text, caption, MsgButtons::Ok, MsgIcon::None);
}

// Pushes this hold as the thread's innermost and remembers the previous one; holds on a thread
// must end in reverse order of creation, since End restores exactly that remembered pointer.
CHeldConversionNotices::CHeldConversionNotices() : outer_(std::exchange(heldNotices, this)) {}

CHeldConversionNotices::~CHeldConversionNotices() {
    End();
}

void CHeldConversionNotices::End() {
    if (!holding_)
        return;
    holding_ = false;
    heldNotices = outer_;
}

void CHeldConversionNotices::Show() {
    // Ending first sends the replayed notices to the next outer hold, or to the screen, in the
    // order they arrived; exchange empties the list before replaying.
    End();
    for (const auto& [text, caption] : std::exchange(notices_, {}))
        ShowOrHold(text, caption);
}

void CHeldConversionNotices::Drop() {
    End();
    notices_.clear();
}

std::string ConversionMessage(const EConvertError& error) {
    // The number routines write "'<text>' is not a valid integer value" and "... floating point value";
    // the text between the outer quotes may hold quotes itself.
    static constexpr std::string_view kInteger = "' is not a valid integer value";
    static constexpr std::string_view kFloat = "' is not a valid floating point value";
    const std::string message = error.what();
    for (const auto& [ending, number] : {std::pair{kInteger, kIntegerText}, std::pair{kFloat, kFloatText}}) {
        // For example, "'12a' is not a valid integer value" yields the text 12a, which goes into
        // the translated integer text; a message of any other shape is returned unchanged.
        if (message.size() < ending.size() + 1 || message.front() != '\'' || !message.ends_with(ending))
            continue;
        const std::string text = message.substr(1, message.size() - ending.size() - 1);
        try {
            // A translation whose placeholders do not take exactly one text comes back unchanged
            // from FormatIntegers; an exception from GetText or formatting falls back to the
            // untranslated message.
            return FormatIntegers(GetText(number), {FormatArgument(text)});
        } catch (...) {
            return message;
        }
    }
    return message;
}

std::int32_t TextToInt(const std::string& text) {
    // Any text holding "NaN" gives 0 with no message; everything else keeps the low 32 bits of the
    // 64-bit reading.
    if (contains(text, "NaN"))
        return 0;
    return int64ToReporting(text);
}

std::int64_t TextToInt64(const std::string& text) {
    if (contains(text, "NaN"))
        return 0;
    std::int64_t value = 0;
    // The full 64-bit value is read first; only text that fails here reaches TextToInt and its
    // report.
    if (TryStrToInt64(text, value))
        return value;
    return TextToInt(text); // shows the conversion box, 0
}

std::int32_t TextToIntStrict(const std::string& text) {
    return int64ToReporting(text);
}

double TextToDouble(const std::string& text) {
    // The three markers are case-sensitive substrings; a text containing any of them gives 0 with
    // no message.
    if (contains(text, "NaN") || contains(text, "NAN") || contains(text, "None"))
        return 0.0;
    return floatReporting(text);
}

double TextToDoubleSilent(const std::string& text) {
    double value = 0;
    return TryStrToFloat(NormalizeDecimalSeparator(text), value) ? value : 0.0;
}

float TextToFloat(const std::string& text) {
    return static_cast<float>(floatReporting(text));
}

float TextToFloatSilent(const std::string& text) {
    return static_cast<float>(TextToDoubleSilent(text));
}

std::int32_t TextToTruncatedInt(const std::string& text) {
    // For example, "12.9" gives 12, "-12.9" gives -12 and "None" gives 0.
    return truncateToInt(TextToDouble(text));
}

std::int32_t TextToRegisterValue(const std::string& text, bool isFloat) {
    // The value passes through float first: "16777217" becomes 16777216 before truncation.
    if (isFloat)
        return truncateToInt(TextToFloat(text));
    try {
        return StrToInt(text);
    } catch (const EConvertError& e) {
        reportConversion(e);
        return 0;
    }
}

// At most one character other than a digit or sign may appear; it is taken as the decimal
// separator when it is '.', ',' or the current separator. With separator ',', "1.5" gives 1.5,
// while "1.234,5" and "1e5" give 0 without a message; text of only digits and signs goes to
// TextToDouble.
double TextToDoubleAnySeparator(const std::string& text) {
    if (text.empty())
        return 0.0;
    int others = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-')
            continue;
        ++others;
        last = i;
    }
    if (others == 0)
        return TextToDouble(text);
    if (others > 1)
        return 0.0;
    char c = text[last];
    if (c == DecimalSeparator())
        return TextToDouble(text);
    if (c == '.' || c == ',') {
        std::string mapped = text;
        mapped[last] = DecimalSeparator();
        return TextToDouble(mapped);
    }
    return 0.0;
}

double TextToDoubleEitherSeparator(const std::string& text) {
    // This takes the same NaN, NAN and None shortcut and report as TextToDouble, but parses
    // through TryStrToFloatEitherSeparator without normalizing the dot first.
    if (contains(text, "NaN") || contains(text, "NAN") || contains(text, "None"))
        return 0.0;
    double value = 0;
    if (TryStrToFloatEitherSeparator(text, value))
        return value;
    reportConversion(EConvertError("'" + text + "' is not a valid floating point value"));
    return 0.0;
}

double TextToDoubleEitherSeparatorSilent(const std::string& text) {
    double value = 0;
    return TryStrToFloatEitherSeparator(text, value) ? value : 0.0;
}

bool TryTextToDoubleEitherSeparator(const std::string& text, double& value) {
    return TryStrToFloatEitherSeparator(text, value);
}

// For example, "ff" gives 255, "-0x10" gives -16 and "1g" gives 1; blank or digitless text such as
// "0x" or "--1" gives 0.
std::int32_t HexTextToInt(const std::string& text) {
    // As "%x" scans: leading blanks, a sign, an optional "0x", then as many hex digits as there are.
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, 16);
    if (ptr == text.data() + i)
        return 0;
    // More than 64 bits of digits saturate to all 32 bits set, so the result is -1; a value that
    // fits 64 bits keeps only its low 32 bits, so "100000000" gives 0.
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<std::uint32_t>::max();
    auto low = static_cast<std::uint32_t>(value);
    // Negating in unsigned arithmetic wraps instead of overflowing: "-80000000" gives -2147483648.
    return static_cast<std::int32_t>(negative ? 0u - low : low);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool TextToBool(const std::string& text) {
    // Only the exact lowercase text counts: "True", "1" and " true" are false.
    return text == "true";
}

bool IsInteger(const std::string& text) {
    std::int64_t value = 0;
    // Text holding "NaN" counts as an integer, matching the 0 that TextToInt returns for it
    // without a message.
    return contains(text, "NaN") || TryStrToInt64(text, value);
}

bool IsFloat(const std::string& text) {
    double value = 0;
    return TryStrToFloat(text, value);
}

bool IsValidSerialNumber(const std::string& text) {
    double value = 0;
    // Both bounds are inclusive and fractions are allowed; the dot is not normalized before
    // parsing.
    return TryStrToFloat(text, value) && value >= 100000.0 && value <= 1000000.0;
}

bool IsSerialNumberText(const std::string& text) {
    // The value must be strictly above 100000, so "100000" fails here though IsValidSerialNumber
    // accepts it; unreadable text is reported through TextToInt and fails.
    return TextToInt(text) > 100000;
}

// Substrings, case-sensitive: "ls/h" also finds "mls/h", "g/h" also "kg/h".
bool IsStandardFlowUnit(const std::string& unit) {
    return anyOf(unit, {"mls/h", "m\u00b3s/h", "ls/h", "ls/min", "SLPM", "SLPH", "SCFM", "SCFH"});
}

bool IsNormalFlowUnit(const std::string& unit) {
    return anyOf(unit, {"sccm", "ln/min", "ln/h", "mln/h", "mln/min", "m\u00b3n/h", "NLPM", "NLPH"});
}

bool IsMassFlowUnit(const std::string& unit) {
    return anyOf(unit, {"kg/h", "kg/min", "g/h", "g/min", "lb/min", "lb/h"});
}

bool IsNumpadNumberKey(std::uint16_t key) {
    return (key >= 96 && key <= 105) || key == 110;
}

bool IsNumberKey(std::uint16_t key) {
    if (IsNumpadNumberKey(key) || (key >= '0' && key <= '9') || (key >= 37 && key <= 40))
        return true;
    static constexpr std::array<std::uint16_t, 12> others{8,   13,  17,  46,  107, 108,
                                                          109, 110, 187, 188, 189, 190};
    for (std::uint16_t k : others)
        if (key == k)
            return true;
    return false;
}

// Only the exact names listed are accepted, plus "%f" through FloatToStr; any other name, such as
// "%.6f", yields the empty text.
std::string FormatValue(const std::string& formatName, double value) {
    struct Named {
        const char* name;
        TFloatFormat format;
        int digits;
    };
    static constexpr Named named[] = {
        {"%E", TFloatFormat::Exponent, 6}, {"%.0f", TFloatFormat::Fixed, 0},
        {"%.1f", TFloatFormat::Fixed, 1},  {"%.2f", TFloatFormat::Fixed, 2},
        {"%.3f", TFloatFormat::Fixed, 3},  {"%.4f", TFloatFormat::Fixed, 4},
        {"%.5f", TFloatFormat::Fixed, 5},  {"%.10f", TFloatFormat::Fixed, 10},
        {"%0.3f", TFloatFormat::Fixed, 3}, {"%0.3E", TFloatFormat::Exponent, 3},
    };
    if (formatName == "%f")
        return FloatToStr(value);
    for (const Named& n : named)
        if (formatName == n.name)
            return FloatToStrF(value, n.format, 10, n.digits);
    return {};
}

std::string FormatFixed(const std::string& formatName, int digits, int precision, double value) {
    // Precision is passed ahead of digits, in FloatToStrF's argument order.
    if (formatName != "%0.*f")
        return {};
    return FloatToStrF(value, TFloatFormat::Fixed, precision, digits);
}

std::string BoolToText(bool value) {
    return value ? "true" : "false";
}

std::string IntToHexText(std::int32_t value) {
    char buf[16];
    // Negative values print as their 32-bit pattern in lowercase hex: -1 gives "ffffffff".
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(value), 16);
    return std::string(buf, ptr);
}

std::string FormatVersionWord(std::uint16_t word) {
    char buf[32];
    // Prints the high byte, then the two nibbles of the low byte: 0x0123 gives "1.2.03".
    std::snprintf(buf, sizeof buf, "%d.%d.%02d", word >> 8, (word >> 4) & 0x0F, word & 0x0F);
    return buf;
}

std::string TrimTrailingZeros(const std::string& text) {
    // With ',' as separator, "12,500" gives "12,5" and "3,000" gives "3"; text without the
    // separator, such as "1200", is returned unchanged.
    std::size_t sep = text.find(DecimalSeparator());
    if (sep == std::string::npos || text.empty() || text.back() != '0')
        return text;
    std::size_t end = text.size();
    while (end > sep + 1 && text[end - 1] == '0')
        --end;
    return text.substr(0, end == sep + 1 ? sep : end);
}

std::string FormatDecimal(const std::string& pattern, double value) {
    // Accepts "0", or "0." followed by zeros and then hashes: the zeros are the decimals always
    // shown, and all marks together are the most shown. With separator ',', "0.0#" gives 2.5 as
    // "2,5", 2 as "2,0" and 3.14159 as "3,14"; "0.#0" and "0." give the empty text.
    if (pattern.empty() || pattern[0] != '0')
        return "";
    int required = 0;
    int places = 0;
    if (pattern.size() > 1) {
        if (pattern[1] != '.' || pattern.size() == 2)
            return "";
        for (std::size_t i = 2; i < pattern.size(); ++i) {
            // A zero counts as required only while no hash has come before it.
            if (pattern[i] == '0' && places == required)
                ++required;
            else if (pattern[i] != '#')
                return "";
            ++places;
        }
    }
    if (!std::isfinite(value))
        return FloatToStr(value);
    std::string text = FloatToStrF(value, TFloatFormat::Fixed, 18, places);
    const std::size_t sep = text.find(DecimalSeparator());
    // For example, -0.004 with "0.0#" prints "-0,00" and trims to "-0,0"; the check below then
    // drops the sign.
    if (sep != std::string::npos) {
        std::size_t end = text.size();
        // Zeros past the required decimals are trimmed, and the separator too when no decimal
        // remains.
        while (end > sep + 1 + static_cast<std::size_t>(required) && text[end - 1] == '0')
            --end;
        text.erase(end == sep + 1 ? sep : end);
    }
    // A small negative value rounded away shows as zero, not as "-0".
    if (text.find_first_not_of("-0") == std::string::npos || text == "-0" ||
        (text[0] == '-' && text.find_first_not_of(std::string("-0") + DecimalSeparator()) == std::string::npos))
        text.erase(0, text[0] == '-' ? 1 : 0);
    return text;
}

std::string ShortestFloatText(float value) {
    // Whole digits are never cut into an exponent form: 100 stays "100", not "1E2".
    const double magnitude = std::fabs(static_cast<double>(value));
    // For example, 12345 has a log10 of about 4.09, so it has 5 whole digits; magnitudes below 1
    // count as one.
    const int wholeDigits = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
    std::string text;
    // Tries 1 to 9 significant digits, never fewer than the whole digits nor more than 18, and
    // keeps the first text that reads back to the same float; NaN never equals itself and leaves
    // with the last text.
    for (int digits = 1; digits <= 9; ++digits) {
        text = FloatToStrF(value, TFloatFormat::General, std::min(18, std::max(digits, wholeDigits)), 0);
        double back = 0;
        if (TryStrToFloat(text, back) && static_cast<float>(back) == value)
            return text;
    }
    return text;
}

std::string NormalizeDecimalSeparator(const std::string& text) {
    std::string out = text;
    char sep = DecimalSeparator();
    for (char& c : out)
        if (c == '.')
            c = sep;
    return out;
}

namespace {

// Walks a printf format: plain text and "%%" go to the result as they are; each other directive is
// read up to its conversion letter (flags, width and precision kept, a length modifier dropped: the
// value is always passed at the full width of its kind) and handed to `convert` as the directive
// without its letter and the letter. `convert` appends the value to the result, or refuses it with
// false. Nothing when a directive is cut short or refused.
template <typename Convert>
std::optional<std::string> ExpandDirectives(const std::string& format, Convert&& convert) {
    // For example, "%-8.3lf" hands "%-8.3" and 'f' to convert; a width star reaches convert as the
    // letter '*', which every caller here refuses, and a lone '%' at the end gives nothing.
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::string directive = "%";
        while (j < format.size() && std::string_view("-+ 0#").find(format[j]) != std::string_view::npos)
            directive += format[j++];
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            directive += format[j++];
        if (j < format.size() && format[j] == '.') {
            directive += format[j++];
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                directive += format[j++];
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h'))
            ++j;
        if (j >= format.size() || !convert(directive, format[j], out))
            return std::nullopt;
        i = j;
    }
    return out;
}

// One value through a complete directive into a text of its own length; nothing when the length is
// one no one reads (a translation's width or precision of millions) or printf refuses.
template <typename T> std::optional<std::string> PrintedWhole(const std::string& directive, T value) {
    const int length = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (length < 0 || length > 65536)
        return std::nullopt;
    std::string formatted(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(formatted.data(), formatted.size(), directive.c_str(), value);
    formatted.resize(static_cast<std::size_t>(length));
    return formatted;
}

// One value through a complete directive, cut to what a fixed buffer of 511 characters holds.
template <typename T> std::string PrintedShort(const std::string& directive, T value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    return buffer;
}

// printf for a translated text whose placeholders must all be of one kind (the conversions allowed),
// as many as there are values; otherwise the text as it is.
template <typename T>
std::string FormatPlaceholders(const std::string& format, const std::vector<T>& values,
                               std::string_view conversions, const char* lengthModifier) {
    std::size_t used = 0;
    const std::optional<std::string> out =
        ExpandDirectives(format, [&](const std::string& directive, char conversion, std::string& text) {
            // A conversion outside the allowed set, or more placeholders than values, refuses the
            // whole text.
            if (conversions.find(conversion) == std::string_view::npos || used >= values.size())
                return false;
            text += PrintedShort(directive + lengthModifier + conversion, values[used++]);
            return true;
        });
    // Fewer placeholders than values also keeps the format: "%d of %d" with {3, 7} gives "3 of 7",
    // but with {3} gives the format itself.
    return out && used == values.size() ? *out : format;
}

} // namespace

std::string FormatIntegers(const std::string& format, const std::vector<long long>& values) {
    return FormatPlaceholders(format, values, "diu", "ll");
}

// Each placeholder must suit the kind of its value: a double takes fFeEgG, an integer diu and a
// string s. For example, "%s: %.2f" with {"Flow", 1.5} gives "Flow: 1,50" when the separator is
// ','.
std::string FormatIntegers(const std::string& format, const std::vector<FormatArgument>& values) {
    std::size_t used = 0;
    const std::optional<std::string> out =
        ExpandDirectives(format, [&](const std::string& directive, char conversion, std::string& text) {
            if (used >= values.size())
                return false;
            const FormatArgument& value = values[used++];
            const auto* integer = std::get_if<long long>(&value);
            const auto* words = std::get_if<std::string>(&value);
            const auto* floating = std::get_if<double>(&value);
            if (floating && std::string_view("fFeEgG").find(conversion) != std::string_view::npos) {
                // A precision in the hundreds still fits; a width beyond any reading is refused.
                const std::optional<std::string> formatted = PrintedWhole(directive + conversion, *floating);
                if (!formatted)
                    return false;
                text += NormalizeDecimalSeparator(*formatted);
            } else if (integer && std::string_view("diu").find(conversion) != std::string_view::npos) {
                text += PrintedShort(directive + "ll" + conversion, *integer);
            } else if (words && conversion == 's') {
                // A text may be longer than any fixed buffer.
                const std::optional<std::string> formatted = PrintedWhole(directive + 's', words->c_str());
                if (!formatted)
                    return false;
                text += *formatted;
            } else {
                // An integer against 'f', a double against 'd', or any value against an unknown
                // letter refuses the text.
                return false;
            }
            return true;
        });
    return out && used == values.size() ? *out : format;
}

std::string FormatIntegers(const std::string& format, std::initializer_list<FormatArgument> values) {
    return FormatIntegers(format, std::vector<FormatArgument>(values));
}

std::string FormatFloats(const std::string& format, const std::vector<double>& values) {
    return FormatPlaceholders(format, values, "fFeEgG", "");
}
