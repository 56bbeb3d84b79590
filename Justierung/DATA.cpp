/*
 * Keeps one measurement section in memory and moves it to and from an INI section named "DATA"
 * plus its number. Setters fill per-column curves keyed by point, and WriteIni writes them as ";"
 * lists in one ProfileFile::update. ReadLine collects raw key and value text; GetColumn and
 * GetRefUsed parse one list on demand into its column. pointCount_ is shared: SetSetFlow and each
 * Get call set it, and WriteIni uses it for every list length.
 */
#include "Justierung/DATA.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Columns by their place in DATA::ColumnNames.
constexpr int kSetFlow = 0;
constexpr int kFlowRef = 1;
constexpr int kFlowDevice = 2;
constexpr int kTempDevice = 3;
constexpr int kTempIn = 4;
constexpr int kPressureIn = 7;
constexpr int kPressureOut = 8;
constexpr int kPressureAmb = 9;
constexpr int kHumidity = 10;

// These lists are written as zeros, one per point.
const char* const kSigmaKeys[] = {"SigmaFlowRef", "SigmaFlowDevice", "SigmaTempDevice"};

// The items of a ";" list: a final item without ";" counts, a trailing ";" adds none.
std::vector<std::string> listItems(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const auto semicolon = text.find(';');
        items.emplace_back(text.substr(0, semicolon));
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    }
    return items;
}

// Only blanks and TABs are trimmed; an all-blank text becomes empty.
std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Pressures and humidity keep two decimals; the rest the general form.
bool isFixedColumn(int column) {
    // Columns 7 to 10.
    return column >= kPressureIn && column <= kHumidity;
}

// A point with no value is written as 0, so each list has exactly count items.
std::string columnText(const TCurve& column, int count, bool fixed) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto it = column.find(i);
        const double value = it == column.end() ? 0.0 : it->second.Value;
        if (i > 0)
            text += ';';
        text += fixed ? FloatToStrF(value, TFloatFormat::Fixed, 10, 2) : FloatToStr(value);
    }
    return text;
}

// A key the section can hold on its own line: it must not start another section, read as a comment,
// or split at its own "=".
bool isWritableKey(const std::string& key) {
    const std::string_view trimmed = trimBlanks(key);
    return !trimmed.empty() && trimmed.front() != '[' && trimmed.front() != ';' &&
           key.find_first_of("=\r\n") == std::string::npos;
}

} // namespace

std::string DATA::SectionName(int number) {
    return "DATA" + std::to_string(number);
}

int DATA::ColumnIndex(const std::string& name) {
    for (std::size_t i = 0; i < ColumnNames.size(); ++i)
        if (name == ColumnNames[i])
            return static_cast<int>(i);
    return -1;
}

void DATA::SetPoint(int column, int point, double value) {
    // No range check: callers pass the column constants above.
    columns_[static_cast<std::size_t>(column)][point] = value;
}

void DATA::SetSetFlow(int point, double value) {
    SetPoint(kSetFlow, point, value);
    // The count follows the last SetFlow call, not the highest point: setting point 5, then point
    // 2, leaves 3.
    pointCount_ = point + 1;
}

void DATA::SetFlowRef(int point, double value) {
    SetPoint(kFlowRef, point, value);
}

void DATA::SetFlowDevice(int point, double value) {
    SetPoint(kFlowDevice, point, value);
}

void DATA::SetTempDevice(int point, double value) {
    SetPoint(kTempDevice, point, value);
}

void DATA::SetPressureIn(int point, double value) {
    SetPoint(kPressureIn, point, value);
}

void DATA::SetPressureOut(int point, double value) {
    SetPoint(kPressureOut, point, value);
}

void DATA::SetPressureAmb(int point, double value) {
    SetPoint(kPressureAmb, point, value);
}

void DATA::SetHumidity(int point, double value) {
    SetPoint(kHumidity, point, value);
}

void DATA::SetRefUsed(int point, const std::string& text) {
    refUsed_[point] = text;
}

void DATA::SetParameter(const std::string& key, const std::string& value) {
    parameters_[key] = value;
}

void DATA::WriteIni(const std::string& fileName) const {
    const std::string section = SectionName(number_);
    // Without points, one point 0 is still written to each list that is always there.
    const int count = std::max(pointCount_, 1);
    platform::ProfileFile::update(fileName, [&](platform::ProfileFile& ini) {
        for (int column = 0; column < static_cast<int>(ColumnNames.size()); ++column) {
            const TCurve& values = columns_[static_cast<std::size_t>(column)];
            // From TempIn on, an empty column loses its key; columns 0 to 3 are always written.
            if (column >= kTempIn && values.empty()) {
                ini.deleteKey(section, ColumnNames[static_cast<std::size_t>(column)]);
                continue;
            }
            ini.writeString(section, ColumnNames[static_cast<std::size_t>(column)],
                            columnText(values, count, isFixedColumn(column)));
        }
        std::string zeros = "0";
        for (int i = 1; i < count; ++i)
            zeros += ";0";
        for (const char* key : kSigmaKeys)
            ini.writeString(section, key, zeros);
        std::string refUsed;
        // RefUsed uses pointCount_, not count, so with no points it is an empty text; points
        // without an entry give empty items.
        for (int i = 0; i < pointCount_; ++i) {
            if (i > 0)
                refUsed += ';';
            if (const auto it = refUsed_.find(i); it != refUsed_.end())
                refUsed += it->second;
        }
        ini.writeString(section, "RefUsed", refUsed);
        ini.writeString(section, "Samples", std::to_string(pointCount_));
        // Parameters are written last, so one named like a column or list replaces what was
        // written above for it.
        for (const auto& [key, value] : parameters_)
            if (isWritableKey(key))
                ini.writeString(section, key, value);
    });
}

void DATA::ReadLine(const std::string& line) {
    // A line without "=" gives the whole trimmed line as key and an empty value; Mode sets flow_
    // only for the exact text "Flow".
    const auto equals = line.find('=');
    const std::string_view whole(line);
    const std::string key(trimBlanks(whole.substr(0, equals)));
    const std::string value(equals == std::string::npos ? std::string_view()
                                                        : trimBlanks(whole.substr(equals + 1)));
    if (key == "Mode")
        flow_ = value == "Flow";
    parameters_[key] = value;
}

TCurve DATA::GetColumn(const std::string& name) {
    const int column = ColumnIndex(name);
    if (column < 0)
        return {};
    // operator[] adds an empty entry for a missing list, which then clears the column and sets the
    // count to 0.
    const std::vector<std::string> items = listItems(parameters_[name]);
    TCurve& values = columns_[static_cast<std::size_t>(column)];
    values.clear();
    int point = 0;
    for (const std::string& item : items)
        values[point++] = TextToDoubleEitherSeparatorSilent(item);
    // The count becomes the length of the last list parsed, whichever column it was.
    pointCount_ = point;
    return values;
}

std::map<int, std::string> DATA::GetRefUsed() {
    const std::vector<std::string> items = listItems(parameters_["RefUsed"]);
    refUsed_.clear();
    int point = 0;
    for (const std::string& item : items)
        refUsed_[point++] = item;
    pointCount_ = point;
    return refUsed_;
}

std::string DATA::GetParameter(const std::string& key) {
    // An unknown key gets an empty entry here, which a later WriteIni writes out.
    return parameters_[key];
}
