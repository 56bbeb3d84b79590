/*
 * Keeps a note, per serial number, of slave addresses sent to instruments that did not answer, in
 * AddressesInDoubt.txt handled by one CRecordFile. In the record a note is its two addresses
 * joined by a TAB; ReadRecord and WriteRecord convert between that form and the file text of
 * ReadAddressesInDoubt and AddressesInDoubtText. Once a device answers, EndAddressDoubt writes the
 * answering address into the device's settings section and drops the note. Notes whose addresses
 * do not parse or lie out of range are skipped when read back.
 */
#include "devices/AddressesInDoubt.h"

#include "foundation/CRecordFile.h"
#include "foundation/IMainWindowServices.h"
#include "platform/IniFile.h"

namespace {

// Slave addresses from 1 to 247 are accepted; anything else is rejected on read and skipped on
// write.
constexpr int kLowestAddress = 1;
constexpr int kHighestAddress = 247;
// At most three digits are read as an address.
constexpr std::size_t kMostDigits = 3;
const char* const kHeading = "# Slave addresses sent to instruments without a reply: address sent, TAB, "
                             "address held, TAB, serial number";

bool IsSlaveAddress(int address) {
    return address >= kLowestAddress && address <= kHighestAddress;
}

// Empty for text that is not a number of at most three digits or that lies outside 1 to 247: "12"
// gives 12, "250" gives nothing.
std::optional<int> SlaveAddress(std::string_view text) {
    const std::optional<int> number = CRecordFile::Number(text, kMostDigits);
    if (!number || !IsSlaveAddress(*number))
        return std::nullopt;
    return number;
}

// The record's value of a note: the two addresses, TAB-separated.
std::string NoteValue(TAddressInDoubt doubt) {
    return std::to_string(doubt.sent) + '\t' + std::to_string(doubt.held);
}

// Splits at the first TAB: "5<TAB>17" gives sent 5 and held 17; a missing TAB or a bad address on
// either side gives nothing.
std::optional<TAddressInDoubt> NoteOfValue(std::string_view value) {
    const std::size_t tab = value.find('\t');
    if (tab == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> sent = SlaveAddress(value.substr(0, tab));
    const std::optional<int> held = SlaveAddress(value.substr(tab + 1));
    if (!sent || !held)
        return std::nullopt;
    return TAddressInDoubt{*sent, *held};
}

// Parses the file text and stores each note in its record form; whole tells whether every line was
// understood.
CRecordFile::TRead ReadRecord(std::string_view text) {
    CRecordFile::TRead read;
    for (const auto& [serial, doubt] : ReadAddressesInDoubt(text, &read.whole))
        read.entries.emplace(serial, NoteValue(doubt));
    return read;
}

// Record entries whose value no longer parses are left out of the written file.
std::string WriteRecord(const CRecordFile::TEntries& entries) {
    TAddressesInDoubt doubts;
    for (const auto& [serial, value] : entries)
        if (const std::optional<TAddressInDoubt> doubt = NoteOfValue(value))
            doubts.emplace(serial, *doubt);
    return AddressesInDoubtText(doubts);
}

CRecordFile& TheRecord() {
    // Made on first use and shared by every function in this file.
    static CRecordFile record("AddressesInDoubt.txt", ReadRecord, WriteRecord);
    return record;
}

} // namespace

void NoteAddressInDoubt(const std::string& serial, TAddressInDoubt doubt) {
    TheRecord().set(serial, NoteValue(doubt));
}

void ForgetAddressInDoubt(const std::string& serial) {
    TheRecord().erase(serial);
}

void EndAddressDoubt(const std::string& serial, int answersAt) {
    // Does nothing for a serial number with no note.
    if (!AddressInDoubt(serial))
        return;
    if (IMainWindowServices* window = MainWindow()) {
        platform::IniFile& store = window->settingsStore();
        const std::string section = "Device" + serial;
        const std::string address = std::to_string(answersAt);
        // The settings are written and flushed only when the device's section exists and holds a
        // different address; the note is dropped either way, even without a main window.
        if (store.sectionExists(section) && store.readString(section, "ModbusAddress", "") != address) {
            store.writeString(section, "ModbusAddress", address);
            store.flush();
        }
    }
    ForgetAddressInDoubt(serial);
}

std::optional<TAddressInDoubt> AddressInDoubt(const std::string& serial) {
    const std::optional<std::string> value = TheRecord().find(serial);
    return value ? NoteOfValue(*value) : std::nullopt;
}

TAddressesInDoubt AllAddressesInDoubt() {
    TAddressesInDoubt doubts;
    for (const auto& [serial, value] : TheRecord().entries())
        if (const std::optional<TAddressInDoubt> doubt = NoteOfValue(value))
            doubts.emplace(serial, *doubt);
    return doubts;
}

void ForgetAllAddressesInDoubt() {
    TheRecord().forget();
}

std::filesystem::path AddressesInDoubtFile() {
    return TheRecord().file();
}

std::string AddressesInDoubtText(const TAddressesInDoubt& doubts) {
    std::string text = std::string(kHeading) + "\n";
    for (const auto& [serial, doubt] : doubts) {
        if (!IsSlaveAddress(doubt.sent) || !IsSlaveAddress(doubt.held))
            continue;
        // One line per note: sent, TAB, held, TAB, escaped serial number; notes with an
        // out-of-range address are skipped.
        text += NoteValue(doubt) + '\t' + CRecordFile::Escaped(serial) + '\n';
    }
    return text;
}

TAddressesInDoubt ReadAddressesInDoubt(std::string_view text, bool* whole) {
    TAddressesInDoubt doubts;
    bool understood = true;
    for (const std::string_view line : CRecordFile::Lines(text)) {
        // The serial number follows the second TAB and may hold none of its own (it is escaped).
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        const std::optional<TAddressInDoubt> doubt =
            second == std::string_view::npos ? std::nullopt : NoteOfValue(line.substr(0, second));
        const std::optional<std::string> serial =
            second == std::string_view::npos ? std::nullopt : CRecordFile::Unescaped(line.substr(second + 1));
        // A later line for the same serial number overwrites an earlier one; a line that fails
        // clears understood but does not stop the lines after it.
        if (doubt && serial)
            doubts[*serial] = *doubt;
        else
            understood = false;
    }
    if (whole)
        *whole = understood;
    return doubts;
}
