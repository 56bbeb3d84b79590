// A channel's compact sample store (CSampleStore) on samples of any texts: the first byte says how
// often the samples are appended over again (from 0xF0 on past the store's blocks of 4096), then each
// line is one sample of TAB-separated "name=value" fields, given in order (a repeated name keeps its
// first text, the last value is the last field's). Every sample reads back as it was written, and a
// view's read of the numbers gives, for every value it reads from a cell, exactly the number of the
// text; the texts it leaves to the reader are the samples' own.

#include "logger/CSampleStore.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool Same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<TDataLogValue> lines;
    std::set<std::string> names;
    for (const std::string& line : Split(input, '\n')) {
        TDataLogValue sample;
        sample.SetX(static_cast<double>(lines.size()) * 0.25);
        if (!line.empty())
            for (const std::string& field : Split(line, '\t')) {
                const std::size_t equals = field.find('=');
                const std::string name = field.substr(0, equals);
                sample.SetY(name, equals == std::string::npos ? std::string() : field.substr(equals + 1));
                names.insert(name);
            }
        lines.push_back(sample);
    }
    // Mostly a few rounds; a first byte from 0xF0 on runs past a block's end.
    const std::size_t repeat = data[0] >= 0xF0 ? 1 + 4200 / lines.size() : 1 + data[0] % 3;
    const std::size_t count = lines.size() * repeat;
    if (count > 20000)
        return 0;

    CSampleStore store;
    for (std::size_t i = 0; i < count; ++i)
        store.Append(lines[i % lines.size()]);
    if (store.Size() != count)
        std::abort();
    for (std::size_t i = 0; i < count; ++i) {
        const TDataLogValue read = store.At(i);
        const TDataLogValue& written = lines[i % lines.size()];
        if (!Same(read.GetX(), written.GetX()) || read.GetValues() != written.GetValues() ||
            read.GetLastValue() != written.GetLastValue())
            std::abort();
    }

    const std::vector<std::string> asked(names.begin(), names.end());
    const std::size_t first = count / 3;
    for (const char separator : {'.', ','}) {
        CSampleStore::NumberRows rows;
        store.ReadNumbers(first, asked, separator, rows);
        if (rows.times.size() != count - first || rows.columns.size() != asked.size())
            std::abort();
        std::vector<std::vector<bool>> asText(asked.size(), std::vector<bool>(count - first, false));
        for (const CSampleStore::NumberRows::Text& text : rows.texts) {
            std::string value;
            const TDataLogValue& written = lines[(first + text.row) % lines.size()];
            if (text.column >= asked.size() || text.row >= count - first ||
                (written.FindValue(asked[text.column], value) ? value : std::string()) != text.text)
                std::abort();
            asText[text.column][text.row] = true;
        }
        for (std::size_t row = 0; row < count - first; ++row) {
            const TDataLogValue& written = lines[(first + row) % lines.size()];
            if (!Same(rows.times[row], written.GetX()))
                std::abort();
            for (std::size_t c = 0; c < asked.size(); ++c) {
                if (asText[c][row])
                    continue;
                // A number read from a cell: the text is a number with this separator, and reads as it.
                std::string text;
                if (!written.FindValue(asked[c], text))
                    std::abort();
                const std::size_t comma = text.find(',');
                if (comma != std::string::npos) {
                    if (separator != ',')
                        std::abort();
                    text[comma] = '.';
                }
                double number = 0.0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
                if (error != std::errc() || end != text.data() + text.size() || !Same(number, rows.columns[c][row]))
                    std::abort();
            }
        }
    }
    return 0;
}
