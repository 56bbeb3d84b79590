/*
 * Reads a strftime time pattern once into a fixed array of steps. Each step is either a run of
 * literal characters kept in text_ or a two-digit or morning/afternoon piece. The constructor
 * fetches the locale's %p and %P texts first, then reads the pattern and bounds its longest
 * output. It then compares Write against FormatDateTime for each of the day's hours at four
 * minute/second pairs, and marks the pattern taken only when all 96 results match. Write needs no
 * locale or strftime calls, because every check was done up front.
 */
#include "foundation/TimeOfDayFormat.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// strftime's text of one conversion at an hour of a day.
std::string Converted(const char* pattern, int hour) {
    char text[kDateTimeTextSize];
    // The date is fixed on 2000-01-01; only the hour matters here (0 or 12). The text is cut to
    // the length FormatDateTime returns.
    return std::string(text, FormatDateTime(EncodeDateTime({2000, 1, 1, hour, 0, 0, 0}), pattern, text));
}

char* TwoDigits(int value, char pad, char* out) {
    // Assumes 0..99. Seven padded with ' ' gives " 7", and with '0' gives "07".
    out[0] = value < 10 ? pad : static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

int Hour12(int hour) {
    // Hour 0 gives 12, 12 gives 12, and 13 gives 1.
    return hour % 12 == 0 ? 12 : hour % 12;
}

} // namespace

CTimeOfDayFormat::CTimeOfDayFormat(const std::string& pattern) {
    for (const int half : {0, 1}) {
        // Index 0 holds the text for hour 0 (before noon), and index 1 holds the text for hour 12.
        amPm_[half] = Converted("%p", 12 * half);
        amPmLower_[half] = Converted("%P", 12 * half);
    }
    // A pattern that fails to read leaves taken_ false, so its writer keeps strftime.
    if (!Read(pattern, true))
        return;
    // Write has no bounds of its own: a pattern whose text could outgrow a buffer is not taken.
    std::size_t longest = 0;
    // This is a worst case for Write: each literal run's length, the longest morning/afternoon
    // text, and exactly 2 characters for every digit piece.
    for (std::size_t i = 0; i < stepCount_; ++i) {
        const TStep& step = steps_[i];
        if (step.piece == TPiece::Text)
            longest += step.length;
        else if (step.piece == TPiece::AmPm || step.piece == TPiece::AmPmLower)
            longest += std::max({amPm_[0].size(), amPm_[1].size(), amPmLower_[0].size(), amPmLower_[1].size()});
        else
            longest += 2;
    }
    if (longest >= kDateTimeTextSize)
        return;
    // The locale's patterns and texts come from strftime's own tables, read here through other
    // functions: the pattern is taken only where its texts are strftime's at every hour of a day.
    taken_ = true;
    for (int hour = 0; hour < 24 && taken_; ++hour) {
        // The single-digit minute and second check the zero padding; 59:59 checks the largest
        // values.
        for (const auto& [minute, second] : {std::pair{0, 0}, std::pair{7, 9}, std::pair{30, 5}, std::pair{59, 59}}) {
            const TDateTimeParts parts{2000, 1, 1, hour, minute, second, 0};
            char expected[kDateTimeTextSize];
            char written[kDateTimeTextSize];
            const std::size_t length = FormatDateTime(EncodeDateTime(parts), pattern.c_str(), expected);
            // An empty text is also strftime's for a text too long: not told apart here.
            if (length == 0 || Write(parts, written) != length || std::memcmp(expected, written, length) != 0) {
                taken_ = false;
                break;
            }
        }
    }
}

bool CTimeOfDayFormat::AddStep(TPiece piece) {
    // A pattern needing more than kMaxSteps steps is refused rather than cut short.
    if (stepCount_ == kMaxSteps)
        return false;
    steps_[stepCount_++] = {piece, 0, 0};
    return true;
}

bool CTimeOfDayFormat::AddText(char c) {
    // All literal characters of all Text steps share text_, so their total is bounded by its size.
    if (textLength_ == sizeof text_)
        return false;
    // Consecutive literal characters join one Text step. "%H:%M" gives Hour, Text (from 0, length
    // 1), and Minute.
    if (stepCount_ == 0 || steps_[stepCount_ - 1].piece != TPiece::Text) {
        if (!AddStep(TPiece::Text))
            return false;
        steps_[stepCount_ - 1].from = textLength_;
    }
    ++steps_[stepCount_ - 1].length;
    text_[textLength_++] = c;
    return true;
}

bool CTimeOfDayFormat::Read(std::string_view pattern, bool expand) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            if (!AddText(pattern[i]))
                return false;
            continue;
        }
        // A lone "%" at the end of the pattern is refused.
        if (++i == pattern.size())
            return false;
        switch (pattern[i]) {
        case 'H':
            if (!AddStep(TPiece::Hour))
                return false;
            break;
        case 'I':
            if (!AddStep(TPiece::Hour12))
                return false;
            break;
        case 'k':
            if (!AddStep(TPiece::HourBlank))
                return false;
            break;
        case 'l':
            if (!AddStep(TPiece::Hour12Blank))
                return false;
            break;
        case 'M':
            if (!AddStep(TPiece::Minute))
                return false;
            break;
        case 'S':
            if (!AddStep(TPiece::Second))
                return false;
            break;
        case 'p':
            if (!AddStep(TPiece::AmPm))
                return false;
            break;
        case 'P':
            if (!AddStep(TPiece::AmPmLower))
                return false;
            break;
        case 'T':
        case 'R':
            // The fixed expansions are read with expand false, so they cannot pull in a locale
            // pattern.
            if (!Read(pattern[i] == 'T' ? "%H:%M:%S" : "%H:%M", false))
                return false;
            break;
        case 'r': {
            // A %r inside a locale pattern is refused, so reading cannot recurse through the
            // locale's patterns.
            if (!expand)
                return false;
            const char* ampm = nl_langinfo(T_FMT_AMPM);
            // A null or empty locale pattern for %r falls back to "%I:%M:%S %p".
            if (!Read(ampm && *ampm ? ampm : "%I:%M:%S %p", false))
                return false;
            break;
        }
        case 'X': {
            const char* time = expand ? nl_langinfo(T_FMT) : nullptr;
            if (!time || !Read(time, false))
                return false;
            break;
        }
        case '%':
            if (!AddText('%'))
                return false;
            break;
        case 'n':
            if (!AddText('\n'))
                return false;
            break;
        case 't':
            if (!AddText('\t'))
                return false;
            break;
        // Any other conversion, flag or modifier ("%d", "%-H", "%EX") makes the whole pattern
        // untaken.
        default:
            return false;
        }
    }
    return true;
}

std::size_t CTimeOfDayFormat::Write(const TDateTimeParts& parts, char* out) const {
    char* at = out;
    // Hour 11 selects the morning text, and hour 12 selects the afternoon text.
    const int half = parts.hour < 12 ? 0 : 1;
    for (std::size_t i = 0; i < stepCount_; ++i) {
        const TStep& step = steps_[i];
        switch (step.piece) {
        case TPiece::Text:
            // There is no bounds check here; the constructor's length bound is what keeps `out`
            // large enough.
            std::memcpy(at, text_ + step.from, step.length);
            at += step.length;
            break;
        case TPiece::Hour:
            at = TwoDigits(parts.hour, '0', at);
            break;
        case TPiece::Hour12:
            at = TwoDigits(Hour12(parts.hour), '0', at);
            break;
        case TPiece::HourBlank:
            at = TwoDigits(parts.hour, ' ', at);
            break;
        case TPiece::Hour12Blank:
            at = TwoDigits(Hour12(parts.hour), ' ', at);
            break;
        case TPiece::Minute:
            at = TwoDigits(parts.minute, '0', at);
            break;
        case TPiece::Second:
            at = TwoDigits(parts.second, '0', at);
            break;
        case TPiece::AmPm:
            std::memcpy(at, amPm_[half].data(), amPm_[half].size());
            at += amPm_[half].size();
            break;
        case TPiece::AmPmLower:
            std::memcpy(at, amPmLower_[half].data(), amPmLower_[half].size());
            at += amPmLower_[half].size();
            break;
        }
    }
    // No terminator is written; callers use the returned length.
    return static_cast<std::size_t>(at - out);
}
