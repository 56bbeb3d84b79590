#include "devices/IncompleteTables.h"

#include "foundation/TextConversions.h"

#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "platform/Trace.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace {

constexpr int kMostTable = 9999;
constexpr std::size_t kMostDigits = 4;
const char* const kHeading = "# Lookup-table slots a cut write may have left half-written: table, TAB, serial number";
const char* const kHexDigits = "0123456789ABCDEF";

struct Record {
    // The slots held in memory and whether they were read from the file since the device list began.
    // Taken briefly, never across file access.
    std::mutex mutex;
    TIncompleteTables slots;
    bool read = false;
    // One change of the file at a time, from reading it to writing it whole: two threads marking
    // slots at once never lose each other's lines. Taken before `mutex`, never after it.
    std::mutex fileMutex;
};

Record& TheRecord() {
    static Record record;
    return record;
}

bool Escaped(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%';
}

std::optional<std::string> Unescaped(std::string_view text) {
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

std::optional<int> TableNumber(std::string_view text) {
    if (text.empty() || text.size() > kMostDigits)
        return std::nullopt;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The file's text; nothing when it exists but cannot be read (a missing file is an empty record).
std::optional<std::string> FileText(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return error ? std::nullopt : std::optional<std::string>(std::string());
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

// The slots as the file holds them, or as memory holds them when the file cannot be read.
TIncompleteTables CurrentSlots(Record& record, const std::filesystem::path& file) {
    if (const std::optional<std::string> text = FileText(file))
        return ReadIncompleteTables(*text);
    platform::trace("IncompleteTables: " + file.string() + " cannot be read; the record held in memory stands");
    std::lock_guard lock(record.mutex);
    return record.slots;
}

bool WriteWhole(const std::filesystem::path& file, const std::string& text) {
    platform::ReplacementFile out(file);
    return out.isOpen() && out.write(text) && out.commit();
}

void Change(const std::string& serial, int table, bool incomplete) {
    Record& record = TheRecord();
    const std::pair<std::string, int> slot{serial, table};
    {
        // A table's every block marks its slot: once held as it should be, nothing is read or written.
        std::lock_guard lock(record.mutex);
        if (record.read && (record.slots.count(slot) > 0) == incomplete)
            return;
    }
    std::lock_guard fileLock(record.fileMutex);
    const std::filesystem::path file = IncompleteTablesFile();
    TIncompleteTables slots = CurrentSlots(record, file);
    const bool changed = incomplete ? slots.insert(slot).second : slots.erase(slot) > 0;
    // Not written, the run still knows the slot; only a restart would lose it, which the trace tells.
    if (changed && !WriteWhole(file, IncompleteTablesText(slots)))
        platform::trace("IncompleteTables: " + file.string() + " not written; table " + std::to_string(table) +
                        " of " + serial + (incomplete ? " marked" : " cleared") + " for this run only");
    std::lock_guard lock(record.mutex);
    record.slots = std::move(slots);
    record.read = true;
}

} // namespace

std::filesystem::path IncompleteTablesFile() {
    return platform::executableFolder() / "IncompleteTables.txt";
}

std::string IncompleteTablesText(const TIncompleteTables& slots) {
    std::string text = std::string(kHeading) + "\n";
    for (const auto& [serial, table] : slots) {
        if (table < 0 || table > kMostTable)
            continue;
        text += std::to_string(table) + '\t';
        for (char c : serial) {
            const auto byte = static_cast<unsigned char>(c);
            if (Escaped(byte)) {
                text += '%';
                text += kHexDigits[byte >> 4];
                text += kHexDigits[byte & 0x0F];
            } else {
                text += c;
            }
        }
        text += '\n';
    }
    return text;
}

TIncompleteTables ReadIncompleteTables(std::string_view text) {
    TIncompleteTables slots;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const std::optional<int> table = TableNumber(line.substr(0, tab));
        const std::optional<std::string> serial = Unescaped(line.substr(tab + 1));
        if (table && serial)
            slots.emplace(*serial, *table);
    }
    return slots;
}

void MarkTableIncomplete(const std::string& serial, int table) {
    Change(serial, table, true);
}

void ForgetTableIncomplete(const std::string& serial, int table) {
    Change(serial, table, false);
}

bool IsTableIncomplete(const std::string& serial, int table) {
    Record& record = TheRecord();
    const std::pair<std::string, int> slot{serial, table};
    {
        std::lock_guard lock(record.mutex);
        if (record.read)
            return record.slots.count(slot) > 0;
    }
    std::lock_guard fileLock(record.fileMutex);
    TIncompleteTables slots = CurrentSlots(record, IncompleteTablesFile());
    std::lock_guard lock(record.mutex);
    if (!record.read) {
        record.slots = std::move(slots);
        record.read = true;
    }
    return record.slots.count(slot) > 0;
}

void ForgetAllIncompleteTables() {
    Record& record = TheRecord();
    std::lock_guard lock(record.mutex);
    record.slots.clear();
    record.read = false;
}
