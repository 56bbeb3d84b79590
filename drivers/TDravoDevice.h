#pragma once
// The device side of the first-series drivers of generations 4 to 6: every operation of CDeviceNew
// forwarded to TDravoDriver, once for the three of them. Self is the driver class that derives from
// it (CDeviceDravo4, 5 or 6), Generation the device type that picks its row of TDravoGeneration.
// The driver class keeps its own constructor and destructor, so the driver runs them on an object
// whose dynamic class is already the driver's own and its error records name that class.

#include "devices/CDeviceNew.h"
#include "drivers/TDravoDriver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace drivers {

template <class Self, int Generation> class TDravoDevice : public CDeviceNew {
public:
    static constexpr int kDeviceType = Generation;

    bool changeModbusAddress(int address) override { return Driver::changeModbusAddress(self(), address); }
    bool setValue(int orderId, const std::string& value, bool throwOnError) override {
        return Driver::setValue(self(), orderId, value, throwOnError);
    }
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                           bool throwOnError) override {
        return Driver::setValueAtAddress(self(), value, address, castType, throwOnError);
    }
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override {
        return Driver::setValueAsFloat(self(), orderId, value, throwOnError);
    }
    void showMultiSample() override { Driver::showMultiSample(self()); }
    bool isFunctionAvailable(int kind) override { return Driver::isFunctionAvailable(self(), kind); }
    int getValueAsInt(int orderId, bool throwOnError) override {
        return Driver::getValueAsInt(self(), orderId, throwOnError);
    }
    double getValueAsFloat(int orderId, bool throwOnError) override {
        return Driver::getValueAsFloat(self(), orderId, throwOnError);
    }
    void syncLutSelect() override { Driver::syncLutSelect(self()); }
    std::string getValueAsString(int orderId, bool throwOnError) override {
        return Driver::getValueAsString(self(), orderId, throwOnError);
    }
    std::string getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) override {
        return Driver::getValueAtAddress(self(), address, castType, throwOnError);
    }
    std::string getValueFromDevice(int orderId) override { return Driver::getValueFromDevice(self(), orderId); }
    std::vector<std::string> getValueList(int orderId, bool throwOnError) override {
        return Driver::getValueList(self(), orderId, throwOnError);
    }
    void saveSettings() override { Driver::saveSettings(self()); }
    TLutRecord readLUT(int tableOrderId, int tableIndex) override {
        return Driver::readLUT(self(), tableOrderId, tableIndex);
    }
    bool writeValue(int orderId, const std::string& value, bool /*unused*/) override {
        return Driver::writeValue(self(), orderId, value);
    }
    bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                       bool throwOnError) override {
        return Driver::writeRegister(self(), value, address, castType, throwOnError);
    }
    void receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) override {
        Driver::receiveLUT(self(), tableOrderId, record, tableIndex);
    }
    void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) override {
        Driver::receiveLUTFromText(self(), tableOrderId, values, tableIndex);
    }
    void writePidSets(TPidSets flowSets, TPidSets pressureSets) override {
        Driver::writePidSets(self(), flowSets, pressureSets);
    }
    bool softReset() override { return Driver::softReset(self()); }
    int getDeviceType() override { return kDeviceType; }
    bool unlock() override { return Driver::unlock(self()); }

    virtual bool setValueAsInt(int orderId, std::int32_t value, bool throwOnError) {
        return Driver::setValueAsInt(self(), orderId, value, throwOnError);
    }
    int getWaitTime(int orderId) const { return Driver::getWaitTime(self(), orderId); }

protected:
    using Driver = TDravoDriver<Self>;

    TDravoDevice(int slaveAddress, const CInterfaceSettings& settings) : CDeviceNew(slaveAddress, settings) {}

private:
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};

} // namespace drivers
