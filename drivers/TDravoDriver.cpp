#include "drivers/TDravoDriver.h"

#include "comm/CModbus.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DeviceAccessCode.h"
#include "drivers/DriverIdSets.h"
#include "drivers/DriverWait.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Trace.h"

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

// Bits of FunctionsSelected (45) by function kind; kind 2 marks a controller.
int functionBit(int kind) {
    switch (kind) {
    case 2:
        return 0x01;
    case 3:
        return 0x10;
    case 4:
        return 0x20;
    case 5:
        return 0x02;
    case 6:
        return 0x04;
    case 7:
        return 0x08;
    case 8:
        return 0x40;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------- construction

template <class Device> void TDravoDriver<Device>::construct(Device& d, int slaveAddress, bool offline) {
    const TDravoGeneration& g = generation();
    d.m_slaveAddress = slaveAddress;
    d.m_protocol = new CModbus(&d);
    d.m_deviceType = g.deviceType;
    try {
        d.m_softwareVersion = std::string(g.defaultVersion);
        d.loadRegisterSet(d.m_softwareVersion);
        if (offline || slaveAddress == 0)
            return;
        // The held version text stays the generation's default; only the register map follows what
        // the instrument reports (generation 6 saves the reported text, see saveSettings).
        const std::string reported = d.formatVersion(d.getValueAsInt(SoftwareVersion, true));
        if (reported != d.m_softwareVersion)
            d.loadRegisterSet(reported);
    } catch (...) {
        // The destructor of a driver whose constructor fails does not run.
        destroy(d);
        throw;
    }
}

template <class Device> void TDravoDriver<Device>::destroy(Device& d) {
    delete d.m_protocol;
    d.m_protocol = nullptr;
}

// ---------------------------------------------------------------- helpers

template <class Device> std::string TDravoDriver<Device>::contextText(const Device& d) {
    return GetText(494) + d.m_serialNumber + GetText(495) + std::to_string(d.m_slaveAddress) + GetText(496);
}

template <class Device>
template <class Result>
Result TDravoDriver<Device>::withContext(Device& d, const std::string& context,
                                         const std::function<Result()>& step) {
    const std::string className = ClassNameOf(d);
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

template <class Device> TRegisterSetMb TDravoDriver<Device>::registerOf(const Device& d, int orderId) {
    const auto it = d.m_registerMap.find(static_cast<enumOrderID>(orderId));
    if (it == d.m_registerMap.end())
        throw CExceptions("Parameter " + std::to_string(orderId) +
                              " is not in the register map of firmware " + d.m_softwareVersion,
                          ClassNameOf(d), std::string(generation().className), __LINE__, 0);
    return it->second;
}

template <class Device> int TDravoDriver<Device>::castRegisterCount(const Device& d, int castType) {
    const auto it = d.m_castTypes.find(static_cast<enumCastType>(castType));
    return it == d.m_castTypes.end() ? 0 : it->second.registerCount;
}

template <class Device> TModbusExchange TDravoDriver<Device>::exchange(Device& d) {
    return TModbusExchange(d.m_interface.get(), d.m_protocol, d.m_slaveAddress, ClassNameOf(d),
                           std::string(generation().className));
}

template <class Device>
std::optional<std::vector<std::string>> TDravoDriver<Device>::readRegisters(Device& d, std::uint16_t address,
                                                                            int count, int castType,
                                                                            bool throwOnError) {
    TModbusExchange::TRead read;
    read.address = address;
    read.count = count;
    read.castType = castType;
    read.waitBefore = TDravoWaits::kReadWaitMs;
    read.waitAfter = TDravoWaits::kReadWaitMs;
    read.throwOnError = throwOnError;
    return exchange(d).read(read);
}

template <class Device> bool TDravoDriver<Device>::writeExchange(Device& d, const TWrite& write) {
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
    return exchange(d).write(request);
}

template <class Device> std::string TDravoDriver<Device>::cachedText(const Device& d, int orderId) {
    if (!d.m_docParamDump)
        return {};
    try {
        return d.m_docParamDump->getValue(orderId);
    } catch (...) {
        return {};
    }
}

template <class Device>
void TDravoDriver<Device>::storeRead(Device& d, int orderId, const std::string& value) {
    if (orderId == SerialNumber)
        d.m_serialNumber = value;
    if (d.m_docParamDump)
        d.m_docParamDump->setValue(value, orderId);
}

template <class Device> void TDravoDriver<Device>::switchFlowRegister(Device& d, const std::string& value) {
    // Parameter 30 makes the instrument report the flow in ticks (unsigned 32-bit) instead of a float;
    // the live record decodes the flow by this register's cast type too.
    const auto it = d.m_registerMap.find(FlowIst);
    if (it != d.m_registerMap.end())
        it->second.castType = value == "1" ? ctUInt32 : ctFloat;
}

template <class Device> bool TDravoDriver<Device>::isPasswordAddress(const Device& d, std::uint16_t address) {
    const auto it = d.m_registerMap.find(Password);
    return it != d.m_registerMap.end() && it->second.registerAddress == address;
}

// ---------------------------------------------------------------- reads

template <class Device>
std::string TDravoDriver<Device>::getValueAsString(Device& d, int orderId, bool throwOnError) {
    return withContext<std::string>(d, contextText(d), [&]() -> std::string {
        const TRegisterSetMb reg = registerOf(d, orderId);
        if (!containsId(generation().alwaysRead, orderId)) {
            const std::string cached = cachedText(d, orderId);
            if (!cached.empty() && cached != kInvalidated)
                return cached;
        }
        const auto texts =
            readRegisters(d, reg.registerAddress, reg.registerCount, reg.castType, throwOnError);
        if (!texts)
            return "0"; // what an empty reply reads as; not cached, so the next read asks again
        const std::string value = texts->empty() ? std::string() : texts->front();
        storeRead(d, orderId, value);
        return value;
    });
}

template <class Device> std::string TDravoDriver<Device>::getValueFromDevice(Device& d, int orderId) {
    return withContext<std::string>(d, contextText(d), [&]() -> std::string {
        const TRegisterSetMb reg = registerOf(d, orderId);
        const auto texts = readRegisters(d, reg.registerAddress, reg.registerCount, reg.castType, true);
        const std::string value = texts->empty() ? std::string() : texts->front();
        storeRead(d, orderId, value);
        return value;
    });
}

template <class Device>
std::vector<std::string> TDravoDriver<Device>::getValueList(Device& d, int orderId, bool throwOnError) {
    return withContext<std::vector<std::string>>(d, contextText(d), [&]() -> std::vector<std::string> {
        const TRegisterSetMb reg = registerOf(d, orderId);
        auto texts = readRegisters(d, reg.registerAddress, reg.registerCount, reg.castType, throwOnError);
        return texts ? std::move(*texts) : std::vector<std::string>{"0"};
    });
}

template <class Device>
std::string TDravoDriver<Device>::getValueAtAddress(Device& d, std::uint16_t address, int castType,
                                                    bool throwOnError) {
    return withContext<std::string>(d, contextText(d), [&]() -> std::string {
        const auto texts = readRegisters(d, address, castRegisterCount(d, castType), castType, throwOnError);
        if (!texts)
            return "0";
        return texts->empty() ? std::string() : texts->front();
    });
}

template <class Device> int TDravoDriver<Device>::getValueAsInt(Device& d, int orderId, bool throwOnError) {
    return TextToInt(d.getValueAsString(orderId, throwOnError));
}

template <class Device>
double TDravoDriver<Device>::getValueAsFloat(Device& d, int orderId, bool throwOnError) {
    return TextToDouble(d.getValueAsString(orderId, throwOnError));
}

template <class Device> bool TDravoDriver<Device>::isFunctionAvailable(Device& d, int kind) {
    // Read first, whatever the kind: callers rely on the exchange (and its failure) either way.
    const int functions = d.getValueAsInt(FunctionsSelected, true);
    if (kind < 2 || kind > generation().lastFunctionKind)
        return false;
    return (functions & functionBit(kind)) != 0;
}

template <class Device> void TDravoDriver<Device>::showMultiSample(Device& d) {
    auto show = [&](int orderId, int heading, const std::string& caption) {
        const std::vector<std::string> fields = d.getValueList(orderId, true);
        std::string text = GetText(heading) + "\n";
        for (std::size_t i = 0; i < 9; ++i)
            text += fields.at(i) + "\n";
        Screen().messageBox(text, caption, MsgButtons::Ok, MsgIcon::None);
    };
    show(503, 176, "Multi Sample");
    show(504, 177, GetText(177));
}

// ---------------------------------------------------------------- writes

template <class Device> int TDravoDriver<Device>::getWaitTime(const Device& d, int orderId) {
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
        const auto it = d.m_registerMap.find(static_cast<enumOrderID>(orderId));
        return TDravoWaits::kWaitMsPerRegister * (it == d.m_registerMap.end() ? 0 : it->second.registerCount);
    }
    }
}

template <class Device>
bool TDravoDriver<Device>::setValue(Device& d, int orderId, const std::string& value, bool throwOnError) {
    const TRegisterSetMb reg = registerOf(d, orderId);
    if (orderId == LutAccess || orderId == LutSelect)
        d.clearLutDependentValues();

    // The entry takes the new text before the write so that an equal text costs nothing next time;
    // should the instrument not confirm it, the entry gets its old text back and a retry is sent.
    const bool cached = !containsId(generation().alwaysWritten, orderId);
    std::optional<std::string> previous;
    bool unchanged = false;
    if (cached && d.m_docParamDump) {
        try {
            previous = d.m_docParamDump->getValue(orderId);
            unchanged = d.m_docParamDump->setValue(value, orderId);
        } catch (...) {
            platform::trace("Error in " + std::string(generation().className) +
                            "::setValue -> m_docParamDump->setValue");
            unchanged = false;
        }
    }
    if (unchanged)
        return true;
    auto restore = [&] {
        if (previous && d.m_docParamDump)
            d.m_docParamDump->setValue(*previous, orderId);
    };

    TWrite write;
    write.functionCode = containsId(kSingleRegisterWrites, orderId) ? 6 : 16;
    write.address = reg.registerAddress;
    write.count = reg.registerCount;
    write.castType = reg.castType;
    write.values = {value};
    write.waitMs = static_cast<unsigned>(getWaitTime(d, orderId));
    write.sendThrows = throwOnError;
    // Nobody answers a broadcast.
    write.receiveThrows = d.m_slaveAddress == 0 ? false : throwOnError;
    write.secret = orderId == Password;
    bool confirmed = false;
    try {
        confirmed = writeExchange(d, write);
    } catch (...) {
        restore();
        throw;
    }
    if (!confirmed)
        restore();
    if (orderId == 30)
        switchFlowRegister(d, value);
    return confirmed;
}

template <class Device>
bool TDravoDriver<Device>::setValueAsInt(Device& d, int orderId, std::int32_t value, bool throwOnError) {
    return d.setValue(orderId, std::to_string(value), throwOnError);
}

template <class Device>
bool TDravoDriver<Device>::setValueAsFloat(Device& d, int orderId, double value, bool throwOnError) {
    return d.setValue(orderId, FloatToStr(value), throwOnError);
}

template <class Device>
bool TDravoDriver<Device>::writeValue(Device& d, int orderId, const std::string& value) {
    const TRegisterSetMb reg = registerOf(d, orderId);
    return d.writeRegister(value, reg.registerAddress, reg.castType, false);
}

template <class Device>
bool TDravoDriver<Device>::writeRegister(Device& d, const std::string& value, std::uint16_t address,
                                         int castType, bool throwOnError) {
    const auto flowUnit = d.m_registerMap.find(static_cast<enumOrderID>(30));
    if (flowUnit != d.m_registerMap.end() && flowUnit->second.registerAddress == address)
        switchFlowRegister(d, value);
    TWrite write;
    write.functionCode = 6;
    write.address = address;
    write.count = 1;
    write.castType = castType;
    write.values = {value};
    write.waitMs = TDravoWaits::kRegisterWriteWaitMs;
    write.sendThrows = throwOnError;
    write.receiveThrows = throwOnError;
    write.secret = isPasswordAddress(d, address);
    return writeExchange(d, write);
}

template <class Device>
bool TDravoDriver<Device>::setValueAtAddress(Device& d, const std::string& value, std::uint16_t address,
                                             int castType, bool throwOnError) {
    const auto flowUnit = d.m_registerMap.find(static_cast<enumOrderID>(30));
    if (flowUnit != d.m_registerMap.end() && flowUnit->second.registerAddress == address)
        switchFlowRegister(d, value);
    TWrite write;
    write.functionCode = 16;
    write.address = address;
    write.count = castRegisterCount(d, castType);
    write.castType = castType;
    write.values = {value};
    write.waitMs = TDravoWaits::kRegisterWriteWaitMs;
    write.sendThrows = throwOnError;
    write.receiveThrows = d.m_slaveAddress == 0 ? false : throwOnError;
    write.secret = isPasswordAddress(d, address);
    return writeExchange(d, write);
}

template <class Device> bool TDravoDriver<Device>::unlock(Device& d) {
    return d.setValueAsInt(Password, DeviceAccessCode(), true);
}

template <class Device> bool TDravoDriver<Device>::softReset(Device& d) {
    const TRegisterSetMb reg = registerOf(d, Softreset);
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
    return writeExchange(d, write);
}

template <class Device> bool TDravoDriver<Device>::changeModbusAddress(Device& d, int newAddress) {
    // The echo comes from the old address; only a confirmed move may take driver and list along,
    // or both would lose an instrument that still answers where it was.
    if (!d.writeValue(ModbusAddress, std::to_string(newAddress), true))
        return false;
    d.setModbusAddress(newAddress);
    CDeviceContainer::getInstance()->setDeviceAddress(d.m_serialNumber, newAddress);
    return true;
}

template <class Device> void TDravoDriver<Device>::saveSettings(Device& d) {
    d.CDeviceNew::saveSettings();
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    platform::IniFile& store = window->settingsStore();
    const std::string section = "Device" + d.m_serialNumber;
    const CInterfaceSettings* port = d.getInterfaceSettings();
    store.writeString(section, "interfaceName", port ? port->getPortName() : std::string());
    if (generation().refreshVersionOnSave) {
        // Saved at close, when the instrument may be off already: the held text is still right.
        try {
            d.m_softwareVersion = d.formatVersion(d.getValueAsInt(SoftwareVersion, true));
        } catch (const CExceptions&) {
            platform::trace(std::string(generation().className) + ": SoftwareVersion not read, " +
                            d.m_softwareVersion + " saved");
        } catch (int) {
            platform::trace(std::string(generation().className) + ": SoftwareVersion not read, " +
                            d.m_softwareVersion + " saved");
        }
    }
    store.writeString(section, "SoftwareVersion", d.m_softwareVersion);
    store.writeString(section, "DeviceType", std::to_string(d.m_deviceType));
    store.writeString(section, "ModbusAddress", std::to_string(d.m_slaveAddress));
    store.writeString(section, "DeviceIsOn", d.m_deviceIsOn ? "1" : "0");
    store.flush();
}

// ---------------------------------------------------------------- lookup tables and PID sets

template <class Device> void TDravoDriver<Device>::syncLutSelect(Device& d) {
    const std::string selected = d.getValueAsString(LutSelect, true);
    d.writeValue(LutAccess, selected, false);
}

template <class Device> void TDravoDriver<Device>::selectTable(Device& d, int tableIndex) {
    if (tableIndex != 0)
        d.setValueAsInt(LutAccess, tableIndex, true);
    else
        d.syncLutSelect();
}

template <class Device>
void TDravoDriver<Device>::checkTableValues(const Device& d, const TLutRecord& record) {
    // The list form sends each value cut to a whole number in one register; a value beyond 16 bits
    // would arrive as another number and leave a corrupted table, so none of it goes out.
    for (int i = 0; i < TLutRecord::kValueCount; ++i) {
        const float value = record.values[static_cast<std::size_t>(i)];
        const double whole = std::trunc(static_cast<double>(value));
        if (std::isfinite(whole) && whole >= -32768.0 && whole <= 32767.0)
            continue;
        throw CExceptions(GetText(498) + " (" + std::to_string(i) + ": " + FloatToStr(value) + ")",
                          ClassNameOf(d), std::string(generation().className), __LINE__, 0);
    }
}

template <class Device>
TLutRecord TDravoDriver<Device>::readLUT(Device& d, int tableOrderId, int tableIndex) {
    return withContext<TLutRecord>(d, GetText(493), [&]() -> TLutRecord {
        selectTable(d, tableIndex);
        if (!isTableId(tableOrderId))
            throw CExceptions(GetText(492), ClassNameOf(d), std::string(generation().className), __LINE__, 0);
        const TRegisterSetMb reg = registerOf(d, tableOrderId);
        TLutRecord record;
        for (int block = 0; block < kLutBlocks; ++block) {
            const auto address = static_cast<std::uint16_t>(reg.registerAddress + kLutBlockSize * block);
            // Raised when unusable: a block that did not arrive must never read as zeros.
            const auto texts = readRegisters(d, address, kLutBlockSize, ctInt16List, true);
            for (int i = 0; i < kLutBlockSize; ++i)
                record.values[static_cast<std::size_t>(kLutBlockSize * block + i)] =
                    static_cast<float>(TextToInt(texts->at(static_cast<std::size_t>(i))));
        }
        record.layout = kLutLayout;
        return record;
    });
}

template <class Device>
void TDravoDriver<Device>::receiveLUT(Device& d, int tableOrderId, const TLutRecord& record, int tableIndex) {
    const std::string context = std::string(generation().className) + "::receiveLUT: " + GetText(516);
    withContext<void>(d, context, [&] {
        const std::string className = ClassNameOf(d);
        const std::string file(generation().className);
        checkTableValues(d, record);
        selectTable(d, tableIndex);
        if (!isTableId(tableOrderId))
            throw CExceptions(GetText(498), className, file, __LINE__, 0);
        const TRegisterSetMb reg = registerOf(d, tableOrderId);
        for (int block = 0; block < kLutBlocks; ++block) {
            TWrite write;
            write.functionCode = 16;
            write.address = static_cast<std::uint16_t>(reg.registerAddress + kLutBlockSize * block);
            write.count = kLutBlockSize;
            write.castType = ctInt16List;
            for (int i = 0; i < kLutBlockSize; ++i)
                write.values.push_back(
                    FloatToStr(record.values[static_cast<std::size_t>(kLutBlockSize * block + i)]));
            // The instrument stores the block before it answers.
            write.waitMs = static_cast<unsigned>(d.getWaitTime(tableOrderId));
            write.trailingWait = false;
            // Blocks already written stay written; the caller decides whether to send the table again.
            if (!writeExchange(d, write))
                throw CExceptions(GetText(497), className, file, __LINE__, 8);
            DriverWait(TDravoWaits::kAfterWriteMs);
        }
    });
}

template <class Device>
void TDravoDriver<Device>::receiveLUTFromText(Device& d, int tableOrderId, const std::string& values,
                                              int tableIndex) {
    TLutRecord record;
    std::string rest = values;
    for (std::size_t i = 0; i < record.values.size(); ++i) {
        const std::size_t end = rest.find(';');
        // The last number is often written without its ";": it is a value all the same.
        record.values[i] = TextToFloat(rest.substr(0, end));
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    record.layout = kLutLayout;
    d.receiveLUT(tableOrderId, record, tableIndex);
}

template <class Device>
void TDravoDriver<Device>::writePidSets(Device& d, const TPidSets& flowSets, const TPidSets& pressureSets) {
    int saved = d.getValueAsInt(PidAccess, true);
    for (int i = 0; i < static_cast<int>(flowSets.size()); ++i) {
        const TPidSet& set = flowSets[static_cast<std::size_t>(i)];
        d.setValueAsInt(PidAccess, i, true);
        d.setValueAsInt(Kp, set.Kp, true);
        d.setValueAsInt(Ki, set.Ki, true);
        d.setValueAsInt(Kd, set.Kd, true);
        d.setValueAsInt(N, set.N, true);
    }
    d.setValueAsInt(PidAccess, saved, true);

    saved = d.getValueAsInt(Press_PIDAccess, true);
    for (int i = 0; i < static_cast<int>(pressureSets.size()); ++i) {
        const TPidSet& set = pressureSets[static_cast<std::size_t>(i)];
        d.setValueAsInt(Press_PIDAccess, i, true);
        d.setValueAsInt(Press_Kp, set.Kp, true);
        d.setValueAsInt(Press_Ki, set.Ki, true);
        d.setValueAsInt(Press_Kd, set.Kd, true);
        d.setValueAsInt(Press_N, set.N, true);
    }
    d.setValueAsInt(Press_PIDAccess, saved, true);
}

template class TDravoDriver<CDeviceDravo4>;
template class TDravoDriver<CDeviceDravo5>;
template class TDravoDriver<CDeviceDravo6>;

} // namespace drivers
