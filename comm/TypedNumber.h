#pragma once
// The one reading of a number a user typed for a register: the number the text stands for, of the
// kind the register holds and within its limits, or why it stands for none. Every window that writes
// a typed number asks this before its first request (the unlock included) and hands its write the
// text of the number it took (TypedNumberText), so the driver never meets a text it would refuse, cut
// or read another way, and the field can show what went out.

#include <optional>
#include <string>

// What a field takes.
struct NumberRule {
    // A whole number (decimal digits, an optional sign), or a floating-point number that single
    // precision holds, its separator "." or ",".
    bool whole = true;
    std::optional<double> lowest;
    std::optional<double> highest;
    // The lowest limit itself is refused: the number must lie above it ("above 0").
    bool aboveLowest = false;
    // The cast type of the register the number goes to (0: none known). The register's width bounds
    // the field's own limits, stands in for one the field lacks, and a whole register takes no
    // decimals; a text register adds nothing.
    int castType = 0;
};

// What a register of that cast type alone holds; none for a type that holds no number.
std::optional<NumberRule> RegisterNumberRule(int castType);
// The field's rule with its register's width applied (above).
NumberRule EffectiveNumberRule(const NumberRule& rule);

enum class NumberVerdict { Taken, Empty, NoNumber, Below, Above };
struct JudgedNumber {
    NumberVerdict verdict = NumberVerdict::NoNumber;
    double value = 0.0;
    bool taken() const { return verdict == NumberVerdict::Taken; }
};

// "inf", "nan", "0x10", "8.5" in a whole field and a number beyond the largest single are no numbers.
// A number whose nearest single is 0 (1e-50) is taken as that 0: what goes out is the single nearest
// to what was typed, and the field then shows it. The field's limits hold for the number typed and for
// the number the write sends (JudgeLimits): 1e-50 is no number above 0.
JudgedNumber JudgeTypedNumber(const NumberRule& rule, const std::string& text);
// The number a write sends for a number the judgement took: the single a register of single precision
// holds (a field of no named register that takes decimals sends one too, TypedNumberText), else the
// number itself.
double SentNumber(const NumberRule& rule, double value);
// Where a number lies against the rule's limits (its register's width applied), judged on both numbers
// a check has of it: the number it judges (as typed, or as the window's own rule reads it) and the
// number its write sends (SentNumber; for a limit on another scale, both brought to that scale first).
// Taken only when both lie within; "nan" lies within nothing (Below). Every bound a window checks
// before a write is judged here, by the judgement above or directly.
NumberVerdict JudgeLimits(const NumberRule& rule, double judged, double sent);
// The text a write takes for a number the judgement took: the driver reads it back as exactly that
// number (decimal digits for a whole one; for a single, the shortest text of the single the register
// holds, with the user's separator; 0 without a sign).
std::string TypedNumberText(const NumberRule& rule, double value);
// Whether the text, read in the user's own form, stands for exactly that single (a 0 only when it is
// 0): a set-point field that holds such a text keeps it as typed, its last decimal being the step of
// its spin buttons; any other shows TypedNumberText.
bool TextReadsAsSingle(const std::string& text, float single);
// A single field of a register of that cast type (ctFloat when none is known).
NumberRule SingleNumberRule(int castType = 0);
// The words of a refusal: no number (2080), or a number beyond the limits, which it names (2081).
// Empty for the other verdicts.
std::string NumberRefusalText(const NumberRule& rule, NumberVerdict verdict);
