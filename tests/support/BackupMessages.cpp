#include "support/BackupMessages.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

namespace testsupport {

namespace {

// The text that `pattern` (one placeholder `placeholder`) gives, its placeholder's text; none when
// `text` is not such a text.
std::optional<std::string> Filled(const std::string& pattern, const std::string& placeholder,
                                  const std::string& text) {
    const std::size_t at = pattern.find(placeholder);
    if (at == std::string::npos)
        return std::nullopt;
    const std::string head = pattern.substr(0, at);
    const std::string tail = pattern.substr(at + placeholder.size());
    if (text.size() <= head.size() + tail.size() || text.rfind(head, 0) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

} // namespace

std::optional<TWriteCutSaid> WriteCutSaid(const std::string& text, const std::string& serial) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.size() < 3 || lines.size() > 4 || lines.front() != FormatIntegers(GetText(2146), {serial}) ||
        lines.back() != GetText(2149))
        return std::nullopt;
    TWriteCutSaid said;
    if (lines[1] != GetText(2148)) {
        const std::optional<std::string> count = Filled(GetText(2147), "%d", lines[1]);
        if (!count || count->empty() || count->size() > 9 ||
            count->find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        said.confirmed = static_cast<std::size_t>(std::stoul(*count));
        if (said.confirmed == 0)
            return std::nullopt;
    }
    if (lines.size() == 4) {
        // "Key (id)": the parameter's number in the brackets at its end.
        const std::optional<std::string> named = Filled(GetText(2001), "%s", lines[2]);
        const std::size_t open = named ? named->rfind(" (") : std::string::npos;
        if (open == std::string::npos || named->back() != ')')
            return std::nullopt;
        const std::string id = named->substr(open + 2, named->size() - open - 3);
        if (id.empty() || id.size() > 6 || id.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        said.sentWithoutReply.push_back(std::stoi(id));
    }
    return said;
}

std::optional<std::size_t> EntriesSaidWritten(const std::string& text, const std::string& serial) {
    const std::optional<TWriteCutSaid> said = WriteCutSaid(text, serial);
    return said ? std::optional<std::size_t>(said->confirmed) : std::nullopt;
}

bool ReadToldAsCut(const std::string& text, const std::string& serial) {
    if (text == FormatIntegers(GetText(1811), {serial}))
        return true;
    const std::string pattern = GetText(1431);
    const std::size_t d = pattern.find("%d");
    if (d == std::string::npos)
        return false;
    const std::string head = pattern.substr(0, d);
    const std::string tail = pattern.substr(d + 2);
    if (text.size() <= head.size() + tail.size() || text.rfind(head, 0) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string count = text.substr(head.size(), text.size() - head.size() - tail.size());
    return !count.empty() && count.find_first_not_of("0123456789") == std::string::npos && count != "0";
}

} // namespace testsupport
