#pragma once
// Turns one line of a set-point script into its set-points: STEP jumps to a value, RAMP moves the
// current value by an amount over a time, WAIT holds it; a line may carry an arithmetic expression
// after "#" whose value is put into the line before the command is read. It knows texts and numbers
// only, and reads and writes its numbers with "." whatever the user's separator, so that it reads
// back what it wrote.
//
// The current value links the lines of a script and is kept from call to call (also across two runs
// of the same script); it is 0 only after construction. One interpreter per set-up frame, used on
// that frame's thread.

#include <cstddef>
#include <string>

class TCommandInterpreter {
public:
    // The most values one RAMP or WAIT line may make (about 15 bytes each): a line beyond it, or one
    // whose time can never be reached in single precision, is refused.
    static constexpr std::size_t kMaxValues = 50'000'000;

    TCommandInterpreter() = default;
    // A smaller bound for tests and fuzzing.
    explicit TCommandInterpreter(std::size_t maxValues) : maxValues_(maxValues) {}

    // Returns the work text: after STEP one number; after RAMP or WAIT zero or more numbers, each
    // followed by "\n"; after a line without command word the prepared line (upper case, expression
    // value inserted). `interval` is the time between two samples in seconds, `hundredPercent` the
    // value that "%" refers to.
    //
    // Throws std::out_of_range when an operator ends the expression, and a CExceptions (code 0) for a
    // RAMP or WAIT line that cannot be carried out: an interval of 0 or less, too many values, or a
    // time that single precision never reaches. A line that throws changes neither the current value
    // nor the result of the call before.
    std::string InterpretLine(const std::string& line, float interval, float hundredPercent, float xParam,
                              float yParam);

    float GetCurrentValue() const { return currentValue_; }

    // A number as the interpreter writes it: "%E" with "." whatever the user's separator, nine
    // decimals, the exponent without leading zeros ("2.500000000E+1"); "NAN", "INF", "-INF".
    static std::string WriteNumber(double value);

private:
    std::string Evaluate(std::string s) const;
    std::string EvaluateOperations(std::string s) const;
    double WordValue(const std::string& word) const;
    [[noreturn]] void Refuse(int textNumber, const std::string& line) const;

    std::string work_;
    std::string expression_;
    float xParam_ = 0.0f;
    float yParam_ = 0.0f;
    float currentValue_ = 0.0f;
    std::size_t maxValues_ = kMaxValues;
};
