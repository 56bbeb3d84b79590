#pragma once
// A file written beside its target and renamed over it only when complete, so a write that fails or
// is abandoned leaves the previous file exactly as it was.

#include <filesystem>
#include <string_view>

namespace platform {

class ReplacementFile {
public:
    // Creates the temporary file in the target's folder; isOpen() says whether that worked.
    explicit ReplacementFile(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(std::string_view bytes);
    // Flushes, closes and renames over the target; false (target untouched) when any step failed.
    bool commit();

private:
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool failed_ = false;
};

} // namespace platform
