#include "drivers/TDravoDriver.h"

#include "comm/CModbus.h"
#include "devices/CDeviceContainer.h"
#include "drivers/DeviceAccessCode.h"
#include "drivers/DriverIdSets.h"
#include "drivers/DriverSettingsSteps.h"
#include "drivers/DriverWait.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace drivers {
namespace {

// What invalidateParamDump leaves in every entry after a whole parameter set went to the
// instrument: the instrument's value is not known, exactly as with an empty entry.
const std::string kInvalidated = "-999999";

// A table is 256 registers, moved in four blocks of 64; the records carry the layout of generation 4.
constexpr int kLutBlocks = 4;
constexpr int kLutBlockSize = 64;
constexpr std::int32_t kLutLayout = 4;

bool isTableId(int orderId) {
    return orderId == LookupTicks || orderId == FlowTicks_0x4000 || orderId == FlowTicks_0xC000;
}

} // namespace

// ---------------------------------------------------------------- construction

TDravoDriver::TDravoDriver(const TDravoGeneration& generation, int slaveAddress,
                           const CInterfaceSettings& settings)
    : CDeviceNew(slaveAddress, settings), generation_(generation) {
    m_slaveAddress = slaveAddress;
    m_protocol = new CModbus(this);
    m_deviceType = generation_.deviceType;
    try {
        m_softwareVersion = std::string(generation_.defaultVersion);
        loadRegisterSet(m_softwareVersion);
    } catch (...) {
        // The destructor of a constructor that fails does not run.
        delete m_protocol;
        m_protocol = nullptr;
        throw;
    }
}

TDravoDriver::~TDravoDriver() {
    delete m_protocol;
    m_protocol = nullptr;
}

void TDravoDriver::connect(bool offline) {
    if (offline || m_slaveAddress == 0)
        return;
    // The held version text stays the generation's default; only the register map follows what
    // the instrument reports (generation 6 saves the reported text, see saveSettings).
    const std::string reported = formatVersion(getValueAsInt(SoftwareVersion, true));
    if (reported != m_softwareVersion)
        loadRegisterSet(reported);
}

// ---------------------------------------------------------------- helpers

std::string TDravoDriver::contextText() const {
    return GetText(494) + m_serialNumber + GetText(495) + std::to_string(m_slaveAddress) + GetText(496);
}

template <class Result>
Result TDravoDriver::withContext(const std::string& context, const std::function<Result()>& step) {
    const std::string className = ClassNameOf(*this);
    const std::string file(generation().className);
    try {
        return step();
    } catch (int) {
        throw;
    } catch (CExceptions& e) {
        e.AddException(context, className, file, __LINE__, 0);
        throw CExceptions(e);
    } catch (const std::exception& e) {
        throw CExceptions(context + " " + e.what(), className, file, __LINE__, 0);
    } catch (...) {
        throw CExceptions(context + GetText(481), className, file, __LINE__, 0);
    }
}

TRegisterSetMb TDravoDriver::registerOf(int orderId) const {
    const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
    if (it == m_registerMap.end())
        throw CExceptions("Parameter " + std::to_string(orderId) +
                              " is not in the register map of firmware " + m_softwareVersion,
                          ClassNameOf(*this), std::string(generation().className), __LINE__, 0);
    return it->second;
}

int TDravoDriver::castRegisterCount(int castType) const {
    const auto it = m_castTypes.find(static_cast<enumCastType>(castType));
    return it == m_castTypes.end() ? 0 : it->second.registerCount;
}

TModbusExchange TDravoDriver::exchange() {
    return TModbusExchange(m_interface.get(), m_protocol, m_slaveAddress, ClassNameOf(*this),
                           std::string(generation().className));
}

std::optional<std::vector<std::string>> TDravoDriver::readRegisters(std::uint16_t address, int count,
                                                                    int castType, bool throwOnError) {
    TModbusExchange::TRead read;
    read.address = address;
    read.count = count;
    read.castType = castType;
    read.waitBefore = TDravoWaits::kReadWaitMs;
    read.waitAfter = TDravoWaits::kReadWaitMs;
    read.throwOnError = throwOnError;
    return exchange().read(read);
}

bool TDravoDriver::writeExchange(const TWrite& write) {
    TModbusExchange::TWrite request;
    request.functionCode = write.functionCode;
    request.address = write.address;
    request.count = write.count;
    request.castType = write.castType;
    request.values = write.values;
    request.waitBefore = write.waitMs;
    request.waitAfter = write.trailingWait ? TDravoWaits::kAfterWriteMs : 0;
    request.sendThrows = write.sendThrows;
    request.receiveThrows = write.receiveThrows;
    request.secret = write.secret;
    // A raw write reaches every named register it shares a register with; any other write is the
    // write of the register starting at its address.
    const std::vector<TRegisterSetMb> reached =
        write.raw ? registersReachedBy(write.address, write.castType) : std::vector<TRegisterSetMb>{};
    const auto reaches = [&](int id) {
        if (!write.raw)
            return isRegisterOf(id, write.address);
        return std::any_of(reached.begin(), reached.end(),
                           [id](const TRegisterSetMb& reg) { return reg.orderId == id; });
    };
    // What the write leaves in a register it reaches (a raw write covering it only in part: nothing).
    const auto leaves = [&](int id) -> std::optional<std::string> {
        if (write.raw)
            return rawWriteLeaves(write.values.empty() ? std::string() : write.values.front(), write.address,
                                  write.castType, id);
        if (write.values.empty())
            return std::nullopt;
        return write.values.front();
    };
    // The one place every write of LutAccess or LutSelect passes: from here on the access may be
    // off the selected table (the walk that wrote it puts it back, or the next table-bound access
    // outside a walk does), and nothing held of the table-bound values may stand, however it went.
    const bool selector = reaches(LutAccess) || reaches(LutSelect);
    if (selector) {
        noteSelectorWritten();
    } else if (!write.raw) {
        if (const auto id = tableBoundIdAt(write.address))
            restoreLutAccessBeforeReading(*id);
    } else {
        for (const TRegisterSetMb& reg : reached)
            if (isLutDependent(reg.orderId)) {
                restoreLutAccessBeforeReading(reg.orderId);
                break;
            }
        // A raw write into a table changes the table LutAccess points at: from here on that slot may
        // hold a half-written table, as when a table transfer starts going into it.
        if (std::any_of(reached.begin(), reached.end(),
                        [](const TRegisterSetMb& reg) { return isTableId(reg.orderId); }))
            noteTableGoingInto(tableInAccess());
    }
    const int orderId = write.orderId != 0 ? write.orderId : getOrderIdByAddress(write.address);
    const bool access = reaches(LutAccess);
    const std::optional<std::string> accessText = access ? leaves(LutAccess) : std::nullopt;
    // Until the instrument confirms where the access went, it points at no table the driver knows;
    // a restart puts it wherever the instrument starts.
    if (access || (write.raw ? reaches(Softreset) : orderId == Softreset))
        tableAccessed_ = 0;
    // A raw write that reaches a register the instrument needs long for (a table, a selection, the
    // reset) gives it as long as that register's own write does.
    if (write.raw)
        for (const TRegisterSetMb& reg : reached)
            if (const int ms = getWaitTime(reg.orderId); ms >= TDravoWaits::kLongWriteWaitMs)
                request.waitBefore = std::max(request.waitBefore, static_cast<unsigned>(ms));
    const auto exchanged = [&] { return exchange().write(request); };
    const bool confirmed = write.raw ? noteRawWriteOf(reached, exchanged, write.outcome)
                                     : noteWriteOf(orderId, exchanged, write.outcome);
    if (confirmed && access) {
        tableAccessed_ = accessText ? tableNumberOf(*accessText) : 0;
        noteLutAccessConfirmed(accessText && namesSelectedTable(*accessText));
    }
    // An ident of 0 is a deleted table: whatever part of one the slot held, it holds none now. A raw
    // write never counts as a delete: it keeps a mark rather than lose one.
    if (confirmed && !write.raw && isRegisterOf(LookupIdent, write.address) && tableAccessed_ > 0 &&
        !write.values.empty() && isZeroText(write.values.front()))
        noteTableDeleted(tableAccessed_);
    return confirmed;
}

int TDravoDriver::tableInAccess() {
    const int known = tableAccessed_.load();
    return known > 0 ? known : tableNumberOf(getValueAsString(LutAccess, true));
}

bool TDravoDriver::isZeroText(const std::string& text) {
    try {
        return TextToDouble(text) == 0.0;
    } catch (...) {
        return false;
    }
}

int TDravoDriver::tableNumberOf(const std::string& text) {
    try {
        return static_cast<int>(std::lround(TextToDouble(text)));
    } catch (...) {
        return 0;
    }
}

bool TDravoDriver::namesSelectedTable(const std::string& table) const {
    // The selected table as last read or written; unknown, it names none. With no table selected
    // (0) a put-back would point the access at none: any table the caller chose stands.
    const std::string selected = cachedText(LutSelect);
    if (selected.empty() || selected == kInvalidated)
        return false;
    try {
        const int held = TextToInt(selected);
        return held == 0 || TextToInt(table) == held;
    } catch (...) {
        return false;
    }
}

std::optional<int> TDravoDriver::tableBoundIdAt(std::uint16_t address) const {
    // The tables' blocks are no values: every transfer of one has just named its table.
    for (const auto& [orderId, reg] : m_registerMap)
        if (reg.registerAddress == address && isLutDependent(orderId) && !isTableId(orderId))
            return orderId;
    return std::nullopt;
}

std::string TDravoDriver::cachedText(int orderId) const {
    if (!m_docParamDump)
        return {};
    try {
        return m_docParamDump->getValue(orderId);
    } catch (...) {
        return {};
    }
}

void TDravoDriver::storeRead(int orderId, const std::string& value) {
    noteValueRead(orderId);
    if (orderId == SerialNumber)
        m_serialNumber = value;
    if (orderId == LutAccess)
        tableAccessed_ = tableNumberOf(value);
    if (m_docParamDump)
        m_docParamDump->setValue(value, orderId);
}

void TDravoDriver::switchFlowRegister(const std::string& value) {
    // Parameter 30 makes the instrument report the flow in ticks (unsigned 32-bit) instead of a float;
    // the live record decodes the flow by this register's cast type too.
    const auto it = m_registerMap.find(FlowIst);
    if (it != m_registerMap.end())
        it->second.castType = value == "1" ? ctUInt32 : ctFloat;
}

bool TDravoDriver::isPasswordAddress(std::uint16_t address) const {
    return isRegisterOf(Password, address);
}

bool TDravoDriver::isRegisterOf(int orderId, std::uint16_t address) const {
    const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
    return it != m_registerMap.end() && it->second.registerAddress == address;
}

// ---------------------------------------------------------------- reads

std::string TDravoDriver::getValueAsString(int orderId, bool throwOnError) {
    return withContext<std::string>(contextText(), [&]() -> std::string {
        const TRegisterSetMb reg = registerOf(orderId);
        restoreLutAccessBeforeReading(orderId);
        if (!containsId(generation().alwaysRead, orderId)) {
            const std::string cached = cachedText(orderId);
            if (!cached.empty() && cached != kInvalidated)
                return cached;
        }
        const auto texts = readRegisters(reg.registerAddress, reg.registerCount, reg.castType, throwOnError);
        if (!texts)
            return "0"; // what an empty reply reads as; not cached, so the next read asks again
        const std::string value = texts->empty() ? std::string() : texts->front();
        storeRead(orderId, value);
        return value;
    });
}

std::string TDravoDriver::getValueFromDevice(int orderId) {
    return withContext<std::string>(contextText(), [&]() -> std::string {
        const TRegisterSetMb reg = registerOf(orderId);
        const auto texts = readRegisters(reg.registerAddress, reg.registerCount, reg.castType, true);
        const std::string value = texts->empty() ? std::string() : texts->front();
        storeRead(orderId, value);
        return value;
    });
}

std::vector<std::string> TDravoDriver::getValueList(int orderId, bool throwOnError) {
    return withContext<std::vector<std::string>>(contextText(), [&]() -> std::vector<std::string> {
        const TRegisterSetMb reg = registerOf(orderId);
        auto texts = readRegisters(reg.registerAddress, reg.registerCount, reg.castType, throwOnError);
        return texts ? std::move(*texts) : std::vector<std::string>{"0"};
    });
}

std::string TDravoDriver::getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) {
    return withContext<std::string>(contextText(), [&]() -> std::string {
        const auto texts = readRegisters(address, castRegisterCount(castType), castType, throwOnError);
        if (!texts)
            return "0";
        return texts->empty() ? std::string() : texts->front();
    });
}

int TDravoDriver::getValueAsInt(int orderId, bool throwOnError) {
    return TextToInt(getValueAsString(orderId, throwOnError));
}

double TDravoDriver::getValueAsFloat(int orderId, bool throwOnError) {
    return TextToDouble(getValueAsString(orderId, throwOnError));
}

bool TDravoDriver::isFunctionAvailable(int kind) {
    // Read first, whatever the kind: callers rely on the exchange (and its failure) either way.
    const int functions = getValueAsInt(FunctionsSelected, true);
    return FunctionInWord(generation().deviceType, functions, kind);
}

void TDravoDriver::showMultiSample() {
    auto show = [&](int orderId, int heading, const std::string& caption) {
        const std::vector<std::string> fields = getValueList(orderId, true);
        std::string text = GetText(heading) + "\n";
        for (std::size_t i = 0; i < 9; ++i)
            text += fields.at(i) + "\n";
        Screen().messageBox(text, caption, MsgButtons::Ok, MsgIcon::None);
    };
    show(503, 176, "Multi Sample");
    show(504, 177, GetText(177));
}

// ---------------------------------------------------------------- writes

int TDravoDriver::getWaitTime(int orderId) const {
    switch (orderId) {
    case 41:
    case 55:
    case 56:
    case 57:
    case LutSelect:
    case 88:
    case 608:
        return TDravoWaits::kLongWriteWaitMs;
    case Softreset:
        return TDravoWaits::kResetWriteWaitMs;
    default: {
        const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
        return TDravoWaits::kWaitMsPerRegister * (it == m_registerMap.end() ? 0 : it->second.registerCount);
    }
    }
}

bool TDravoDriver::setValue(int orderId, const std::string& value, bool throwOnError) {
    const TRegisterSetMb reg = registerOf(orderId);
    // Before the cache takes the text: a put-back empties the table-bound entries.
    restoreLutAccessBeforeReading(orderId);

    // The entry takes the new text before the write so that an equal text costs nothing next time.
    // Should the instrument refuse it, or the write never go out, the entry gets its old text back
    // and a retry is sent; one sent without a valid reply leaves the entry empty (noteWriteOf), so
    // that the next read asks the instrument which of the two it holds.
    const bool cached = !containsId(generation().alwaysWritten, orderId);
    std::optional<std::string> previous;
    bool unchanged = false;
    if (cached && m_docParamDump) {
        try {
            previous = m_docParamDump->getValue(orderId);
            unchanged = m_docParamDump->setValue(value, orderId);
        } catch (...) {
            platform::trace("Error in " + std::string(generation().className) +
                            "::setValue -> m_docParamDump->setValue");
            unchanged = false;
        }
    }
    if (unchanged) {
        noteWrite(orderId, TWriteOutcome::Unchanged);
        return true;
    }
    TWriteOutcome outcome = TWriteOutcome::NotSent;
    auto restore = [&] {
        if (previous && m_docParamDump && outcome != TWriteOutcome::Unconfirmed)
            m_docParamDump->setValue(*previous, orderId);
    };

    TWrite write;
    write.functionCode = containsId(kSingleRegisterWrites, orderId) ? 6 : 16;
    write.address = reg.registerAddress;
    write.count = reg.registerCount;
    write.castType = reg.castType;
    write.values = {value};
    write.waitMs = static_cast<unsigned>(getWaitTime(orderId));
    write.sendThrows = throwOnError;
    // Nobody answers a broadcast.
    write.receiveThrows = m_slaveAddress == 0 ? false : throwOnError;
    write.secret = orderId == Password;
    write.orderId = orderId;
    write.outcome = &outcome;
    bool confirmed = false;
    try {
        confirmed = writeExchange(write);
    } catch (...) {
        restore();
        throw;
    }
    if (!confirmed)
        restore();
    if (orderId == 30)
        switchFlowRegister(value);
    return confirmed;
}

bool TDravoDriver::setValueAsInt(int orderId, std::int32_t value, bool throwOnError) {
    return setValue(orderId, std::to_string(value), throwOnError);
}

bool TDravoDriver::setValueAsFloat(int orderId, double value, bool throwOnError) {
    return setValue(orderId, FloatToStr(value), throwOnError);
}

bool TDravoDriver::writeValue(int orderId, const std::string& value, bool /*throwOnError*/) {
    const TRegisterSetMb reg = registerOf(orderId);
    return writeRegister(value, reg.registerAddress, reg.castType, false);
}

bool TDravoDriver::writeRegister(const std::string& value, std::uint16_t address, int castType,
                                 bool throwOnError) {
    const auto flowUnit = m_registerMap.find(static_cast<enumOrderID>(30));
    if (flowUnit != m_registerMap.end() && flowUnit->second.registerAddress == address)
        switchFlowRegister(value);
    TWrite write;
    write.functionCode = 6;
    write.address = address;
    write.count = 1;
    write.castType = castType;
    write.values = {value};
    write.waitMs = TDravoWaits::kRegisterWriteWaitMs;
    write.sendThrows = throwOnError;
    write.receiveThrows = throwOnError;
    write.secret = isPasswordAddress(address);
    return writeExchange(write);
}

bool TDravoDriver::setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                                     bool throwOnError) {
    // Judged by every named register it reaches, before anything is sent.
    rawWriteRefused(value, address, castType);
    // The flow register switch, by what the write leaves in parameter 30's register.
    if (const std::optional<std::string> unit = rawWriteLeaves(value, address, castType, EinheitTicksSCCM))
        switchFlowRegister(*unit);
    TWrite write;
    write.functionCode = 16;
    write.address = address;
    write.count = castRegisterCount(castType);
    write.castType = castType;
    write.values = {value};
    write.waitMs = TDravoWaits::kRegisterWriteWaitMs;
    write.sendThrows = throwOnError;
    write.receiveThrows = m_slaveAddress == 0 ? false : throwOnError;
    write.secret = isPasswordAddress(address);
    write.raw = true;
    return writeExchange(write);
}

bool TDravoDriver::unlock() {
    return setValueAsInt(Password, DeviceAccessCode(), true);
}

bool TDravoDriver::softReset() {
    const TRegisterSetMb reg = registerOf(Softreset);
    TWrite write;
    write.functionCode = 6;
    write.address = reg.registerAddress;
    write.count = reg.registerCount;
    write.castType = reg.castType;
    write.values = {"1"};
    write.waitMs = TDravoWaits::kSoftResetWaitMs;
    write.sendThrows = false;
    write.receiveThrows = false;
    // The instrument restarts after its echo; the caller waits for it as long as it needs.
    write.trailingWait = false;
    write.orderId = Softreset;
    return writeExchange(write);
}

bool TDravoDriver::changeModbusAddress(int newAddress) {
    return drivers::MoveToConfirmedAddress(*this, m_serialNumber, newAddress);
}

void TDravoDriver::saveSettings() {
    drivers::SaveInstrumentSection(*this, m_serialNumber, [this] {
        if (generation().refreshVersionOnSave) {
            // Saved at close, when the instrument may be off already: the held text is still right.
            try {
                m_softwareVersion = formatVersion(getValueAsInt(SoftwareVersion, true));
            } catch (const CExceptions&) {
                platform::trace(std::string(generation().className) + ": SoftwareVersion not read, " +
                                m_softwareVersion + " saved");
            } catch (int) {
                platform::trace(std::string(generation().className) + ": SoftwareVersion not read, " +
                                m_softwareVersion + " saved");
            }
        }
        return m_softwareVersion;
    });
}

// ---------------------------------------------------------------- lookup tables and PID sets

void TDravoDriver::syncLutSelect() {
    const std::string selected = getValueAsString(LutSelect, true);
    notePutBack(writeValue(LutAccess, selected, false));
}

void TDravoDriver::selectTable(int tableIndex) {
    if (tableIndex != 0)
        setValueAsInt(LutAccess, tableIndex, true);
    else
        syncLutSelect();
}

void TDravoDriver::checkTableValues(const TLutRecord& record) const {
    // The list form sends each value cut to a whole number in one register; a value beyond 16 bits
    // would arrive as another number and leave a corrupted table, so none of it goes out.
    for (int i = 0; i < TLutRecord::kValueCount; ++i) {
        const float value = record.values[static_cast<std::size_t>(i)];
        const double whole = std::trunc(static_cast<double>(value));
        if (std::isfinite(whole) && whole >= -32768.0 && whole <= 32767.0)
            continue;
        throw CExceptions(GetText(498) + " (" + std::to_string(i) + ": " + FloatToStr(value) + ")",
                          ClassNameOf(*this), std::string(generation().className), __LINE__, 0);
    }
}

TLutRecord TDravoDriver::readLUT(int tableOrderId, int tableIndex) {
    return withContext<TLutRecord>(GetText(493), [&]() -> TLutRecord {
        selectTable(tableIndex);
        if (!isTableId(tableOrderId))
            throw CExceptions(GetText(492), ClassNameOf(*this), std::string(generation().className), __LINE__,
                              0);
        const TRegisterSetMb reg = registerOf(tableOrderId);
        TLutRecord record;
        for (int block = 0; block < kLutBlocks; ++block) {
            const auto address = static_cast<std::uint16_t>(reg.registerAddress + kLutBlockSize * block);
            // Raised when unusable: a block that did not arrive must never read as zeros.
            const auto texts = readRegisters(address, kLutBlockSize, ctInt16List, true);
            for (int i = 0; i < kLutBlockSize; ++i)
                record.values[static_cast<std::size_t>(kLutBlockSize * block + i)] =
                    static_cast<float>(TextToInt(texts->at(static_cast<std::size_t>(i))));
        }
        record.layout = kLutLayout;
        return record;
    });
}

void TDravoDriver::receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) {
    const std::string context = std::string(generation().className) + "::receiveLUT: " + GetText(516);
    withContext<void>(context, [&] {
        const std::string className = ClassNameOf(*this);
        const std::string file(generation().className);
        checkTableValues(record);
        if (!isTableId(tableOrderId))
            throw CExceptions(GetText(498), className, file, __LINE__, 0);
        // The slot may hold part of a table from the moment the access may point at it: a request
        // sent without its reply may have been carried out.
        if (tableIndex != 0)
            noteTableGoingInto(tableIndex);
        selectTable(tableIndex);
        const int slot = tableIndex != 0 ? tableIndex : tableNumberOf(cachedText(LutSelect));
        const TRegisterSetMb reg = registerOf(tableOrderId);
        for (int block = 0; block < kLutBlocks; ++block) {
            noteTableGoingInto(slot);
            TWrite write;
            write.functionCode = 16;
            write.address = static_cast<std::uint16_t>(reg.registerAddress + kLutBlockSize * block);
            write.count = kLutBlockSize;
            write.castType = ctInt16List;
            write.orderId = tableOrderId;
            for (int i = 0; i < kLutBlockSize; ++i)
                write.values.push_back(
                    FloatToStr(record.values[static_cast<std::size_t>(kLutBlockSize * block + i)]));
            // The instrument stores the block before it answers.
            write.waitMs = static_cast<unsigned>(getWaitTime(tableOrderId));
            write.trailingWait = false;
            // Blocks already written stay written; the caller decides whether to send the table again.
            if (!writeExchange(write))
                throw CExceptions(GetText(497), className, file, __LINE__, 8);
            DriverWait(TDravoWaits::kAfterWriteMs);
        }
    });
}

void TDravoDriver::receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) {
    TLutRecord record;
    std::string rest = values;
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        const std::size_t end = rest.find(';');
        // The last number is often written without its ";": it is a value all the same.
        record.values[i] = TextToFloat(rest.substr(0, end));
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    record.layout = kLutLayout;
    receiveLUT(tableOrderId, record, tableIndex);
}

void TDravoDriver::writePidSets(TPidSets flowSets, TPidSets pressureSets) {
    int saved = getValueAsInt(PidAccess, true);
    for (int i = 0; i < static_cast<int>(flowSets.size()); ++i) {
        const TPidSet& set = flowSets[static_cast<std::size_t>(i)];
        setValueAsInt(PidAccess, i, true);
        setValueAsInt(Kp, set.Kp, true);
        setValueAsInt(Ki, set.Ki, true);
        setValueAsInt(Kd, set.Kd, true);
        setValueAsInt(N, set.N, true);
    }
    setValueAsInt(PidAccess, saved, true);

    saved = getValueAsInt(Press_PIDAccess, true);
    for (int i = 0; i < static_cast<int>(pressureSets.size()); ++i) {
        const TPidSet& set = pressureSets[static_cast<std::size_t>(i)];
        setValueAsInt(Press_PIDAccess, i, true);
        setValueAsInt(Press_Kp, set.Kp, true);
        setValueAsInt(Press_Ki, set.Ki, true);
        setValueAsInt(Press_Kd, set.Kd, true);
        setValueAsInt(Press_N, set.N, true);
    }
    setValueAsInt(Press_PIDAccess, saved, true);
}

} // namespace drivers
