/*
 * Implements the base of the instrument drivers: it creates the port and the parameter cache,
 * loads the register set of a firmware version, and keeps the bookkeeping that the drivers' write
 * and table paths report into. A register-set load fills the register map, key-name maps and
 * cache, either from the register file or from the device database. Raw writes are checked against
 * the named registers they reach before anything is sent. Table walks track depth and flags so the
 * outermost end puts back the PID set and then LutAccess. Every write passes through noteWritesOf,
 * which files its outcome under a mutex and empties cache entries whose instrument value is
 * unknown.
 */
#include "devices/CDeviceNew.h"

#include "comm/CProtocol.h"
#include "comm/CSerial.h"
#include "comm/CSerialTrelvan.h"
#include "devices/CDeviceDB.h"
#include "devices/IncompleteTables.h"
#include "devices/TDocParamDumpDev.h"
#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <variant>

namespace {

// The parameters whose cached values belong to the selected lookup table or PID set, in the order
// they are emptied: the selectors first, then every value the instrument keeps per table.
// The PID set's filter coefficient "#kFFT", which the id list names by number only.
constexpr int kFFT = 85;

// The list is a function-local static, so it is built once on first use and shared by
// clearLutDependentValues and isLutDependent.
const std::vector<int>& lutDependentIds() {
    static const std::vector<int> ids{
        // the table's selector, its own description and the tables themselves
        LutAccess, LookupIdent, LookupInfo, LookupTicks, FlowTicks_0x4000, FlowTicks_0xC000, LutCount,
        // the sensor's and the gas curve's coefficients and reference conditions
        SensorId, RefPressure, RefTemp, Density, kn_sccm, kn_Unit, kn_Scale, Offset_k0, Offset_k1,
        OffsetComp_k0, OffsetComp_k1, Gain, HeatPower, MessdynamikLimitierung, Cutoff, TempCalib,
        TempOperate, PressureIn, PressureOut,
        // the PID sets kept per table, their selectors first
        PidAccess, PidSelect, Kd, Kp, Ki, N, Temp_k0, Temp_k1, kFFT,
        // range, gas, flow unit and the totaliser's unit and scale
        FlowRange, GasMediumShort, FlowEinheit, Totalisatoreinheit, SkalierungsfaktorTotalisatorsumme};
    return ids;
}

} // namespace

// Creates a port only for interface type 0; any other type leaves m_interface null but still
// builds the key-name list and the cache.
CDeviceNew::CDeviceNew(int /*slaveAddress*/, const CInterfaceSettings& settings) {
    Screen().setHourglass(true);
    // Runs on every way out, including the rethrow below, so a failed port creation never leaves
    // the hourglass showing.
    ScopeExit restoreCursor([] { Screen().setHourglass(false); });
    platform::trace("CDeviceNew Konstruktor");
    m_interfaceOpen = true;
    if (settings.interfaceType == 0) {
        try {
            if (settings.protocol == 0) {
                m_interface = std::make_unique<CSerialTrelvan>(this, settings.getPortName(), settings);
            } else {
                // Kept in a local of its own type so isOpen can be read before the port is moved
                // into the base-class pointer.
                auto serial = std::make_unique<CSerial>(this, settings.getPortName(), settings);
                m_interfaceOpen = serial->isOpen();
                m_interface = std::move(serial);
            }
        } catch (...) {
            // Any exception from either port constructor is replaced by this plain runtime_error,
            // so the original message does not reach the caller.
            throw std::runtime_error("Error while initiating Interface");
        }
    }
    // The cache is given its device after construction, so its callbacks, such as the serial
    // number for its undo file, reach this object.
    m_keyNameList = std::make_unique<std::vector<std::string>>();
    m_docParamDump = std::make_unique<TDocParamDumpDev>(nullptr, "");
    m_docParamDump->setDevice(this);
}

// Leaves m_interface, m_keyNameList and m_docParamDump null; the methods below check each before
// use.
CDeviceNew::CDeviceNew() = default;

CDeviceNew::~CDeviceNew() {
    platform::trace("CDeviceNew Destruktor");
    // The cache may call back into the device (its undo file is named after the serial number), so
    // it goes while the device is still whole; the port last, after anything that could still talk.
    m_docParamDump.reset();
    m_keyNameList.reset();
    m_interface.reset();
}

// ---------------------------------------------------------------- virtual operations with a body

int CDeviceNew::setModbusAddress(int address) {
    // Only the stored address changes; nothing goes to the instrument, and the given address comes
    // back unchanged.
    m_slaveAddress = address;
    return address;
}

// The base has no register access, so it answers false whatever throwOnError says.
bool CDeviceNew::setValueAtAddress(const std::string&, std::uint16_t, int, bool) {
    return false;
}

std::string CDeviceNew::formatVersion(int version) {
    // The mask keeps bits 0 to 15, so 0x10203 formats like 0x0203: bits 8 to 15 give 2, bits 4 to
    // 7 give 0, bits 0 to 3 give 3, which is "2.0.03".
    return FormatVersionWord(static_cast<std::uint16_t>(version & 0xFFFF));
}

// A read from the device does not update the stored text; only setSerialNumber does.
std::string CDeviceNew::getSerialNumber(bool fromDevice) {
    if (fromDevice)
        return getValueAsString(SerialNumber, false);
    return m_serialNumber;
}

void CDeviceNew::setSerialNumber(const std::string& serialNumber, bool toDevice) {
    // The stored text changes before the write to the device, so it stays even when that write
    // fails or raises.
    m_serialNumber = serialNumber;
    if (toDevice)
        setValue(SerialNumber, serialNumber, true);
}

void CDeviceNew::syncLutSelect() {}

int CDeviceNew::getOrderIdByAddress(std::uint16_t address) {
    // The map is ordered by order ID, so the first match is the smallest one; every register is
    // scanned.
    for (const auto& [orderId, reg] : m_registerMap)
        if (reg.registerAddress == address)
            return orderId;
    return 0;
}

std::string CDeviceNew::getValueAsString(int, bool) {
    return {};
}

std::string CDeviceNew::getValueAtAddress(std::uint16_t, int, bool) {
    return {};
}

std::string CDeviceNew::getValueFromDevice(int orderId) {
    // A driver without a parameter cache asks the instrument at every read.
    return getValueAsString(orderId, true);
}

void CDeviceNew::saveSettings() {
    if (m_interface)
        m_interface->saveSettings();
}

void CDeviceNew::receiveLUTFromText(int, const std::string&, int) {}

void CDeviceNew::writePidSets(TPidSets, TPidSets) {}

void CDeviceNew::applyParamDump(const TDocParamDump&) {}

bool CDeviceNew::unlock() {
    return true;
}

// ---------------------------------------------------------------- register map

CInterfaceSettings* CDeviceNew::getInterfaceSettings() const {
    // A device without a port, such as the external instrument's, has no settings.
    return m_interface ? m_interface->getSettings() : nullptr;
}

std::uint16_t CDeviceNew::getRegisterAddress(int orderId) const {
    // Uses find rather than operator[], so a missing order ID adds no empty record to the map.
    const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
    return it == m_registerMap.end() ? 0 : it->second.registerAddress;
}

int CDeviceNew::rawWriteCount(int castType) const {
    const auto cast = m_castTypes.find(static_cast<enumCastType>(castType));
    // An unknown cast type, or one listed with a count of 0, still counts as one register.
    return cast == m_castTypes.end() ? 1 : std::max<int>(cast->second.registerCount, 1);
}

// Tests the half-open ranges for overlap in 32 bits, so a start near 0xFFFF does not wrap. For
// example, start 100 with a count of 2 covers [100, 102): a register at 101 with a count of 2 is
// reached, and one at 102 is not. A register count of 0 counts as 1.
std::vector<TRegisterSetMb> CDeviceNew::registersReachedBy(std::uint16_t start, int castType) const {
    const std::uint32_t first = start;
    const std::uint32_t end = first + static_cast<std::uint32_t>(rawWriteCount(castType));
    std::vector<TRegisterSetMb> reached;
    for (const auto& [orderId, reg] : m_registerMap) {
        const std::uint32_t regFirst = reg.registerAddress;
        const std::uint32_t regEnd = regFirst + std::max<std::uint32_t>(reg.registerCount, 1u);
        if (regFirst < end && first < regEnd)
            reached.push_back(reg);
    }
    // The sort is stable, so registers at the same address keep their ascending order-ID order
    // from the map.
    std::stable_sort(reached.begin(), reached.end(), [](const TRegisterSetMb& a, const TRegisterSetMb& b) {
        return a.registerAddress < b.registerAddress;
    });
    return reached;
}

// offset is where the register sits within the written registers, and the register must lie wholly
// inside them. For example, start 100 with a count of 4 and a register at 102 with a count of 2
// gives offset 2, and 2 + 2 <= 4 holds. Its bytes are read at 7 + 4, past the seven-byte header of
// the function-16 frame. The expected length 9 + 2 * count adds the two CRC bytes.
std::optional<std::string> CDeviceNew::rawWriteLeaves(const std::string& value, std::uint16_t start,
                                                      int castType, int orderId) const {
    const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
    if (it == m_registerMap.end() || !m_protocol)
        return std::nullopt;
    const TRegisterSetMb& reg = it->second;
    const int count = rawWriteCount(castType);
    const int offset = static_cast<int>(reg.registerAddress) - static_cast<int>(start);
    const int regCount = std::max<int>(reg.registerCount, 1);
    if (offset < 0 || offset + regCount > count)
        return std::nullopt;
    // The very frame the raw write would send: its data are the registers from `start` on. Built under
    // the port's transaction lock, as every frame is: the protocol keeps the last CRC it computed.
    std::vector<std::uint8_t> frame(9 + 2 * static_cast<std::size_t>(count) + 16, 0);
    try {
        // The lock starts empty, so without a port nothing is locked; with a port it is taken
        // before the protocol builds the frame.
        std::unique_lock<std::recursive_mutex> lock;
        if (m_interface)
            lock = std::unique_lock<std::recursive_mutex>(m_interface->transactionLock());
        const int length =
            m_protocol->buildRequest(frame.data(), m_slaveAddress, 16, start, count, {value}, castType);
        if (length != 9 + 2 * count)
            return std::nullopt;
        return m_protocol->readValue(frame.data() + 7 + 2 * offset, reg.castType, 2 * regCount);
    } catch (...) {
        return std::nullopt;
    }
}

bool CDeviceNew::isTableBlock(int orderId) {
    return orderId == LookupTicks || orderId == FlowTicks_0x4000 || orderId == FlowTicks_0xC000;
}

// Registers are checked in address order, and the first reason found is returned. The slave
// address refuses a write that touches it anywhere. A tick table refuses only when its first
// register falls inside the written range, so a write into the middle of a table passes. LutSelect
// refuses only when it is wholly covered and decodes to a slot from 1 to INT_MAX that may be
// incomplete; partial coverage or a non-numeric result passes.
std::optional<CDeviceNew::TRawWriteRefusal>
CDeviceNew::rawWriteRefusal(const std::string& value, std::uint16_t start, int castType) const {
    const std::uint32_t end = std::uint32_t{start} + static_cast<std::uint32_t>(rawWriteCount(castType));
    for (const TRegisterSetMb& reg : registersReachedBy(start, castType)) {
        TRawWriteRefusal refusal;
        refusal.reg = reg;
        if (reg.orderId == ModbusAddress) {
            refusal.kind = TRawWriteRefusal::Kind::SlaveAddress;
            return refusal;
        }
        if (isTableBlock(reg.orderId) && start <= reg.registerAddress && reg.registerAddress < end) {
            refusal.kind = TRawWriteRefusal::Kind::TableStart;
            return refusal;
        }
        if (reg.orderId == LutSelect) {
            // Judged as the key-name write is, on the number that goes out: the table it would name.
            const std::optional<std::string> left = rawWriteLeaves(value, start, castType, LutSelect);
            // Table 0, negative numbers and values too large for int are never judged as
            // incomplete slots.
            std::int64_t table = 0;
            if (left && TryStrToInt64(*left, table) && table > 0 &&
                table <= std::numeric_limits<int>::max() && tableMayBeIncomplete(static_cast<int>(table))) {
                refusal.kind = TRawWriteRefusal::Kind::IncompleteTable;
                refusal.table = table;
                return refusal;
            }
        }
    }
    return std::nullopt;
}

// Raises in English text with the register number, for example "A write at register 40 would reach
// the slave address; ...".
void CDeviceNew::rawWriteRefused(const std::string& value, std::uint16_t start, int castType) const {
    const std::optional<TRawWriteRefusal> refusal = rawWriteRefusal(value, start, castType);
    if (!refusal)
        return;
    std::string why;
    switch (refusal->kind) {
    case TRawWriteRefusal::Kind::SlaveAddress:
        why = "would reach the slave address; only the address change writes it";
        break;
    case TRawWriteRefusal::Kind::IncompleteTable:
        why = "would select table " + std::to_string(refusal->table) + ", which may be incomplete";
        break;
    case TRawWriteRefusal::Kind::TableStart:
        why = "would reach the first register of " + refusal->reg.registerName +
              "; only the table transfers write it";
        break;
    }
    throw CExceptions("A write at register " + std::to_string(start) + " " + why, ClassNameOf(*this),
                      EXC_WHERE, 0);
}

// Returns cast type 0 for an unknown order ID rather than raising, so a caller cannot tell it from
// a register whose cast type is 0.
enumCastType CDeviceNew::getCastType(enumOrderID orderId) {
    const auto it = m_registerMap.find(orderId);
    return it == m_registerMap.end() ? enumCastType{0} : it->second.castType;
}

// The copies come in ascending order-ID order because the map is iterated in key order.
std::vector<TRegisterSetMb> CDeviceNew::getRegisterSet() const {
    std::vector<TRegisterSetMb> set;
    set.reserve(m_registerMap.size());
    for (const auto& [orderId, reg] : m_registerMap)
        set.push_back(reg);
    return set;
}

std::vector<std::string> CDeviceNew::getKeyNameList() const {
    // Returns a copy, and an empty list for a device built without one.
    return m_keyNameList ? *m_keyNameList : std::vector<std::string>();
}

void CDeviceNew::clearLutDependentValues() {
    if (!m_docParamDump)
        return;
    // Each entry is emptied with an empty text, in the list's order; an id the cache lacks is
    // passed to it all the same.
    for (int id : lutDependentIds())
        m_docParamDump->setValue("", id);
}

bool CDeviceNew::isLutDependent(int orderId) {
    const std::vector<int>& ids = lutDependentIds();
    // A linear search of the fixed list, for each call.
    return std::find(ids.begin(), ids.end(), orderId) != ids.end();
}

// fetch_add returns the depth before the increment, so only the outermost begin does the put-back
// and the reset of the moved flag.
void CDeviceNew::beginLutWalk() noexcept {
    if (m_lutWalkDepth.fetch_add(1) != 0)
        return;
    // A walk starts from the selected table: one left astray by an earlier failure is put back first.
    if (m_lutAccessAstray)
        restoreLutAccess();
    m_lutAccessMoved = false;
}

bool CDeviceNew::endLutWalk() noexcept {
    // An end without a begin does not decrement; it only reports whether the access is on the
    // selected table.
    if (m_lutWalkDepth.load() <= 0)
        return !m_lutAccessAstray;
    // A previous depth above 1 means an outer walk is still open, and that walk does the put-back.
    if (m_lutWalkDepth.fetch_sub(1) > 1)
        return true;
    // The set the controller uses first: it decides how the instrument controls meanwhile.
    if (m_pidSetHeld.load() >= 0)
        putBackPidSet();
    // LutAccess is put back only when a selector was written during the walk or an earlier
    // put-back failed; otherwise no request goes out.
    if (!m_lutAccessMoved && !m_lutAccessAstray)
        return true;
    return restoreLutAccess();
}

// Whether the put-back worked is read from m_lutAccessAstray afterwards, which the driver's
// syncLutSelect sets through notePutBack. The base syncLutSelect does nothing, so the flag keeps
// its earlier value. A raise marks the access astray and empties the table-bound values before it
// passes on.
bool CDeviceNew::putBackLutAccess() {
    try {
        // The driver's syncLutSelect tells whether the instrument confirmed the put-back.
        syncLutSelect();
    } catch (...) {
        m_lutAccessAstray = true;
        clearLutDependentValues();
        throw;
    }
    // An unconfirmed put-back also empties the table-bound values, because they may still belong
    // to another table.
    if (m_lutAccessAstray)
        clearLutDependentValues();
    return !m_lutAccessAstray;
}

// Wraps putBackLutAccess for noexcept callers; a raise counts as not put back.
bool CDeviceNew::restoreLutAccess() noexcept {
    bool back = false;
    try {
        back = putBackLutAccess();
    } catch (...) {
    }
    // The instrument may still show another table's values: nothing held stands for the selected
    // table's until the access is back.
    if (!back)
        platform::trace("CDeviceNew::restoreLutAccess: LutAccess not put back, next table-bound access does");
    return back;
}

// Inside a walk the walk owns the access. The selectors themselves are skipped, since writing or
// reading them is how the access moves or is put back.
void CDeviceNew::restoreLutAccessBeforeReading(int orderId) {
    if (m_lutAccessAstray && m_lutWalkDepth.load() == 0 && orderId != LutAccess && orderId != LutSelect &&
        isLutDependent(orderId))
        restoreLutAccess();
}

void CDeviceNew::noteSelectorWritten() {
    m_lutAccessMoved = true;
    clearLutDependentValues();
}

// Outside a walk the write is the user's own choice, so any pending put-back is dropped. Inside a
// walk, compare_exchange stores inUse only while nothing is held, so a later move in the same
// walk, or a set still held from an earlier walk, is not overwritten.
void CDeviceNew::notePidSetMoving(int inUse) {
    if (m_lutWalkDepth.load() == 0) {
        notePidSetChosen();
        return;
    }
    // A set still held from an earlier walk is the one in use (the instrument never confirmed it
    // back): this walk puts it back when it ends.
    int none = -1;
    m_pidSetHeld.compare_exchange_strong(none, inUse);
    m_pidSetAstray = false;
}

void CDeviceNew::notePidSetChosen() {
    m_pidSetHeld = -1;
    m_pidSetAstray = false;
    m_pidSetUntold = false;
}

// The base has no PID selector, so its put-back always counts as confirmed.
bool CDeviceNew::writePidSetInUse(int /*set*/) {
    return true;
}

// The flag stops putBackPidSetBeforeRequest from starting a second put-back when the driver's own
// request in writePidSetInUse reaches it. A failure keeps the set held and marks it astray and
// untold. The first later success shows one notice (texts 2060 and 518, with the serial number and
// the set) and clears untold, and any raise from the notice is swallowed to keep noexcept.
bool CDeviceNew::putBackPidSet() noexcept {
    const int held = m_pidSetHeld.load();
    if (held < 0)
        return true;
    bool back = false;
    m_pidSetPuttingBack = true;
    try {
        back = writePidSetInUse(held);
    } catch (...) {
        back = false;
    }
    m_pidSetPuttingBack = false;
    if (!back) {
        m_pidSetAstray = true;
        m_pidSetUntold = true;
        platform::trace("CDeviceNew::putBackPidSet: PID set " + std::to_string(held) +
                        " not put back, the next request does");
        return false;
    }
    m_pidSetHeld = -1;
    m_pidSetAstray = false;
    if (m_pidSetUntold.exchange(false)) {
        // The operation that moved the set has told its own failure; this is the one word of the set.
        try {
            Screen().showNotice(FormatIntegers(GetText(2060), {m_serialNumber, static_cast<long long>(held)}),
                                GetText(518));
        } catch (...) {
        }
    }
    return true;
}

// Does nothing unless a put-back failed earlier, and never while one is being written.
void CDeviceNew::putBackPidSetBeforeRequest() noexcept {
    if (m_pidSetAstray.load() && !m_pidSetPuttingBack.load())
        putBackPidSet();
}

void CDeviceNew::invalidateParamDump() {
    if (m_docParamDump)
        m_docParamDump->invalidateValues();
}

void CDeviceNew::forgetInstrumentValues() {
    if (m_docParamDump)
        m_docParamDump->clearValues();
}

// The text is built from readLUT's values in their order, each followed by ";".
std::string CDeviceNew::getLutAsText(int tableOrderId, int tableIndex) {
    const TLutRecord record = readLUT(tableOrderId, tableIndex);
    std::string text;
    for (float value : record.values)
        text += FloatToStr(value) + ";";
    return text;
}

// ---------------------------------------------------------------- register sets

void CDeviceNew::fileRegister(const std::string& name, const TRegisterSetMb& record) {
    // A later record with the same name or order ID replaces the earlier one; nothing is removed,
    // so loads add to what is there. The cache entry starts with an empty value.
    m_keyNames[name] = static_cast<std::uint16_t>(record.orderId);
    m_registerMap[record.orderId] = record;
    if (m_docParamDump)
        m_docParamDump->addParam(
            TDevParam(record.orderId, name, record.registerAddress, record.castType, "", false, 0, 0));
}

// The program state goes to 2 here and back to 0 through ScopeExit, also when a step raises. The
// key names always come from the database. If the register file exists it is read and no file is
// written; otherwise each key name is fetched, and the file is written last.
void CDeviceNew::loadRegisterSet(const std::string& version) {
    CGuiState* state = SProjectManager::GetInstance()->GetGuiState();
    state->setState(2);
    ScopeExit idle([state] { state->setState(0); });

    CDeviceDB db;
    // The key-name list comes from the database even when the register file exists.
    if (!db.isConnected())
        return;
    std::vector<std::string> scratch;
    // The scratch list is used when the device was built without a key-name list.
    std::vector<std::string>& keyNames = m_keyNameList ? *m_keyNameList : scratch;
    // The device ID text this returns is not used here; the loop derives its own device number.
    db.getKeyNames(version, keyNames);

    // One working record is reused for every register; a key name the database lacks leaves it
    // unchanged and is not filed.
    TRegisterSetMb work{};
    if (m_docParamDump)
        m_docParamDump->clearParams();

    const std::filesystem::path file = CDeviceDB::registerFilePath(version);
    std::error_code ec;
    // The error_code form does not raise: an error while checking counts as no file, so the
    // database path is taken.
    if (std::filesystem::exists(file, ec)) {
        loadFromRegisterFile(file.string(), work);
        m_castTypes = CDeviceDB::getCastTypes();
        return;
    }

    Screen().messageBox(GetText(768) + "\n" + CDeviceDB::registerFileName(version), GetText(103),
                        MsgButtons::Ok, MsgIcon::Warning);
    // Only the first character of the version is turned into the device number, so "4.4.12" gives
    // "4".
    const std::string deviceNumber = std::to_string(TextToInt(version.substr(0, 1)));
    for (std::size_t i = 0; i < keyNames.size(); ++i) {
        const std::string keyName = keyNames[i];
        if (db.getRegisterSetModbus(keyName, deviceNumber, work, version))
            fileRegister(keyName, work);
        // Lets the interface handle events between registers, and the status bar shows the index
        // of the register just done.
        LetEventsRun();
        SProjectManager::GetInstance()->SetStatusText(0, std::to_string(i));
    }
    if (m_docParamDump) {
        // undoMax starts at 1 in case GetProperty leaves it untouched. std::get raises
        // std::bad_variant_access if the property comes back as another alternative.
        TPropertyValue undoMax = std::int32_t{1};
        m_docParamDump->GetProperty(TDocParamDump::PropUndoMax, undoMax);
        for (std::int32_t index = 0; index < std::get<std::int32_t>(undoMax); ++index)
            m_docParamDump->saveUndo(index);
    }
    m_castTypes = CDeviceDB::getCastTypes();
    // Written after the cast types are set; if it raises, the maps and the cache stay filled for
    // this session.
    db.writeRegisterFile();
}

// Only element children of the root whose local name is "ID" and which have children become
// registers. A field missing from a block keeps the previous block's value, because the working
// record is reused. Boolean fields are true only for the exact text "Wahr".
void CDeviceNew::loadFromRegisterFile(const std::string& path, TRegisterSetMb& work) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed)
        throw CExceptions("CDeviceNew::loadRegisterSet: " + path + ": " + parsed.description(),
                          ClassNameOf(*this), EXC_WHERE, 0);
    const pugi::xml_node root = document.document_element();
    for (const pugi::xml_node node : root.children()) {
        std::string localName = node.name();
        // A namespace prefix such as "x:ID" is dropped before the name is compared.
        if (const auto colon = localName.find(':'); colon != std::string::npos)
            localName.erase(0, colon + 1);
        if (!node.first_child() || localName != "ID")
            continue;
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string name = child.name();
            const std::string text = child.child_value();
            if (name == "REGISTER_NAME")
                work.registerName = text;
            else if (name == "ORDER_ID")
                work.orderId = static_cast<enumOrderID>(text.empty() ? 0 : TextToInt(text));
            else if (name == "REGISTER_ADDRESS")
                work.registerAddress = static_cast<std::uint16_t>(TextToInt(text));
            else if (name == "REG_QUANTITY")
                work.registerCount = static_cast<std::uint16_t>(TextToInt(text));
            else if (name == "CAST_TYPE")
                work.castType = static_cast<enumCastType>(TextToInt(text));
            else if (name == "COMPARE_RELEVANT")
                work.compareRelevant = text == "Wahr";
            else if (name == "READ_ONLY")
                work.readOnly = text == "Wahr";
        }
        fileRegister(work.registerName, work);
        LetEventsRun();
    }
}

// ---------------------------------------------------------------- what became of the writes

void CDeviceNew::openWriteNotes() {
    std::lock_guard lock(writeNotesMutex_);
    // Opens nest by count; only the outermost open empties the list.
    if (writeNotesOpen_++ == 0)
        writeNotes_.clear();
}

std::vector<TWriteNote> CDeviceNew::closeWriteNotes() {
    std::lock_guard lock(writeNotesMutex_);
    // The list is copied before the count drops, so the outermost close still returns everything
    // noted. A close without an open returns the list without counting below 0.
    std::vector<TWriteNote> notes = writeNotes_;
    if (writeNotesOpen_ > 0 && --writeNotesOpen_ == 0)
        writeNotes_.clear();
    return notes;
}

std::vector<TWriteNote> CDeviceNew::writeNotes() const {
    std::lock_guard lock(writeNotesMutex_);
    return writeNotes_;
}

TWriteOutcome CDeviceNew::lastWriteOutcome() const {
    std::lock_guard lock(writeNotesMutex_);
    return lastWriteOutcome_;
}

bool CDeviceNew::valueInDoubt(int orderId) const {
    std::lock_guard lock(writeNotesMutex_);
    return valuesInDoubt_.count(orderId) > 0;
}

// Removing the id ends its doubt, whether the read came after a write or not.
void CDeviceNew::noteValueRead(int orderId) {
    std::lock_guard lock(writeNotesMutex_);
    valuesInDoubt_.erase(orderId);
}

// lastWriteOutcome_ always changes. Refused, NotSent and Unchanged leave the doubt set as it was,
// and a note is kept only while a list is open.
void CDeviceNew::noteWrite(int orderId, TWriteOutcome outcome) {
    std::lock_guard lock(writeNotesMutex_);
    lastWriteOutcome_ = outcome;
    // Refused or not sent, a write leaves the instrument as it was: in doubt still, or not.
    if (outcome == TWriteOutcome::Unconfirmed)
        valuesInDoubt_.insert(orderId);
    else if (outcome == TWriteOutcome::Confirmed)
        valuesInDoubt_.erase(orderId);
    if (writeNotesOpen_ > 0)
        writeNotes_.push_back({orderId, outcome});
}

// A confirmation wins regardless of the port. Without a port, or with its sent count unchanged
// since before the exchange, nothing went out whole.
TWriteOutcome CDeviceNew::outcomeAfter(bool confirmed, std::uint64_t sentBefore) const {
    if (confirmed)
        return TWriteOutcome::Confirmed;
    const CInterface* port = m_interface.get();
    if (!port || port->getSentCount() == sentBefore)
        return TWriteOutcome::NotSent;
    // A reply that came whole and valid said no (a wrong echo, an exception); one missing, short or
    // corrupt leaves open whether the instrument carried the request out. A line found gone after
    // the request went out is the same: the instrument may have got it before.
    const TReplyVerdict verdict = port->getLastReplyVerdict();
    if (!port->isLineGone() && (verdict == TReplyVerdict::Usable || verdict == TReplyVerdict::ExceptionReply))
        return TWriteOutcome::Refused;
    return TWriteOutcome::Unconfirmed;
}

// ---------------------------------------------------------------- half-written table slots

bool CDeviceNew::tableMayBeIncomplete(int slot) const {
    // Slots are kept per serial number, so two instruments' slots with the same number do not mix.
    return IsTableIncomplete(m_serialNumber, slot);
}

void CDeviceNew::noteTableGoingInto(int slot) {
    // The slot is stored before it is marked, so noteTableWhole knows which slot to clear.
    tableSlotWritten_ = slot;
    MarkTableIncomplete(m_serialNumber, slot);
}

void CDeviceNew::noteTableWhole() {
    // Clears only the slot of the last table write, and leaves tableSlotWritten_ as it was; with
    // -1 nothing is cleared.
    const int slot = tableSlotWritten_.load();
    if (slot >= 0)
        ForgetTableIncomplete(m_serialNumber, slot);
}

void CDeviceNew::noteTableDeleted(int slot) {
    ForgetTableIncomplete(m_serialNumber, slot);
}

bool CDeviceNew::noteWriteOf(int orderId, const std::function<bool()>& exchange, TWriteOutcome* outcome) {
    return noteWritesOf({orderId}, false, exchange, outcome);
}

bool CDeviceNew::noteRawWriteOf(const std::vector<TRegisterSetMb>& reached,
                                const std::function<bool()>& exchange, TWriteOutcome* outcome) {
    // The ids come in the address order of reached. Id 0 stands for a raw write that reached no
    // named register, so it still gets a note; it is skipped when cache entries are emptied.
    std::vector<int> ids;
    for (const TRegisterSetMb& reg : reached)
        ids.push_back(reg.orderId);
    if (ids.empty())
        ids.push_back(0);
    return noteWritesOf(ids, true, exchange, outcome);
}

bool CDeviceNew::noteWritesOf(const std::vector<int>& orderIds, bool raw,
                              const std::function<bool()>& exchange, TWriteOutcome* outcome) {
    // The port's sent count is read before the exchange, so outcomeAfter can tell whether any
    // request went out meanwhile.
    const std::uint64_t before = m_interface ? m_interface->getSentCount() : 0;
    const auto settle = [&](TWriteOutcome noted) {
        // An unconfirmed write always empties the entries; a raw write empties them when confirmed
        // too, because the text it sent was never a cached value.
        const bool forget = noted == TWriteOutcome::Unconfirmed || (raw && noted == TWriteOutcome::Confirmed);
        for (int orderId : orderIds) {
            noteWrite(orderId, noted);
            if (forget && m_docParamDump && orderId != 0)
                m_docParamDump->setValue("", orderId);
        }
        if (outcome)
            *outcome = noted;
    };
    bool confirmed = false;
    try {
        confirmed = exchange();
    } catch (...) {
        // The notes and the outcome are filed before the exception passes on, so the caller sees
        // them however the exchange ended.
        settle(outcomeAfter(false, before));
        throw;
    }
    settle(outcomeAfter(confirmed, before));
    return confirmed;
}
