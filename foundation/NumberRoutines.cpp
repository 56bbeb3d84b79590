#include "foundation/NumberRoutines.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <langinfo.h>
#include <limits>
#include <locale.h>
#include <system_error>

namespace {

// 0 until the locale has been asked.
std::atomic<char> separator{0};

char separatorFromLocale() {
    char result = '.';
    // A private locale object: the process-wide locale stays as it is.
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix && radix[0] == ',' && radix[1] == '\0')
            result = ',';
        freelocale(loc);
    }
    return result;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A sign, digits, one separator, an exponent: rewritten for from_chars (which takes no "+" and always
// reads "."). Anything else, including from_chars' own "inf" and "nan", is refused. The separator is
// `sep`, or with eitherSeparator "." or ",". The plain text is never longer than the text: `out` has
// room for text.size() characters; the length written comes back in `length`.
bool toPlainFloatText(std::string_view text, char sep, bool eitherSeparator, char* out, std::size_t& length) {
    length = 0;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            out[length++] = '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (isDigit(c)) {
            ++mantissaDigits;
            out[length++] = c;
        } else if ((c == sep || (eitherSeparator && (c == '.' || c == ','))) && !seenSeparator) {
            seenSeparator = true;
            out[length++] = '.';
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out[length++] = 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            if (text[i] == '-')
                out[length++] = '-';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits)
            out[length++] = text[i];
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

// A value's decimal digits, rounded half away from zero as the classic routines round (2.5 -> "3").
// The digits come from the exact decimal expansion of the double, so only true ties round up.
struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, the first non-zero; empty for zero
    int exponent = 0;   // decimal exponent of the first digit
};

Decimal exactDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    int binaryExponent = 0;
    std::frexp(value, &binaryExponent);
    // A double has at most 53 - binaryExponent binary places after the point, and as many decimal ones.
    int places = std::max(0, 53 - binaryExponent);
    std::string buf(static_cast<std::size_t>(places) + 320, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed,
                             places);
    std::string_view text(buf.data(), res.ptr - buf.data());
    auto point = text.find('.');
    int integerDigits = static_cast<int>(point == std::string_view::npos ? text.size() : point);
    std::string all;
    for (char c : text)
        if (c != '.')
            all += c;
    auto first = all.find_first_not_of('0');
    auto last = all.find_last_not_of('0');
    d.digits = all.substr(first, last - first + 1);
    d.exponent = integerDigits - 1 - static_cast<int>(first);
    return d;
}

// Keeps `count` significant digits (count may be 0 or less: the value then rounds to 0 or to one unit
// in the position before its first digit).
Decimal roundTo(Decimal d, int count) {
    if (d.digits.empty() || count >= static_cast<int>(d.digits.size()))
        return d;
    bool up = count >= 0 && d.digits[count] >= '5';
    if (count <= 0) {
        if (count == 0 && d.digits[0] >= '5') {
            d.digits = "1";
            d.exponent += 1;
        } else {
            d.digits.clear();
        }
        return d;
    }
    d.digits.resize(count);
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            d.exponent += 1;
        } else {
            ++d.digits[i];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

char digitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

std::string exponentText(int exponent, int minDigits, bool alwaysSign) {
    std::string out = exponent < 0 ? "-" : (alwaysSign ? "+" : "");
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits)
        out.append(minDigits - digits.size(), '0');
    return out + digits;
}

std::string nonFinite(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// "d.dddE+x" with `mantissaDigits` digits in all, or as few as needed when mantissaDigits is 0.
std::string exponentFormat(const Decimal& d, char sep, int mantissaDigits, int exponentDigits,
                           bool alwaysSign) {
    int count = mantissaDigits > 0 ? mantissaDigits : std::max<int>(1, static_cast<int>(d.digits.size()));
    std::string out = d.negative && !d.digits.empty() ? "-" : "";
    out += digitAt(d, 0);
    if (count > 1) {
        out += sep;
        for (int i = 1; i < count; ++i)
            out += digitAt(d, i);
    }
    return out + 'E' + exponentText(d.digits.empty() ? 0 : d.exponent, exponentDigits, alwaysSign);
}

// The digits placed around the separator, with exactly `decimals` places after it.
std::string positional(const Decimal& d, char sep, int decimals) {
    // Written to the stack first: the text is made once instead of growing by every character.
    const int wholeDigits = d.digits.empty() || d.exponent < 0 ? 1 : d.exponent + 1;
    const std::size_t length = 1 + static_cast<std::size_t>(wholeDigits) + 1 + static_cast<std::size_t>(std::max(decimals, 0));
    char small[96];
    std::string large;
    char* out = small;
    if (length > sizeof small) {
        large.resize(length);
        out = large.data();
    }
    std::size_t n = 0;
    if (d.negative && !d.digits.empty())
        out[n++] = '-';
    if (d.digits.empty() || d.exponent < 0) {
        out[n++] = '0';
    } else {
        for (int i = 0; i <= d.exponent; ++i)
            out[n++] = digitAt(d, i);
    }
    if (decimals > 0) {
        out[n++] = sep;
        for (int k = 1; k <= decimals; ++k)
            out[n++] = d.digits.empty() ? '0' : digitAt(d, d.exponent + k);
    }
    return std::string(out, n);
}

// The general format's digits, kept on the stack: at most 18 significant ones and the one after.
struct ShortDecimal {
    bool negative = false;
    char digits[20] = {};
    int count = 0;    // significant digits, the first non-zero, no trailing zero; 0 for zero
    int exponent = 0; // decimal exponent of the first digit
};

// The shortest digits that read back as the value, when there are at most `count` of them (at most 15)
// and the value is a normal one: they are then also its exact decimal expansion rounded to `count`
// digits, since a double lies nearer to its shortest text than a quarter of the spacing between texts
// of 15 digits. So the exact expansion, which is slow to make, is needed only for the other values.
bool shortestDigits(double value, int count, ShortDecimal& d) {
    const double magnitude = std::fabs(value);
    if (count > 15 || !std::isfinite(value) || magnitude < std::numeric_limits<double>::min())
        return false;
    char buffer[40];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    if (res.ec != std::errc())
        return false;
    // "d.ddde+xx" or "de-xx"
    const std::string_view text(buffer, static_cast<std::size_t>(res.ptr - buffer));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos)
        return false;
    d.negative = std::signbit(value);
    // At most 17 digits: the shortest text of a double.
    int n = 0;
    d.digits[n++] = text[0];
    for (std::size_t i = 2; i < e && n < static_cast<int>(sizeof d.digits); ++i)
        d.digits[n++] = text[i];
    while (n > 1 && d.digits[n - 1] == '0')
        --n;
    if (n > count)
        return false;
    d.count = n;
    std::size_t i = e + 1;
    const bool minus = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int exponent = 0;
    if (std::from_chars(text.data() + i, text.data() + text.size(), exponent).ec != std::errc())
        return false;
    d.exponent = minus ? -exponent : exponent;
    return true;
}

// The exact decimal expansion rounded half away from zero to `precision` (1..18) digits, as
// roundTo(exactDecimal(value), precision) gives it, written on the stack.
ShortDecimal roundedExactDigits(double value, int precision) {
    ShortDecimal d;
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    int binaryExponent = 0;
    std::frexp(value, &binaryExponent);
    // At most 53 - binaryExponent decimal places (1127 for the smallest subnormal), and at most 309
    // integer digits.
    const int places = std::max(0, 53 - binaryExponent);
    char buffer[1127 + 320];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, places);
    const char* end = res.ptr;
    const char* point = std::find(static_cast<const char*>(buffer), end, '.');
    const int integerDigits = static_cast<int>(point - buffer);
    // The significant digits, one more than kept to round by.
    char kept[20] = {};
    int n = 0;
    int first = -1; // position of the first significant digit among all digits
    int position = 0;
    for (const char* c = buffer; c != end && n <= precision; ++c) {
        if (*c == '.')
            continue;
        if (first < 0 && *c != '0')
            first = position;
        if (first >= 0)
            kept[n++] = *c;
        ++position;
    }
    d.exponent = integerDigits - 1 - first;
    const bool up = n > precision && kept[precision] >= '5';
    n = std::min(n, precision);
    if (up) {
        int i = n - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0) {
            kept[0] = '1';
            for (int k = 1; k < n; ++k)
                kept[k] = '0';
            d.exponent += 1;
        } else {
            ++kept[i];
        }
    }
    while (n > 0 && kept[n - 1] == '0')
        --n;
    std::copy(kept, kept + n, d.digits);
    d.count = n;
    return d;
}

// The general format's positional form of a value whose shortest digits are at most `precision`
// (at most 15) and whose first digit stands between 1e-5 and the precision's power of ten, taken
// straight from the shortest fixed-point text: shortestDigits' reasoning makes those digits the
// rounded ones, and the fixed text already has no trailing zero. This is almost every reading, so it
// spares the scientific text's parse and rewrite. 0 when the value is not such a one.
std::size_t positionalShortest(double value, int precision, char sep, char* out) {
    constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = std::fabs(value);
    if (precision < 1 || precision > 15 || !(magnitude >= 1e-5 && magnitude < kPowers[precision]))
        return 0;
    const auto res = std::to_chars(out, out + kFloatTextSize, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return 0;
    char* const digits = out + (value < 0 ? 1 : 0);
    // A loop of its own: the text is too short for memchr's call to pay.
    char* point = digits;
    while (point != res.ptr && *point != '.')
        ++point;
    const bool fraction = point != res.ptr;
    std::ptrdiff_t significant = res.ptr - digits - (fraction ? 1 : 0);
    if (magnitude < 1) {
        // "0.000ddd": the zeros after the point are no digits of the value.
        const char* first = point + 1;
        while (*first == '0')
            ++first;
        significant = res.ptr - first;
    }
    if (significant > precision)
        return 0;
    if (fraction)
        *point = sep;
    return static_cast<std::size_t>(res.ptr - out);
}

// The general format written to out (room for kFloatTextSize characters); gives the length.
std::size_t generalChars(double value, int precision, int digits, char sep, char* out) {
    if (const std::size_t length = positionalShortest(value, precision, sep, out))
        return length;
    ShortDecimal d;
    if (!shortestDigits(value, precision, d))
        d = roundedExactDigits(value, precision);
    std::size_t n = 0;
    if (d.count == 0) {
        out[n++] = '0';
        return n;
    }
    const auto digitAt = [&d](int index) { return index >= 0 && index < d.count ? d.digits[index] : '0'; };
    if (d.negative)
        out[n++] = '-';
    if (d.exponent >= precision || d.exponent < -5) {
        out[n++] = d.digits[0];
        if (d.count > 1) {
            out[n++] = sep;
            for (int i = 1; i < d.count; ++i)
                out[n++] = d.digits[i];
        }
        out[n++] = 'E';
        if (d.exponent < 0)
            out[n++] = '-';
        char exponent[8];
        const auto res = std::to_chars(exponent, exponent + sizeof exponent, std::abs(d.exponent));
        for (int pad = digits - static_cast<int>(res.ptr - exponent); pad > 0; --pad)
            out[n++] = '0';
        for (const char* c = exponent; c != res.ptr; ++c)
            out[n++] = *c;
        return n;
    }
    if (d.exponent < 0) {
        out[n++] = '0';
    } else {
        for (int i = 0; i <= d.exponent; ++i)
            out[n++] = digitAt(i);
    }
    const int decimals = std::max(0, d.count - 1 - d.exponent);
    if (decimals > 0) {
        out[n++] = sep;
        for (int k = 1; k <= decimals; ++k)
            out[n++] = digitAt(d.exponent + k);
    }
    return n;
}

std::string generalFormat(double value, int precision, int digits, char sep) {
    char text[kFloatTextSize];
    return std::string(text, generalChars(value, precision, digits, sep, text));
}

std::string fixedFormat(double value, int precision, int digits, char sep) {
    Decimal exact = exactDecimal(value);
    Decimal byPrecision = roundTo(exact, precision);
    if (!byPrecision.digits.empty() && byPrecision.exponent + 1 > precision)
        return exponentFormat(byPrecision, sep, precision, 0, true);
    // Rounded at the coarser of the two limits: the precision's digits or the decimals.
    Decimal d = roundTo(exact, std::min(precision, exact.exponent + 1 + digits));
    return positional(d, sep, digits);
}

// The power of ten of a plain number text's first significant digit, roughly: enough to tell a
// number too large for a double from one too small.
long long decimalMagnitude(std::string_view plain) {
    auto e = plain.find('e');
    long long exponent = 0;
    if (e != std::string_view::npos) {
        const char* first = plain.data() + e + 1;
        const char* last = plain.data() + plain.size();
        if (std::from_chars(first, last, exponent).ec == std::errc::result_out_of_range)
            exponent = *first == '-' ? -1000000 : 1000000;
    }
    std::string_view mantissa = plain.substr(0, e);
    auto point = mantissa.find('.');
    if (point == std::string_view::npos)
        point = mantissa.size();
    auto firstDigit = mantissa.find_first_of("123456789");
    if (firstDigit == std::string_view::npos)
        return -1000000;
    long long position = firstDigit < point ? static_cast<long long>(point - firstDigit - 1)
                                            : -static_cast<long long>(firstDigit - point);
    return exponent + position;
}

} // namespace

char DecimalSeparator() {
    char c = separator.load();
    if (c == 0) {
        char fromLocale = separatorFromLocale();
        separator.compare_exchange_strong(c, fromLocale);
        c = separator.load();
    }
    return c;
}

void SetDecimalSeparator(char sep) {
    separator.store(sep);
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    text = trimBlanks(text);
    bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1); // from_chars takes a "-" only
    std::size_t firstDigit = !plus && !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= firstDigit || !isDigit(text[firstDigit]))
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError(quoted(text) + " is not a valid integer value");
    return value;
}

std::int32_t StrToInt(std::string_view text) {
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > INT32_MAX)
        throw EConvertError(quoted(text) + " is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

namespace {

// A text of at most 15 digits with at most one separator (a time or a value as the program writes
// them): its digits as an integer divided by a power of ten, both exact doubles, which gives the
// correctly rounded value as from_chars does. False for any other text.
bool readShortDecimal(std::string_view text, char sep, bool eitherSeparator, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool minus = !text.empty() && text[0] == '-';
    if (minus)
        ++i;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            if (++count > 15)
                return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (decimals < 0 && (c == sep || (eitherSeparator && (c == '.' || c == ',')))) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || decimals == 0)
        return false;
    const double number = static_cast<double>(digits) / kPowers[std::max(decimals, 0)];
    value = minus ? -number : number;
    return true;
}

bool readFloat(std::string_view text, bool eitherSeparator, double& value) {
    text = trimBlanks(text);
    if (readShortDecimal(text, DecimalSeparator(), eitherSeparator, value))
        return true;
    // Number texts are short: their plain form is written to the stack, a long one to the heap.
    char small[64];
    std::string large;
    char* buffer = small;
    if (text.size() > sizeof small) {
        large.resize(text.size());
        buffer = large.data();
    }
    std::size_t length = 0;
    if (!toPlainFloatText(text, DecimalSeparator(), eitherSeparator, buffer, length))
        return false;
    const std::string_view plain(buffer, length);
    double v = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is no number.
        if (decimalMagnitude(plain) > 0)
            return false;
        v = 0;
        ec = std::errc();
        ptr = plain.data() + plain.size();
    }
    if (ec != std::errc() || ptr != plain.data() + plain.size())
        return false;
    value = v;
    return true;
}

} // namespace

bool TryStrToFloat(std::string_view text, double& value) {
    return readFloat(text, false, value);
}

bool TryStrToFloatEitherSeparator(std::string_view text, double& value) {
    return readFloat(text, true, value);
}

double StrToFloat(std::string_view text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(quoted(text) + " is not a valid floating point value");
    return value;
}

bool StrToBool(std::string_view text) {
    double number = 0;
    if (TryStrToFloat(text, number))
        return number != 0;
    std::string lower;
    for (char c : trimBlanks(text))
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    throw EConvertError(quoted(text) + " is not a valid boolean value");
}

bool IsGeneralFormNumber(std::string_view text) {
    std::size_t i = 0;
    const bool minus = !text.empty() && text[0] == '-';
    if (minus)
        ++i;
    const std::size_t whole = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const std::size_t wholeDigits = i - whole;
    if (wholeDigits == 0 || wholeDigits > 15 || (wholeDigits > 1 && text[whole] == '0'))
        return false;
    const bool zeroWhole = text[whole] == '0';
    // An integer of up to 15 digits; "-0" is written "0".
    if (i == text.size())
        return !(minus && zeroWhole);
    if (text[i] != '.' && text[i] != ',')
        return false;
    const std::size_t fraction = ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i != text.size() || i == fraction || text[i - 1] == '0')
        return false;
    if (!zeroWhole)
        return wholeDigits + (i - fraction) <= 15;
    // Below 1 the first significant digit stands at most at the fifth decimal: smaller numbers are
    // written with an exponent.
    std::size_t first = fraction;
    while (text[first] == '0')
        ++first;
    return first - fraction < 5 && i - first <= 15;
}

std::string BoolToStr(bool value) {
    return value ? "-1" : "0";
}

std::string FloatToStr(double value) {
    return FloatToStrF(value, TFloatFormat::General, 15, 0);
}

std::size_t FloatToText(double value, char* out) {
    if (!std::isfinite(value)) {
        const std::string text = nonFinite(value);
        std::copy(text.begin(), text.end(), out);
        return text.size();
    }
    return generalChars(value, 15, 0, DecimalSeparator(), out);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    if (!std::isfinite(value))
        return nonFinite(value);
    precision = std::clamp(precision, 1, 18);
    char sep = DecimalSeparator();
    switch (format) {
    case TFloatFormat::General:
        return generalFormat(value, precision, std::clamp(digits, 0, 4), sep);
    case TFloatFormat::Exponent:
        return exponentFormat(roundTo(exactDecimal(value), precision), sep, precision,
                              digits > 4 || digits < 0 ? 0 : digits, true);
    case TFloatFormat::Fixed:
        return fixedFormat(value, precision, std::clamp(digits, 0, 18), sep);
    }
    return {};
}
