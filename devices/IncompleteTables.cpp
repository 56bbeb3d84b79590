/*
 * Keeps a set of instrument table slots, each a serial number and a table number, in a record file
 * through one shared CRecordFile created on first use. The record stores each slot as a key such
 * as "3\tA1" for table 3 of serial "A1", always with an empty value, so only a key's presence
 * matters. ReadRecord and WriteRecord convert between that key form and the file text, using
 * ReadIncompleteTables and IncompleteTablesText. The mark, forget and query functions only build a
 * key and hand it to the record.
 */
#include "devices/IncompleteTables.h"

#include "foundation/CRecordFile.h"

#include <optional>

namespace {

// Tables above this, and negative ones, are left out when the text is written.
constexpr int kMostTable = 9999;
// Digit limit handed to CRecordFile::Number; four digits cover 0 to kMostTable.
constexpr std::size_t kMostDigits = 4;
const char* const kHeading =
    "# Lookup-table slots a cut write may have left half-written: table, TAB, serial number";

std::optional<int> TableNumber(std::string_view text) {
    return CRecordFile::Number(text, kMostDigits);
}

// A slot as the record's key: the table number, a TAB, the serial number (a table number holds no TAB).
std::string SlotKey(const std::string& serial, int table) {
    return std::to_string(table) + '\t' + serial;
}

// Reverses SlotKey by splitting at the first TAB, so the serial keeps anything after it; a table
// part that does not parse becomes -1, which IncompleteTablesText then skips.
std::pair<std::string, int> SlotOfKey(const std::string& key) {
    const std::size_t tab = key.find('\t');
    return {key.substr(tab + 1), TableNumber(std::string_view(key).substr(0, tab)).value_or(-1)};
}

// The file's slots become keys with empty values, and whether every line was understood goes into
// read.whole.
CRecordFile::TRead ReadRecord(std::string_view text) {
    CRecordFile::TRead read;
    for (const auto& [serial, table] : ReadIncompleteTables(text, &read.whole))
        read.entries.emplace(SlotKey(serial, table), std::string());
    return read;
}

// The std::set drops duplicates and orders slots by serial, then table; the file's lines follow
// that order.
std::string WriteRecord(const CRecordFile::TEntries& entries) {
    TIncompleteTables slots;
    for (const auto& entry : entries)
        slots.insert(SlotOfKey(entry.first));
    return IncompleteTablesText(slots);
}

CRecordFile& TheRecord() {
    // A function-local static, so it is built on the first call from any thread and shared by
    // every later call.
    static CRecordFile record("IncompleteTables.txt", ReadRecord, WriteRecord);
    return record;
}

} // namespace

std::filesystem::path IncompleteTablesFile() {
    return TheRecord().file();
}

std::string IncompleteTablesText(const TIncompleteTables& slots) {
    std::string text = std::string(kHeading) + "\n";
    for (const auto& [serial, table] : slots) {
        if (table < 0 || table > kMostTable)
            continue;
        // The serial is escaped so a TAB or line break inside it cannot split the line.
        text += std::to_string(table) + '\t' + CRecordFile::Escaped(serial) + '\n';
    }
    return text;
}

TIncompleteTables ReadIncompleteTables(std::string_view text, bool* whole) {
    TIncompleteTables slots;
    bool understood = true;
    for (const std::string_view line : CRecordFile::Lines(text)) {
        const std::size_t tab = line.find('\t');
        const std::optional<int> table =
            tab == std::string_view::npos ? std::nullopt : TableNumber(line.substr(0, tab));
        const std::optional<std::string> serial =
            tab == std::string_view::npos ? std::nullopt : CRecordFile::Unescaped(line.substr(tab + 1));
        // A line with no TAB, a bad number or a bad escape only clears `understood`; the lines
        // after it are still read.
        if (table && serial)
            slots.emplace(*serial, *table);
        else
            understood = false;
    }
    if (whole)
        *whole = understood;
    return slots;
}

void MarkTableIncomplete(const std::string& serial, int table) {
    TheRecord().set(SlotKey(serial, table), std::string());
}

void ForgetTableIncomplete(const std::string& serial, int table) {
    TheRecord().erase(SlotKey(serial, table));
}

bool IsTableIncomplete(const std::string& serial, int table) {
    return TheRecord().find(SlotKey(serial, table)).has_value();
}

void ForgetAllIncompleteTables() {
    TheRecord().forget();
}
