#pragma once
// What the communication state machine uses of the device list: the start-up restore, the bus scan
// and its results, the list itself, removal and selection. CContainerCommDevices forwards to the
// device container; tests use a fake.

#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/TDeviceListEntry.h"

#include <memory>
#include <string>
#include <vector>

class CDeviceNew;

class ICommDeviceList {
public:
    virtual ~ICommDeviceList() = default;
    virtual bool restoreDevices() = 0;
    // series 1 first series, 2 the one second-series instrument. Runs to its end or to stopScan and
    // lets events run meanwhile.
    virtual bool scanBus(const CInterfaceSettings& settings, int series, bool stopAfterFirst) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;
    virtual std::vector<TDeviceListEntry> getScanResults() const = 0;
    virtual std::vector<TDeviceListEntry> getDeviceList() const = 0;
    virtual bool removeDevice(const std::string& name, bool eraseSection) = 0;
    virtual void setSelectedDevice(const std::string& name) = 0;
    virtual std::shared_ptr<CDeviceNew> getSelectedDevice() const = 0;
    // The driver of the entry of that serial-number text; none when it is not listed.
    virtual std::shared_ptr<CDeviceNew> getDeviceByName(const std::string& name) const {
        for (const TDeviceListEntry& entry : getDeviceList())
            if (entry.name == name)
                return entry.device;
        return nullptr;
    }
    // Writes 0 to the flow set-point of every controller of the first series that is on (see
    // CDeviceContainer::setAllSetpointsZero, which also says what `notZeroed` gets); false when none.
    virtual bool setAllSetpointsZero(std::vector<CDeviceContainer::TNotZeroed>& notZeroed) {
        (void)notZeroed;
        return false;
    }
};
