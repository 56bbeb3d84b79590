#pragma once
// An ini file held in memory: section and key names compare without case, the file's order is
// kept, a missing key gives the caller's default, flush writes the whole file. It is the settings
// store of the program and also reads and writes parameter dumps. Lookup and production data files,
// which must keep every line they hold and be on disk after each write, use ProfileFile. All
// operations are safe to call from several threads.

#include "platform/FoldedNameTable.h"

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class IniFile {
public:
    IniFile() = default;
    // Reads the file when it exists; a missing file gives an empty store with that name.
    explicit IniFile(const std::filesystem::path& fileName);

    std::string fileName() const;
    void setFileName(const std::filesystem::path& fileName);
    // Replaces the contents by the file's (empty when missing). False when it exists but can't be read.
    bool load();

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // The value as a decimal or 0x-hexadecimal integer; the default when missing or not a number.
    int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, int value);

    bool sectionExists(const std::string& section) const;
    bool valueExists(const std::string& section, const std::string& key) const;
    void eraseSection(const std::string& section);
    void deleteKey(const std::string& section, const std::string& key);
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    // Writes the whole file, creating its folder. Throws std::runtime_error when it can't.
    void flush() const;

    std::string toText() const;
    void fromText(const std::string& text);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    // Names are found through their folded spelling, so a file of many keys reads in linear time.
    struct Section {
        std::string name;
        std::deque<Entry> entries;
        FoldedNameTable byKey; // places in entries
        Entry* find(std::string_view key);
        // Adds the key unless the section holds it already.
        void add(std::string_view key, std::string_view value);
        void reindex();
    };
    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;
    Section& addSection(const std::string& name);
    void reindex();

    mutable std::mutex mutex_;
    std::filesystem::path fileName_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> byName_; // folded section name -> place in sections_
};

} // namespace platform
