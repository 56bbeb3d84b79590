#pragma once
// Ini text files with the semantics of the Windows profile functions, for the files that lookup
// tables and data sets live in (lookup files, production data files): section and key names match
// without regard to case, an absent key reads as the caller's default, a write replaces the key's
// line or adds it after the last line of its section, and a new section goes at the end of the file.
// Every line a call does not change stays byte for byte, lines outside sections included: a by-hand
// lookup file keeps its own text before its sections.
//
// On disk the files are 8-bit (Windows-1252) with CR LF, and LF alone is read too; names and values
// are UTF-8 inside. A value's line breaks are written as blanks, so a value can never start a line.
//
// The settings store is IniFile, which works in memory until it is flushed; this class never holds a
// file open. Its one-call forms read the file from disk each time, and a write is on disk when the
// call returns. All file access goes through one process-wide lock, so writes from several threads
// never lose each other's lines.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileFile {
public:
    ProfileFile() = default;
    // The file's bytes as they are on disk.
    static ProfileFile fromBytes(std::string_view bytes);
    // Every line followed by CR LF.
    std::string toBytes() const;

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    // Section names in file order; a name that appears twice is listed once.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;
    // The section's lines in file order, trimmed, without blank lines and ";" comments.
    std::vector<std::string> sectionLines(const std::string& section) const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    // Removes the key's lines from the section.
    void deleteKey(const std::string& section, const std::string& key);
    // Removes every section of that name, from its header to the next section.
    void eraseSection(const std::string& section);

    // The file as it is on disk now: empty when it is missing or can't be read, as reads of the
    // profile functions then give their defaults.
    static ProfileFile read(const std::filesystem::path& file);
    // Reads the file, lets change modify it and, when anything changed, writes it whole before
    // returning (through a replacement file, so a failed write leaves the old file). change runs
    // under the lock and must not reach for a profile file itself. Throws
    // std::runtime_error, the file unchanged, when an existing file can't be read or the file can't be
    // written.
    static void update(const std::filesystem::path& file, const std::function<void(ProfileFile&)>& change);

private:
    struct Range {
        std::size_t header = 0;  // the line of "[name]"
        std::size_t end = 0;     // the next section's header, or the number of lines
        std::size_t indexed = 0; // its place in index_, when findSection found it there
    };
    // The first section of that name.
    bool findSection(const std::string& encodedName, Range& range) const;
    // The first key line of that name in the range, or range.end.
    std::size_t findKey(const Range& range, const std::string& encodedKey) const;
    // Builds index_ over lines_ as they are.
    void buildIndex();

    // CP1252 bytes, without line ends.
    std::vector<std::string> lines_;
    // Where the first section of each name and its keys are, so that reading a whole file takes time
    // linear in its size. Built when a file is read; a change of the lines drops it (the searches then
    // walk the lines). Line numbers only, so copies share it.
    struct Index;
    std::shared_ptr<const Index> index_;
};

// One call each, on the file on disk (see ProfileFile::read and ProfileFile::update).
std::string readProfileString(const std::filesystem::path& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue);
void writeProfileString(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& value);
void deleteProfileKey(const std::filesystem::path& file, const std::string& section, const std::string& key);
void eraseProfileSection(const std::filesystem::path& file, const std::string& section);
std::vector<std::string> profileSections(const std::filesystem::path& file);
std::vector<std::string> profileSectionLines(const std::filesystem::path& file, const std::string& section);

} // namespace platform
