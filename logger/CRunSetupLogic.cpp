/*
 * Converts between the run set-up fields and the project's properties, with all times held in
 * days. Fill turns SampleRate and MaxXAxis into a two-decimal text plus the largest unit in which
 * the value is at least one (a tenth for the interval's seconds), and it derives the timed flag.
 * Apply parses both number fields before writing anything, then converts each back to days through
 * UnitFactor. FilterKey limits keystrokes so the fields stay readable by ReadNumber.
 */
#include "logger/CRunSetupLogic.h"

#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "foundation/TextConversions.h"

#include <cmath>
#include <cstdio>

namespace {

// TDateTime counts days, so one second is 1/86400 of a day.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kHour = 1.0 / 24.0;

std::string Fixed2(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    // Every '.' that snprintf writes is replaced by DecimalSeparator().
    for (char& c : text)
        if (c == '.')
            c = DecimalSeparator();
    return text;
}

bool BoolProperty(const TDocument& project, const std::string& name) {
    TPropertyValue value;
    const int number = project.FindProperty(name);
    // A missing property, a failed read or a value that is not a bool all count as false.
    if (number < 0 || project.GetProperty(number, value) < 0)
        return false;
    const bool* flag = std::get_if<bool>(&value);
    return flag && *flag;
}

} // namespace

double CRunSetupLogic::UnitFactor(int unit) {
    switch (unit) {
    case kMinutes:
        return kMinute;
    case kHours:
        return kHour;
    case kDays:
        return 1.0;
    default:
        return kSecond;
    }
}

// Example: r = 1/48 day is below kHour but at least kMinute, so it shows "30.00" minutes.
CRunSetupLogic::Shown CRunSetupLogic::ShowSampleRate(double r) {
    if (r >= kHour)
        return {Fixed2(r * 24.0), kHours};
    if (r >= kMinute)
        return {Fixed2(r * 1440.0), kMinutes};
    // A tenth of a second still shows in seconds as "0.10". Anything smaller shows "0.00" with
    // unit -1.
    if (r >= kSecond / 10.0)
        return {Fixed2(r * 86400.0), kSeconds};
    return {Fixed2(0.0), -1};
}

CRunSetupLogic::Shown CRunSetupLogic::ShowMaxXAxis(double m) {
    // Spans are tried from days down and have no tenth-of-a-second allowance, so a span below one
    // second shows "0.00".
    if (m >= 1.0)
        return {Fixed2(m), kDays};
    if (m >= kHour)
        return {Fixed2(m * 24.0), kHours};
    if (m >= kMinute)
        return {Fixed2(m * 1440.0), kMinutes};
    if (m >= kSecond)
        return {Fixed2(m * 86400.0), kSeconds};
    return {Fixed2(0.0), -1};
}

TDateTime CRunSetupLogic::Combine(TDateTime date, TDateTime time) {
    // Example: date 45000.7 and time 2.25 give 45000.25. fabs keeps the time of day positive when
    // the time value is negative: -2.25 yields 0.25.
    return std::trunc(date) + std::fabs(time - std::trunc(time));
}

std::optional<double> CRunSetupLogic::ReadNumber(const std::string& text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        return std::nullopt;
    // The value is rounded through float, so it carries single precision: "0.1" comes back as
    // about 0.10000000149.
    return static_cast<double>(static_cast<float>(value));
}

int CRunSetupLogic::RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::SampleRate:
        return 169;
    case Refusal::SampleRateNotPositive:
        return 1601;
    case Refusal::MaxX:
        return 170;
    case Refusal::None:
        break;
    }
    return 0;
}

CRunSetupLogic::Refusal CRunSetupLogic::CheckSampleRate(const std::string& text) {
    // Text that does not parse is refused first. A parsed value then passes only if it is greater
    // than zero, which a NaN is not.
    const std::optional<double> rate = ReadNumber(text);
    if (!rate)
        return Refusal::SampleRate;
    // No interval would sample as fast as the line allows, and a script's list is made for another.
    if (!(*rate > 0.0))
        return Refusal::SampleRateNotPositive;
    return Refusal::None;
}

CRunSetupLogic::Refusal CRunSetupLogic::Apply(TDocument& project, const Fields& fields) {
    // The interval is checked before the span, so when both are bad the interval's refusal is the
    // one returned.
    if (const Refusal refusal = CheckSampleRate(fields.sampleRate); refusal != Refusal::None)
        return refusal;
    // This second parse cannot fail after the check. The span is checked only for being a number,
    // so 0 or a negative span is written as it stands.
    const std::optional<double> rate = ReadNumber(fields.sampleRate);
    const std::optional<double> span = ReadNumber(fields.maxX);
    if (!span)
        return Refusal::MaxX;

    // An untimed run writes start and stop 0 with NeverEnding true. A timed run with neither box
    // checked writes 0 and 0 with NeverEnding false.
    bool neverEnding = true;
    TDateTime start = 0, stop = 0;
    if (fields.timed) {
        neverEnding = false;
        if (fields.startChecked)
            start = Combine(fields.startDate, fields.startTime);
        if (fields.stopChecked)
            stop = Combine(fields.stopDate, fields.stopTime);
    }
    // Nothing after this point refuses, so all five properties are written together.
    project.SetModified(true);
    project.SetPropertyByName("StartLogging", start);
    project.SetPropertyByName("StopLogging", stop);
    // Without a unit the interval and the span are one second, whatever the number.
    const auto length = [](double number, int unit) {
        // Example: "2" with kMinutes gives 2/1440 days.
        return unit < 0 ? kSecond : number * UnitFactor(unit);
    };
    project.SetPropertyByName("SampleRate", length(*rate, fields.sampleRateUnit));
    project.SetPropertyByName("MaxXAxis", length(*span, fields.maxXUnit));
    project.SetPropertyByName("NeverEnding", neverEnding);
    return Refusal::None;
}

CRunSetupLogic::Filled CRunSetupLogic::Fill(const TDocument& project) {
    Filled filled;
    const double start = project.GetPropertyDouble("StartLogging");
    const double stop = project.GetPropertyDouble("StopLogging");
    filled.sampleRate = ShowSampleRate(project.GetPropertyDouble("SampleRate"));
    filled.maxX = ShowMaxXAxis(project.GetPropertyDouble("MaxXAxis"));
    // Timed is false only when NeverEnding is set and both times are zero. A NeverEnding project
    // that has a stop time shows as timed, with that stop.
    filled.timed = !(BoolProperty(project, "NeverEnding") && start == 0.0 && stop == 0.0);
    if (filled.timed) {
        if (start != 0.0)
            filled.start = start;
        if (stop != 0.0)
            filled.stop = stop;
    }
    return filled;
}

std::optional<char> CRunSetupLogic::FilterKey(const std::string& text, int caret, char key, bool digitsOnly) {
    // Digits and backspace pass in every field.
    if ((key >= '0' && key <= '9') || key == '\b')
        return key;
    if (digitsOnly)
        return std::nullopt;
    if (key == '.' || key == ',') {
        // A second separator is refused whichever of the two characters the text already holds,
        // since both map to the one separator.
        if (text.find('.') != std::string::npos || text.find(',') != std::string::npos)
            return std::nullopt;
        return DecimalSeparator();
    }
    // A minus is taken only at caret position 0, and only when the text holds none yet.
    if (key == '-' && caret == 0 && text.find('-') == std::string::npos)
        return key;
    return std::nullopt;
}
