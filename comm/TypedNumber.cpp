#include "comm/TypedNumber.h"

#include "comm/enumCastType.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// "Please enter a number."; "The value must lie between %s and %s."
constexpr int kTextNoNumber = 2080;
constexpr int kTextRange = 2081;
// Beyond this a whole number has no exact double, and the limits are compared as doubles.
constexpr std::int64_t kLargestExactWhole = std::int64_t{1} << 53;

NumberRule wholeWithin(double lowest, double highest) {
    NumberRule rule;
    rule.lowest = lowest;
    rule.highest = highest;
    return rule;
}

} // namespace

std::optional<NumberRule> RegisterNumberRule(int castType) {
    switch (castType) {
    case ctFloat:
    case ctFloat2: {
        NumberRule rule;
        rule.whole = false;
        rule.lowest = -FLT_MAX;
        rule.highest = FLT_MAX;
        return rule;
    }
    case ctInt16:
        return wholeWithin(std::numeric_limits<std::int16_t>::min(),
                           std::numeric_limits<std::int16_t>::max());
    // The second series keeps a ctUInt16Byte in one byte; its register tool narrows that itself.
    case ctUInt16Byte:
    case ctUInt16:
        return wholeWithin(0, std::numeric_limits<std::uint16_t>::max());
    // The drivers hand register values on as signed 32-bit integers.
    case ctUInt32:
        return wholeWithin(0, std::numeric_limits<std::int32_t>::max());
    default:
        return std::nullopt;
    }
}

NumberRule EffectiveNumberRule(const NumberRule& rule) {
    NumberRule effective = rule;
    const std::optional<NumberRule> held = RegisterNumberRule(rule.castType);
    if (!held)
        return effective;
    effective.whole = rule.whole || held->whole;
    // The register's own lowest, where it is the tighter one, is a number the register holds.
    effective.aboveLowest = rule.lowest && *rule.lowest >= *held->lowest && rule.aboveLowest;
    effective.lowest = rule.lowest ? std::max(*rule.lowest, *held->lowest) : *held->lowest;
    effective.highest = rule.highest ? std::min(*rule.highest, *held->highest) : *held->highest;
    return effective;
}

JudgedNumber JudgeTypedNumber(const NumberRule& given, const std::string& text) {
    const NumberRule rule = EffectiveNumberRule(given);
    JudgedNumber judged;
    if (text.empty()) {
        judged.verdict = NumberVerdict::Empty;
        return judged;
    }
    double value = 0;
    bool number = false;
    if (rule.whole) {
        // "8.5", "1e3" or "0x10" are no whole numbers as typed: the field takes none of them rather
        // than a number nobody typed.
        std::int64_t whole = 0;
        number = TryStrToInt64(text, whole) && whole >= -kLargestExactWhole && whole <= kLargestExactWhole;
        value = static_cast<double>(whole);
    } else {
        // A register of single precision holds no more; "inf" and "nan" are no numbers.
        number =
            TryStrToFloatEitherSeparator(text, value) && std::isfinite(value) && std::fabs(value) <= FLT_MAX;
    }
    if (!number) {
        judged.verdict = NumberVerdict::NoNumber;
        return judged;
    }
    judged.value = value;
    judged.verdict = JudgeLimits(rule, value, SentNumber(rule, value));
    return judged;
}

double SentNumber(const NumberRule& given, double value) {
    const NumberRule rule = EffectiveNumberRule(given);
    const bool single = rule.castType == ctFloat || rule.castType == ctFloat2 || (rule.castType == 0 && !rule.whole);
    return single ? static_cast<double>(static_cast<float>(value)) : value;
}

NumberVerdict JudgeLimits(const NumberRule& given, double judged, double sent) {
    const NumberRule rule = EffectiveNumberRule(given);
    // Written so that "nan" passes no limit.
    const auto below = [&](double number) {
        return rule.lowest && !(rule.aboveLowest ? number > *rule.lowest : number >= *rule.lowest);
    };
    const auto above = [&](double number) { return rule.highest && !(number <= *rule.highest); };
    if (below(judged) || below(sent) || std::isnan(judged) || std::isnan(sent))
        return NumberVerdict::Below;
    if (above(judged) || above(sent))
        return NumberVerdict::Above;
    return NumberVerdict::Taken;
}

std::string TypedNumberText(const NumberRule& rule, double value) {
    if (EffectiveNumberRule(rule).whole)
        return std::to_string(static_cast<std::int64_t>(value));
    // The register holds single precision: the shortest text the driver reads back as that single.
    // Fifteen digits of the typed number may round past the largest single and be refused there.
    float single = static_cast<float>(value);
    // "-1e-50" is 0 as much as "1e-50" is.
    if (single == 0.0F)
        single = 0.0F;
    return ShortestFloatText(single);
}

bool TextReadsAsSingle(const std::string& text, float single) {
    double read = 0.0;
    return TryStrToFloat(text, read) && static_cast<float>(read) == single && (single != 0.0F || read == 0.0);
}

NumberRule SingleNumberRule(int castType) {
    NumberRule rule;
    rule.whole = false;
    rule.castType = castType != 0 ? castType : ctFloat;
    return rule;
}

std::string NumberRefusalText(const NumberRule& given, NumberVerdict verdict) {
    if (verdict == NumberVerdict::NoNumber)
        return GetText(kTextNoNumber);
    if (verdict != NumberVerdict::Below && verdict != NumberVerdict::Above)
        return {};
    const NumberRule rule = EffectiveNumberRule(given);
    // Limits as the user types them: whole ones without decimals.
    return FormatIntegers(GetText(kTextRange), {FloatToStr(rule.lowest.value_or(-FLT_MAX)),
                                                FloatToStr(rule.highest.value_or(FLT_MAX))});
}
