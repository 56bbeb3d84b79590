#pragma once
// The one process-wide list of the instruments the program works with, each known by its serial-number
// text. It owns the drivers in its list and the settings sections "Device" + serial number, and keeps
// the main window's device grid in step with the list.
//
// Threads: the list is changed on the user-interface thread; lookups also come from recording,
// pressure-logging and gas-mixing workers. One mutex guards the device list, the scan results, the
// selection and the external device, and is held only to read or change them: drivers, the main
// window and destructors are always called after it is released (a driver's destructor may call
// back through SaveSettings, and events run inside transfers). Lookups hand out shared ownership, so
// a device removed on the user-interface thread stays usable by a worker that still holds it and is
// destroyed when the last holder lets go.

#include "comm/CInterfaceSettings.h"
#include "devices/TDeviceListEntry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDeviceNew;

class CDeviceContainer {
public:
    // The single container, created on the first call. Any thread.
    static CDeviceContainer* getInstance();
    // Destroys the container if it exists (its drivers with it, no section erased). Called when the
    // main window is destroyed, after every worker that looks devices up has been joined.
    static void deleteInstance();

    CDeviceContainer(const CDeviceContainer&) = delete;
    CDeviceContainer& operator=(const CDeviceContainer&) = delete;

    // ---- queries; none of them talks to an instrument
    int getDeviceCount() const;
    // The driver of the first entry of exactly that name; none when there is no such entry.
    std::shared_ptr<CDeviceNew> getDeviceByName(const std::string& name) const;
    bool containsDevice(const std::string& name) const;
    // Whether an entry of that name is in the given list (a copy of the device list or the scan
    // results).
    static bool containsSerial(const std::vector<TDeviceListEntry>& list, const std::string& name);
    std::vector<TDeviceListEntry> getDeviceList() const;
    std::vector<TDeviceListEntry> getScanResults() const;
    bool isScanning() const { return m_scanning.load(); }
    std::string getSelectedDeviceName() const;
    // None when the selected name is "" or "0" or names no listed device.
    std::shared_ptr<CDeviceNew> getSelectedDevice() const;
    // The selected device's type; 0 when none is selected.
    int getSelectedDeviceType() const;
    bool hasExternDevice() const;

    // ---- changes (user-interface thread)
    // The name when it is listed, else "" (no selection).
    void setSelectedDevice(const std::string& name);
    // With eraseSection its settings section goes first; then the entry is removed and the container
    // lets go of its driver. False (nothing changes) when no entry has that name.
    bool removeDevice(const std::string& name, bool eraseSection);
    // Empties the device list, letting go of every driver (with eraseSections also erasing the section
    // of each whose stored slave address is not 0), then of the external device. The selection and
    // the scan results stay. True.
    bool deleteAllDevices(bool eraseSections);
    // Clears every listed driver's on flag, so polling leaves them alone.
    void switchAllDevicesOff();
    // Writes set-point "0" to every first-series controller; a failing instrument does not stop the
    // others. False when any write failed or was not confirmed.
    bool setAllSetpointsZero();
    // Every listed driver writes its settings section, in list order.
    void saveAllDevices();
    // Every entry of that name gets the address (after a driver changed its instrument's address).
    void setDeviceAddress(const std::string& name, int address);
    void stopScan() { m_stopRequested.store(true); }
    // Erases the section "Device" + name and flushes the store, when the section exists.
    void eraseDeviceSection(const std::string& name);
    // Removes, with its section, every entry of an address other than 0 whose driver is missing or
    // whose instrument now reports another serial number or does not answer.
    void removeStaleDevices();
    // Rewrites the main window's device grid from the list: the title row, one row per entry of an
    // address other than 0, and one empty last row.
    void refreshDeviceGrid();

    // ---- insertion for the operations that build drivers, the restore and the bus scan
    // Appends {name, address, type, found, driver}; the container owns the driver from here on.
    // Refused (false, the driver destroyed) for an empty name, a listed name or no driver.
    bool appendDevice(const std::string& name, int address, int deviceType,
                      std::unique_ptr<CDeviceNew> device);
    void appendScanResult(TDeviceListEntry entry);
    // Takes the external device over; one that was there before is destroyed.
    void setExternDevice(std::unique_ptr<CDeviceNew> device);

    // The function kind of isFunctionAvailable that marks a controller.
    static constexpr int kControllerFunction = 2;

private:
    CDeviceContainer();
    ~CDeviceContainer();

    static std::string sectionName(const std::string& name) { return "Device" + name; }

    mutable std::mutex m_mutex; // the four fields below
    std::shared_ptr<CDeviceNew> m_externDevice;
    std::vector<TDeviceListEntry> m_deviceList;
    std::vector<TDeviceListEntry> m_scanResults;
    std::string m_selectedDeviceName;

    std::atomic<bool> m_scanning{false};
    std::atomic<bool> m_stopRequested{false};
    // From the port shown in the main window's port box at construction.
    CInterfaceSettings m_portSettings;
};
