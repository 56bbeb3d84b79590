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
#include "foundation/IShellDeviceList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDeviceNew;

class CDeviceContainer : public IShellDeviceList {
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
    // The instruments the user has listed: the device list, and while a search rebuilds it (the list
    // is empty from the search's start to its final pass) the previous entries the search holds, after
    // it. What a lost line switches off and names is taken from here.
    std::vector<TDeviceListEntry> getListedDevices() const;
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
    // A first-series instrument that "all set-points zero" did not set to zero.
    struct TNotZeroed {
        std::string name;
        // Switched off: nothing was sent to it, not even the question whether it is a controller.
        // Otherwise a controller whose write failed or was not confirmed.
        bool off = false;
        bool operator==(const TNotZeroed&) const = default;
    };
    // Writes set-point "0" to every first-series controller that is switched on; a failing instrument
    // does not stop the others. Nothing goes to an instrument that is off. `notZeroed` (when given)
    // gets, in list order, every first-series instrument that is off and every controller whose write
    // failed or was not confirmed. False when a write failed or was not confirmed.
    bool setAllSetpointsZero(std::vector<TNotZeroed>* notZeroed = nullptr);
    // Every listed driver writes its settings section, in list order.
    void saveAllDevices() override;
    // The monitors of the listed devices' ports, in list order (the shell's monitor toggle).
    std::vector<TComMonitor*> serialMonitors() override;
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

    // ---- building drivers for the list (user-interface thread). A driver is listed only when the
    // serial number it reads from its instrument now equals the name exactly; one that is not listed
    // is destroyed before the operation returns. A first-series type other than 3 to 6 throws, before
    // anything is built, the plain text (std::runtime_error) of text 365. Exceptions of a driver's
    // constructor or reads pass unchanged.
    //
    // A first-series driver (offline false) on the source driver's port settings, which stays the
    // caller's. After a mismatch the main window's serial-number read-back check runs.
    bool addDravoDevice(bool on, int address, int type, CDeviceNew* source, const std::string& name);
    // True without building anything for a listed name. Reads the firmware version through the new
    // driver and loads its register set (generation 4 only when it is not the default one).
    bool createDravoDevice(bool on, int address, const CInterfaceSettings& settings, int type,
                           const std::string& name);
    // A second-series driver (address -1, type 2); true without building anything for a listed name.
    bool createTrelvanDevice(bool on, const CInterfaceSettings& settings, const std::string& name);
    // Takes the second-series driver over; false for none, and for a listed name (the container lets
    // go of it then).
    bool addTrelvanDevice(bool on, std::shared_ptr<CDeviceNew> device, const std::string& name);
    // The external instrument (type 7), made with its window on the first call.
    std::shared_ptr<CDeviceNew> getExternDevice();

    // Rebuilds the list from the settings sections "Device" + serial number: an instrument is listed
    // when it answers on its stored port and address with its stored serial number. A section is
    // erased only when its instrument answers with another valid serial number; a silent instrument
    // or a line that fails keeps its section. The communication timer is off meanwhile. True.
    bool restoreDevices();
    // Searches the port: series 1 every slave address (247 first, then 1 to 247) with one offline
    // generation-4 probe, series 2 its one second-series instrument, series 0 by the settings'
    // protocol. Then the list is rebuilt, switched on, from the previous devices and what was found.
    // Events run before every address; stopScan ends the visits. False only when the probe's port
    // can't be opened (the list is then empty); an unexpected failure throws CExceptions of text 364.
    bool scanBus(const CInterfaceSettings& settings, int series, bool stopAfterFirst);
    // Tests only: the slave addresses a first-series scan visits, in order; empty restores 247, 1..247.
    void setScanAddressesForTesting(std::vector<int> addresses);

    // The function kind of isFunctionAvailable that marks a controller.
    static constexpr int kControllerFunction = 2;

private:
    CDeviceContainer();
    ~CDeviceContainer() override;

    static std::string sectionName(const std::string& name) { return "Device" + name; }

    // Appends a driver that confirmed its serial number; false (the driver let go of) for a listed name.
    bool appendConfirmed(const std::string& name, int address, int deviceType, bool on,
                         std::shared_ptr<CDeviceNew> device);
    // The device type (3 to 6, or 2) from one raw read of the version word at the probe's address; 0
    // when nothing usable answers or the version belongs to no known type.
    int detectDeviceType(CDeviceNew& probe);
    std::shared_ptr<CDeviceNew> findScannedTrelvanDevice(const std::string& portName) const;
    bool hasScannedTrelvanDevice(const std::string& portName) const;
    // After a probe that could not be built: one box naming the device database's path when it cannot
    // be opened there.
    void tellDatabaseNotOpened();
    // False when the probe's port can't be opened.
    bool probeFirstSeries(const CInterfaceSettings& settings, bool stopAfterFirst);
    void probeSecondSeries(const CInterfaceSettings& settings);
    void finalPass(const CInterfaceSettings& settings, int series);
    // Scan results keep names, addresses and types; their drivers are let go of once the list is rebuilt.
    // `quietly` when the search ends without a rebuilt list: nothing the user asked for ends the work
    // with those instruments, and no driver that goes says a word to its instrument (a second-series
    // driver would switch its instrument to mode 2, on a port the search never looked at).
    void releaseScanResultDrivers(bool quietly = false);
    void setScanResultAddress(std::size_t index, int address);
    // One stored device: false when the run must end here.
    bool restoreFirstSeries(const std::string& serial, int type, const std::string& addressText, bool on,
                            const CInterfaceSettings& portSettings);
    bool restoreSecondSeries(const std::string& serial, bool on, CInterfaceSettings portSettings);

    mutable std::mutex m_mutex; // the four fields below
    std::shared_ptr<CDeviceNew> m_externDevice;
    std::vector<TDeviceListEntry> m_deviceList;
    std::vector<TDeviceListEntry> m_scanResults;
    std::string m_selectedDeviceName;

    std::atomic<bool> m_scanning{false};
    std::atomic<bool> m_stopRequested{false};
    // From the port shown in the main window's port box at construction.
    CInterfaceSettings m_portSettings;
    // Tests only; empty in the program.
    std::vector<int> m_scanAddresses;
};
