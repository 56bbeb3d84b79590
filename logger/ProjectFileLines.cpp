#include "logger/ProjectFileLines.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"

#include <string_view>
#include <vector>

bool ReadFileLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        line.clear();
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool AtStreamEnd(std::istream& in) {
    return !in || in.peek() == std::istream::traits_type::eof();
}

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

TDataLogValue ReadLogDataLine(const std::string& line, const std::vector<std::string>& keys) {
    const std::vector<std::string_view> fields = SplitLogFields(line);
    TDataLogValue sample;
    double x = 0.0;
    if (!TryTextToDoubleEitherSeparator(std::string(fields[0]), x))
        x = 0.0;
    sample.SetX(x);
    for (std::size_t i = 1; i < fields.size() && i < keys.size(); ++i) {
        if (keys[i].empty() || fields[i].empty())
            continue;
        std::string value(fields[i]);
        if (double number = 0.0; TryTextToDoubleEitherSeparator(value, number))
            value = FloatToStr(number);
        sample.SetY(keys[i], value);
    }
    return sample;
}
