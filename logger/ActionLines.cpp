/*
 * Splits action lines into their colon-ended fields and reads flags from them.
 */
#include "logger/ActionLines.h"

#include "foundation/TextConversions.h"

std::vector<std::string> ReadActionLineFields(std::istream& in) {
    std::string line;
    std::getline(in, line);
    // Lines ending in "\r\n" lose the "\r" so the last field stays clean.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::vector<std::string> fields;
    // The text before the first colon is skipped. "K:a:b:" gives "a" and "b"; "K:a:b" also gives
    // "a" and "b"; a line without a colon gives no fields.
    std::size_t start = line.find(':');
    while (start != std::string::npos) {
        const std::size_t colon = line.find(':', start + 1);
        if (colon == std::string::npos) {
            // What follows the last colon is no field: the writers end every field with one.
            if (start + 1 < line.size())
                fields.push_back(line.substr(start + 1));
            break;
        }
        fields.push_back(line.substr(start + 1, colon - start - 1));
        start = colon;
    }
    return fields;
}

bool ActionLineFlag(const std::vector<std::string>& fields, std::size_t index) {
    // TextToInt decides what counts as zero.
    return index < fields.size() && TextToInt(fields[index]) != 0;
}
