#pragma once
// A time-of-day pattern (strftime's, as LongTimeFormat gives it) read once, so that a writer of
// millions of times writes each one's digits itself instead of asking strftime for every row. It
// takes the conversions a time of day is written with (%H %I %k %l %M %S %p %P %T %R %r %X %% %n %t)
// and any literal text; a pattern with any other conversion (a date's, a zone's, which changes with
// the date), a flag or a modifier is not taken, and neither is one whose texts strftime writes
// otherwise for a day's hours: its writer keeps strftime. Its steps and texts are held in place, so
// making one takes no heap block (a locale's words for morning and afternoon longer than a short
// string aside).

#include "foundation/DateTimes.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class CTimeOfDayFormat {
public:
    explicit CTimeOfDayFormat(const std::string& pattern);

    // Whether Write gives what FormatDateTime gives with the pattern.
    bool Taken() const { return taken_; }
    // The time of day of `parts` (hour, minute, second) written to `out`, which has room for
    // kDateTimeTextSize characters; gives its length. Only for a taken pattern.
    std::size_t Write(const TDateTimeParts& parts, char* out) const;

private:
    enum class TPiece { Text, Hour, Hour12, HourBlank, Hour12Blank, Minute, Second, AmPm, AmPmLower };
    struct TStep {
        TPiece piece;
        std::size_t from = 0; // of a Text piece, in text_
        std::size_t length = 0;
    };
    // The steps of a pattern appended; false for a conversion not taken or for more steps or text than
    // the room below. `expand`: %r and %X may still be replaced by the locale's patterns (not inside
    // those).
    bool Read(std::string_view pattern, bool expand);
    bool AddStep(TPiece piece);
    bool AddText(char c);

    static constexpr std::size_t kMaxSteps = 64;
    std::array<TStep, kMaxSteps> steps_{};
    std::size_t stepCount_ = 0;
    char text_[kDateTimeTextSize] = {};
    std::size_t textLength_ = 0;
    // strftime's %p and %P before noon and after.
    std::string amPm_[2];
    std::string amPmLower_[2];
    bool taken_ = false;
};
