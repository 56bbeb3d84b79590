#pragma once
// The external instrument as a device: wraps the external instrument's window so that the reference
// code of the correction workbench reads its measured value through the same operations as any other
// device. Nearly every other operation is unsupported and throws a plain text (std::runtime_error);
// callers test getDeviceType for 7 first.
//
// Threads: the window belongs to the user-interface thread; so does every call of this driver.

#include "devices/CDeviceNew.h"
#include "drivers/TInstMainForm.h"

#include <memory>
#include <string>
#include <vector>

class CDeviceExtern : public CDeviceNew {
public:
    static constexpr int kDeviceType = 7;
    // The reference file whose value the window gives through its own getter.
    static constexpr const char* kMlOneFile = "ml_one.mcf";

    // Creates the window (the current language, the main window's ExternalReferenceFile) and shows it.
    CDeviceExtern();
    // Keeps the file name of the reference file open in the window as the next ExternalReferenceFile
    // and has the main window save its settings, then closes the window.
    ~CDeviceExtern() override;

    int setModbusAddress(int address) override;
    bool changeModbusAddress(int address) override;
    bool setValue(int orderId, const std::string& value, bool throwOnError) override;
    bool setValueAtAddress(const std::string& value, std::uint16_t address, int castType,
                           bool throwOnError) override;
    bool setValueAsFloat(int orderId, double value, bool throwOnError) override;
    void showMultiSample() override;
    bool isFunctionAvailable(int /*function*/) override { return false; }
    int getValueAsInt(int orderId, bool throwOnError) override;
    // TextToFloat of getValueAsString.
    double getValueAsFloat(int orderId, bool throwOnError) override;
    void syncLutSelect() override;
    // The window's measured value, whatever is asked for (also SerialNumber). When the window has no
    // value (it throws an int) the window blinks, the user is told, and the int goes on to the caller.
    std::string getValueAsString(int orderId, bool throwOnError) override;
    std::string getValueAtAddress(std::uint16_t, int, bool) override { return {}; }
    std::string getValueFromDevice(int orderId) override;
    std::vector<std::string> getValueList(int orderId, bool throwOnError) override;
    void saveSettings() override;
    TLutRecord readLUT(int tableOrderId, int tableIndex) override;
    bool writeValue(int orderId, const std::string& value, bool throwOnError) override;
    bool writeRegister(const std::string& value, std::uint16_t address, int castType,
                       bool throwOnError) override;
    void receiveLUT(int tableOrderId, const TLutRecord& record, int tableIndex) override;
    void receiveLUTFromText(int tableOrderId, const std::string& values, int tableIndex) override;
    void writePidSets(TPidSets, TPidSets) override {}
    bool softReset() override;
    int getDeviceType() override { return kDeviceType; }
    bool unlock() override;

    virtual void stubOperation1();
    virtual void stubOperation2();

private:
    std::unique_ptr<TInstMainForm> m_instrumentForm;
};
