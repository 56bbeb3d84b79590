/*
 * Holds a settings file in memory as ordered sections of ordered key/value entries, whose names
 * match without regard to case. Sections are found through byName_, which maps a folded name to
 * the section's index, and keys through each section's FoldedNameTable of entry indexes, so every
 * erase rebuilds the index it disturbs. Parsing builds a separate IniFile and moves its contents
 * in under the lock, and flush writes toText's output through a temporary file. Public calls take
 * mutex_; findSection takes no lock, so it needs the lock held or an object no other thread sees.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

// Two names are the same when their folded spellings are equal.
char fold(char c) {
    // The cast through unsigned char keeps bytes above 127 from reaching tolower as negative
    // values.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string folded(const std::string& name) {
    std::string f(name);
    for (char& c : f)
        c = fold(c);
    return f;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

std::uint32_t nameHash(std::string_view name) {
    return FoldedNameTable::hash(name, fold);
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    auto first = s.find_first_not_of(ws);
    if (first == std::string_view::npos)
        return {};
    auto last = s.find_last_not_of(ws);
    // A line of only whitespace gives an empty view; otherwise both ends lose spaces, tabs, CR and
    // LF, so CRLF files parse like LF files.
    return s.substr(first, last - first + 1);
}

// Values are kept as written; a value wholly in matching quotes loses them, as profile reads do.
std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

} // namespace

IniFile::IniFile(const std::filesystem::path& fileName) : fileName_(fileName) { load(); }

std::string IniFile::fileName() const {
    std::lock_guard lock(mutex_);
    return fileName_.string();
}

void IniFile::setFileName(const std::filesystem::path& fileName) {
    std::lock_guard lock(mutex_);
    fileName_ = fileName;
}

bool IniFile::load() {
    std::filesystem::path name;
    {
        std::lock_guard lock(mutex_);
        name = fileName_;
    }
    std::error_code ec;
    // A missing file or no name gives empty contents and still counts as success; only a file that
    // exists but will not open returns false, and the old contents stay in place.
    if (name.empty() || !std::filesystem::exists(name, ec)) {
        fromText({});
        return true;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    fromText(text.str());
    return true;
}

IniFile::Entry* IniFile::Section::find(std::string_view key) {
    const std::uint32_t place =
        byKey.find(nameHash(key), [&](std::uint32_t i) { return sameName(entries[i].key, key); });
    return place == FoldedNameTable::npos ? nullptr : &entries[place];
}

void IniFile::Section::add(std::string_view key, std::string_view value) {
    const std::uint32_t hash = nameHash(key);
    // A repeated key is ignored, so the first value read stays; writeString looks the key up first
    // and updates it instead.
    if (byKey.find(hash, [&](std::uint32_t i) { return sameName(entries[i].key, key); }) !=
        FoldedNameTable::npos)
        return;
    entries.push_back({std::string(key), std::string(value)});
    // If growing the table throws, the entry is taken back so entries and byKey still agree on
    // every index.
    try {
        byKey.insert(hash, static_cast<std::uint32_t>(entries.size() - 1));
    } catch (...) {
        entries.pop_back();
        throw;
    }
}

void IniFile::Section::reindex() {
    // Places are entry indexes, which shift after an erase, so the table is rebuilt from scratch.
    byKey.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        byKey.insert(nameHash(entries[i].key), static_cast<std::uint32_t>(i));
}

void IniFile::reindex() {
    byName_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        byName_.emplace(folded(sections_[i].name), i);
}

IniFile::Section& IniFile::addSection(const std::string& name) {
    byName_.emplace(folded(name), sections_.size());
    sections_.push_back({name, {}, {}});
    return sections_.back();
}

void IniFile::fromText(const std::string& text) {
    // Builds into a private object, so the lock is held only for the final move and readers never
    // see a half-parsed file.
    IniFile parsed;
    std::size_t start = 0;
    std::size_t current = std::string::npos;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view t = trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (t.empty() || t[0] == ';')
            continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            // The name is what lies between the brackets, trimmed: [ Main ]extra gives Main;
            // without a closing bracket it is everything after the opening one.
            const std::string name(trim(t.substr(1, close == std::string_view::npos ? close : close - 1)));
            // A header seen again continues the earlier section instead of making a second one.
            if (Section* known = parsed.findSection(name))
                current = static_cast<std::size_t>(known - parsed.sections_.data());
            else {
                current = parsed.sections_.size();
                parsed.addSection(name);
            }
            continue;
        }
        if (current == std::string::npos)
            continue; // keys before the first section belong to no section
        // A line without = becomes a key with an empty value; the key ends at the first =, so
        // a=b=c stores key a with value b=c.
        auto eq = t.find('=');
        const std::string_view key = trim(eq == std::string_view::npos ? t : t.substr(0, eq));
        // a repeated key keeps its first value, as profile reads find the first one
        parsed.sections_[current].add(key, eq == std::string_view::npos ? std::string_view()
                                                                        : unquote(trim(t.substr(eq + 1))));
    }
    std::lock_guard lock(mutex_);
    sections_ = std::move(parsed.sections_);
    byName_ = std::move(parsed.byName_);
}

std::string IniFile::toText() const {
    std::lock_guard lock(mutex_);
    std::string out;
    // Comments and blank lines that fromText skipped are not kept, so the text holds only sections
    // and entries, each section followed by an empty line; values are written without the quotes
    // unquote removed.
    for (const Section& s : sections_) {
        out += '[' + s.name + "]\n";
        for (const Entry& e : s.entries)
            out += e.key + '=' + e.value + '\n';
        out += '\n';
    }
    return out;
}

IniFile::Section* IniFile::findSection(const std::string& name) {
    const auto it = byName_.find(folded(name));
    return it == byName_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::findSection(const std::string& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    if (Section* s = const_cast<IniFile*>(this)->findSection(section))
        if (const Entry* e = s->find(key))
            return e->value;
    return defaultValue;
}

int IniFile::readInteger(const std::string& section, const std::string& key, int defaultValue) const {
    // A missing key reads as empty text, which gives the default.
    const std::string read = readString(section, key, std::string());
    const std::string_view text = trim(read);
    if (text.empty())
        return defaultValue;
    bool negative = false;
    std::size_t pos = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
    }
    int base = 10;
    // A 0x or $ prefix needs a digit after it, so 0x alone falls to base 10 and then fails; 0x1F
    // gives 31 and -$10 gives -16.
    if (text.size() > pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    } else if (text.size() > pos + 1 && text[pos] == '$') {
        base = 16;
        pos += 1;
    }
    long long value = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value, base);
    // Text left after the digits, as in 12abc, or no digits at all, gives the default.
    if (ec != std::errc() || ptr != last || first == last)
        return defaultValue;
    if (negative)
        value = -value;
    // Values from INT32_MIN up to UINT32_MAX are accepted, and those above INT32_MAX come back
    // negative, so $FFFFFFFF returns -1; anything outside gives the default.
    if (value < INT32_MIN || value > static_cast<long long>(UINT32_MAX))
        return defaultValue;
    return static_cast<int>(static_cast<std::int64_t>(value));
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    Section* s = findSection(section);
    // Writing to an unknown section creates it at the end; an existing key keeps its place and
    // only its value changes.
    if (!s)
        s = &addSection(section);
    if (Entry* e = s->find(key))
        e->value = value;
    else
        s->add(key, value);
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    writeString(section, key, std::to_string(value));
}

bool IniFile::sectionExists(const std::string& section) const {
    std::lock_guard lock(mutex_);
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    std::lock_guard lock(mutex_);
    Section* s = const_cast<IniFile*>(this)->findSection(section);
    return s && s->find(key);
}

void IniFile::eraseSection(const std::string& section) {
    std::lock_guard lock(mutex_);
    const std::string name = folded(section);
    // Removes every section whose name folds the same, then rebuilds byName_ because the indexes
    // of later sections have shifted.
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const Section& s) { return folded(s.name) == name; }),
                    sections_.end());
    reindex();
}

void IniFile::deleteKey(const std::string& section, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (Section* s = findSection(section)) {
        // Every entry matching the key is removed, then the key table is rebuilt since later
        // entries moved down.
        s->entries.erase(std::remove_if(s->entries.begin(), s->entries.end(),
                                        [&](const Entry& e) { return sameName(e.key, key); }),
                         s->entries.end());
        s->reindex();
    }
}

std::vector<std::string> IniFile::sections() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    if (const Section* s = findSection(section)) {
        names.reserve(s->entries.size());
        for (const Entry& e : s->entries)
            names.push_back(e.key);
    }
    return names;
}

void IniFile::flush() const {
    std::string text = toText();
    std::filesystem::path name;
    {
        std::lock_guard lock(mutex_);
        name = fileName_;
    }
    if (name.empty())
        throw std::runtime_error("ini file has no file name");
    std::error_code ec;
    // Missing parent folders are created; a failure here is ignored and shows up as the open
    // failing below.
    if (name.has_parent_path())
        std::filesystem::create_directories(name.parent_path(), ec);
    // Write beside and rename, so a crash mid-write never leaves half a settings file.
    std::filesystem::path temp = name;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot write " + name.string());
        out << text;
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + name.string());
    }
    // The rename replaces an existing file of that name; its error, like an open or write failure,
    // is thrown as runtime_error.
    std::filesystem::rename(temp, name, ec);
    if (ec)
        throw std::runtime_error("cannot write " + name.string() + ": " + ec.message());
}

} // namespace platform
