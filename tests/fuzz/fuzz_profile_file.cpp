// The profile-file reader (platform::ProfileFile): lookup files, last and backup files and production
// data files come through it. Besides not crashing: the bytes it writes read back as the same lines;
// a key written reads back as written; a deleted key is gone; an erased section is gone while every
// other section stays with its keys.
//
// The section and key changed are the file's first ones (without a CR inside, which a write turns
// into a blank), so the writes meet the file's own lines.

#include "platform/ProfileFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Enough sections and keys to reach every line kind without making an input quadratic.
constexpr std::size_t kMaxVisited = 16;
const char* const kValue = "fuzz value";

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Section and key names compare without regard to ASCII case, as the reader compares them.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

bool hasCr(const std::string& name) {
    return name.find('\r') != std::string::npos;
}

std::string firstWithoutCr(const std::vector<std::string>& names, const char* fallback) {
    const auto it = std::find_if(names.begin(), names.end(), [](const std::string& n) { return !hasCr(n); });
    return it == names.end() ? fallback : *it;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::ProfileFile file =
        platform::ProfileFile::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string bytes = file.toBytes();
    check(platform::ProfileFile::fromBytes(bytes).toBytes() == bytes);

    const std::vector<std::string> sections = file.sections();
    for (std::size_t s = 0; s < std::min(sections.size(), kMaxVisited); ++s) {
        const std::vector<std::string> keys = file.keys(sections[s]);
        check(file.sectionLines(sections[s]).size() == keys.size());
        for (std::size_t k = 0; k < std::min(keys.size(), kMaxVisited); ++k)
            file.readString(sections[s], keys[k], "");
    }

    const std::string section = firstWithoutCr(sections, "Fuzz");
    const std::string key = firstWithoutCr(file.keys(section), "Key");
    file.writeString(section, key, kValue);
    check(file.readString(section, key, "") == kValue);
    file.deleteKey(section, key);
    check(!file.valueExists(section, key));

    const std::vector<std::string> before = file.sections();
    std::vector<std::vector<std::string>> keysBefore;
    for (std::size_t s = 0; s < std::min(before.size(), kMaxVisited); ++s)
        keysBefore.push_back(file.keys(before[s]));
    file.eraseSection(section);
    check(!file.sectionExists(section));
    std::vector<std::string> kept;
    for (const std::string& name : before)
        if (!sameName(name, section))
            kept.push_back(name);
    check(file.sections() == kept);
    for (std::size_t s = 0; s < keysBefore.size(); ++s)
        if (!sameName(before[s], section) && !hasCr(before[s]))
            check(file.keys(before[s]) == keysBefore[s]);

    const std::string changed = file.toBytes();
    check(platform::ProfileFile::fromBytes(changed).toBytes() == changed);
    return 0;
}
