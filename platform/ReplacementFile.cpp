#include "platform/ReplacementFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
std::atomic<unsigned> tempCounter{0};
}

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
    std::error_code ec;
    // Replace what a link points to, not the link itself.
    if (std::filesystem::is_symlink(target_, ec)) {
        auto resolved = std::filesystem::canonical(target_, ec);
        if (!ec)
            target_ = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = target_;
        temp_ += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++);
        // 0666 through the umask, as a plain new file would get.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        temp_.clear();
        return;
    }
    // The replacement keeps the permissions the user gave the old file.
    if (exists)
        ::fchmod(fd_, old.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
    discard();
}

void ReplacementFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool ReplacementFile::write(std::string_view bytes) {
    if (fd_ < 0 || failed_)
        return false;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReplacementFile::commit() {
    if (fd_ < 0 || failed_) {
        discard();
        return false;
    }
    // Data on disk before the rename, so a crash never leaves an empty file under the old name.
    bool ok = ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        return true;
    }
    discard();
    return false;
}

} // namespace platform
