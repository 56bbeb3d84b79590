#pragma once
// A driver for tests of the device list and of the whole-set transfers: no port, a name (serial
// number), slave address and type of the test's choice, answers from a value table, and every call
// to the instrument recorded in order ("get 17", "getInt 58", "set 25 0", "setf 52 1", "lut 55 1",
// "lutText 55 1", "unlock"). A hook sees each call before it is answered and may throw to make it
// fail. Safe to call from several threads.

#include "devices/CDeviceNew.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ScriptedDevice : public CDeviceNew {
public:
    ScriptedDevice(const std::string& serial, int address, int type);
    ~ScriptedDevice() override;

    bool changeModbusAddress(int address) override;
    bool setValue(int orderId, const std::string& value, bool throwOnError) override;
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override;
    void showMultiSample() override {}
    bool isFunctionAvailable(int function) override;
    int getValueAsInt(int orderId, bool throwOnError) override;
    double getValueAsFloat(int orderId, bool throwOnError) override;
    std::string getValueAsString(int orderId, bool throwOnError) override;
    std::vector<std::string> getValueList(int, bool) override { return {}; }
    TLutRecord readLUT(int tableOrderId, int tableIndex) override;
    bool writeValue(int orderId, const std::string& value, bool throwOnError) override;
    bool writeRegister(const std::string&, std::uint16_t, int, bool) override { return true; }
    void receiveLUT(int, const TLutRecord&, int) override {}
    void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) override;
    void saveSettings() override;
    bool softReset() override { return true; }
    int getDeviceType() override;
    bool unlock() override;

    void addRegister(const TRegisterSetMb& reg) { fileRegister(reg.registerName, reg); }

    // The calls so far, and a selection of them.
    std::vector<std::string> calls() const;
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clearCalls();

    // Answers of getValueAsString and getValueAsInt by order ID ("" / 0 when absent); SerialNumber
    // answers the serial number given at construction unless set here.
    std::map<int, std::string> values;
    // Controller function (kind 2) available.
    bool controller = false;
    // Pressure-controller function (kind 4) available.
    bool pressureController = false;
    // What setValue and setValueAsFloat answer.
    bool writeResult = true;
    // Sees each recorded call first; throwing from it fails the call.
    std::function<void(const std::string& call)> hook;
    // Runs in the destructor (an external instrument saves the main window's settings there).
    std::function<void()> onDestroy;

private:
    void record(const std::string& call);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
