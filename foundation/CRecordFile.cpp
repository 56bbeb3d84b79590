/*
 * Keeps a key-to-text record in a file beside the executable and rewrites it whole on each change
 * that alters it. Each public call takes fileMutex_, follows the file's path, and loads the file
 * once per device list. It then answers from read_, overlaid with this run's sets_ and erases_. A
 * change that differs from what is held goes on to merge, under a cross-process lock and a
 * replacement file. Any trouble found is folded into one Trouble and passed to say after the locks
 * are released, at most once until forget. Escaped, Unescaped, Lines and Number are static text
 * helpers for a record's format.
 */
#include "foundation/CRecordFile.h"

#include "foundation/ApiErrors.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "platform/Trace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text-table numbers passed to GetText for the three notices and their caption.
constexpr int kTextCannotBeRead = 2321;
constexpr int kTextCannotBeWritten = 2322;
constexpr int kTextNotUnderstood = 2323;
constexpr int kCaptionNotice = 518;
const char* const kHexDigits = "0123456789ABCDEF";

// Control characters, DEL and the percent sign itself, so that an unescaped "%" always begins an
// escape.
bool Escaped(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%';
}

// Whether the path names nothing: no file, or a folder on the way is none.
bool Absent(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// The whole file; nothing when it is absent. `error` gets the reason a file that is there could not
// be read (a folder, no permission, a link that leads nowhere readable).
std::optional<std::string> ReadWhole(const std::filesystem::path& file, int& error, bool& absent) {
    error = 0;
    absent = false;
    // Non-blocking: a pipe in the file's place must not hold the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file that is not there is no error for the caller: absent is set from the errno of open.
    if (fd < 0) {
        error = errno;
        absent = Absent(error);
        return std::nullopt;
    }
    std::string text;
    struct stat status {};
    // Only a regular file is read. A folder reports EISDIR and a pipe or device reports EINVAL, so
    // it counts as present but unreadable.
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    } else {
        char block[4096];
        // Reads to end of file. A call cut short by a signal is retried; any other failure stops
        // the loop with its errno.
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got > 0) {
                text.append(block, static_cast<std::size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                error = errno;
                break;
            }
        }
    }
    ::close(fd);
    // Text already read is dropped on any error, so a half-read file never passes for a whole one.
    if (error != 0)
        return std::nullopt;
    return text;
}

// The advisory lock of the companion file for as long as it lasts; none when the file cannot be
// opened (a folder that refuses writes, where nothing can be replaced either).
class ProcessLock {
public:
    explicit ProcessLock(const std::filesystem::path& file) {
        std::filesystem::path lockFile = file;
        lockFile += ".lock";
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            fd_ = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            platform::trace("record " + file.string() + ": no lock file (" + SystemErrorText(errno) + ")");
            return;
        }
        int result = 0;
        // flock blocks until other processes let go. An interrupt retries; any other failure is
        // traced and the work goes on unlocked.
        while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0)
            platform::trace("record " + file.string() + ": not locked (" + SystemErrorText(errno) + ")");
    }
    ~ProcessLock() {
        // Closing lets go of the lock.
        if (fd_ >= 0)
            ::close(fd_);
    }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

private:
    int fd_ = -1;
};

// True only when opening, writing and committing all succeed; && stops at the first failure.
bool WriteWhole(const std::filesystem::path& file, const std::string& text) {
    platform::ReplacementFile out(file);
    return out.isOpen() && out.write(text) && out.commit();
}

} // namespace

CRecordFile::CRecordFile(std::string fileName, TReader reader, TWriter writer)
    : fileName_(std::move(fileName)), reader_(reader), writer_(writer) {}

std::filesystem::path CRecordFile::file() const {
    return platform::executableFolder() / fileName_;
}

// Example: "a%b\n" becomes "a%25b%0A", the high nibble first.
std::string CRecordFile::Escaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (::Escaped(byte)) {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Each "%" needs two hex digits after it. "%4" at the end or "%G1" gives nothing, while "%41"
// gives the single byte 0x41.
std::optional<std::string> CRecordFile::Unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigitValue(text[i + 1]);
        const int low = HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return plain;
}

// Splits on LF and strips one trailing CR per line, and a last line without LF still counts.
// Example: "#x\r\n\r\nk v" gives only "k v".
std::vector<std::string_view> CRecordFile::Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() != '#')
            lines.push_back(line);
    }
    return lines;
}

// Leading zeros count toward the limit: "042" with mostDigits 3 gives 42, and "0042" gives
// nothing. A sign or a space also gives nothing.
std::optional<int> CRecordFile::Number(std::string_view text, std::size_t mostDigits) {
    if (text.empty() || text.size() > mostDigits)
        return std::nullopt;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// path_ is compared outside mutex_ because it is written only here, with fileMutex_ held. When the
// path changes, everything of the previous record goes, unwritten changes and the said-once mark
// included.
std::filesystem::path CRecordFile::followFile() {
    const std::filesystem::path now = file();
    if (now != path_) {
        std::lock_guard lock(mutex_);
        path_ = now;
        read_.clear();
        wasRead_ = false;
        sets_.clear();
        erases_.clear();
        unwritten_ = false;
        said_ = false;
    }
    return now;
}

// The read entries, with this run's sets over them and its erases removed. sets_ and erases_ never
// share a key, so the order of the two loops does not matter.
CRecordFile::TEntries CRecordFile::view() const {
    TEntries entries = read_;
    for (const auto& [key, value] : sets_)
        entries[key] = value;
    for (const std::string& key : erases_)
        entries.erase(key);
    return entries;
}

// wasRead_ is checked under mutex_, while the file itself is read without it. A file that is
// present but unreadable keeps read_ as it was. An absent file leaves read_ empty. A partly
// understood file keeps what the reader took and is marked NotUnderstood.
CRecordFile::Trouble CRecordFile::load(const std::filesystem::path& file) {
    {
        std::lock_guard lock(mutex_);
        if (wasRead_)
            return Trouble::None;
    }
    int error = 0;
    bool absent = false;
    const std::optional<std::string> text = ReadWhole(file, error, absent);
    TRead read;
    Trouble trouble = Trouble::None;
    if (text) {
        read = reader_(*text);
        if (!read.whole)
            trouble = Trouble::NotUnderstood;
    } else if (!absent) {
        platform::trace("record " + file.string() + " cannot be read (" + SystemErrorText(error) + ")");
        trouble = Trouble::Unreadable;
    }
    std::lock_guard lock(mutex_);
    // Unread, the entries last known stand.
    if (text || absent)
        read_ = std::move(read.entries);
    wasRead_ = true;
    return trouble;
}

// The lock is held from the read through the write, so another copy of the program cannot write
// between them.
CRecordFile::Trouble CRecordFile::merge(const std::filesystem::path& file) {
    const ProcessLock processLock(file);
    int error = 0;
    bool absent = false;
    const std::optional<std::string> text = ReadWhole(file, error, absent);
    // An unreadable file is left untouched. wasRead_ stops load from retrying until forget, and
    // unwritten_ keeps the changes through forget.
    if (!text && !absent) {
        platform::trace("record " + file.string() + " cannot be read (" + SystemErrorText(error) +
                        "): left as it is, this run's changes held for the run");
        std::lock_guard lock(mutex_);
        unwritten_ = true;
        wasRead_ = true;
        return Trouble::Unreadable;
    }
    // An absent file merges as empty and whole, so the first change creates it.
    TRead onDisk = text ? reader_(*text) : TRead{};
    TEntries merged;
    {
        std::lock_guard lock(mutex_);
        merged = onDisk.entries;
        for (const auto& [key, value] : sets_)
            merged[key] = value;
        for (const std::string& key : erases_)
            merged.erase(key);
    }
    Trouble trouble = onDisk.whole ? Trouble::None : Trouble::NotUnderstood;
    // The write is skipped only when the merge changed nothing and every line was understood. A
    // partly understood file is rewritten even when unchanged, without the lines the reader left
    // out.
    bool written = merged == onDisk.entries && onDisk.whole;
    if (!written) {
        written = WriteWhole(file, writer_(merged));
        if (!written) {
            platform::trace("record " + file.string() + " not written: this run's changes held for the run");
            trouble = Trouble::Unwritable;
        }
    }
    std::lock_guard lock(mutex_);
    // After a failed write read_ takes the disk's entries, while sets_ and erases_ still carry the
    // changes, so view() keeps answering with them.
    read_ = written ? std::move(merged) : std::move(onDisk.entries);
    wasRead_ = true;
    unwritten_ = !written;
    return trouble;
}

// The change is recorded first, and the file is merged only if the view before it differed.
// Example: setting "k" to "1" while the view already holds "k"="1" touches no file.
void CRecordFile::change(const std::string& key, const std::optional<std::string>& value) {
    Trouble trouble = Trouble::None;
    std::filesystem::path file;
    {
        std::lock_guard fileLock(fileMutex_);
        file = followFile();
        trouble = load(file);
        bool held = false;
        {
            std::lock_guard lock(mutex_);
            const TEntries now = view();
            const auto it = now.find(key);
            // A table's every block marks its slot: once held as it should be, nothing is read or written.
            held = value ? (it != now.end() && it->second == *value) : it == now.end();
            // The set or erase is recorded even when already held, so this run's answer for the
            // key stays its own until forget.
            if (value) {
                sets_[key] = *value;
                erases_.erase(key);
            } else {
                sets_.erase(key);
                erases_.insert(key);
            }
        }
        if (!held) {
            const Trouble merged = merge(file);
            if (merged != Trouble::None)
                trouble = merged;
        }
    }
    // Called after fileMutex_ is released, so the notice never runs while the file is locked.
    say(trouble, file);
}

void CRecordFile::set(const std::string& key, const std::string& value) {
    change(key, value);
}

void CRecordFile::erase(const std::string& key) {
    change(key, std::nullopt);
}

// A key set this run wins; a read entry counts only when this run has not erased it.
std::optional<std::string> CRecordFile::find(const std::string& key) {
    Trouble trouble = Trouble::None;
    std::filesystem::path file;
    std::optional<std::string> found;
    {
        std::lock_guard fileLock(fileMutex_);
        file = followFile();
        trouble = load(file);
        std::lock_guard lock(mutex_);
        if (const auto set = sets_.find(key); set != sets_.end())
            found = set->second;
        else if (const auto read = read_.find(key); read != read_.end() && erases_.count(key) == 0)
            found = read->second;
    }
    say(trouble, file);
    return found;
}

CRecordFile::TEntries CRecordFile::entries() {
    Trouble trouble = Trouble::None;
    std::filesystem::path file;
    TEntries all;
    {
        std::lock_guard fileLock(fileMutex_);
        file = followFile();
        trouble = load(file);
        std::lock_guard lock(mutex_);
        all = view();
    }
    say(trouble, file);
    return all;
}

// Unwritten changes are kept so that the next change merges them too. read_, wasRead_ and said_
// reset, so the next question reads the file again and a new trouble is said again.
void CRecordFile::forget() {
    std::lock_guard fileLock(fileMutex_);
    std::lock_guard lock(mutex_);
    read_.clear();
    wasRead_ = false;
    said_ = false;
    if (!unwritten_) {
        sets_.clear();
        erases_.clear();
    }
}

// said_ is tested and set under mutex_ alone, so two threads that meet trouble together still give
// one notice.
void CRecordFile::say(Trouble trouble, const std::filesystem::path& file) {
    if (trouble == Trouble::None)
        return;
    {
        std::lock_guard lock(mutex_);
        if (said_)
            return;
        said_ = true;
    }
    // Unreadable and Unwritable have their own texts; NotUnderstood takes the last one.
    const int text = trouble == Trouble::Unreadable   ? kTextCannotBeRead
                     : trouble == Trouble::Unwritable ? kTextCannotBeWritten
                                                      : kTextNotUnderstood;
    // From a worker the notice is queued; it never holds the write that found the trouble. Without
    // its words (the text table is a file too) the trace has to do.
    try {
        Screen().showNotice(FormatIntegers(GetText(text), {file.string()}), GetText(kCaptionNotice));
    } catch (...) {
        platform::trace("record " + file.string() + ": notice " + std::to_string(text) + " not shown");
    }
}
