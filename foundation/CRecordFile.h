#pragma once
// A small record the program keeps in a text file of its own beside the executable, for what it must
// remember of its instruments across runs and which the instruments cannot tell it (the table slots a
// cut write may have left half-written, the addresses sent without a reply). Entries by key; the
// record that uses it gives the file's format.
//
// What this run set and erased is the truth for this run. Every change is merged into the file as it
// is on disk (the file's entries, this run's sets over them, less this run's erases) and written whole
// through a replacement file, under an advisory lock of a companion file ("<file>.lock") from the
// read to the replacement: two copies of the program beside one executable (two ports, two users)
// never lose each other's entries. The file is read at the first question after the device list
// began; the list's end lets go of what was read, and of this run's changes once the file holds them
// (those it could not take stay for as long as the program runs).
//
// A file that cannot be read is never replaced: its entries are not known, and writing what the run
// knows over them would lose them. A file that cannot be read or written, or holds lines the format
// does not understand, is said once per device list (one notice naming the file); the run goes on
// with what it knows and nothing is thrown. Lines not understood are left out when the file is next
// written.
//
// Any thread. The file's path follows the executable's folder: another folder (a test's) is another
// record, and nothing held of the previous one stays.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CRecordFile {
public:
    using TEntries = std::map<std::string, std::string>;
    // What a text holds: its entries, and whether every line was understood (comments and empty lines
    // are).
    struct TRead {
        TEntries entries;
        bool whole = true;
    };
    using TReader = TRead (*)(std::string_view text);
    using TWriter = std::string (*)(const TEntries& entries);

    // `fileName` in the executable's folder, read with `reader` and written with `writer`.
    CRecordFile(std::string fileName, TReader reader, TWriter writer);
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    std::filesystem::path file() const;
    void set(const std::string& key, const std::string& value);
    void erase(const std::string& key);
    std::optional<std::string> find(const std::string& key);
    TEntries entries();
    // The device list ends: what was read goes, and the next question reads the file again.
    void forget();

    // Text written into a file name or a line: "%" and the control characters as "%" and two
    // hexadecimal digits, so that nothing inside can end a field or a line.
    static std::string Escaped(std::string_view text);
    // The text back; nothing for a broken escape.
    static std::optional<std::string> Unescaped(std::string_view text);
    // The lines of a record's text that are neither empty nor comments ("#" first), without their
    // line ends (CR LF or LF).
    static std::vector<std::string_view> Lines(std::string_view text);
    // A whole number of 1 to `mostDigits` decimal digits and nothing else.
    static std::optional<int> Number(std::string_view text, std::size_t mostDigits);

private:
    enum class Trouble { None, Unreadable, Unwritable, NotUnderstood };

    // With `fileMutex_` held: the state starts afresh when the file's path is another one.
    std::filesystem::path followFile();
    // With `fileMutex_` held: reads the file unless it was read since the list began.
    Trouble load(const std::filesystem::path& file);
    // With `fileMutex_` held: merges this run's changes into the file on disk.
    Trouble merge(const std::filesystem::path& file);
    void change(const std::string& key, const std::optional<std::string>& value);
    void say(Trouble trouble, const std::filesystem::path& file);
    // With `mutex_` held.
    TEntries view() const;

    const std::string fileName_;
    const TReader reader_;
    const TWriter writer_;

    // One change or read of the file at a time in this process, from the read to the replacement.
    // Taken before `mutex_`, never after it.
    std::mutex fileMutex_;
    std::filesystem::path path_;
    // Taken briefly, never across file access or a call to the screen.
    mutable std::mutex mutex_;
    // The file's entries as last read, and whether they were read since the list began.
    TEntries read_;
    bool wasRead_ = false;
    // This run's changes: a key set (with its value) or erased, never both.
    TEntries sets_;
    std::set<std::string> erases_;
    // Some of them the file has not taken.
    bool unwritten_ = false;
    bool said_ = false;
};
