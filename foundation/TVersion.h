#pragma once
// The program's version information: string values of its version resource by name, such as
// "FileVersion". The resource is the string table the build generates from the project version.
// Made on the stack where a version text is needed and dropped right after.

#include <map>
#include <string>

class TVersion {
public:
    using StringTable = std::map<std::string, std::string>;

    // The running program's own version resource.
    TVersion();
    // That table as the resource; an empty table stands for a program without version information.
    explicit TVersion(StringTable table);
    ~TVersion() = default;

    // The value of that name; "" without version information or when the name is missing.
    std::string GetValue(const std::string& name) const;
    std::string GetFileVersion() const;

private:
    StringTable buffer_;
};
