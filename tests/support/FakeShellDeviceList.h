#pragma once
// The device list as the shell's polling and set-point entry see it: a plain list of entries, removal
// taking the entry out, a selection by name, and a counted set-all-set-points-zero.

#include "shell/ICommDeviceList.h"

#include <functional>
#include <string>
#include <vector>

class FakeShellDeviceList : public ICommDeviceList {
public:
    bool restoreDevices() override { return true; }
    bool scanBus(const CInterfaceSettings&, int, bool) override { return false; }
    void stopScan() override {}
    bool isScanning() const override { return false; }
    std::vector<TDeviceListEntry> getScanResults() const override { return {}; }
    std::vector<TDeviceListEntry> getDeviceList() const override { return list; }
    bool removeDevice(const std::string& name, bool eraseSection) override;
    void setSelectedDevice(const std::string& name) override { selected = name; }
    std::shared_ptr<CDeviceNew> getSelectedDevice() const override;
    bool setAllSetpointsZero(std::vector<CDeviceContainer::TNotZeroed>& notZeroed) override {
        ++allZeroCalls;
        notZeroed = allZeroNotZeroed;
        return allZeroAnswer;
    }

    std::vector<TDeviceListEntry> list;
    std::string selected;
    // (name, eraseSection) of every removal, in order.
    std::vector<std::pair<std::string, bool>> removed;
    // Runs at every removal, before the entry goes.
    std::function<void()> onRemove;
    int allZeroCalls = 0;
    bool allZeroAnswer = true;
    // What the walk reports it could not set to zero.
    std::vector<CDeviceContainer::TNotZeroed> allZeroNotZeroed;
};
