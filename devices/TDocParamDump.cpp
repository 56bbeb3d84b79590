/*
 * A document holding one instrument's parameter entries, guarded by a mutex, together with a set
 * of numbered properties and an undo snapshot on disk. writeUndoFile encodes the entries into a
 * little-endian binary file whose name comes from the device's serial number and the undo index.
 * readUndoFile decodes the whole file before doing anything. It then refuses a table selection
 * that may point at an incomplete table, and writes the remaining writable values back through the
 * device. saveUndo sets the undo index only for the duration of one write.
 */
#include "devices/TDocParamDump.h"

#include "devices/CDeviceNew.h"
#include "devices/TParamBackupCompareGrid.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <variant>

namespace {

// The marker a whole-set write leaves in every value; a restore skips it.
const char* const kInvalidated = "-999999";
// "LutSelect %d would select table slot %d, which may hold an incomplete table. ..."
constexpr int kTextIncompleteSelection = 2229;

// Access codes: a snapshot file is plain bytes in the program folder, so they never go into it.
bool isSecret(std::int32_t orderId) {
    // Their values are stored as empty text, and because a restore skips empty values they are
    // never written back either.
    return orderId == Password || orderId == PasswordLevel2 || orderId == PasswordCalibOem;
}

// Least significant byte first, e.g. 0x01020304 becomes the bytes 04 03 02 01.
void putU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void putI32(std::string& out, std::int32_t value) {
    putU32(out, static_cast<std::uint32_t>(value));
}

// Converted to CP-1252 and cut to kMaxUndoText bytes, behind a four-byte length; the reader
// refuses any longer length.
void putText(std::string& out, const std::string& utf8) {
    std::string bytes = platform::utf8ToCp1252(utf8);
    if (bytes.size() > TDocParamDump::kMaxUndoText)
        bytes.resize(TDocParamDump::kMaxUndoText);
    putU32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
}

// Reads the snapshot's fields in order; any read past the end marks the whole file as damaged.
class UndoReader {
public:
    explicit UndoReader(const std::string& bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }

    // Assembles the bytes in the same little-endian order putU32 uses; once the reader has failed,
    // it returns 0.
    std::uint32_t u32() {
        if (!take(4))
            return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ - 4 + i])) << (8 * i);
        return value;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    bool flag() {
        if (!take(1))
            return false;
        return bytes_[pos_ - 1] != 0;
    }
    // A length above the writer's cap can only come from a damaged file, so it fails the whole
    // read.
    std::string text() {
        const std::uint32_t length = u32();
        if (length > TDocParamDump::kMaxUndoText)
            ok_ = false;
        if (!ok_ || !take(length))
            return {};
        return platform::cp1252ToUtf8(std::string_view(bytes_).substr(pos_ - length, length));
    }

private:
    bool take(std::size_t count) {
        // Comparing against the remaining size cannot overflow, because pos_ only advances when
        // enough bytes remain.
        if (!ok_ || bytes_.size() - pos_ < count) {
            ok_ = false;
            return false;
        }
        pos_ += count;
        return true;
    }

    // Held by reference, so the reader must not outlive the string it was given.
    const std::string& bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Every byte outside A-Z, a-z, 0-9, '-' and '_' becomes '_', e.g. "AB 12/3" becomes "AB_12_3".
std::string safeFileNamePart(const std::string& text) {
    std::string part = text;
    for (char& c : part) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        if (!keep)
            c = '_';
    }
    return part;
}

} // namespace

TDocParamDump::TDocParamDump(TDocument* parent, const std::string& deviceName) : TDocument(parent) {
    SetPropertyByName("Device", deviceName);
    SetPropertyByName("Description", std::string("TDocParamDump"));
}

TDocParamDump::~TDocParamDump() {
    clearParams();
    DeleteAllViews();
}

// mutex_ guards the pointers, the entries and the property fields; each accessor holds it only for
// its own copy.
void TDocParamDump::setDevice(CDeviceNew* device) {
    std::lock_guard lock(mutex_);
    owner_ = device;
}

CDeviceNew* TDocParamDump::getDevice() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

void TDocParamDump::setView(TParamBackupCompareGrid* view) {
    std::lock_guard lock(mutex_);
    view_ = view;
}

TParamBackupCompareGrid* TDocParamDump::getView() const {
    std::lock_guard lock(mutex_);
    return view_;
}

// ---------------------------------------------------------------- values

bool TDocParamDump::setValue(const std::string& value, int orderId) {
    {
        // Only the first entry with this order ID is looked at. Returns true only when the value
        // was already equal; a missing ID or an actual change both return false.
        std::lock_guard lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const TDevParam& entry) { return entry.orderId == orderId; });
        if (it == entries_.end())
            return false;
        if (it->value == value)
            return true;
        it->value = value;
    }
    // Called after the lock is released.
    SetModified(true);
    return false;
}

std::string TDocParamDump::getValue(int orderId) const {
    {
        std::lock_guard lock(mutex_);
        for (const TDevParam& entry : entries_)
            if (entry.orderId == orderId)
                return entry.value;
    }
    // An unknown ID returns the same empty text as an unread value; only the trace tells them
    // apart.
    platform::trace("OrderID nicht bekannt: " + std::to_string(orderId));
    return {};
}

std::int32_t TDocParamDump::getValueAsInt(int orderId) const {
    std::optional<std::string> value;
    {
        std::lock_guard lock(mutex_);
        for (const TDevParam& entry : entries_)
            if (entry.orderId == orderId) {
                value = entry.value;
                break;
            }
    }
    if (!value) {
        platform::trace("OrderID nicht bekannt: " + std::to_string(orderId));
        return 0;
    }
    // An unknown ID gives 0, like a value that reads as 0.
    return TextToInt(*value);
}

// Order ID 0 gives a default entry, while an ID that is absent throws. With both numbers negative
// the first match is returned. Otherwise a non-negative index takes precedence over subIndex, e.g.
// (id, 2, -1) finds that ID's entry for table 2. No match yields a default entry named "None".
TDevParam TDocParamDump::getParam(int orderId, int index, int subIndex) const {
    if (orderId == 0)
        return TDevParam();
    std::lock_guard lock(mutex_);
    auto first = std::find_if(entries_.begin(), entries_.end(),
                              [&](const TDevParam& entry) { return entry.orderId == orderId; });
    if (first == entries_.end())
        throw std::out_of_range("TDocParamDump::getParam: no entry with order ID " + std::to_string(orderId));
    if (index < 0 && subIndex < 0)
        return *first;
    for (auto it = first; it != entries_.end(); ++it) {
        if (it->orderId != orderId)
            continue;
        if (index >= 0 ? it->index == index : it->subIndex == subIndex)
            return *it;
    }
    return TDevParam();
}

int TDocParamDump::findParam(int orderId, int start) const {
    std::lock_guard lock(mutex_);
    // A negative start counts as 0; calling again with the result plus one finds the next entry
    // with the same ID.
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < entries_.size(); ++i)
        if (entries_[i].orderId == orderId)
            return static_cast<int>(i);
    return -1;
}

void TDocParamDump::invalidateValues() {
    {
        std::lock_guard lock(mutex_);
        for (TDevParam& entry : entries_)
            entry.value = kInvalidated;
    }
    SetModified(true);
}

void TDocParamDump::clearValues() {
    {
        std::lock_guard lock(mutex_);
        for (TDevParam& entry : entries_)
            entry.value.clear();
    }
    SetModified(true);
}

// ---------------------------------------------------------------- entries

void TDocParamDump::addParam(const TDevParam& param) {
    // Unlike the value setters, the entry functions leave the modified flag alone.
    std::lock_guard lock(mutex_);
    entries_.push_back(param);
}

std::vector<TDevParam> TDocParamDump::getParams() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void TDocParamDump::setParams(const std::vector<TDevParam>& params) {
    std::lock_guard lock(mutex_);
    entries_ = params;
}

void TDocParamDump::clearParams() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void TDocParamDump::updateView() {
    // The pointer is taken under the lock, but the view is called without it.
    TParamBackupCompareGrid* view = getView();
    if (!view)
        return;
    view->LoadDump();
    view->ShowView();
}

// ---------------------------------------------------------------- undo snapshot

std::filesystem::path TDocParamDump::undoFilePath() const {
    std::int32_t undoIndex = 0;
    {
        std::lock_guard lock(mutex_);
        undoIndex = undoIndex_;
    }
    return undoFilePath(undoIndex);
}

std::filesystem::path TDocParamDump::undoFilePath(int undoIndex) const {
    std::string serial;
    if (CDeviceNew* device = getDevice())
        serial = device->getSerialNumber(false);
    // E.g. serial "AB 12" with undo index 3 gives "_undo_AB_12.un3", and no serial gives
    // "_undo.un3"; an index from 0 to 9 gives a single digit.
    std::string name = serial.empty() ? "_undo.un" : "_undo_" + safeFileNamePart(serial) + ".un";
    name += static_cast<char>('0' + undoIndex);
    return platform::executableFolder() / name;
}

bool TDocParamDump::writeUndoFile() {
    // Writes only when modified. Returns false both when there is nothing to write and when the
    // write fails; only a committed file clears the flag.
    if (!IsModified())
        return false;
    const std::filesystem::path path = undoFilePath();
    const std::string bytes = EncodeUndoRecords(getParams());
    // A cut snapshot would be refused on Undo; written beside and renamed, the last good one stays.
    platform::ReplacementFile file(path);
    if (!file.isOpen() || !file.write(bytes) || !file.commit())
        return false;
    SetModifiedQuietly(false);
    return true;
}

void TDocParamDump::refuseIncompleteSelection(const CDeviceNew& device, const std::vector<TDevParam>& records) const {
    // Restoring the selection chooses the table the instrument measures with; one the set holds already
    // is not written, and chooses nothing.
    for (const TDevParam& record : records) {
        // getValue takes the lock again on each call and traces when the document has no LutSelect
        // entry.
        if (record.orderId != LutSelect || record.value == getValue(LutSelect))
            continue;
        std::int64_t table = 0;
        // The message gets the selection number and the slot one below it, e.g. selection 3 names
        // slot 2.
        if (TryStrToInt64(record.value, table) && table > 0 && table <= std::numeric_limits<int>::max() &&
            device.tableMayBeIncomplete(static_cast<int>(table)))
            throw CExceptions(FormatIntegers(GetText(kTextIncompleteSelection),
                                             {static_cast<long long>(table), static_cast<long long>(table - 1)}),
                              "TDocParamDump", EXC_WHERE, 0);
    }
}

// An unmodified document has nothing to restore and counts as success. A missing device, an
// unreadable or damaged file, or any failed write returns false and leaves the flag set.
bool TDocParamDump::readUndoFile() {
    if (!IsModified())
        return true;
    CDeviceNew* device = getDevice();
    if (!device)
        return false;
    std::ifstream file(undoFilePath(), std::ios::binary);
    if (!file)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return false;

    // The whole file first: a damaged snapshot must not restore half an instrument.
    const std::optional<std::vector<TDevParam>> records = DecodeUndoRecords(bytes);
    if (!records)
        return false;

    // The cache's entries always say writable; the device's register map knows better.
    std::set<std::int32_t> readOnly;
    for (const TRegisterSetMb& reg : device->getRegisterSet())
        if (reg.readOnly)
            readOnly.insert(reg.orderId);

    // Runs before any write, so a refusal throws out of this function with the instrument
    // untouched.
    refuseIncompleteSelection(*device, *records);
    bool allWritten = true;
    for (const TDevParam& record : *records) {
        // Not values: a driver would write 0 or -999999 into the instrument.
        if (record.value.empty() || record.value == kInvalidated || readOnly.count(record.orderId))
            continue;
        // A failed write does not stop the rest; the result only reports it.
        if (!device->setValue(record.orderId, record.value, false))
            allWritten = false;
    }
    if (!allWritten)
        return false;
    SetModifiedQuietly(false);
    return true;
}

// Layout: a u32 count, then per entry the order ID, name, address, cast type, value, a one-byte
// read-only flag, index and subIndex. E.g. name "Gain" and value "1.5" take 4+8+4+4+7+1+4+4 = 36
// bytes.
std::string TDocParamDump::EncodeUndoRecords(const std::vector<TDevParam>& entries) {
    std::string bytes;
    putU32(bytes, static_cast<std::uint32_t>(entries.size()));
    for (const TDevParam& entry : entries) {
        putI32(bytes, entry.orderId);
        putText(bytes, entry.name);
        putI32(bytes, entry.address);
        putI32(bytes, entry.castType);
        putText(bytes, isSecret(entry.orderId) ? std::string() : entry.value);
        bytes += static_cast<char>(entry.readOnly ? 1 : 0);
        putI32(bytes, entry.index);
        putI32(bytes, entry.subIndex);
    }
    return bytes;
}

// Empty input fails at the count and gives nullopt, a count of 0 gives an empty list, and bytes
// after the last record are ignored. Records fill one by one, so a false count fails at the first
// missing byte.
std::optional<std::vector<TDevParam>> TDocParamDump::DecodeUndoRecords(const std::string& bytes) {
    UndoReader in(bytes);
    const std::uint32_t count = in.u32();
    std::vector<TDevParam> records;
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        TDevParam record;
        record.orderId = static_cast<enumOrderID>(in.i32());
        record.name = in.text();
        record.address = in.i32();
        record.castType = static_cast<enumCastType>(in.i32());
        record.value = in.text();
        record.readOnly = in.flag();
        record.index = in.i32();
        record.subIndex = in.i32();
        if (in.ok())
            records.push_back(std::move(record));
    }
    if (!in.ok())
        return std::nullopt;
    return records;
}

bool TDocParamDump::saveUndo(int index) {
    {
        std::lock_guard lock(mutex_);
        // Outside saveUndo the index is 0, so undoFilePath() with no argument names snapshot 0.
        undoIndex_ = index;
    }
    const bool written = writeUndoFile();
    std::lock_guard lock(mutex_);
    undoIndex_ = 0;
    return written;
}

// ---------------------------------------------------------------- properties

int TDocParamDump::FindProperty(const std::string& name) const {
    // Property numbers are PropProgress plus the position here, so this order must match the Prop
    // constants.
    static const char* const names[] = {"Progress", "DeviceType", "DumpType", "UndoIndex",
                                        "UndoMax",  "Device",     "ID"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return PropProgress + i;
    return TDocument::FindProperty(name);
}

int TDocParamDump::GetProperty(int number, TPropertyValue& value) const {
    // Numbers outside PropProgress to PropID belong to the base document.
    if (number < PropProgress || number > PropID)
        return TDocument::GetProperty(number, value);
    std::lock_guard lock(mutex_);
    switch (number) {
    case PropProgress:
        value = progress_;
        return number;
    case PropDeviceType:
        value = deviceType_;
        return number;
    case PropDumpType:
        value = dumpType_;
        return number;
    case PropUndoIndex:
        value = undoIndex_;
        return number;
    case PropUndoMax:
        value = undoMax_;
        return number;
    case PropDevice:
        value = device_;
        return number;
    // PropID is the only number left in the range.
    default:
        value = id_;
        return number;
    }
}

bool TDocParamDump::SetProperty(int number, const TPropertyValue& value) {
    // Device takes text and every other property takes a 32-bit integer; a value of the wrong kind
    // returns false and changes nothing.
    if (number == PropDevice) {
        const auto* text = std::get_if<std::string>(&value);
        if (!text)
            return false;
        std::lock_guard lock(mutex_);
        device_ = *text;
        return true;
    }
    std::int32_t* field = nullptr;
    switch (number) {
    case PropProgress:
        field = &progress_;
        break;
    case PropDeviceType:
        field = &deviceType_;
        break;
    case PropDumpType:
        field = &dumpType_;
        break;
    case PropUndoIndex:
        field = &undoIndex_;
        break;
    case PropUndoMax:
        field = &undoMax_;
        break;
    case PropID:
        field = &id_;
        break;
    default:
        return TDocument::SetProperty(number, value);
    }
    const auto* integer = std::get_if<std::int32_t>(&value);
    if (!integer)
        return false;
    std::lock_guard lock(mutex_);
    *field = *integer;
    return true;
}
