/*
 * Declares the device-list seam's implementation over the device container. Every override is
 * defined as a one-line forward to the container singleton, so this class keeps no state and adds
 * no logic of its own.
 */
#pragma once
#include "shell/ICommDeviceList.h"

// The device container behind the seam.
class CContainerCommDevices final : public ICommDeviceList {
public:
    bool restoreDevices() override;
    bool scanBus(const CInterfaceSettings& settings, int series, bool stopAfterFirst) override;
    void stopScan() override;
    bool isScanning() const override;
    std::vector<TDeviceListEntry> getScanResults() const override;
    std::vector<TDeviceListEntry> getDeviceList() const override;
    bool removeDevice(const std::string& name, bool eraseSection) override;
    void setSelectedDevice(const std::string& name) override;
    std::shared_ptr<CDeviceNew> getSelectedDevice() const override;
    std::shared_ptr<CDeviceNew> getDeviceByName(const std::string& name) const override;
    bool setAllSetpointsZero(std::vector<CDeviceContainer::TNotZeroed>& notZeroed) override;
};
