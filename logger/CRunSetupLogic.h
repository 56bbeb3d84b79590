#pragma once
// What the run set-up frames (the logger's and the mix twin) decide without a screen: how a sample
// interval and a chart span are shown (value and unit), what Apply writes into the project and which
// key a number field takes.
//
// The number fields are judged only when applied, never while they are edited: Apply reads both
// before anything is written. A field that holds no number (an emptied one too) is refused with the
// field's text (169 or 170), an interval of 0 or below with text 1601, and the project stays as it
// was.

#include "foundation/DateTimes.h"

#include <optional>
#include <string>

class TDocument;

class CRunSetupLogic {
public:
    // Units of the interval list (0 s, 1 min, 2 h) and of the span list (those and 3 days).
    enum : int { kSeconds = 0, kMinutes = 1, kHours = 2, kDays = 3 };

    struct Shown {
        std::string text; // fixed, two decimals, the user's separator
        int unit = -1;    // -1: the list keeps its selection
    };

    // One unit in days; one second for no unit (-1) or an unknown one.
    static double UnitFactor(int unit);
    static Shown ShowSampleRate(double days);
    static Shown ShowMaxXAxis(double days);

    // What the frame holds when Apply is pressed.
    struct Fields {
        bool timed = false;
        bool startChecked = false;
        bool stopChecked = false;
        TDateTime startDate = 0, startTime = 0, stopDate = 0, stopTime = 0;
        std::string sampleRate;
        int sampleRateUnit = kMinutes;
        std::string maxX;
        int maxXUnit = kSeconds;
    };
    // Which field refused Apply: none, the interval holding no number (text 169) or one of 0 or
    // below (text 1601), the span (text 170).
    enum class Refusal { None, SampleRate, SampleRateNotPositive, MaxX };
    // The balloon text of a refusal; 0 for none.
    static int RefusalText(Refusal refusal);
    // The interval field's text alone: None, SampleRate or SampleRateNotPositive.
    static Refusal CheckSampleRate(const std::string& text);
    // Checks both numbers; when both are fit writes StartLogging, StopLogging, SampleRate,
    // MaxXAxis and NeverEnding (in this order) and marks the project modified. Sends nothing.
    static Refusal Apply(TDocument& project, const Fields& fields);
    // The whole days of the date plus the time of day of the time.
    static TDateTime Combine(TDateTime date, TDateTime time);

    // What the project shows when the frame is filled.
    struct Filled {
        Shown sampleRate;
        Shown maxX;
        bool timed = false;
        std::optional<TDateTime> start; // set: the start box is checked and the pickers show it
        std::optional<TDateTime> stop;
    };
    static Filled Fill(const TDocument& project);

    // The key filter of a number field: the character to insert (the separator for "." and ","),
    // '\b' for backspace, or none when the key is refused. digitsOnly: the span field, which takes
    // digits and backspace alone.
    static std::optional<char> FilterKey(const std::string& text, int caret, char key, bool digitsOnly);

    // A field's text read as a number with the user's separator, without a box.
    static std::optional<double> ReadNumber(const std::string& text);
};
