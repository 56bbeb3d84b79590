/*
 * Splits profile bytes into lines, finds sections and keys by ASCII case-folded comparison, and
 * edits the lines in place so that untouched lines keep their bytes. fromBytes splits the bytes,
 * then buildIndex records the first section of each name and the first line of each key in it. An
 * edit that adds or removes lines drops the index, and findSection and findKey then walk the lines
 * instead. encode turns names and values into CP1252 before they are compared, and cp1252ToUtf8
 * turns them back on the way out. read and update hold one process-wide lock around each disk
 * access, and update writes only when change altered the lines.
 */
#include "platform/ProfileFile.h"

#include "platform/FoldedNameTable.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace platform {
namespace {

// Held for every read and every read-change-write of a profile file.
std::mutex& fileLock() {
    // A function-local static is built on first use, so every caller gets the same mutex whatever
    // the order of static initialisation.
    static std::mutex lock;
    return lock;
}

char lower(char c) {
    // Only ASCII letters fold, so CP1252 bytes above 0x7F compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    // Sizes must match first; then "Data" and "DATA" match, but "Data" and "Datum" do not.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The spelling under which sameName finds a name.
std::string folded(std::string_view name) {
    std::string f(name);
    for (char& c : f)
        c = lower(c);
    return f;
}

// Hashes with the same lower that sameName uses.
std::uint32_t nameHash(std::string_view name) {
    return FoldedNameTable::hash(name, lower);
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    const auto first = s.find_first_not_of(ws);
    // A line of blanks only gives an empty view.
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(ws);
    // For "  a b \r", first is 2 and last is 4, giving "a b".
    return s.substr(first, last - first + 1);
}

// A value wholly in matching quotes loses them, as profile reads do.
std::string_view unquote(std::string_view s) {
    // Both ends must hold the same quote character, so "'a\"" keeps its quotes, and a lone quote
    // stays as it is.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// The section name when the line is a section header ("[" after blanks, then "]").
bool headerName(std::string_view line, std::string_view& name) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    // Text after "]" is ignored, so "[Main] ; note" names Main; a "[" with no "]" is not a header
    // and reads later as a key line.
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// Key and value of a line inside a section; false for blank lines and comments. A line without "="
// is a key with an empty value.
bool keyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::string_view t = trim(line);
    // Only ";" starts a comment; a line starting with "#" is a key.
    if (t.empty() || t.front() == ';')
        return false;
    // The first "=" splits the line: "a = \"x=y\"" gives key a and value x=y.
    const auto equals = t.find('=');
    if (equals == std::string_view::npos) {
        key = t;
        value = {};
    } else {
        key = trim(t.substr(0, equals));
        value = unquote(trim(t.substr(equals + 1)));
    }
    return true;
}

// What goes into a line: 8-bit, and no line break that would start a line of its own.
std::string encode(const std::string& text) {
    std::string bytes = utf8ToCp1252(text);
    std::replace(bytes.begin(), bytes.end(), '\r', ' ');
    std::replace(bytes.begin(), bytes.end(), '\n', ' ');
    return bytes;
}

enum class ReadResult { Missing, Read, Failed };

ReadResult readBytes(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    // An error from exists itself counts as a failure, not as a missing file.
    if (!std::filesystem::exists(file, ec))
        return ec ? ReadResult::Failed : ReadResult::Missing;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ReadResult::Failed;
    std::ostringstream text;
    text << in.rdbuf();
    // Only the input's badbit counts as a failed read.
    if (in.bad())
        return ReadResult::Failed;
    bytes = text.str();
    return ReadResult::Read;
}

} // namespace

// Holds line numbers into lines_ only. A repeated section name adds no entry, and the lines under
// that later header are not indexed.
struct ProfileFile::Index {
    struct Section {
        Range range;
        FoldedNameTable keys; // the first line of each key
    };
    std::vector<Section> sections;                       // the first of each name, in file order
    std::unordered_map<std::string, std::size_t> byName; // folded name -> place in sections
};

namespace {

// The key of a line the index holds.
std::string_view keyOf(const std::string& line) {
    std::string_view key, value;
    keyLine(line, key, value);
    return key;
}

} // namespace

void ProfileFile::buildIndex() {
    auto index = std::make_shared<Index>();
    Index::Section* current = nullptr; // the first section of its name being read
    Index::Section* open = nullptr;    // the one whose end is the next header
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (headerName(lines_[i], name)) {
            if (open)
                open->range.end = i;
            // try_emplace adds a folded name only when it is new: headers [A], [b], [a] give A
            // place 0 and b place 1, and the third header adds nothing.
            const auto [it, added] = index->byName.try_emplace(folded(name), index->sections.size());
            // A repeated name closes the open range and leaves both pointers null, so its keys
            // stay out of the index and the first section's range ends at this header.
            current = open = nullptr;
            if (added) {
                Index::Section& section = index->sections.emplace_back();
                section.range.header = i;
                section.range.indexed = it->second;
                current = open = &section;
            }
            continue;
        }
        std::string_view key, value;
        // Lines before the first header, lines under a repeated header, blank lines and comments
        // are all skipped.
        if (!current || !keyLine(lines_[i], key, value))
            continue;
        const std::uint32_t hash = nameHash(key);
        FoldedNameTable& keys = current->keys;
        // Only the first line of each key name goes in, so findKey gives the same line as the walk
        // over the lines.
        if (keys.find(hash, [&](std::uint32_t line) { return sameName(keyOf(lines_[line]), key); }) ==
            FoldedNameTable::npos)
            keys.insert(hash, static_cast<std::uint32_t>(i));
    }
    // The last open section runs to the end of the file.
    if (open)
        open->range.end = lines_.size();
    index_ = std::move(index);
}

ProfileFile ProfileFile::fromBytes(std::string_view bytes) {
    ProfileFile file;
    // One line per newline, plus one for text after the last newline.
    file.lines_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        // With no newline left, npos as the length takes the rest of the bytes.
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
        // Dropping a trailing CR makes CR LF and LF read alike. A final newline ends the loop with
        // start at the size, so "a\r\nb\n" gives two lines, not three.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        file.lines_.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    file.buildIndex();
    return file;
}

std::string ProfileFile::toBytes() const {
    std::string bytes;
    for (const std::string& line : lines_) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

bool ProfileFile::findSection(const std::string& encodedName, Range& range) const {
    // With the index, one lookup gives the first section of that name.
    if (index_) {
        const auto it = index_->byName.find(folded(encodedName));
        if (it == index_->byName.end())
            return false;
        range = index_->sections[it->second].range;
        return true;
    }
    // Without the index, the first matching header opens the range, and the range runs to the next
    // header of any name, as buildIndex ends it; range.indexed is left untouched, since findKey
    // reads it only when the index exists.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (!headerName(lines_[i], name) || !sameName(name, encodedName))
            continue;
        range.header = i;
        range.end = i + 1;
        std::string_view next;
        while (range.end < lines_.size() && !headerName(lines_[range.end], next))
            ++range.end;
        return true;
    }
    return false;
}

std::size_t ProfileFile::findKey(const Range& range, const std::string& encodedKey) const {
    if (index_) {
        // The range is always one that findSection gave from the index.
        const std::uint32_t line =
            index_->sections.at(range.indexed).keys.find(nameHash(encodedKey), [&](std::uint32_t i) {
                return sameName(keyOf(lines_[i]), encodedKey);
            });
        // A key the table lacks maps to range.end, the same not-found value the walk gives.
        return line == FoldedNameTable::npos ? range.end : line;
    }
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view key, value;
        if (keyLine(lines_[i], key, value) && sameName(key, encodedKey))
            return i;
    }
    return range.end;
}

std::string ProfileFile::readString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
    Range range;
    // Names are encoded first so that they compare with the file's CP1252 bytes.
    if (!findSection(encode(section), range))
        return defaultValue;
    const std::size_t line = findKey(range, encode(key));
    if (line == range.end)
        return defaultValue;
    std::string_view name, value;
    // The line is parsed again, so the value comes back trimmed and without its enclosing quotes.
    keyLine(lines_[line], name, value);
    return cp1252ToUtf8(value);
}

bool ProfileFile::sectionExists(const std::string& section) const {
    Range range;
    return findSection(encode(section), range);
}

bool ProfileFile::valueExists(const std::string& section, const std::string& key) const {
    Range range;
    return findSection(encode(section), range) && findKey(range, encode(key)) != range.end;
}

std::vector<std::string> ProfileFile::sections() const {
    std::vector<std::string> encoded;
    // One name for each first section, spelt as its header spells it.
    if (index_) {
        std::vector<std::string> names;
        names.reserve(index_->sections.size());
        for (const Index::Section& section : index_->sections) {
            std::string_view name;
            headerName(lines_[section.range.header], name);
            names.push_back(cp1252ToUtf8(name));
        }
        return names;
    }
    for (const std::string& line : lines_) {
        std::string_view name;
        // Each header is checked against the names kept so far, so a repeated name keeps its first
        // spelling.
        if (headerName(line, name) && std::none_of(encoded.begin(), encoded.end(),
                                                   [&](const std::string& n) { return sameName(n, name); }))
            encoded.emplace_back(name);
    }
    std::vector<std::string> names;
    for (const std::string& n : encoded)
        names.push_back(cp1252ToUtf8(n));
    return names;
}

std::vector<std::string> ProfileFile::keys(const std::string& section) const {
    std::vector<std::string> names;
    Range range;
    if (!findSection(encode(section), range))
        return names;
    // Every line between header and end is an upper bound on the key count.
    names.reserve(range.end - range.header - 1);
    // Only the first section of the name is listed, and a key on two lines is listed twice.
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view key, value;
        if (keyLine(lines_[i], key, value))
            names.push_back(cp1252ToUtf8(key));
    }
    return names;
}

std::vector<std::string> ProfileFile::sectionLines(const std::string& section) const {
    std::vector<std::string> result;
    Range range;
    if (!findSection(encode(section), range))
        return result;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view key, value;
        if (keyLine(lines_[i], key, value))
            result.push_back(cp1252ToUtf8(trim(lines_[i])));
    }
    return result;
}

void ProfileFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    const std::string encodedSection = encode(section);
    const std::string encodedKey = encode(key);
    const std::string encodedValue = encode(value);
    Range range;
    // A new section goes at the end of the file, header and key line with no blank line before
    // them, and the added lines make the index stale.
    if (!findSection(encodedSection, range)) {
        index_.reset();
        lines_.push_back('[' + encodedSection + ']');
        lines_.push_back(encodedKey + '=' + encodedValue);
        return;
    }
    const std::size_t line = findKey(range, encodedKey);
    if (line != range.end) {
        // The key keeps the spelling the file gave it, so the index stays right.
        std::string_view name, old;
        keyLine(lines_[line], name, old);
        // The line is rebuilt as name=value, so blanks around "=" and quotes on the old value are
        // lost, while the line count and key name stay as they were.
        lines_[line] = std::string(name) + '=' + encodedValue;
        return;
    }
    // Inserting a line shifts every later line number.
    index_.reset();
    // After the section's last line that holds anything, so blank lines before the next section stay
    // where they were.
    std::size_t insertAt = range.end;
    // With the header at 3, "a=1" at 4, a blank at 5 and end at 6, insertAt becomes 5, and the
    // blank moves to 6. In a section with no lines, the key goes straight after the header.
    while (insertAt > range.header + 1 && trim(lines_[insertAt - 1]).empty())
        --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), encodedKey + '=' + encodedValue);
}

void ProfileFile::deleteKey(const std::string& section, const std::string& key) {
    const std::string encodedKey = encode(key);
    Range range;
    if (!findSection(encode(section), range))
        return;
    // The index is dropped even when no line matches.
    index_.reset();
    // Walking backwards, each erase shifts only lines already checked. Every line of that key in
    // the first section of the name goes.
    for (std::size_t i = range.end; i-- > range.header + 1;) {
        std::string_view name, value;
        if (keyLine(lines_[i], name, value) && sameName(name, encodedKey))
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ProfileFile::eraseSection(const std::string& section) {
    const std::string encodedSection = encode(section);
    Range range;
    // With the index dropped, each pass walks the current lines and removes the first section left
    // of that name, so [A] twice loses both.
    index_.reset();
    while (findSection(encodedSection, range))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range.end));
}

ProfileFile ProfileFile::read(const std::filesystem::path& file) {
    std::lock_guard lock(fileLock());
    std::string bytes;
    // A missing file and an unreadable one both give an empty profile.
    if (readBytes(file, bytes) != ReadResult::Read)
        return {};
    return fromBytes(bytes);
}

void ProfileFile::update(const std::filesystem::path& file, const std::function<void(ProfileFile&)>& change) {
    std::lock_guard lock(fileLock());
    std::string bytes;
    // A missing file is not an error here and reads as empty.
    if (readBytes(file, bytes) == ReadResult::Failed)
        throw std::runtime_error("cannot read " + file.string());
    ProfileFile profile = fromBytes(bytes);
    // A copy of the lines, so that a change can be told from none.
    const std::vector<std::string> before = profile.lines_;
    change(profile);
    // An untouched file keeps its bytes, LF line ends included, and a missing one stays missing.
    if (profile.lines_ == before)
        return;
    // Each line ends in CR LF here, so a file read with LF alone is written back with CR LF.
    const std::string changed = profile.toBytes();
    std::error_code ec;
    // The error code is not checked; a folder that can't be made makes the write below fail.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    ReplacementFile out(file);
    // Any failing step throws, and the ReplacementFile destructor discards its temporary file,
    // leaving the old file in place.
    if (!out.isOpen() || !out.write(changed) || !out.commit())
        throw std::runtime_error("cannot write " + file.string());
}

std::string readProfileString(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
    // Each one-call form reads the file anew, so a series of calls reads it once per call.
    return ProfileFile::read(file).readString(section, key, defaultValue);
}

void writeProfileString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    // The lambda captures by reference and runs inside update under the lock.
    ProfileFile::update(file, [&](ProfileFile& profile) { profile.writeString(section, key, value); });
}

void deleteProfileKey(const std::filesystem::path& file, const std::string& section, const std::string& key) {
    ProfileFile::update(file, [&](ProfileFile& profile) { profile.deleteKey(section, key); });
}

void eraseProfileSection(const std::filesystem::path& file, const std::string& section) {
    ProfileFile::update(file, [&](ProfileFile& profile) { profile.eraseSection(section); });
}

std::vector<std::string> profileSections(const std::filesystem::path& file) {
    return ProfileFile::read(file).sections();
}

std::vector<std::string> profileSectionLines(const std::filesystem::path& file, const std::string& section) {
    return ProfileFile::read(file).sectionLines(section);
}

} // namespace platform
