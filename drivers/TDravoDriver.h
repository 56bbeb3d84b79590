#pragma once
// The one driver of the first-series instruments of generations 4 to 6 (Modbus RTU through the
// device's CSerial and CModbus): reads through the parameter cache, writes with their echo check,
// unlock, soft reset, address change, lookup tables, PID sets and the device's settings section.
// CDeviceDravo4, CDeviceDravo5 and CDeviceDravo6 derive from it and only name their generation's row
// of TDravoGeneration, which holds everything that tells the three apart.
//
// Every exchange is one TModbusExchange, which holds the port's transaction lock from the request to
// the last wait after the reply. The lock is recursive because an instrument that refuses a write
// with exception 128 makes the port call the device's unlock inside the reception, which writes the
// access code on the same line. Only a reply the port judges usable is decoded or cached.

#include "devices/CDeviceNew.h"
#include "devices/TLutRecord.h"
#include "devices/TPidSet.h"
#include "devices/TRegisterSetMb.h"
#include "drivers/TDravoGeneration.h"
#include "drivers/TModbusExchange.h"

#include <atomic>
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

class TDravoDriver : public CDeviceNew {
public:
    ~TDravoDriver() override;

    const TDravoGeneration& generation() const { return generation_; }

    // ---- reads
    std::string getValueAsString(int orderId, bool throwOnError) override;
    std::string getValueFromDevice(int orderId) override;
    std::vector<std::string> getValueList(int orderId, bool throwOnError) override;
    std::string getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) override;
    // TextToInt and TextToDouble of getValueAsString, so the cache rules apply.
    int getValueAsInt(int orderId, bool throwOnError) override;
    double getValueAsFloat(int orderId, bool throwOnError) override;
    bool isFunctionAvailable(int kind) override;
    void showMultiSample() override;

    // ---- writes
    bool setValue(int orderId, const std::string& value, bool throwOnError) override;
    // setValue with the decimal text, and with FloatToStr's text.
    virtual bool setValueAsInt(int orderId, std::int32_t value, bool throwOnError);
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override;
    // Never raises: a failed write answers false, whatever the flag says.
    bool writeValue(int orderId, const std::string& value, bool throwOnError) override;
    bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                       bool throwOnError) override;
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                           bool throwOnError) override;
    bool unlock() override;
    bool softReset() override;
    bool changeModbusAddress(int newAddress) override;
    void saveSettings() override;
    int getWaitTime(int orderId) const;
    int getDeviceType() override { return generation_.deviceType; }

    // ---- lookup tables and PID sets
    // One table of 55, 56 or 57, index 0 meaning the table the instrument has selected.
    TLutRecord readLUT(int tableOrderId, int tableIndex) override;
    void receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) override;
    // 256 numbers, each followed by ";"; a last one without it is taken all the same.
    void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) override;
    // LutAccess := LutSelect; a write the instrument does not confirm leaves the access astray.
    void syncLutSelect() override;
    // Five flow sets through PidAccess, then five pressure sets through Press_PIDAccess; both access
    // values are given back what they held.
    void writePidSets(TPidSets flowSets, TPidSets pressureSets) override;

protected:
    // Sends nothing: the protocol and the generation's default register set. The driver class then
    // calls connect() in its own constructor, so that the first exchange already runs on an object
    // whose dynamic class is the driver's and its error records name that class.
    TDravoDriver(const TDravoGeneration& generation, int slaveAddress, const CInterfaceSettings& settings);
    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    void connect(bool offline);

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
        // The parameter written, for the notes of the writes; 0: the one whose register starts there.
        int orderId = 0;
        // Gets what became of the write once it was tried (left alone when nothing was tried).
        TWriteOutcome* outcome = nullptr;
        // A raw write: judged by every named register it reaches, not by the one starting there.
        bool raw = false;
    };

    std::string contextText() const;
    // Runs a step, adding a record with the context text to whatever it raises; the port's integer
    // time-out passes unchanged.
    template <class Result>
    Result withContext(const std::string& context, const std::function<Result()>& step);
    // The parameter's register; an id the map lacks is refused before anything is sent.
    TRegisterSetMb registerOf(int orderId) const;
    int castRegisterCount(int castType) const;
    TModbusExchange exchange();
    // Function 3 with TDravoWaits::kReadWaitMs before and after the reply; nothing when the reply was
    // unusable and not raised.
    std::optional<std::vector<std::string>> readRegisters(std::uint16_t address, int count, int castType,
                                                          bool throwOnError);
    // Function 6 or 16 and the check of the echo; an unusable echo is false unless it is raised.
    // Every write of the driver passes here, LutAccess and LutSelect among them (see CDeviceNew's
    // table walks); a table-bound register written outside a walk gets an astray access put back first.
    bool writeExchange(const TWrite& write);
    // The table-bound parameter whose register starts at the address, if any.
    std::optional<int> tableBoundIdAt(std::uint16_t address) const;
    // The table LutAccess points at: as last confirmed or answered, else asked of the instrument.
    int tableInAccess();
    // Whether a LutAccess text names the table held as selected (LutSelect as last read or written),
    // or no table is selected.
    bool namesSelectedTable(const std::string& table) const;
    // Refreshes the cache after a read; reading the serial number renames the device.
    void storeRead(int orderId, const std::string& value);
    std::string cachedText(int orderId) const;
    void switchFlowRegister(const std::string& value);
    bool isPasswordAddress(std::uint16_t address) const;
    bool isRegisterOf(int orderId, std::uint16_t address) const;
    // LutAccess := the index, or the instrument's own selection for index 0.
    void selectTable(int tableIndex);
    // Refuses the whole table when one value would not fit its signed 16-bit register.
    void checkTableValues(const TLutRecord& record) const;

    // A register text as a table number (0 when it is none).
    static int tableNumberOf(const std::string& text);
    static bool isZeroText(const std::string& text);

    const TDravoGeneration& generation_;
    // The table LutAccess points at as the instrument last confirmed or answered it; 0 while unknown.
    std::atomic<int> tableAccessed_{0};
};

} // namespace drivers
