/*
 * Reads one line, splits it at TABs, and turns TABs and line breaks inside a text into blanks, so
 * that a TAB-separated record stays on one line with fixed fields.
 */
#include "Justierung/LookupLines.h"

#include <algorithm>

namespace justierung {

std::string ReadWholeLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        // An empty line gives one empty field, and "a\t\tb" gives the fields "a", "" and "b".
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string FieldText(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace justierung
