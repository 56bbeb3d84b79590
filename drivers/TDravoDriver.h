#pragma once
// The one implementation of the first-series drivers of generations 4 to 6 (Modbus RTU through the
// device's CSerial and CModbus): construction, reads through the parameter cache, writes with their
// echo check, unlock, soft reset, address change and the device's settings section. CDeviceDravo4,
// CDeviceDravo5 and CDeviceDravo6 each derive from CDeviceNew and forward their operations here;
// what differs between them is the row of TDravoGeneration that Device::kDeviceType names.
//
// Every exchange is one TModbusExchange, which holds the port's transaction lock from the request to
// the last wait after the reply. The lock is recursive because an instrument that refuses a write
// with exception 128 makes the port call the device's unlock inside the reception, which writes the
// access code on the same line. Only a reply the port judges usable is decoded or cached.

#include "devices/TLutRecord.h"
#include "devices/TPidSet.h"
#include "devices/TRegisterSetMb.h"
#include "drivers/TDravoGeneration.h"
#include "drivers/TModbusExchange.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace drivers {

// The fixed waits of generations 4 to 6, in milliseconds (generation 3 keeps its own). Named here so
// that the polling benchmark sums the very waits the drivers keep into the floor it compares with.
struct TDravoWaits {
    // A read gives the instrument this long to answer, and the line this long to settle after it.
    static constexpr unsigned kReadWaitMs = 20;
    // Pause after every write before the next request.
    static constexpr unsigned kAfterWriteMs = 20;
    static constexpr unsigned kRegisterWriteWaitMs = 20;
    static constexpr unsigned kSoftResetWaitMs = 100;
    // Writes that make the instrument store a table or a set, and the restart after a reset.
    static constexpr int kLongWriteWaitMs = 500;
    static constexpr int kResetWriteWaitMs = 2000;
    static constexpr int kWaitMsPerRegister = 32;
};

// A friend of each driver class, so it reaches the device base's state through the driver.
template <class Device> class TDravoDriver {
public:
    static const TDravoGeneration& generation() { return DravoGeneration(Device::kDeviceType); }

    // ---- construction and destruction
    static void construct(Device& d, int slaveAddress, bool offline);
    static void destroy(Device& d);

    // ---- reads
    static std::string getValueAsString(Device& d, int orderId, bool throwOnError);
    static std::string getValueFromDevice(Device& d, int orderId);
    static std::vector<std::string> getValueList(Device& d, int orderId, bool throwOnError);
    static std::string getValueAtAddress(Device& d, std::uint16_t address, int castType, bool throwOnError);
    // TextToInt and TextToDouble of the device's getValueAsString, so the cache rules apply.
    static int getValueAsInt(Device& d, int orderId, bool throwOnError);
    static double getValueAsFloat(Device& d, int orderId, bool throwOnError);
    static bool isFunctionAvailable(Device& d, int kind);
    static void showMultiSample(Device& d);

    // ---- writes
    static bool setValue(Device& d, int orderId, const std::string& value, bool throwOnError);
    // The device's setValue with the decimal text, and with FloatToStr's text.
    static bool setValueAsInt(Device& d, int orderId, std::int32_t value, bool throwOnError);
    static bool setValueAsFloat(Device& d, int orderId, double value, bool throwOnError);
    static bool writeValue(Device& d, int orderId, const std::string& value);
    static bool writeRegister(Device& d, const std::string& value, std::uint16_t address, int castType,
                              bool throwOnError);
    static bool setValueAtAddress(Device& d, const std::string& value, std::uint16_t address, int castType,
                                  bool throwOnError);
    static bool unlock(Device& d);
    static bool softReset(Device& d);
    static bool changeModbusAddress(Device& d, int newAddress);
    static void saveSettings(Device& d);
    static int getWaitTime(const Device& d, int orderId);

    // ---- lookup tables and PID sets
    // One table of 55, 56 or 57, index 0 meaning the table the instrument has selected.
    static TLutRecord readLUT(Device& d, int tableOrderId, int tableIndex);
    static void receiveLUT(Device& d, int tableOrderId, const TLutRecord& record, int tableIndex);
    // 256 numbers, each followed by ";"; a last one without it is taken all the same.
    static void receiveLUTFromText(Device& d, int tableOrderId, const std::string& values, int tableIndex);
    static void syncLutSelect(Device& d);
    // Five flow sets through PidAccess, then five pressure sets through Press_PIDAccess; both access
    // values are given back what they held.
    static void writePidSets(Device& d, const TPidSets& flowSets, const TPidSets& pressureSets);

private:
    struct TWrite {
        int functionCode = 16;
        std::uint16_t address = 0;
        int count = 0;
        int castType = 0;
        std::vector<std::string> values;
        unsigned waitMs = 0;
        bool sendThrows = true;
        bool receiveThrows = true;
        bool trailingWait = true;
        bool secret = false;
    };

    static std::string contextText(const Device& d);
    // Runs a step, adding a record with the context text to whatever it raises; the port's integer
    // time-out passes unchanged.
    template <class Result>
    static Result withContext(Device& d, const std::string& context, const std::function<Result()>& step);
    // The parameter's register; an id the map lacks is refused before anything is sent.
    static TRegisterSetMb registerOf(const Device& d, int orderId);
    static int castRegisterCount(const Device& d, int castType);
    static TModbusExchange exchange(Device& d);
    // Function 3 with TDravoWaits::kReadWaitMs before and after the reply; nothing when the reply was
    // unusable and not raised.
    static std::optional<std::vector<std::string>> readRegisters(Device& d, std::uint16_t address, int count,
                                                                 int castType, bool throwOnError);
    // Function 6 or 16 and the check of the echo; an unusable echo is false unless it is raised.
    static bool writeExchange(Device& d, const TWrite& write);
    // Refreshes the cache after a read; reading the serial number renames the device.
    static void storeRead(Device& d, int orderId, const std::string& value);
    static std::string cachedText(const Device& d, int orderId);
    static void switchFlowRegister(Device& d, const std::string& value);
    static bool isPasswordAddress(const Device& d, std::uint16_t address);
    // LutAccess := the index, or the instrument's own selection for index 0.
    static void selectTable(Device& d, int tableIndex);
    // Refuses the whole table when one value would not fit its signed 16-bit register.
    static void checkTableValues(const Device& d, const TLutRecord& record);
};

} // namespace drivers
