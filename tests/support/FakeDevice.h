#pragma once
// A device for tests of the device base and the parameter sets: no port (interface type 1), a
// parameter cache, a register map the test fills, and every driver operation recorded or answered
// from fields the test sets.

#include "devices/CDeviceNew.h"

#include <string>
#include <utility>
#include <vector>

class FakeDevice : public CDeviceNew {
public:
    // Port settings of interface type 1: the base creates the cache but no port.
    FakeDevice();
    // A device on a real port (the base creates it from the settings).
    explicit FakeDevice(const CInterfaceSettings& settings);

    bool changeModbusAddress(int) override { return true; }
    // Records the write and stores the value in the cache, as the caching drivers do.
    bool setValue(int orderId, const std::string& value, bool throwOnError) override;
    bool setValueAsFloat(int, double, bool) override { return true; }
    void showMultiSample() override {}
    bool isFunctionAvailable(int) override { return false; }
    int getValueAsInt(int, bool) override { return 0; }
    double getValueAsFloat(int, bool) override { return 0.0; }
    std::vector<std::string> getValueList(int, bool) override { return {}; }
    TLutRecord readLUT(int, int) override { return lut; }
    bool writeValue(int, const std::string&, bool) override { return true; }
    bool writeRegister(const std::string&, std::uint16_t, int, bool) override { return true; }
    void receiveLUT(int, const TLutRecord&, int) override {}
    bool softReset() override { return true; }
    int getDeviceType() override { return m_deviceType; }

    void addRegister(const TRegisterSetMb& reg) { fileRegister(reg.registerName, reg); }
    void setType(int type) { m_deviceType = type; }

    std::vector<std::pair<int, std::string>> writes;
    // setValue answers this (and stores nothing when false).
    bool writeSucceeds = true;
    TLutRecord lut;
};
