#include "drivers/CDeviceTrelvan2.h"

#include "comm/CProtocolTrelvan.h"
#include "comm/CSerialTrelvan.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "foundation/WaitAndAverage.h"
#include "platform/Trace.h"
#include "foundation/IMainWindowServices.h"

#include <array>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// The instrument needs a pause before each parameter read and after each cache store of a write.
constexpr std::uint32_t kParameterWaitMs = 40;
// After mode 1 and after the bulk read the instrument settles before the next line.
constexpr std::uint32_t kSettleMs = 500;

constexpr const char* kImageLastAddress = "130E";
// What a whole-set write leaves in the cache: not a value.
constexpr const char* kInvalidated = "-999999";

// The image: eight tables of 0x200 bytes from 0, parameters up to 1043, the checksum at 1044.
constexpr std::size_t kTableBytes = 0x200;
constexpr int kChecksumAddress = 0x1044;
constexpr const char* kChecksumAddressText = "1044";
constexpr const char* kTablesLastAddressText = "0FFF";
// Point 255 of each table is the instrument's own; the table writer leaves it alone.
constexpr int kTablePointsWritten = 255;
constexpr int kImageChecksumId = 241;

constexpr int kFirstTable = 229;
constexpr int kLastTable = 236;

// Read on every request, never answered from the cache.
constexpr std::array kAlwaysRead{18, 19, 20, 21, 25, 31, 32, 34, 41, 70, 91, 92, 169};
// Written nowhere and cached nowhere: live values, commands and what this series does not have.
constexpr std::array kNotWritten{16, 18, 19, 20, 21, 25, 41, 64, 65, 70, 71, 87, 91, 92, 94, 169, 53, 54};

template <class Ids> bool contains(const Ids& ids, int id) {
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

CSerialTrelvan& trelvanPort(CInterface* port) {
    auto* trelvan = dynamic_cast<CSerialTrelvan*>(port);
    if (!trelvan)
        throw std::runtime_error("Error while initiating Interface");
    return *trelvan;
}

// Nothing of a value is left in an empty text or the invalidation mark.
bool holdsNoValue(const std::string& text) {
    return text.empty() || text == kInvalidated;
}

} // namespace

CDeviceTrelvan2::CDeviceTrelvan2(int slaveAddress, const CInterfaceSettings& settings, bool /*unused*/)
    : CDeviceNew(slaveAddress, settings), m_commands(trelvanPort(m_interface.get())) {
    m_interface->getComMonitor()->SetVisible(true);
    m_slaveAddress = slaveAddress;

    bool ok = m_commands.sendSetInterface();
    m_softwareVersion = kDefaultVersion;
    loadRegisterSet(m_softwareVersion);
    if (!ok)
        ok = m_commands.sendSetInterface();
    if (!ok) {
        // Nothing answers as a second-series instrument: a device without a serial number, which the
        // container does not list. The monitor stays up to show what went over the line.
        m_serialNumber.clear();
        m_docParamDump->setValue("", SerialNumber);
        m_modeOn = false;
        return;
    }

    m_modeOn = setMode(1);
    WaitMs(kSettleMs, false);
    m_trelvanProtocol = std::make_unique<CProtocolTrelvan>();
    m_protocol = m_trelvanProtocol.get();
    m_commands.setProtocol(m_trelvanProtocol.get());

    m_memoryMap = defaultMemoryMap();

    m_flowUnitCode = static_cast<std::int16_t>(getValueAsInt(99, true));
    m_flowExponent = static_cast<std::int16_t>(getValueAsInt(100, true));
    m_flowDivisor = static_cast<std::int16_t>(getValueAsInt(98, true));

    // A serial number that cannot be read counts as "0": the device is then not listed.
    const auto readSerial = [this] {
        try {
            return getValueAsString(SerialNumber, true);
        } catch (const CExceptions& e) {
            if (!e.getFirst().isLineFault())
                throw;
            return std::string("0");
        }
    };
    m_serialNumber = readSerial();
    if (m_serialNumber == "0" || m_serialNumber.empty())
        m_serialNumber = readSerial();
    if (m_serialNumber == "0" || m_serialNumber.empty() || (m_flowExponent == 0 && m_flowDivisor == 0))
        return;

    m_docParamDump->setValue(std::to_string(static_cast<std::uint16_t>(m_flowUnitCode)), 99);
    m_docParamDump->setValue(std::to_string(static_cast<std::uint16_t>(m_flowExponent)), 100);
    m_docParamDump->setValue(std::to_string(static_cast<std::uint16_t>(m_flowDivisor)), 98);

    loadMemoryMap();

    m_deviceType = kDeviceType;
    setValueAsInt(30, 0, true);
    m_commands.resetTicksFailCount();
    m_interface->getComMonitor()->SetVisible(false);
}

CDeviceTrelvan2::~CDeviceTrelvan2() {
    if (m_modeOn) {
        // A destructor cannot report: an instrument that is gone by now stays in mode 1.
        try {
            setMode(2);
        } catch (...) {
            platform::trace("CDeviceTrelvan2: the instrument could not be switched to mode 2");
        }
    }
    m_protocol = nullptr;
    m_trelvanProtocol.reset();
    m_memoryMap.clear();
}

std::vector<TTrelvanMem> CDeviceTrelvan2::defaultMemoryMap() {
    const auto entry = [](int orderId, int castType, int address) {
        return TTrelvanMem(static_cast<enumOrderID>(orderId), static_cast<enumCastType>(castType), address);
    };
    return {
        entry(98, 2, 0x102B),  entry(31, 8, 0x1200),  entry(32, 8, 0x1208),  entry(21, 8, 0x121C),
        entry(99, 2, 0x1023),  entry(29, 1, 0x1218),  entry(34, 8, 0x1210),  entry(17, 4, 0x1000),
        entry(100, 2, 0x1022), entry(229, 7, 0x0000), entry(230, 7, 0x0200), entry(231, 7, 0x0400),
        entry(232, 7, 0x0600), entry(233, 7, 0x0800), entry(234, 7, 0x0A00), entry(235, 7, 0x0C00),
        entry(236, 7, 0x0E00), entry(237, 3, 0x1024), entry(238, 6, 0x1028), entry(239, 3, 0x1008),
        entry(240, 4, 0x100A), entry(241, 3, 0x1044), entry(242, 2, 0x100F), entry(210, 2, 0x1301),
        entry(26, 4, 0x1304),  entry(608, 6, 0x1026), entry(609, 2, 0x102A), entry(610, 2, 0x102C),
        entry(611, 2, 0x1021),
    };
}

// ---------------------------------------------------------------- operations this series lacks

int CDeviceTrelvan2::setModbusAddress(int) {
    throw std::runtime_error(kNotImplemented);
}

bool CDeviceTrelvan2::changeModbusAddress(int) {
    throw std::runtime_error(kNotImplemented);
}

void CDeviceTrelvan2::showMultiSample() {
    throw std::runtime_error(kNotImplemented);
}

bool CDeviceTrelvan2::softReset() {
    throw std::runtime_error(kNotImplemented);
}

void CDeviceTrelvan2::unimplementedOperation() {
    throw std::runtime_error(kNotImplemented);
}

void CDeviceTrelvan2::receiveLUT(int, const TLutRecord&, int) {
    throw std::runtime_error(kNotForTrelvan);
}

void CDeviceTrelvan2::receiveLUTFromText(int, const std::string&, int) {
    throw std::runtime_error(kNotForTrelvan);
}

bool CDeviceTrelvan2::isFunctionAvailable(int) {
    return false;
}

bool CDeviceTrelvan2::setValueAtAddress(const std::string&, std::uint16_t, int, bool) {
    return false;
}

std::string CDeviceTrelvan2::getValueAtAddress(std::uint16_t, int, bool) {
    return {};
}

std::vector<std::string> CDeviceTrelvan2::getValueList(int, bool) {
    return {};
}

bool CDeviceTrelvan2::writeValue(int, const std::string&, bool) {
    return false;
}

bool CDeviceTrelvan2::writeRegister(const std::string&, std::uint16_t, int, bool) {
    return false;
}

bool CDeviceTrelvan2::reservedOperation() {
    return false;
}

// ---------------------------------------------------------------- command layer

bool CDeviceTrelvan2::setMode(int mode) {
    return m_commands.setMode(mode);
}

bool CDeviceTrelvan2::readEeprom(std::uint8_t* image, const std::string& lastAddress) {
    return m_commands.readEeprom(image, lastAddress);
}

bool CDeviceTrelvan2::writeEeprom(std::uint8_t* image, const std::string& lastAddress) {
    try {
        return m_commands.writeEeprom(image, lastAddress);
    } catch (...) {
        // A stream cut part-way may have left any of its bytes in the instrument, or none.
        forgetImageValues(lastAddress);
        throw;
    }
}

void CDeviceTrelvan2::forgetImageValues(const std::string& lastAddress) {
    if (!m_docParamDump)
        return;
    int last = CTrelvanCommands::kImageSize - 1;
    try {
        last = HexTextToInt(lastAddress);
    } catch (...) {
        // Not known how far it went: the whole image.
    }
    for (const auto& [orderId, reg] : m_registerMap) {
        // The second series' register addresses are image bytes, two to a register.
        if (reg.registerAddress > last)
            continue;
        try {
            m_docParamDump->setValue("", orderId);
        } catch (...) {
            platform::trace("CDeviceTrelvan2::forgetImageValues: no cache entry for " +
                            std::to_string(orderId));
        }
    }
}

// ---------------------------------------------------------------- lookup tables

std::uint16_t CDeviceTrelvan2::imageChecksum(const std::uint8_t* image) {
    unsigned sum = 1;
    for (int address = 0; address < kChecksumAddress; ++address)
        sum += image[address];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void CDeviceTrelvan2::writeLookupTables(const std::array<const TLutRecord*, 8>& tables) {
    // Every value is looked at before the first line: one that cannot be two bytes would go out as
    // other bytes and leave a corrupted table in the instrument.
    for (std::size_t k = 0; k < tables.size(); ++k) {
        if (!tables[k])
            throw CExceptions(GetText(498) + " (table " + std::to_string(k) + " missing)", "CDeviceTrelvan2",
                              EXC_WHERE, 0);
        for (int p = 0; p < kTablePointsWritten; ++p) {
            const float value = tables[k]->values[static_cast<std::size_t>(p)];
            const double whole = std::trunc(static_cast<double>(value));
            if (!std::isfinite(whole) || whole < -32768.0 || whole > 32767.0)
                throw CExceptions(GetText(498) + " (table " + std::to_string(k) + ", " + std::to_string(p) +
                                      ": " + FloatToStr(value) + ")",
                                  "CDeviceTrelvan2", EXC_WHERE, 0);
        }
    }
    if (!m_trelvanProtocol)
        throw CExceptions("CDeviceTrelvan2::writeLookupTables: the instrument has no value protocol",
                          "CDeviceTrelvan2", EXC_WHERE, 0);

    // Read, stream and checksum belong together: no other line may come between them.
    std::lock_guard lock(m_interface->transactionLock());
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0);
    // A bulk read cut short raises, so neither point 255 nor the checksum is ever built from zeros.
    readEeprom(image.data(), kChecksumAddressText);
    WaitMs(kSettleMs, false);
    for (int p = 0; p < kTablePointsWritten; ++p)
        for (std::size_t k = 0; k < tables.size(); ++k)
            m_trelvanProtocol->writeValue(FloatToStr(tables[k]->values[static_cast<std::size_t>(p)]),
                                          &image[k * kTableBytes + 2 * static_cast<std::size_t>(p)], ctInt16,
                                          2);
    writeEeprom(image.data(), kTablesLastAddressText);
    // Tables without their checksum are cut as well: the instrument may hold the new ones.
    bool checksumWritten = false;
    try {
        checksumWritten = setValueAsInt(kImageChecksumId, imageChecksum(image.data()), true);
    } catch (...) {
        forgetImageValues(kTablesLastAddressText);
        throw;
    }
    if (!checksumWritten)
        forgetImageValues(kTablesLastAddressText);
}

// ---------------------------------------------------------------- reading

TRegisterSetMb CDeviceTrelvan2::registerOf(int orderId) const {
    const auto it = m_registerMap.find(static_cast<enumOrderID>(orderId));
    return it == m_registerMap.end() ? TRegisterSetMb{} : it->second;
}

std::string CDeviceTrelvan2::cachedValue(int orderId) const {
    return m_docParamDump ? m_docParamDump->getValue(orderId) : std::string();
}

std::string CDeviceTrelvan2::getSerialNumber(bool fromDevice) {
    if (!fromDevice)
        return m_serialNumber;
    const TRegisterSetMb reg = registerOf(SerialNumber);
    return m_commands.readEepromBytes(reg.registerAddress, reg.registerCount * 2, reg.castType, false)
        .value_or("");
}

std::string CDeviceTrelvan2::getValueAsString(int orderId, bool throwOnError) {
    if (orderId == 16 || orderId == 64 || orderId == 65)
        return "-1";

    if (orderId == kFirstTable) {
        // The tables come with the whole image. A line lost in its read leaves no table at all, and
        // that is said: points never read are no points of value 0.
        try {
            loadMemoryMap();
        } catch (int) {
            throw;
        } catch (CExceptions& e) {
            if (!throwOnError)
                return {};
            e.AddException(GetText(481), ClassNameOf(*this), EXC_WHERE, 0);
            throw CExceptions(e);
        } catch (const std::exception& e) {
            if (!throwOnError)
                return {};
            throw CExceptions(GetText(481) + e.what(), ClassNameOf(*this), EXC_WHERE, 0);
        }
    }

    std::string value;
    try {
        if (contains(kAlwaysRead, orderId)) {
        } else if (orderId == 71) {
            orderId = 242;
        } else if (orderId == SerialNumber || (orderId >= kFirstTable && orderId <= kLastTable)) {
            value = cachedValue(orderId);
        } else {
            value = cachedValue(orderId);
            if (value == "0")
                value.clear();
        }
    } catch (...) {
        value.clear();
    }
    if (!holdsNoValue(value))
        return value;

    WaitMs(kParameterWaitMs, false);
    std::optional<std::string> read;
    try {
        read = readFromDevice(orderId, throwOnError);
    } catch (int) {
        throw;
    } catch (CExceptions& e) {
        e.AddException(GetText(481), ClassNameOf(*this), EXC_WHERE, 0);
        throw CExceptions(e);
    } catch (const std::exception& e) {
        throw CExceptions(GetText(481) + e.what(), ClassNameOf(*this), EXC_WHERE, 0);
    }
    // An unusable reply is no value: it is not cached.
    if (!read)
        return {};
    m_docParamDump->setValue(*read, orderId);
    return *read;
}

std::string CDeviceTrelvan2::getValueFromDevice(int orderId) {
    if (m_docParamDump) {
        try {
            // The entry the read fills: parameter 71 is kept under 242.
            m_docParamDump->setValue("", orderId == 71 ? 242 : orderId);
        } catch (...) {
            // No entry for the id: the read below asks the instrument all the same.
        }
    }
    return getValueAsString(orderId, true);
}

std::optional<std::string> CDeviceTrelvan2::readFromDevice(int orderId, bool throwOnError) {
    const TRegisterSetMb reg = registerOf(orderId);
    switch (orderId) {
    case 98:
    case 99:
    case 100:
        return m_commands.readEepromBytes(reg.registerAddress, reg.registerCount, reg.castType, throwOnError);
    case 20:
        return flowFromTicks(throwOnError);
    case 21:
        return getFlowUnitText();
    case 72:
        return "50";
    case 87:
        return "1";
    default:
        if (orderId >= kFirstTable && orderId <= kLastTable)
            return std::string();
        return m_commands.readEepromBytes(reg.registerAddress, reg.registerCount * 2, reg.castType,
                                          throwOnError);
    }
}

std::optional<std::string> CDeviceTrelvan2::flowFromTicks(bool throwOnError) {
    std::string ticks;
    try {
        ticks = m_commands.readFlowTicks();
    } catch (int) {
        throw;
    } catch (...) {
        // No tick count is no flow: a line that failed must never read as 0.
        if (throwOnError)
            throw;
        return std::nullopt;
    }
    const std::int32_t zeroCut = TextToInt(getValueAsString(238, true));
    const float t = TextToFloat(ticks);
    if (m_flowDivisor == 0)
        throw std::domain_error(" (flow divisor 0)");
    const auto quotient = [&] {
        return static_cast<float>(static_cast<double>(TextToInt(ticks)) / m_flowDivisor /
                                  std::pow(10.0, m_flowExponent));
    };
    float flow = 0.0f;
    if (t >= 0)
        flow = static_cast<float>(zeroCut) > t ? 0.0f : quotient();
    else
        flow = static_cast<float>(zeroCut) >= t ? quotient() : 0.0f;
    return formatFlow(flow);
}

std::string CDeviceTrelvan2::formatFlow(float flow) {
    const std::string fixed = FloatToStrF(flow, TFloatFormat::Fixed, 7, 3);
    if (fixed.find_first_of("Ee") != std::string::npos)
        return fixed;
    const char separator = DecimalSeparator() == '.' ? ',' : '.';
    std::size_t digitsEnd = fixed.find(DecimalSeparator());
    if (digitsEnd == std::string::npos)
        digitsEnd = fixed.size();
    const std::size_t digitsStart = fixed[0] == '-' ? 1 : 0;
    std::string grouped = fixed.substr(0, digitsStart);
    for (std::size_t i = digitsStart; i < digitsEnd; ++i) {
        grouped.push_back(fixed[i]);
        const std::size_t left = digitsEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            grouped.push_back(separator);
    }
    return grouped + fixed.substr(digitsEnd);
}

std::string CDeviceTrelvan2::flowUnitText(int code) {
    static const std::array<const char*, 10> units{"keine", "ml/min", "l/min", "l/h", "m3/h",
                                                   "ccm",   "m3/min", "g/min", "g/h", "kg/h"};
    return code >= 0 && code < static_cast<int>(units.size()) ? units[static_cast<std::size_t>(code)]
                                                              : "keine";
}

int CDeviceTrelvan2::getValueAsInt(int orderId, bool throwOnError) {
    return TextToInt(getValueAsString(orderId, throwOnError));
}

double CDeviceTrelvan2::getValueAsFloat(int orderId, bool throwOnError) {
    std::string text = getValueAsString(orderId, throwOnError);
    if (orderId == FlowIst) {
        // The flow's thousands separators are for the eye; the number is read without them.
        const char separator = DecimalSeparator() == '.' ? ',' : '.';
        std::erase(text, separator);
    }
    return TextToFloat(text);
}

void CDeviceTrelvan2::loadMemoryMap() {
    std::vector<std::uint8_t> image(CTrelvanCommands::kImageSize, 0);
    readEeprom(image.data(), kImageLastAddress);
    WaitMs(kSettleMs, false);
    for (const TTrelvanMem& entry : m_memoryMap) {
        const std::string text =
            m_trelvanProtocol->readValue(image.data() + entry.eepromAddress, entry.castType, 0);
        if (entry.orderId != SerialNumber && entry.orderId != 98 && entry.orderId != 99 &&
            entry.orderId != 100)
            m_docParamDump->setValue(text, entry.orderId);
    }
}

TLutRecord CDeviceTrelvan2::readLUT(int tableOrderId, int /*tableIndex*/) {
    TLutRecord record;
    record.layout = kDeviceType;
    if (tableOrderId == 55) {
        for (int i = 0; i < TLutRecord::kValueCount; ++i)
            record.values[static_cast<std::size_t>(i)] = static_cast<float>((i - 127) * 256);
        return record;
    }
    if (tableOrderId == 56)
        tableOrderId = 231;
    else if (tableOrderId == 57)
        tableOrderId = 235;
    const std::string text = getValueAsString(tableOrderId, true);
    std::size_t start = 0;
    for (int i = 0; i < TLutRecord::kValueCount; ++i) {
        std::string item;
        if (start < text.size()) {
            std::size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            item = text.substr(start, end - start);
            start = end + 1;
        } else {
            start = text.size() + 1;
        }
        // A point the instrument never sent is a table not read, not a number to convert.
        if (item.empty()) {
            CExceptions e("Table " + std::to_string(tableOrderId) + ": point " + std::to_string(i) +
                              " was not read from the instrument",
                          ClassNameOf(*this), EXC_WHERE, 2);
            e.front().setLineFault(true);
            throw e;
        }
        record.values[static_cast<std::size_t>(i)] = TextToFloat(item);
    }
    return record;
}

// ---------------------------------------------------------------- writing

bool CDeviceTrelvan2::setValue(int orderId, const std::string& value, bool throwOnError) {
    if (contains(kNotWritten, orderId))
        return true;
    const std::string previous = cachedValue(orderId);
    try {
        m_docParamDump->setValue(value, orderId);
    } catch (...) {
        platform::trace("Error in CDeviceTrelvan2::setValue -> m_docParamDump->setValue");
    }
    WaitMs(kParameterWaitMs, false);

    if (orderId == 30) {
        // How the live flow is formatted: whole ticks (4) or a float (1).
        const auto flow = m_registerMap.find(FlowIst);
        if (flow != m_registerMap.end())
            flow->second.castType = value == "1" ? ctUInt32 : ctFloat;
        return true;
    }

    const TRegisterSetMb reg = registerOf(orderId);
    // A refused or unsent write puts the text before back; one sent without a valid reply leaves the
    // entry empty (noteWriteOf): the instrument may hold either.
    TWriteOutcome outcome = TWriteOutcome::NotSent;
    const auto restore = [&] {
        if (outcome != TWriteOutcome::Unconfirmed)
            m_docParamDump->setValue(previous, orderId);
    };
    bool written = false;
    try {
        written = noteWriteOf(
            orderId,
            [&] {
                return m_commands.writeEepromBytes(reg.registerAddress, value, reg.registerCount * 2,
                                                   reg.castType, throwOnError);
            },
            &outcome);
    } catch (...) {
        restore();
        throw;
    }
    if (!written)
        restore();
    return written;
}

bool CDeviceTrelvan2::setValueAsInt(int orderId, int value, bool throwOnError) {
    return setValue(orderId, std::to_string(value), throwOnError);
}

bool CDeviceTrelvan2::setValueAsFloat(int orderId, double value, bool throwOnError) {
    return setValue(orderId, FloatToStr(value), throwOnError);
}

// ---------------------------------------------------------------- settings

std::string CDeviceTrelvan2::deviceSection() const {
    return "Device" + m_serialNumber;
}

void CDeviceTrelvan2::saveSettings() {
    CDeviceNew::saveSettings();
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    platform::IniFile& store = window->settingsStore();
    const std::string section = deviceSection();
    const CInterfaceSettings* settings = getInterfaceSettings();
    store.writeString(section, "interfaceName", settings ? settings->getPortName() : std::string());
    store.writeString(section, "SoftwareVersion", m_softwareVersion);
    store.writeString(section, "DeviceType", std::to_string(m_deviceType));
    store.writeString(section, "ModbusAddress", std::to_string(m_slaveAddress));
    store.writeString(section, "DeviceIsOn", m_deviceIsOn ? "1" : "0");
    store.flush();
}

void CDeviceTrelvan2::deleteSettings() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    platform::IniFile& store = window->settingsStore();
    if (store.sectionExists(deviceSection()))
        store.eraseSection(deviceSection());
}
