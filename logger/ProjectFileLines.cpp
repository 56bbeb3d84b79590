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

TDataLogValue ReadLogDataLine(const std::string& line, const TSetupSignals& signals,
                              std::size_t actionCount) {
    std::vector<std::string_view> fields;
    const std::string_view text(line);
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

    TDataLogValue sample;
    double x = 0.0;
    if (!TryTextToDoubleEitherSeparator(std::string(fields[0]), x))
        x = 0.0;
    sample.SetX(x);
    const auto store = [&](const std::string& key, std::size_t index) {
        if (index >= fields.size() || fields[index].empty())
            return;
        std::string value(fields[index]);
        if (double number = 0.0; TryTextToDoubleEitherSeparator(value, number))
            value = FloatToStr(number);
        sample.SetY(key, value);
    };
    for (std::size_t i = 0; i < signals.size(); ++i)
        store(signals[i].SignalName, 1 + i);
    // The last column is the free one that the project keeps for the next action: it holds no result.
    for (std::size_t k = 1; k < actionCount; ++k)
        store("xActionNo" + std::to_string(k), signals.size() + k);
    return sample;
}
