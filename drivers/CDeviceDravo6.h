#pragma once
// The driver of generation-6 instruments of the first series (Modbus RTU). Its operations are those
// of the whole family, TDravoDriver; this class only names the generation.

#include "devices/CDeviceNew.h"
#include "drivers/TDravoDriver.h"

class CDeviceDravo6 final : public CDeviceNew {
public:
    static constexpr int kDeviceType = 6;

    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    CDeviceDravo6(int slaveAddress, const CInterfaceSettings& settings, bool offline);
    ~CDeviceDravo6() override;

    bool changeModbusAddress(int address) override { return Driver::changeModbusAddress(*this, address); }
    bool setValue(int orderId, const std::string& value, bool throwOnError) override {
        return Driver::setValue(*this, orderId, value, throwOnError);
    }
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                           bool throwOnError) override {
        return Driver::setValueAtAddress(*this, value, address, castType, throwOnError);
    }
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override {
        return Driver::setValueAsFloat(*this, orderId, value, throwOnError);
    }
    void showMultiSample() override { Driver::showMultiSample(*this); }
    bool isFunctionAvailable(int kind) override { return Driver::isFunctionAvailable(*this, kind); }
    int getValueAsInt(int orderId, bool throwOnError) override {
        return Driver::getValueAsInt(*this, orderId, throwOnError);
    }
    double getValueAsFloat(int orderId, bool throwOnError) override {
        return Driver::getValueAsFloat(*this, orderId, throwOnError);
    }
    void syncLutSelect() override { Driver::syncLutSelect(*this); }
    std::string getValueAsString(int orderId, bool throwOnError) override {
        return Driver::getValueAsString(*this, orderId, throwOnError);
    }
    std::string getValueAtAddress(std::uint16_t address, int castType, bool throwOnError) override {
        return Driver::getValueAtAddress(*this, address, castType, throwOnError);
    }
    std::string getValueFromDevice(int orderId) override {
        return Driver::getValueFromDevice(*this, orderId);
    }
    std::vector<std::string> getValueList(int orderId, bool throwOnError) override {
        return Driver::getValueList(*this, orderId, throwOnError);
    }
    void saveSettings() override { Driver::saveSettings(*this); }
    TLutRecord readLUT(int tableOrderId, int tableIndex) override {
        return Driver::readLUT(*this, tableOrderId, tableIndex);
    }
    bool writeValue(int orderId, const std::string& value, bool /*unused*/) override {
        return Driver::writeValue(*this, orderId, value);
    }
    bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                       bool throwOnError) override {
        return Driver::writeRegister(*this, value, address, castType, throwOnError);
    }
    void receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) override {
        Driver::receiveLUT(*this, tableOrderId, record, tableIndex);
    }
    void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) override {
        Driver::receiveLUTFromText(*this, tableOrderId, values, tableIndex);
    }
    void writePidSets(TPidSets flowSets, TPidSets pressureSets) override {
        Driver::writePidSets(*this, flowSets, pressureSets);
    }
    bool softReset() override { return Driver::softReset(*this); }
    int getDeviceType() override { return kDeviceType; }
    bool unlock() override { return Driver::unlock(*this); }

    virtual bool setValueAsInt(int orderId, std::int32_t value, bool throwOnError) {
        return Driver::setValueAsInt(*this, orderId, value, throwOnError);
    }
    int getWaitTime(int orderId) const { return Driver::getWaitTime(*this, orderId); }

private:
    using Driver = drivers::TDravoDriver<CDeviceDravo6>;
    friend Driver;
};
