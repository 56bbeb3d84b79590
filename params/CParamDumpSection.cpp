/*
 * Reads one INI-style section of a parameter dump into a map from lower-case keys to values. Load
 * converts the file's CP1252 bytes to UTF-8 and passes the text to Parse. Parse enters the wanted
 * section at its header, stops at the next header and keeps the first value of each key. Value
 * normalises the key it is asked for in the same way.
 */
#include "params/CParamDumpSection.h"

#include "platform/TextCodec.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The first `count` characters of UTF-8 text (a character is a lead byte with its continuation bytes).
std::string firstCharacters(const std::string& text, std::size_t count) {
    // Cuts the text just before the lead byte of character count+1. With count 2 on "aéb" (bytes
    // 61 C3 A9 62), lead bytes sit at 0, 1 and 3, so the cut at 3 keeps "aé".
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == count)
            return text.substr(0, i);
    }
    return text;
}

} // namespace

CParamDumpSection CParamDumpSection::Parse(std::istream& in) {
    CParamDumpSection section;
    const std::string wanted = lower(kSection);
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            // Only the first section of the name counts.
            if (inside)
                break;
            const std::size_t close = trimmed.find(']');
            const std::string name =
                trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inside = lower(name) == wanted;
            section.found_ = section.found_ || inside;
            continue;
        }
        if (!inside)
            continue;
        // The line is split at the first '=', so a value may itself contain '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = lower(trim(line.substr(0, equals)));
        std::string value = trim(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // emplace leaves an existing key untouched, so the first of two equal keys counts. The
        // length cut is applied after the quotes are removed.
        section.values_.emplace(key, firstCharacters(value, kMaxValueLength));
    }
    return section;
}

CParamDumpSection CParamDumpSection::Load(const std::filesystem::path& file) {
    // A file that can't be opened gives an empty section whose Found is false.
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return {};
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::istringstream text(platform::cp1252ToUtf8(bytes));
    return Parse(text);
}

std::optional<std::string> CParamDumpSection::Value(const std::string& key) const {
    const auto it = values_.find(lower(trim(key)));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string CParamDumpSection::Value(const std::string& key, const std::string& defaultValue) const {
    return Value(key).value_or(defaultValue);
}
