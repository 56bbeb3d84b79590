#pragma once
// What the shell asks of the device list (the device container): every device writing its own
// settings section when the settings are saved, and the serial monitors of the devices' ports. The
// device list installs itself once it exists; until then the shell saves no device sections and has
// no monitors to switch.

#include <vector>

class TComMonitor;

class IShellDeviceList {
public:
    virtual ~IShellDeviceList() = default;
    // Every device writes its "Device<serial>" section into the settings store (not flushed).
    virtual void saveAllDevices() = 0;
    // The monitors of the devices' ports, in device-list order; a device without a port has none.
    virtual std::vector<TComMonitor*> serialMonitors() = 0;
};

IShellDeviceList* ShellDeviceList();
void InstallShellDeviceList(IShellDeviceList* devices);
