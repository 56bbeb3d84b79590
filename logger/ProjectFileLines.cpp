/*
 * Holds the line routines shared by the project file and log-file readers. LogLineKeys maps a log
 * file's header once, and ReadLogDataLine then uses those keys for every data line. Both split
 * fields the same way: at each TAB, dropping one blank after it.
 */
#include "logger/ProjectFileLines.h"

#include "foundation/NumberRoutines.h"

#include <string_view>
#include <vector>

bool ReadFileLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        line.clear();
        return false;
    }
    // Strips a CR so that CRLF files read like LF files.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool AtStreamEnd(std::istream& in) {
    // True after a failed read or when the next peek finds end of file.
    return !in || in.peek() == std::istream::traits_type::eof();
}

// For example, "Count:\t12" becomes "\t12" after the colon, then "12" after its TAB.
std::string KeyLineValue(const std::string& line) {
    std::string value = line;
    if (const std::size_t colon = value.find(':'); colon != std::string::npos)
        value.erase(0, colon + 1);
    if (const std::size_t tab = value.find('\t'); tab != std::string::npos)
        value.erase(0, tab + 1);
    return value;
}

namespace {

// The fields of a header or data line: split at every TAB, the one blank after each TAB dropped.
std::vector<std::string_view> SplitLogFields(std::string_view text) {
    // For example, "1.5\t 2\t3" gives "1.5", "2", "3"; an empty text gives one empty field.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(
            text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
        if (start < text.size() && text[start] == ' ')
            ++start;
    }
    return fields;
}

} // namespace

std::vector<std::string> LogLineKeys(const std::string& header, const TSetupSignals& signals,
                                     std::size_t actionCount) {
    const std::vector<std::string_view> fields = SplitLogFields(header);
    // Entry 0, the time field, always stays empty.
    std::vector<std::string> keys(fields.size());
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view name = fields[i];
        for (const TSignalSetup& signal : signals)
            if (!name.empty() && name == signal.SignalName) {
                keys[i] = signal.SignalName;
                break;
            }
        if (!keys[i].empty())
            continue;
        // The last column is the free one that the project keeps for the next action: it holds no
        // result.
        for (std::size_t k = 1; k < actionCount; ++k)
            if (name == "Alarm" + std::to_string(k)) {
                keys[i] = "xActionNo" + std::to_string(k);
                break;
            }
    }
    return keys;
}

TDataLogValue ReadLogDataLine(std::string_view line, const std::vector<std::string>& keys) {
    // The fields are taken in place, as SplitLogFields splits them.
    TDataLogValue sample;
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field =
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (i == 0) {
            double x = 0.0;
            // An unreadable time becomes 0.
            if (!TryStrToFloatEitherSeparator(field, x))
                x = 0.0;
            sample.SetX(x);
        } else if (!keys[i].empty() && !field.empty()) {
            if (IsGeneralFormNumber(field)) {
                // What the writer wrote is the general form already, only its separator may differ.
                std::string value(field);
                // Only the first separator is replaced.
                if (const std::size_t separator = value.find_first_of(".,"); separator != std::string::npos)
                    value[separator] = DecimalSeparator();
                sample.SetY(keys[i], std::move(value));
            } else if (double number = 0.0; TryStrToFloatEitherSeparator(field, number)) {
                // A number not already in the general form is parsed and rewritten by FloatToStr.
                sample.SetY(keys[i], FloatToStr(number));
            } else {
                sample.SetY(keys[i], std::string(field));
            }
        }
        // Stops before the index reaches the key count, so fields beyond the header's columns are
        // ignored and keys is never indexed out of range.
        if (tab == std::string_view::npos || i + 1 >= keys.size())
            break;
        start = tab + 1;
        if (start < line.size() && line[start] == ' ')
            ++start;
    }
    return sample;
}
