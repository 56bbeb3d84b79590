#pragma once
// The "ParamDump" section of a parameter dump file as the profile-file rules read it: section and key
// names match without regard to letter case, blanks around keys and values are dropped, one pair of
// matching quotes (single or double) around a value is dropped, of two equal keys the first counts,
// and a value is cut after 2047 characters. Lines outside the first section of that name, and lines
// without "=", are ignored.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>

class CParamDumpSection {
public:
    static constexpr const char* kSection = "ParamDump";
    static constexpr std::size_t kMaxValueLength = 2047;

    CParamDumpSection() = default;
    // UTF-8 text with "\n" line ends (a CR before one is dropped).
    static CParamDumpSection Parse(std::istream& in);
    // The file on disk (CP1252 bytes); empty when it is missing or can't be read.
    static CParamDumpSection Load(const std::filesystem::path& file);

    std::optional<std::string> Value(const std::string& key) const;
    std::string Value(const std::string& key, const std::string& defaultValue) const;
    bool Found() const { return found_; }

private:
    bool found_ = false;
    std::map<std::string, std::string> values_; // by the key in lower case
};
