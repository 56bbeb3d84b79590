/*
 * Recognises the backup page's messages in a box's text by matching it against numbered patterns
 * from the language's text table and pulling out what their placeholders hold. Filled splits a
 * pattern around its one placeholder, FilledAll turns a pattern with %s and %d into a regular
 * expression, and Lines splits on line feeds. WriteCutSaid first peels an optional slot line and
 * way-back line off the end. It then checks the header naming the serial, the count line, an
 * optional parameter line and the closing line. EntriesSaidWritten keeps only the count, and
 * ReadToldAsCut tests the two read messages on their own.
 */
#include "support/BackupMessages.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

#include <regex>

namespace testsupport {

namespace {

// The text that `pattern` (one placeholder `placeholder`) gives, its placeholder's text; none when
// `text` is not such a text.
std::optional<std::string> Filled(const std::string& pattern, const std::string& placeholder,
                                  const std::string& text) {
    // Only the first placeholder splits the pattern, and the text must be longer than head and
    // tail together, so the filled part is never empty: "Wrote %d" on "Wrote 12" gives "12".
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

// The placeholders' texts when `text` is what `pattern` gives with its %s and %d filled in; none when it
// is not.
std::optional<std::vector<std::string>> FilledAll(const std::string& pattern, const std::string& text) {
    std::string expression;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // Each %s becomes a greedy group and each %d a group for an optionally negative integer.
        // Every other regex special character is escaped so the pattern's text matches literally,
        // and regex_match needs the whole text to match.
        if (pattern.compare(at, 2, "%s") == 0 || pattern.compare(at, 2, "%d") == 0) {
            expression += pattern[at + 1] == 's' ? "(.+)" : "(-?[0-9]+)";
            ++at;
        } else if (std::string("\\^$.|?*+()[]{}").find(pattern[at]) != std::string::npos) {
            expression += std::string("\\") + pattern[at];
        } else {
            expression += pattern[at];
        }
    }
    std::smatch match;
    if (!std::regex_match(text, match, std::regex(expression)))
        return std::nullopt;
    std::vector<std::string> filled;
    for (std::size_t i = 1; i < match.size(); ++i)
        filled.push_back(match[i].str());
    return filled;
}

// "a\nb\n" gives "a", "b" and an empty last line, and text without a line feed gives one line;
// carriage returns stay in the lines.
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
    std::vector<std::string> lines = Lines(text);
    // A write-back that left the instrument measuring with a slot that may hold part of a table ends
    // with that slot (confirmed 2351, or its selection sent without a reply 2355) and the way back.
    std::optional<int> slot;
    // At least five lines are needed, so that three or more remain once the slot and way-back
    // lines are dropped.
    if (lines.size() >= 5) {
        const std::string& slotLine = lines[lines.size() - 2];
        std::optional<std::vector<std::string>> named = FilledAll(GetText(2351), slotLine);
        if (!named)
            named = FilledAll(GetText(2355), slotLine);
        const bool wayBack =
            FilledAll(GetText(2356), lines.back()) || FilledAll(GetText(2354), lines.back());
        // The slot line must name this serial first and the slot second, and the last line must be
        // one of the two way-back texts.
        if (named && named->size() == 2 && named->front() == serial && wayBack) {
            slot = std::stoi(named->back());
            lines.resize(lines.size() - 2);
        }
    }
    if (lines.size() < 3 || lines.size() > 4 || lines.front() != FormatIntegers(GetText(2146), {serial}) ||
        lines.back() != GetText(2149))
        return std::nullopt;
    TWriteCutSaid said;
    // The 2148 line leaves confirmed at 0. A count line must hold one to nine digits and must not
    // be zero, and nine digits always fit stoul.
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
        // The parameter number is what lies between the last " (" and the closing bracket: "Flow
        // (98)" gives 98.
        const std::size_t open = named ? named->rfind(" (") : std::string::npos;
        if (open == std::string::npos || named->back() != ')')
            return std::nullopt;
        const std::string id = named->substr(open + 2, named->size() - open - 3);
        if (id.empty() || id.size() > 6 || id.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        said.sentWithoutReply.push_back(std::stoi(id));
    }
    said.slotMeasuredWith = slot;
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
    // The count must lie between the pattern's head and tail, be digits only and not be "0".
    if (text.size() <= head.size() + tail.size() || text.rfind(head, 0) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string count = text.substr(head.size(), text.size() - head.size() - tail.size());
    return !count.empty() && count.find_first_not_of("0123456789") == std::string::npos && count != "0";
}

} // namespace testsupport
