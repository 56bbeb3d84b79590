#pragma once
// The driver of generation-3 instruments of the first series (Modbus RTU). It keeps no parameter
// cache: every read and write goes to the instrument. The instrument holds five lookup-table slots
// of 298 registers; the per-table parameters are read and written in the active slot, several
// parameters the instrument lacks are answered with fixed texts, and the active slot is found by
// comparing LookupIdent between the slots.
//
// Threads: none of its own; every exchange holds the port's transaction lock (TModbusExchange).

#include "devices/CDeviceNew.h"
#include "devices/TRegisterSetMb.h"
#include "drivers/TModbusExchange.h"

#include <cstdint>
#include <string>
#include <vector>

class CDeviceDravo3 final : public CDeviceNew {
public:
    static constexpr int kDeviceType = 3;
    static constexpr const char* kDefaultVersion = "3.1.09";
    static constexpr int kSlotSize = 298;
    static constexpr int kSlotCount = 5;
    // What SensorId (59) reads: the instrument has no such register.
    static constexpr const char* kSensorId = "30000309";

    // Offline or at address 0 nothing is sent and the active slot is 0. Online the version word at
    // register 33 chooses the register set; then SoftwareVersion and SerialNumber are read, the
    // instrument is unlocked and the active slot detected. A failed exchange ends the construction.
    CDeviceDravo3(int slaveAddress, const CInterfaceSettings& settings, bool offline);
    ~CDeviceDravo3() override;

    bool changeModbusAddress(int address) override;
    bool setValue(int orderId, const std::string& value, bool throwOnError) override;
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                           bool throwOnError) override;
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override;
    void showMultiSample() override {}
    bool isFunctionAvailable(int kind) override;
    int getValueAsInt(int orderId, bool throwOnError) override;
    double getValueAsFloat(int orderId, bool throwOnError) override;
    void syncLutSelect() override;
    // LutAccess := the slot text: the driver's slot, written through its one path.
    bool accessSlot(const std::string& value);
    std::string getValueAsString(int orderId, bool throwOnError) override;
    std::string getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) override;
    std::vector<std::string> getValueList(int orderId, bool throwOnError) override;
    void saveSettings() override;
    TLutRecord readLUT(int tableOrderId, int tableIndex) override;
    bool writeValue(int orderId, const std::string& value, bool throwOnError) override;
    bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                       bool throwOnError) override;
    void receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) override;
    void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) override;
    bool softReset() override;
    int getDeviceType() override { return kDeviceType; }
    // Writes the access code to Password.
    bool unlock() override;

    virtual bool setValueAsInt(int orderId, std::int32_t value, bool throwOnError);
    // The slot (0 to 4) whose LookupIdent equals slot 0's, slot 0 holding the table in use; 0 when
    // none does. Unlocks, then reads slot 0 and the slots after it until one matches.
    virtual int getActiveLutIndex();

    // The pause between a parameter's request and its reply; for FunctionsSelected (45) the
    // instrument is unlocked first, since it answers that register only when unlocked.
    int getWaitTime(int orderId);

private:
    drivers::TModbusExchange exchange();
    // Every write of PidSelect passes here before it goes out: inside a walk it is one of the walk's
    // sets and the set in use is held for the put-back; outside it is the set chosen for use.
    void notePidSelectWrite();
    bool writePidSetInUse(int set) override;
    // "Device <serial> at address <n>: " for the error records of the reads.
    std::string contextText() const;
    // The parameter's register; an id the map lacks is refused before anything is sent.
    TRegisterSetMb registerOf(int orderId) const;
    int castRegisterCount(int castType) const;

    // The slot found to hold the selected table at the last put-back (syncLutSelect).
    int m_selectedSlot = 0;
};
