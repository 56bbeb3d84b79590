#include "devices/CDeviceContainer.h"

#include "devices/CDeviceNew.h"
#include "devices/enumOrderID.h"
#include "shell/IMainWindowServices.h"

#include <algorithm>
#include <string>

namespace {

// The instance pointer stays set while the container is destroyed: a driver's destructor may call
// SaveSettings, which reaches the dying container's (by then empty) list through getInstance.
std::mutex instanceMutex;
CDeviceContainer* instance = nullptr;

bool isFirstSeries(int type) {
    return type >= 3 && type <= 6;
}

} // namespace

CDeviceContainer* CDeviceContainer::getInstance() {
    std::lock_guard lock(instanceMutex);
    if (!instance)
        instance = new CDeviceContainer();
    return instance;
}

void CDeviceContainer::deleteInstance() {
    CDeviceContainer* dying = nullptr;
    {
        std::lock_guard lock(instanceMutex);
        dying = instance;
    }
    delete dying;
    std::lock_guard lock(instanceMutex);
    if (instance == dying)
        instance = nullptr;
}

CDeviceContainer::CDeviceContainer() : m_portSettings("") {}

CDeviceContainer::~CDeviceContainer() {
    deleteAllDevices(false);
}

// ---------------------------------------------------------------- queries

int CDeviceContainer::getDeviceCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_deviceList.size());
}

std::shared_ptr<CDeviceNew> CDeviceContainer::getDeviceByName(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const TDeviceListEntry& entry : m_deviceList)
        if (entry.name == name)
            return entry.device;
    return nullptr;
}

bool CDeviceContainer::containsDevice(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    return containsSerial(m_deviceList, name);
}

bool CDeviceContainer::containsSerial(const std::vector<TDeviceListEntry>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const TDeviceListEntry& e) { return e.name == name; });
}

std::vector<TDeviceListEntry> CDeviceContainer::getDeviceList() const {
    std::lock_guard lock(m_mutex);
    return m_deviceList;
}

std::vector<TDeviceListEntry> CDeviceContainer::getScanResults() const {
    std::lock_guard lock(m_mutex);
    return m_scanResults;
}

std::string CDeviceContainer::getSelectedDeviceName() const {
    std::lock_guard lock(m_mutex);
    return m_selectedDeviceName;
}

std::shared_ptr<CDeviceNew> CDeviceContainer::getSelectedDevice() const {
    std::lock_guard lock(m_mutex);
    if (m_selectedDeviceName.empty() || m_selectedDeviceName == "0")
        return nullptr;
    for (const TDeviceListEntry& entry : m_deviceList)
        if (entry.name == m_selectedDeviceName)
            return entry.device;
    return nullptr;
}

int CDeviceContainer::getSelectedDeviceType() const {
    const std::shared_ptr<CDeviceNew> device = getSelectedDevice();
    return device ? device->getType() : 0;
}

bool CDeviceContainer::hasExternDevice() const {
    std::lock_guard lock(m_mutex);
    return m_externDevice != nullptr;
}

// ---------------------------------------------------------------- changes

void CDeviceContainer::setSelectedDevice(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_selectedDeviceName = containsSerial(m_deviceList, name) ? name : std::string();
}

bool CDeviceContainer::removeDevice(const std::string& name, bool eraseSection) {
    TDeviceListEntry removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_deviceList.begin(), m_deviceList.end(),
                               [&](const TDeviceListEntry& e) { return e.name == name; });
        if (it == m_deviceList.end())
            return false;
        removed = std::move(*it);
        m_deviceList.erase(it);
    }
    if (eraseSection)
        eraseDeviceSection(name);
    removed.device.reset();
    return true;
}

bool CDeviceContainer::deleteAllDevices(bool eraseSections) {
    std::vector<TDeviceListEntry> entries;
    std::shared_ptr<CDeviceNew> externDevice;
    {
        std::lock_guard lock(m_mutex);
        entries.swap(m_deviceList);
        externDevice.swap(m_externDevice);
    }
    for (TDeviceListEntry& entry : entries) {
        if (eraseSections && entry.device && entry.device->getModbusAddress() != 0)
            eraseDeviceSection(entry.name);
        entry.device.reset();
    }
    // The external instrument's destructor saves the main window's settings, which walks this
    // container again; nothing is locked here any more.
    externDevice.reset();
    return true;
}

void CDeviceContainer::switchAllDevicesOff() {
    for (const TDeviceListEntry& entry : getDeviceList())
        if (entry.device)
            entry.device->setDeviceIsOn(false);
}

bool CDeviceContainer::setAllSetpointsZero() {
    // Every controller gets the zero, also after one of them failed: stopping at the first failure
    // would leave the controllers after it running at their old flow.
    bool allWritten = true;
    for (const TDeviceListEntry& entry : getDeviceList()) {
        if (!entry.device)
            continue;
        try {
            CDeviceNew& device = *entry.device;
            if (isFirstSeries(device.getDeviceType()) && device.isFunctionAvailable(kControllerFunction))
                if (!device.setValue(FlowSoll, "0", true))
                    allWritten = false;
        } catch (...) {
            allWritten = false;
        }
    }
    return allWritten;
}

void CDeviceContainer::saveAllDevices() {
    for (const TDeviceListEntry& entry : getDeviceList())
        if (entry.device)
            entry.device->saveSettings();
}

void CDeviceContainer::setDeviceAddress(const std::string& name, int address) {
    std::lock_guard lock(m_mutex);
    for (TDeviceListEntry& entry : m_deviceList)
        if (entry.name == name)
            entry.address = address;
}

void CDeviceContainer::eraseDeviceSection(const std::string& name) {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    platform::IniFile& store = window->settingsStore();
    const std::string section = sectionName(name);
    if (!store.sectionExists(section))
        return;
    store.eraseSection(section);
    store.flush();
}

void CDeviceContainer::removeStaleDevices() {
    std::vector<std::string> stale;
    for (const TDeviceListEntry& entry : getDeviceList()) {
        if (entry.address == 0)
            continue;
        if (!entry.device) {
            stale.push_back(entry.name);
            continue;
        }
        // SerialNumber always goes to the instrument; one that does not answer counts as replaced.
        std::string serial;
        try {
            serial = entry.device->getValueAsString(SerialNumber, false);
        } catch (...) {
            serial.clear();
        }
        if (serial != entry.name)
            stale.push_back(entry.name);
    }
    for (const std::string& name : stale)
        removeDevice(name, true);
}

void CDeviceContainer::refreshDeviceGrid() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    int rows = 2;
    window->setDeviceGridRowCount(rows);
    for (const TDeviceListEntry& entry : getDeviceList()) {
        if (entry.address == 0)
            continue;
        const int row = rows - 1;
        window->setDeviceGridCell(1, row,
                                  entry.address == -1 ? std::string("AP") : std::to_string(entry.address));
        window->setDeviceGridCell(2, row, entry.name);
        window->setDeviceGridCell(0, row, "on");
        window->setDeviceGridRowCount(++rows);
        window->repaintDeviceGrid();
    }
}

// ---------------------------------------------------------------- insertion

bool CDeviceContainer::appendDevice(const std::string& name, int address, int deviceType,
                                    std::unique_ptr<CDeviceNew> device) {
    if (!device || name.empty())
        return false;
    std::shared_ptr<CDeviceNew> shared(std::move(device));
    {
        std::lock_guard lock(m_mutex);
        if (!containsSerial(m_deviceList, name)) {
            m_deviceList.push_back(TDeviceListEntry{name, address, deviceType, true, std::move(shared)});
            return true;
        }
    }
    // Refused: the driver is destroyed here, outside the lock.
    return false;
}

void CDeviceContainer::appendScanResult(TDeviceListEntry entry) {
    std::lock_guard lock(m_mutex);
    m_scanResults.push_back(std::move(entry));
}

void CDeviceContainer::setExternDevice(std::unique_ptr<CDeviceNew> device) {
    std::shared_ptr<CDeviceNew> previous(std::move(device));
    {
        std::lock_guard lock(m_mutex);
        m_externDevice.swap(previous);
    }
}
