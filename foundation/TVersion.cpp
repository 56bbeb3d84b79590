/*
 * Copies the generated version strings into a name-to-value map at construction; GetValue searches
 * that map and answers an empty text for names it lacks.
 */
#include "foundation/TVersion.h"

#include "platform/Version.h"

TVersion::TVersion() {
    for (const auto& entry : platform::kVersionStrings)
        buffer_.emplace(entry.name, entry.value);
}

TVersion::TVersion(StringTable table) : buffer_(std::move(table)) {}

std::string TVersion::GetValue(const std::string& name) const {
    const auto it = buffer_.find(name);
    return it == buffer_.end() ? std::string() : it->second;
}

std::string TVersion::GetFileVersion() const {
    return GetValue("FileVersion");
}
