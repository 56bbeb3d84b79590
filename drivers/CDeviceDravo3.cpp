#include "drivers/CDeviceDravo3.h"

#include "comm/CModbus.h"
#include "devices/CDeviceContainer.h"
#include "drivers/DeviceAccessCode.h"
#include "drivers/DriverIdSets.h"
#include "drivers/DriverSettingsSteps.h"
#include "drivers/TDravoGeneration.h"
#include "foundation/CExceptions.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/IniFile.h"
#include "platform/Trace.h"
#include "foundation/IMainWindowServices.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

// The version word: the same register on every generation-3 firmware, so it is read before any
// register set is known.
constexpr std::uint16_t kVersionWordAddress = 33;

// How long the instrument needs before its reply is complete.
constexpr unsigned kWaitMs = 50;
// The set-point and the range make it recompute its control values before it answers.
constexpr unsigned kRecomputeWaitMs = 100;
// Switching tables copies a whole slot inside the instrument.
constexpr unsigned kTableSwitchWaitMs = 2000;
constexpr unsigned kRegisterWriteWaitMs = 30;
constexpr unsigned kSoftResetWaitMs = 100;
// LookupIdent lies in the slot's EEPROM area, which answers slowly.
constexpr unsigned kIdentReadWaitMs = 400;

// A slot's flow table is 129 floats from FlowValues on, moved three at a time (six registers); the
// instrument needs this long before it answers each frame.
constexpr int kLutFrames = 43;
constexpr int kLutFrameRegisters = 6;
constexpr int kLutFrameValues = 3;
constexpr unsigned kLutFrameWaitMs = 150;
constexpr std::int32_t kLutLayout = 3;

// Parameters that generation 3 does not have: reads answer these texts, writes change nothing.
struct TFixedAnswer {
    int orderId;
    const char* text;
};
constexpr TFixedAnswer kFixedAnswers[] = {
    {SensorId, CDeviceDravo3::kSensorId},
    {RefPressure, "1"},
    {RefTemp, "1"},
    {Density, "1"},
    {kn_Unit, "1"},
    {kn_Scale, "1"},
    {OffsetComp_k0, "1"},
    {OffsetComp_k1, "1"},
    {HeatPower, "1"},
};

const char* fixedAnswer(int orderId) {
    for (const TFixedAnswer& fixed : kFixedAnswers)
        if (fixed.orderId == orderId)
            return fixed.text;
    return nullptr;
}

// Whole lookup tables, exchanged as text.
bool isTableText(int orderId) {
    return orderId == 55 || orderId == 56 || orderId == 57 || orderId == FlowValues;
}

bool isZeroText(const std::string& text) {
    try {
        return TextToDouble(text) == 0.0;
    } catch (...) {
        return false;
    }
}

bool isPerTable(int orderId) {
    return drivers::containsId(drivers::kPerTableIdsGen3, orderId);
}

const char* const kIdentFailed = "CDeviceDravo3::getValueAsString failed (LookupSelect, LookupID)";

void traceWaiting(const char* what) {
    if (!platform::traceEnabled())
        return;
    char line[80];
    std::snprintf(line, sizeof line, "Thread %d waiting for %s event...", static_cast<int>(::gettid()), what);
    platform::trace(line);
}

// The driver's handling of a failure inside an exchange: the port's integer passes unchanged, a
// CExceptions gets the driver's record appended (so the port's cause and code stay first), and
// anything else becomes a list of the driver's record alone.
template <class Body>
auto withRecord(const CDeviceDravo3& device, const std::string& message, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (int) {
        throw;
    } catch (CExceptions& e) {
        e.AddException(message, ClassNameOf(device), EXC_WHERE, 0);
        throw;
    } catch (...) {
        throw CExceptions(message, ClassNameOf(device), EXC_WHERE, 0);
    }
}

// The handling of every table transfer: one record of text 509 after whatever went wrong. The port's
// integer is no exception here: it becomes that record too.
template <class Body> auto withLutRecord(const CDeviceDravo3& device, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (CExceptions& e) {
        e.AddException(GetText(509), ClassNameOf(device), EXC_WHERE, 0);
        throw;
    } catch (const std::exception& e) {
        throw CExceptions(GetText(509) + " " + e.what(), ClassNameOf(device), EXC_WHERE, 0);
    } catch (...) {
        throw CExceptions(GetText(509) + GetText(481), ClassNameOf(device), EXC_WHERE, 0);
    }
}

} // namespace

// ---------------------------------------------------------------- construction

CDeviceDravo3::CDeviceDravo3(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : CDeviceNew(slaveAddress, settings) {
    m_slaveAddress = slaveAddress;
    m_protocol = new CModbus(this);
    m_deviceType = kDeviceType;
    m_activeLutIndex = 0;
    try {
        if (offline || slaveAddress == 0) {
            m_softwareVersion = kDefaultVersion;
            loadRegisterSet(m_softwareVersion);
            return;
        }
        drivers::TModbusExchange::TRead versionWord;
        versionWord.address = kVersionWordAddress;
        versionWord.count = 1;
        versionWord.castType = ctUInt16;
        const auto texts = exchange().read(versionWord);
        const std::string text = texts && !texts->empty() ? texts->front() : std::string();
        m_softwareVersion = text.empty() ? std::string(kDefaultVersion) : formatVersion(TextToInt(text));
        loadRegisterSet(m_softwareVersion);
        // Only the register set follows SoftwareVersion; the version text stays the word's.
        const std::string reported = formatVersion(getValueAsInt(SoftwareVersion, true));
        if (reported != m_softwareVersion)
            loadRegisterSet(reported);
        // Names the device, unless the reply was unusable.
        getValueAsString(SerialNumber, false);
        unlock();
        syncLutSelect();
    } catch (...) {
        // The destructor of a driver whose constructor fails does not run.
        delete m_protocol;
        m_protocol = nullptr;
        throw;
    }
}

CDeviceDravo3::~CDeviceDravo3() {
    delete m_protocol;
    m_protocol = nullptr;
}

// ---------------------------------------------------------------- helpers

drivers::TModbusExchange CDeviceDravo3::exchange() {
    // The first request that reaches the instrument after a put-back of the PID set in use went
    // unconfirmed puts it back before anything else.
    putBackPidSetBeforeRequest();
    return drivers::TModbusExchange(m_interface.get(), m_protocol, m_slaveAddress, ClassNameOf(*this),
                                    SourceFileName(__FILE__));
}

std::string CDeviceDravo3::contextText() const {
    return GetText(494) + m_serialNumber + GetText(495) + std::to_string(m_slaveAddress) + GetText(496);
}

TRegisterSetMb CDeviceDravo3::registerOf(int orderId) const {
    const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
    if (it == m_registerMap.end())
        throw CExceptions("Parameter " + std::to_string(orderId) +
                              " is not in the register map of firmware " + m_softwareVersion,
                          ClassNameOf(*this), EXC_WHERE, 0);
    return it->second;
}

int CDeviceDravo3::castRegisterCount(int castType) const {
    const auto it = m_castTypes.find(static_cast<enumCastType>(castType));
    return it == m_castTypes.end() ? 0 : it->second.registerCount;
}

int CDeviceDravo3::getWaitTime(int orderId) {
    switch (orderId) {
    case FlowSoll:
    case FlowRange:
        return kRecomputeWaitMs;
    case LutSelect:
        return kTableSwitchWaitMs;
    case FunctionsSelected:
        unlock();
        return kWaitMs;
    default:
        return kWaitMs;
    }
}

// ---------------------------------------------------------------- reads

std::string CDeviceDravo3::getValueAsString(int orderId, bool throwOnError) {
    traceWaiting("read");
    const std::string message = contextText() + GetText(481);
    const auto pause = static_cast<unsigned>(getWaitTime(orderId));

    if (orderId == LutAccess)
        return std::to_string(m_activeLutIndex);
    restoreLutAccessBeforeReading(orderId);
    if (orderId == LutCount)
        return std::to_string(kSlotCount);
    if (const char* fixed = fixedAnswer(orderId))
        return fixed;
    if (isTableText(orderId))
        return getLutAsText(orderId, m_activeLutIndex);
    if (orderId == LutSelect)
        return withRecord(*this, message, [&] { return std::to_string(getActiveLutIndex()); });

    int id = orderId;
    int offset = 0;
    if (orderId == GasName)
        id = GasMediumShort; // of slot 0, whichever slot is active
    else if (orderId == TagName)
        id = SerialNumber;
    else if (isPerTable(orderId))
        offset = kSlotSize * m_activeLutIndex;

    return withRecord(*this, message, [&]() -> std::string {
        const TRegisterSetMb reg = registerOf(id);
        drivers::TModbusExchange::TRead read;
        read.address = static_cast<std::uint16_t>(reg.registerAddress + offset);
        read.count = reg.registerCount;
        read.castType = reg.castType;
        read.waitBefore = pause;
        read.throwOnError = throwOnError;
        const auto texts = exchange().read(read);
        if (!texts)
            return "0"; // what an empty reply reads as; it names nothing
        const std::string value = texts->at(0);
        if (id == SerialNumber)
            m_serialNumber = value;
        return value;
    });
}

int CDeviceDravo3::getValueAsInt(int orderId, bool throwOnError) {
    const std::string text = getValueAsString(orderId, throwOnError);
    return orderId == LookupIdent ? TextToIntStrict(text) : TextToInt(text);
}

double CDeviceDravo3::getValueAsFloat(int orderId, bool throwOnError) {
    return TextToDouble(getValueAsString(orderId, throwOnError));
}

std::vector<std::string> CDeviceDravo3::getValueList(int orderId, bool throwOnError) {
    return withRecord(*this, contextText() + GetText(481), [&]() -> std::vector<std::string> {
        const TRegisterSetMb reg = registerOf(orderId);
        drivers::TModbusExchange::TRead read;
        read.address = reg.registerAddress;
        read.count = reg.registerCount;
        read.castType = reg.castType;
        read.waitBefore = kWaitMs;
        read.throwOnError = throwOnError;
        auto texts = exchange().read(read);
        return texts ? std::move(*texts) : std::vector<std::string>{"0"};
    });
}

std::string CDeviceDravo3::getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) {
    traceWaiting("read");
    return withRecord(*this, contextText() + GetText(481), [&]() -> std::string {
        drivers::TModbusExchange::TRead read;
        read.address = address;
        read.count = castRegisterCount(castType);
        read.castType = castType;
        read.throwOnError = throwOnError;
        const auto texts = exchange().read(read);
        return texts ? texts->at(0) : std::string("0");
    });
}

bool CDeviceDravo3::isFunctionAvailable(int kind) {
    // Read first, whatever the kind: callers rely on the exchange (and its failure) either way.
    const int functions = getValueAsInt(FunctionsSelected, true);
    return drivers::FunctionInWord(getType(), functions, kind);
}

int CDeviceDravo3::getActiveLutIndex() {
    unlock();
    const TRegisterSetMb reg = registerOf(LookupIdent);
    auto identOfSlot = [&](int slot) {
        drivers::TModbusExchange::TRead read;
        read.address = static_cast<std::uint16_t>(reg.registerAddress + kSlotSize * slot);
        read.count = reg.registerCount;
        read.castType = reg.castType;
        read.waitBefore = kIdentReadWaitMs;
        return exchange().read(read)->at(0);
    };
    try {
        const std::string inUse = std::to_string(TextToTruncatedInt(identOfSlot(0)));
        for (int slot = 1; slot < kSlotCount; ++slot)
            if (identOfSlot(slot) == inUse)
                return slot;
        return 0;
    } catch (int) {
        throw; // the port's verdict that the instrument is gone
    } catch (CExceptions& e) {
        e.AddException(kIdentFailed, ClassNameOf(*this), EXC_WHERE, 0);
        throw;
    } catch (const std::exception& e) {
        throw CExceptions(std::string(kIdentFailed) + " " + e.what(), ClassNameOf(*this), EXC_WHERE, 0);
    } catch (...) {
        throw CExceptions(kIdentFailed + GetText(481), ClassNameOf(*this), EXC_WHERE, 0);
    }
}

void CDeviceDravo3::syncLutSelect() {
    m_activeLutIndex = getActiveLutIndex();
    m_selectedSlot = m_activeLutIndex;
    notePutBack(true);
}

bool CDeviceDravo3::accessSlot(const std::string& value) {
    // The twin of the first series' write path for LutAccess: here only the driver's slot changes,
    // and the same rule holds (see CDeviceNew's table walks). A slot the instrument lacks would put
    // the per-table writes onto unrelated registers.
    noteSelectorWritten();
    const int slot = TextToInt(value);
    if (slot < 0 || slot >= kSlotCount)
        return false;
    m_activeLutIndex = slot;
    noteLutAccessConfirmed(slot == m_selectedSlot);
    return true;
}

void CDeviceDravo3::notePidSelectWrite() {
    if (!lutWalkOpen()) {
        notePidSetChosen();
        return;
    }
    // The set the controller uses until now, held once per walk for its put-back; asked of the
    // instrument before the first move (a failure raises and nothing is moved).
    if (heldPidSet() < 0)
        notePidSetMoving(getValueAsInt(PidSelect, true));
    else
        notePidSetMoving(heldPidSet());
}

bool CDeviceDravo3::writePidSetInUse(int set) {
    const TRegisterSetMb reg = registerOf(PidSelect);
    drivers::TModbusExchange::TWrite write;
    write.functionCode = 16;
    write.address = reg.registerAddress;
    write.count = reg.registerCount;
    write.castType = reg.castType;
    write.value = std::to_string(set);
    write.waitBefore = static_cast<unsigned>(getWaitTime(PidSelect));
    write.sendThrows = false;
    write.receiveThrows = false;
    return noteWriteOf(PidSelect, [&] { return exchange().write(write); });
}

// ---------------------------------------------------------------- writes

bool CDeviceDravo3::setValue(int orderId, const std::string& value, bool throwOnError) {
    // Nobody answers a broadcast.
    if (m_slaveAddress == 0)
        throwOnError = false;
    return withRecord(*this, "Error" + GetText(481), [&]() -> bool {
        const auto pause = static_cast<unsigned>(getWaitTime(orderId));
        if (fixedAnswer(orderId) || orderId == GasName || orderId == TagName)
            return true;
        if (orderId == LutAccess)
            return accessSlot(value);
        if (orderId == LutSelect)
            noteSelectorWritten();
        else
            restoreLutAccessBeforeReading(orderId);
        if (orderId == PidSelect)
            notePidSelectWrite();
        if (isTableText(orderId)) {
            receiveLUTFromText(orderId, value, m_activeLutIndex);
            return true;
        }
        const TRegisterSetMb reg = registerOf(orderId);
        drivers::TModbusExchange::TWrite write;
        write.functionCode = 16;
        write.address = static_cast<std::uint16_t>(reg.registerAddress +
                                                   (isPerTable(orderId) ? kSlotSize * m_activeLutIndex : 0));
        write.count = reg.registerCount;
        write.castType = reg.castType;
        write.value = orderId == kn_sccm && value == "-NaN" ? std::string("0") : value;
        write.waitBefore = pause;
        write.sendThrows = throwOnError;
        write.receiveThrows = throwOnError;
        write.secret = orderId == Password;
        const bool confirmed = noteWriteOf(orderId, [&] { return exchange().write(write); });
        // An ident of 0 is a deleted table: whatever part of one the slot held, it holds none now.
        if (confirmed && orderId == LookupIdent && isPerTable(orderId) && isZeroText(write.value))
            noteTableDeleted(m_activeLutIndex);
        return confirmed;
    });
}

bool CDeviceDravo3::setValueAsInt(int orderId, std::int32_t value, bool throwOnError) {
    return setValue(orderId, std::to_string(value), throwOnError);
}

bool CDeviceDravo3::setValueAsFloat(int orderId, double value, bool throwOnError) {
    return setValue(orderId, FloatToStr(value), throwOnError);
}

bool CDeviceDravo3::writeValue(int orderId, const std::string& value, bool throwOnError) {
    if (orderId == LutAccess)
        return accessSlot(value);
    if (orderId == LutSelect)
        noteSelectorWritten();
    try {
        if (orderId == PidSelect)
            notePidSelectWrite();
        const TRegisterSetMb reg = registerOf(orderId);
        // Looked up before the request: for FunctionsSelected it unlocks, and that exchange must not
        // fall between this request and its reply.
        const auto pause = static_cast<unsigned>(getWaitTime(orderId));
        drivers::TModbusExchange::TWrite write;
        write.functionCode = 6;
        write.address = reg.registerAddress;
        write.count = reg.registerCount;
        write.castType = reg.castType;
        write.value = value;
        write.waitBefore = pause;
        write.sendThrows = throwOnError;
        write.receiveThrows = throwOnError;
        write.secret = orderId == Password;
        return noteWriteOf(orderId, [&] { return exchange().write(write); });
    } catch (...) {
        return false;
    }
}

bool CDeviceDravo3::writeRegister(const std::string& value, std::uint16_t address, int castType,
                                  bool throwOnError) {
    const auto flowUnit = m_registerMap.find(EinheitTicksSCCM);
    if (flowUnit != m_registerMap.end() && flowUnit->second.registerAddress == address) {
        // The flow unit decides whether the instrument reports the flow in ticks (a whole number)
        // or as a float.
        const auto flow = m_registerMap.find(FlowIst);
        if (flow != m_registerMap.end())
            flow->second.castType = value == "1" ? ctUInt32 : ctFloat;
    }
    const auto password = m_registerMap.find(Password);
    drivers::TModbusExchange::TWrite write;
    write.functionCode = 6;
    write.address = address;
    write.count = 1;
    write.castType = castType;
    write.value = value;
    write.waitBefore = kRegisterWriteWaitMs;
    write.waitAfter = kRegisterWriteWaitMs;
    write.sendThrows = throwOnError;
    write.receiveThrows = throwOnError;
    write.secret = password != m_registerMap.end() && password->second.registerAddress == address;
    return noteWriteOf(getOrderIdByAddress(address), [&] { return exchange().write(write); });
}

bool CDeviceDravo3::setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                                      bool throwOnError) {
    // Judged by every named register it reaches, before anything is sent; raised past the failure the
    // write itself turns into false: nothing was sent.
    rawWriteRefused(value, address, castType);
    traceWaiting("write");
    try {
        const std::vector<TRegisterSetMb> reached = registersReachedBy(address, castType);
        const auto reaches = [&](int id) {
            return std::any_of(reached.begin(), reached.end(),
                               [id](const TRegisterSetMb& reg) { return reg.orderId == id; });
        };
        // As the write of each register it reaches: LutSelect a selector write, PidSelect the set in
        // use, a table-bound value an access left astray put back first.
        if (reaches(LutSelect)) {
            noteSelectorWritten();
        } else {
            for (const TRegisterSetMb& reg : reached)
                if (isLutDependent(reg.orderId)) {
                    restoreLutAccessBeforeReading(reg.orderId);
                    break;
                }
        }
        if (reaches(PidSelect))
            notePidSelectWrite();
        // A raw write into a slot's flow table leaves that slot possibly half-written, as a table
        // transfer into it does.
        const auto flowValues = m_registerMap.find(FlowValues);
        if (flowValues != m_registerMap.end()) {
            const int first = address;
            const int end = first + rawWriteCount(castType);
            for (int slot = 0; slot < kSlotCount; ++slot) {
                const int tableFirst = flowValues->second.registerAddress + kSlotSize * slot;
                if (tableFirst < end && first < tableFirst + flowValues->second.registerCount)
                    noteTableGoingInto(slot);
            }
        }
        const auto password = m_registerMap.find(Password);
        drivers::TModbusExchange::TWrite write;
        write.functionCode = 16;
        write.address = address;
        write.count = castRegisterCount(castType);
        write.castType = castType;
        write.value = value;
        write.sendThrows = throwOnError;
        write.receiveThrows = m_slaveAddress == 0 ? false : throwOnError;
        write.secret = password != m_registerMap.end() && password->second.registerAddress == address;
        // A raw write has no pause of its own; one that selects a table gives the instrument the time
        // its copy of the slot takes, as the write of LutSelect does.
        if (reaches(LutSelect))
            write.waitBefore = kTableSwitchWaitMs;
        return noteRawWriteOf(reached, [&] { return exchange().write(write); });
    } catch (...) {
        return false;
    }
}

bool CDeviceDravo3::unlock() {
    return setValueAsInt(Password, drivers::DeviceAccessCode(), true);
}

bool CDeviceDravo3::softReset() {
    return withRecord(*this, "Error" + GetText(481), [&]() -> bool {
        const TRegisterSetMb reg = registerOf(Softreset);
        drivers::TModbusExchange::TWrite write;
        write.functionCode = 16;
        write.address = reg.registerAddress;
        write.count = reg.registerCount;
        write.castType = reg.castType;
        write.value = "1";
        write.waitBefore = kSoftResetWaitMs;
        write.sendThrows = false;
        write.receiveThrows = false;
        return noteWriteOf(Softreset, [&] { return exchange().write(write); });
    });
}

bool CDeviceDravo3::changeModbusAddress(int address) {
    return drivers::MoveToConfirmedAddress(*this, m_serialNumber, address);
}

void CDeviceDravo3::saveSettings() {
    drivers::SaveInstrumentSection(*this, m_serialNumber, [this] { return m_softwareVersion; });
}

// ---------------------------------------------------------------- lookup tables

TLutRecord CDeviceDravo3::readLUT(int tableOrderId, int tableIndex) {
    return withLutRecord(*this, [&]() -> TLutRecord {
        const int slot = tableIndex == 0 ? m_activeLutIndex : tableIndex;
        TLutRecord record;
        if (tableOrderId == LookupTicks) {
            // The ticks axis is fixed in this generation; the instrument holds no copy of it.
            for (int i = 0; i < TLutRecord::kValueCount; ++i)
                record.values[static_cast<std::size_t>(i)] = 256.0f * static_cast<float>(i - 127);
        } else if (isTableText(tableOrderId)) {
            const TRegisterSetMb reg = registerOf(FlowValues);
            for (int f = 0; f < kLutFrames; ++f) {
                drivers::TModbusExchange::TRead read;
                read.address = static_cast<std::uint16_t>(reg.registerAddress + kSlotSize * slot +
                                                          kLutFrameRegisters * f);
                read.count = kLutFrameRegisters;
                read.castType = ctFloatList;
                read.waitBefore = kLutFrameWaitMs;
                // Raised when unusable: a frame that did not arrive must never read as zeros.
                read.throwOnError = true;
                const std::vector<std::string> texts = *exchange().read(read);
                for (int k = 0; k < kLutFrameValues; ++k) {
                    float value = 0.0f;
                    try {
                        if (static_cast<std::size_t>(k) < texts.size())
                            value = TextToFloat(texts[static_cast<std::size_t>(k)]);
                    } catch (...) {
                        value = 0.0f;
                    }
                    record.values[static_cast<std::size_t>(kLutFrameValues * f + k)] = value;
                }
            }
            // Values 129 to 255 have no place in the instrument; they stay 0.
        } else {
            throw CExceptions(GetText(492), ClassNameOf(*this), EXC_WHERE, 0);
        }
        record.layout = kLutLayout;
        return record;
    });
}

void CDeviceDravo3::receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) {
    // Its failure reaches the caller as the write's own, without the table's record.
    unlock();
    withLutRecord(*this, [&] {
        const int slot = tableIndex == 0 ? m_activeLutIndex : tableIndex;
        if (tableOrderId == LookupTicks)
            return;
        if (!isTableText(tableOrderId))
            throw CExceptions(GetText(498), ClassNameOf(*this), EXC_WHERE, 0);
        const TRegisterSetMb reg = registerOf(FlowValues);
        for (int f = 0; f < kLutFrames; ++f) {
            noteTableGoingInto(slot);
            drivers::TModbusExchange::TWrite write;
            write.functionCode = 16;
            write.address =
                static_cast<std::uint16_t>(reg.registerAddress + kSlotSize * slot + kLutFrameRegisters * f);
            write.count = kLutFrameRegisters;
            write.castType = ctFloatList;
            for (int k = 0; k < kLutFrameValues; ++k)
                write.values.push_back(
                    FloatToStr(record.values[static_cast<std::size_t>(kLutFrameValues * f + k)]));
            write.waitBefore = kLutFrameWaitMs;
            // Frames already written stay written; nothing is retried or rolled back.
            if (!noteWriteOf(FlowValues, [&] { return exchange().write(write); }))
                throw CExceptions(GetText(497), ClassNameOf(*this), EXC_WHERE, 8);
        }
    });
}

void CDeviceDravo3::receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) {
    TLutRecord record;
    std::string rest = values;
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        const std::size_t end = rest.find(';');
        // The last number is often written without its ";": it is a value all the same.
        std::string field = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        if (field == "NAN" || field == "-NaN" || field.empty())
            field = "0";
        record.values[i] = TextToFloat(field);
    }
    record.layout = kLutLayout;
    receiveLUT(tableOrderId, record, tableIndex);
}
