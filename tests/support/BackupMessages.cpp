#include "support/BackupMessages.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"

namespace testsupport {

std::optional<std::size_t> EntriesSaidWritten(const std::string& text, const std::string& serial) {
    const std::string pattern = GetText(1560);
    const std::size_t s = pattern.find("%s");
    const std::size_t d = pattern.find("%d");
    if (s == std::string::npos || d == std::string::npos || s > d)
        return std::nullopt;
    const std::string head = pattern.substr(0, s) + serial + pattern.substr(s + 2, d - s - 2);
    const std::string tail = pattern.substr(d + 2);
    if (text.size() <= head.size() + tail.size() || text.rfind(head, 0) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string count = text.substr(head.size(), text.size() - head.size() - tail.size());
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(count));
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
