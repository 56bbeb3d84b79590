#include "devices/CDeviceContainer.h"

#include "comm/CInterface.h"
#include "comm/CModbus.h"
#include "comm/enumOrderID.h"
#include "devices/AddressesInDoubt.h"
#include "devices/CDeviceDB.h"
#include "devices/CDeviceNew.h"
#include "devices/IncompleteTables.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/CDeviceExtern.h"
#include "drivers/CDeviceTrelvan2.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "foundation/LetEventsRun.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ScopeExit.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The instance pointer stays set while the container is destroyed: a driver's destructor may call
// SaveSettings, which reaches the dying container's (by then empty) list through getInstance.
std::mutex instanceMutex;
CDeviceContainer* instance = nullptr;

bool isFirstSeries(int type) {
    return type >= 3 && type <= 6;
}

constexpr int kSecondSeries = 2;
// The register every first-series generation keeps its version word in.
constexpr int kVersionRegister = 33;
constexpr int kHighestAddress = 247;

// The first-series driver of a generation; the plain text of text 365 for any other type, before
// anything is built.
std::unique_ptr<CDeviceNew> buildDravoDriver(int type, int address, const CInterfaceSettings& settings,
                                             bool offline) {
    switch (type) {
    case 3:
        return std::make_unique<CDeviceDravo3>(address, settings, offline);
    case 4:
        return std::make_unique<CDeviceDravo4>(address, settings, offline);
    case 5:
        return std::make_unique<CDeviceDravo5>(address, settings, offline);
    case 6:
        return std::make_unique<CDeviceDravo6>(address, settings, offline);
    default:
        throw std::runtime_error(GetText(365));
    }
}

std::string defaultVersion(int type) {
    return type == 3 ? "3.1.09" : "4.4.12";
}

// A serial number as the instrument gives it: a whole number above 100000. Checked for digits first,
// so that an empty or garbled answer raises no conversion box.
bool isSerialNumber(const std::string& answer) {
    return !answer.empty() && IsInteger(answer) && IsSerialNumberText(answer);
}

bool isNoAnswer(const std::string& answer) {
    return answer.empty() || answer == "0";
}

// A silent, short or garbled reply, or a request that could not be sent: nothing answers there.
bool isNothingAnswers(const CExceptions& e) {
    return !e.empty() && (e.front().isLineFault() || e.front().getCode() == 3);
}

// A well-formed Modbus exception reply of the instrument asked: the port's verdict on the reply the
// failure came from, not the record's text, tells it from every other code-2 failure.
bool isRefusal(const CExceptions& e, CDeviceNew& probe) {
    const CInterface* port = probe.getInterface();
    return !e.empty() && e.front().getCode() == 2 && !e.front().isLineFault() && port &&
           port->getLastReplyVerdict() == TReplyVerdict::ExceptionReply;
}

void setStatus(IMainWindowServices* window, const std::string& text) {
    if (window)
        window->SetStatusText(0, text);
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

// The shell saves the device sections and switches the port monitors through the list it finds
// installed; the container is that list for as long as it lives.
CDeviceContainer::CDeviceContainer() : m_portSettings("") {
    InstallShellDeviceList(this);
}

CDeviceContainer::~CDeviceContainer() {
    if (ShellDeviceList() == this)
        InstallShellDeviceList(nullptr);
    deleteAllDevices(false);
    // What the run read of its instruments' table slots and addresses in doubt ends with the list.
    ForgetAllIncompleteTables();
    ForgetAllAddressesInDoubt();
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

std::vector<TDeviceListEntry> CDeviceContainer::getListedDevices() const {
    std::lock_guard lock(m_mutex);
    std::vector<TDeviceListEntry> listed = m_deviceList;
    if (!m_scanning.load())
        return listed;
    for (const TDeviceListEntry& entry : m_scanResults)
        if (entry.device && !containsSerial(listed, entry.name))
            listed.push_back(entry);
    return listed;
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

bool CDeviceContainer::setAllSetpointsZero(std::vector<TNotZeroed>* notZeroed) {
    // Every controller gets the zero, also after one of them failed: stopping at the first failure
    // would leave the controllers after it running at their old flow.
    bool allWritten = true;
    const auto keeps = [notZeroed](const TDeviceListEntry& entry, bool off) {
        if (notZeroed)
            notZeroed->push_back({entry.name, off});
    };
    for (const TDeviceListEntry& entry : getDeviceList()) {
        if (!entry.device)
            continue;
        CDeviceNew& device = *entry.device;
        // Which kind it is the driver knows without asking the instrument.
        if (!isFirstSeries(device.getDeviceType()))
            continue;
        // Nothing talks to an instrument that is off, not even to ask whether it controls: it keeps
        // its set-point until the user switches it on. A line lost on the way switches those that
        // share it off too, so they are met here.
        if (!device.getDeviceIsOn()) {
            keeps(entry, true);
            continue;
        }
        try {
            if (!device.isFunctionAvailable(kControllerFunction))
                continue;
            if (!device.setValue(FlowSoll, "0", true)) {
                allWritten = false;
                keeps(entry, false);
            }
        } catch (...) {
            allWritten = false;
            keeps(entry, false);
        }
    }
    return allWritten;
}

void CDeviceContainer::saveAllDevices() {
    for (const TDeviceListEntry& entry : getDeviceList())
        if (entry.device)
            entry.device->saveSettings();
}

std::vector<TComMonitor*> CDeviceContainer::serialMonitors() {
    std::vector<TComMonitor*> monitors;
    for (const TDeviceListEntry& entry : getDeviceList())
        if (entry.device && entry.device->getInterface())
            if (TComMonitor* monitor = entry.device->getInterface()->getComMonitor())
                monitors.push_back(monitor);
    return monitors;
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

bool CDeviceContainer::appendConfirmed(const std::string& name, int address, int deviceType, bool on,
                                       std::shared_ptr<CDeviceNew> device) {
    device->setDeviceIsOn(on);
    bool appended = false;
    {
        std::lock_guard lock(m_mutex);
        if (!containsSerial(m_deviceList, name)) {
            m_deviceList.push_back(TDeviceListEntry{name, address, deviceType, true, std::move(device)});
            appended = true;
        }
    }
    // Its driver has just read its serial number at `address`: an address in doubt is no longer.
    if (appended) {
        if (isFirstSeries(deviceType))
            EndAddressDoubt(name, address);
        return true;
    }
    // Let go of outside the lock: a last owner's destructor talks to the instrument.
    device.reset();
    return false;
}

// ---------------------------------------------------------------- building drivers

bool CDeviceContainer::addDravoDevice(bool on, int address, int type, CDeviceNew* source,
                                      const std::string& name) {
    if (!isFirstSeries(type))
        throw std::runtime_error(GetText(365));
    if (!source || !source->getInterfaceSettings())
        return false;
    const CInterfaceSettings settings = *source->getInterfaceSettings();
    std::shared_ptr<CDeviceNew> device = buildDravoDriver(type, address, settings, false);
    if (device->getSerialNumber(true) == name)
        return appendConfirmed(name, address, type, on, std::move(device));
    if (IMainWindowServices* window = MainWindow())
        window->CheckSerialNumberReadback(address, name, device.get());
    return false;
}

bool CDeviceContainer::createDravoDevice(bool on, int address, const CInterfaceSettings& settings, int type,
                                         const std::string& name) {
    if (containsDevice(name))
        return true;
    if (!isFirstSeries(type))
        throw std::runtime_error(GetText(365));
    std::shared_ptr<CDeviceNew> device = buildDravoDriver(type, address, settings, false);
    if (type >= 4) {
        const std::string version = device->formatVersion(device->getValueAsInt(SoftwareVersion, true));
        if (type != 4 || version != defaultVersion(4))
            device->loadRegisterSet(version);
    }
    if (device->getSerialNumber(true) == name)
        return appendConfirmed(name, address, type, on, std::move(device));
    if (IMainWindowServices* window = MainWindow())
        window->CheckSerialNumberReadback(address, name, device.get());
    return false;
}

bool CDeviceContainer::createTrelvanDevice(bool on, const CInterfaceSettings& settings,
                                           const std::string& name) {
    if (containsDevice(name))
        return true;
    std::shared_ptr<CDeviceNew> device = std::make_shared<CDeviceTrelvan2>(-1, settings);
    if (device->getSerialNumber(true) != name)
        return false;
    return appendConfirmed(name, -1, kSecondSeries, on, std::move(device));
}

bool CDeviceContainer::addTrelvanDevice(bool on, std::shared_ptr<CDeviceNew> device,
                                        const std::string& name) {
    if (!device)
        return false;
    if (containsDevice(name))
        return false;
    if (device->getSerialNumber(true) != name)
        return false;
    return appendConfirmed(name, -1, kSecondSeries, on, std::move(device));
}

std::shared_ptr<CDeviceNew> CDeviceContainer::getExternDevice() {
    {
        std::lock_guard lock(m_mutex);
        if (m_externDevice)
            return m_externDevice;
    }
    // Made outside the lock: the window is created and shown meanwhile. Only the user-interface
    // thread gets here, so no second one is made in between.
    std::shared_ptr<CDeviceNew> device = std::make_shared<CDeviceExtern>();
    std::lock_guard lock(m_mutex);
    if (!m_externDevice)
        m_externDevice = std::move(device);
    return m_externDevice;
}

// ---------------------------------------------------------------- bus scan

void CDeviceContainer::setScanAddressesForTesting(std::vector<int> addresses) {
    m_scanAddresses = std::move(addresses);
}

namespace {

// The settings a search talks at, for the drivers of the last list that still hold its line: a port
// that joins an open line keeps the parameters of the port that opened it, so without this the search
// would talk at what the line was opened with, not at what the user saved for it. The line takes the
// settings once; the other ports on it take them into their own copy, so that a port that opens the
// line afresh later (a gone line renewed) opens it as the search did.
void TakeSearchSettings(const std::vector<TDeviceListEntry>& previous, const CInterfaceSettings& settings) {
    bool lineSet = false;
    for (const TDeviceListEntry& entry : previous) {
        CInterface* port = entry.device ? entry.device->getInterface() : nullptr;
        CInterfaceSettings* own = port ? port->getSettings() : nullptr;
        if (!own || own->getPortName() != settings.getPortName())
            continue;
        if (lineSet || !port->hasLine()) {
            own->setPortName(settings.getPortName());
            own->interfaceType = settings.interfaceType;
            own->baudRate = settings.baudRate;
            own->parity = settings.parity;
            own->stopBits = settings.stopBits;
            own->byteSize = settings.byteSize;
            continue;
        }
        try {
            // Not between a request and its reply of another thread.
            std::lock_guard lock(port->transactionLock());
            port->setSettings(settings);
        } catch (...) {
            // A line that has gone takes no settings: the search's probe opens it afresh with them.
            platform::trace("the search's settings did not reach the line " + settings.getPortName());
        }
        lineSet = true;
    }
}

} // namespace

bool CDeviceContainer::scanBus(const CInterfaceSettings& settings, int series, bool stopAfterFirst) {
    m_scanning.store(true);
    m_stopRequested.store(false);
    try {
        removeStaleDevices();
        // The previous drivers move into the scan results: the final pass builds the new list from
        // them, and nothing polls them while the list is empty.
        // A driver found again keeps nothing it knew of its instrument before the search.
        std::vector<TDeviceListEntry> previous = getDeviceList();
        for (TDeviceListEntry& entry : previous)
            if (entry.device) {
                // A second-series instrument has no slave address: its row keeps "AP" (-1).
                if (entry.device->getType() != kSecondSeries)
                    entry.address = entry.device->getModbusAddress();
                entry.deviceType = entry.device->getDeviceType();
                entry.device->forgetInstrumentValues();
            }
        TakeSearchSettings(previous, settings);
        {
            std::lock_guard lock(m_mutex);
            m_scanResults = previous;
        }
        refreshDeviceGrid();
        {
            std::lock_guard lock(m_mutex);
            m_deviceList.clear();
        }
        previous.clear();

        if (series == 0)
            series = settings.protocol == 1 ? 1 : kSecondSeries;
        if (series == 1) {
            if (!probeFirstSeries(settings, stopAfterFirst)) {
                releaseScanResultDrivers(true);
                return false;
            }
        } else if (series == kSecondSeries) {
            probeSecondSeries(settings);
        }
        finalPass(settings, series);
    } catch (...) {
        // What failed is not kept: the user is told the search failed, and the list holds what the
        // final pass had rebuilt before it.
        m_scanning.store(false);
        m_stopRequested.store(false);
        releaseScanResultDrivers(true);
        throw CExceptions(GetText(364), "CDeviceContainer", EXC_WHERE, 0);
    }
    m_scanning.store(false);
    IMainWindowServices* window = MainWindow();
    setStatus(window, "");
    if (series == kSecondSeries && window)
        window->btnSearchEndClick();
    return true;
}

void CDeviceContainer::tellDatabaseNotOpened() {
    CDeviceDB database;
    try {
        database.connect();
    } catch (const CExceptions&) {
        Screen().messageBox(GetText(484) + " " + CDeviceDB::databasePath().string() + " " + GetText(485),
                            GetText(103), MsgButtons::Ok, MsgIcon::Error);
    }
}

bool CDeviceContainer::probeFirstSeries(const CInterfaceSettings& settings, bool stopAfterFirst) {
    IMainWindowServices* window = MainWindow();
    std::unique_ptr<CDeviceNew> probe;
    try {
        probe = buildDravoDriver(4, 1, settings, true);
    } catch (...) {
        // The previous devices still come back through the final pass. A probe that cannot be built
        // because the device database is not where it is looked for would make every search find
        // nothing without a word: the user is told once where it was looked for.
        LetEventsRun();
        m_scanning.store(false);
        tellDatabaseNotOpened();
        return true;
    }
    if (!probe->isInterfaceOpen()) {
        if (window)
            window->EnableSearchControls(true);
        probe.reset();
        m_scanning.store(false);
        return false;
    }

    std::vector<int> addresses = m_scanAddresses;
    if (addresses.empty()) {
        // 247 first, then the whole range, so 247 is asked twice.
        addresses.push_back(kHighestAddress);
        for (int address = 1; address <= kHighestAddress; ++address)
            addresses.push_back(address);
    }

    for (int address : addresses) {
        LetEventsRun();
        // A stop clicked meanwhile ends the scan here: the status already says the rows are read.
        if (m_stopRequested.load())
            break;
        setStatus(window, GetText(361) + std::to_string(address) + GetText(362));
        probe->setModbusAddress(address);
        std::string answer;
        try {
            answer = probe->getSerialNumber(true);
        } catch (int) {
            answer.clear(); // the port's limit of unusable replies: nothing answers here
        } catch (const CExceptions& e) {
            if (isRefusal(e, *probe)) {
                // A device of another maker, or one of ours that stays locked: none of ours to list,
                // and the addresses after it are still to be asked.
                platform::trace("bus scan: address " + std::to_string(address) +
                                " refuses the serial-number read (exception reply), skipped");
            } else if (!isNothingAnswers(e)) {
                throw;
            }
            answer.clear();
        }

        // A line that went is told once, by the port; the search ends there with its own message
        // instead of asking every address left and building drivers on a port that is no more.
        if (const CInterface* port = probe->getInterface(); port && port->isLineGone())
            throw CExceptions("the line went during the search at address " + std::to_string(address),
                              "CDeviceContainer", EXC_WHERE, 3);

        if (isSerialNumber(answer) && window &&
            window->CheckSerialNumberReadback(address, answer, probe.get()))
            continue;
        if (!isNoAnswer(answer) && !containsSerial(getScanResults(), answer)) {
            TDeviceListEntry entry{answer, address, 0, false, nullptr};
            int type = detectDeviceType(*probe);
            // Only first-series generations count on a first-series line.
            if (!isFirstSeries(type))
                type = 0;
            if (type != 0) {
                entry.deviceType = type;
                appendScanResult(std::move(entry));
            } else {
                if (window && window->CheckSerialNumberReadback(address, answer, probe.get()))
                    continue;
                Screen().messageBox(GetText(713) + " SN:" + answer + " Addr:" + std::to_string(address),
                                    GetText(103), MsgButtons::Ok, MsgIcon::None);
            }
            if (stopAfterFirst)
                m_stopRequested.store(true);
        }
        if (m_stopRequested.load())
            break;
    }
    return true;
}

int CDeviceContainer::detectDeviceType(CDeviceNew& probe) {
    std::string text;
    try {
        CInterface* port = probe.getInterface();
        if (port) {
            CModbus modbus(&probe);
            std::lock_guard lock(port->transactionLock());
            // One raw read without the driver's waits: a whole scan asks this once per new instrument.
            const int length = modbus.buildRequest(port->sendBuffer(), probe.getModbusAddress(), 3,
                                                   kVersionRegister, 1, {}, 0);
            port->send(length, true, 0);
            const std::uint8_t* reply = port->receive(7, false, 0);
            if (port->isLastReplyUsable()) {
                const std::vector<std::string> values = modbus.readValues(reply, 3);
                if (!values.empty())
                    text = values.front();
            }
        }
    } catch (...) {
        text.clear();
    }
    if (isNoAnswer(text) || !IsInteger(text))
        return 0;
    const auto word = static_cast<std::uint16_t>(TextToInt(text) & 0xFFFF);
    const std::string version = probe.formatVersion(word);
    if (!version.empty() && version.front() >= '2' && version.front() <= '6')
        return version.front() - '0';
    return 0;
}

std::shared_ptr<CDeviceNew> CDeviceContainer::findScannedTrelvanDevice(const std::string& portName) const {
    for (const TDeviceListEntry& entry : getScanResults()) {
        if (!entry.device || entry.device->getDeviceType() != kSecondSeries)
            continue;
        const CInterfaceSettings* settings = entry.device->getInterfaceSettings();
        // The whole name: "/dev/ttyUSB1" is not the port of a device on "/dev/ttyUSB10".
        if (settings && settings->getPortName() == portName)
            return entry.device;
    }
    return nullptr;
}

bool CDeviceContainer::hasScannedTrelvanDevice(const std::string& portName) const {
    return findScannedTrelvanDevice(portName) != nullptr;
}

void CDeviceContainer::probeSecondSeries(const CInterfaceSettings& settings) {
    IMainWindowServices* window = MainWindow();
    LetEventsRun();
    const std::string portName = settings.getPortName();
    std::shared_ptr<CDeviceNew> built;
    try {
        std::shared_ptr<CDeviceNew> driver = findScannedTrelvanDevice(portName);
        const bool found = driver != nullptr;
        if (!found) {
            built = std::make_shared<CDeviceTrelvan2>(-1, settings);
            driver = built;
        }
        const std::string answer = driver->getSerialNumber(true);
        if (!isNoAnswer(answer) && !found) {
            const int address = driver->getValueAsInt(ModbusAddress, true);
            appendScanResult(TDeviceListEntry{answer, address, kSecondSeries, true, std::move(built)});
            LetEventsRun();
        } else {
            if (window)
                window->btnSearchEndClick();
            built.reset();
        }
    } catch (...) {
        LetEventsRun();
        m_scanning.store(false);
        built.reset();
    }
}

void CDeviceContainer::setScanResultAddress(std::size_t index, int address) {
    std::lock_guard lock(m_mutex);
    if (index < m_scanResults.size())
        m_scanResults[index].address = address;
}

void CDeviceContainer::finalPass(const CInterfaceSettings& settings, int series) {
    const std::vector<TDeviceListEntry> results = getScanResults();
    for (std::size_t i = 0; i < results.size(); ++i) {
        TDeviceListEntry entry = results[i];
        if (!entry.device) {
            if (series == kSecondSeries)
                createTrelvanDevice(true, settings, entry.name);
            else
                createDravoDevice(true, entry.address, settings, entry.deviceType, entry.name);
            continue;
        }
        const int type = entry.device->getDeviceType();
        if (isFirstSeries(type)) {
            std::string answer = entry.device->getSerialNumber(true);
            if (isNoAnswer(answer))
                answer = entry.device->getSerialNumber(true);
            if (!isNoAnswer(answer)) {
                entry.address = entry.device->getModbusAddress();
                setScanResultAddress(i, entry.address);
            }
            addDravoDevice(true, entry.address, entry.deviceType, entry.device.get(), entry.name);
        } else if (type == kSecondSeries) {
            setScanResultAddress(i, -1);
            addTrelvanDevice(true, entry.device, entry.name);
        }
    }
    releaseScanResultDrivers();
    refreshDeviceGrid();
}

void CDeviceContainer::releaseScanResultDrivers(bool quietly) {
    std::vector<std::shared_ptr<CDeviceNew>> released;
    {
        std::lock_guard lock(m_mutex);
        for (TDeviceListEntry& entry : m_scanResults)
            if (entry.device)
                released.push_back(std::move(entry.device));
    }
    if (quietly)
        for (const std::shared_ptr<CDeviceNew>& device : released)
            if (auto* second = dynamic_cast<CDeviceTrelvan2*>(device.get()))
                second->keepModeWhenGone();
    // Destroyed here, outside the lock: a previous driver's destructor may still talk to its line.
    released.clear();
}

// ---------------------------------------------------------------- restoring the list

bool CDeviceContainer::restoreDevices() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return true;
    Screen().setHourglass(true);
    window->setCommTimerEnabled(false);
    // The timer runs again and the cursor is back after every run, also one that failed.
    ScopeExit restore([window] {
        window->setCommTimerEnabled(true);
        Screen().setHourglass(false);
    });

    deleteAllDevices(false);
    platform::IniFile& store = window->settingsStore();
    const std::vector<std::string> sections = store.sections();
    CInterfaceSettings portSettings("");
    const std::filesystem::path settingsFile = platform::settingsFilePath();
    setStatus(window, GetText(714) + settingsFile.string());

    for (const std::string& section : sections) {
        LetEventsRun();
        const std::size_t at = section.find("Device");
        if (at == std::string::npos)
            continue;
        const std::string serial = section.substr(at + 6);
        if (serial.empty() || serial == "0")
            continue;

        std::string portName;
        std::string addressText;
        int type = 0;
        bool on = false;
        try {
            portName = store.readString(section, "interfaceName", "");
            type = TextToInt(store.readString(section, "DeviceType", ""));
            addressText = store.readString(section, "ModbusAddress", "");
            on = TextToInt(store.readString(section, "DeviceIsOn", "")) != 0;
            portSettings.readFromIni(portName, true);
            // Without a port section the defaults apply, but on the section's own port.
            portSettings.setPortName(portName);
        } catch (...) {
            continue; // a section that can't be read is kept for the next start
        }

        bool goOn = true;
        if (isFirstSeries(type))
            goOn = restoreFirstSeries(serial, type, addressText, on, portSettings);
        else if (type == kSecondSeries)
            goOn = restoreSecondSeries(serial, on, portSettings);
        if (!goOn)
            break;
    }

    removeStaleDevices();
    setStatus(window, GetText(getDeviceCount() == 0 ? 716 : 715) + settingsFile.filename().string());
    return true;
}

bool CDeviceContainer::restoreFirstSeries(const std::string& serial, int type, const std::string& addressText,
                                          bool on, const CInterfaceSettings& portSettings) {
    IMainWindowServices* window = MainWindow();
    const std::string portName = portSettings.getPortName();
    try {
        window->selectComPort(window->findComPort(portName));
        setStatus(window, GetText(754) + serial + "(" + portName + ")" + GetText(755));
    } catch (...) {
        return true;
    }

    try {
        // Offline: the generation's default register set, nothing sent until the serial number is asked.
        std::unique_ptr<CDeviceNew> reader = buildDravoDriver(type, 1, portSettings, true);
        int address = TextToInt(addressText);
        std::string answer;
        // An address sent without a reply in an earlier run: asked there first, as a switch-on does.
        // What answers there other than the instrument, or nothing, sends the ask on to the stored
        // address; only there does the section's own rule apply.
        if (const std::optional<TAddressInDoubt> doubt = AddressInDoubt(serial);
            doubt && doubt->sent != address) {
            reader->setModbusAddress(doubt->sent);
            try {
                answer = reader->getValueAsString(SerialNumber, true);
                if (answer == "0")
                    answer = reader->getValueAsString(SerialNumber, true);
            } catch (int) {
                answer.clear();
            } catch (const CExceptions& e) {
                if (!isNothingAnswers(e))
                    throw;
                answer.clear();
            }
            if (answer == serial)
                address = doubt->sent;
        }
        if (answer != serial) {
            reader->setModbusAddress(address);
            answer = reader->getValueAsString(SerialNumber, true);
            if (answer == "0")
                answer = reader->getValueAsString(SerialNumber, true);
        }
        const bool listed = containsDevice(serial);
        if (answer == serial && !listed) {
            const std::string version = reader->formatVersion(reader->getValueAsInt(SoftwareVersion, true));
            if (version != defaultVersion(type))
                reader->loadRegisterSet(version);
            addDravoDevice(on, address, type, reader.get(), serial);
            refreshDeviceGrid();
        } else if (!listed && isSerialNumber(answer) && !AddressInDoubt(serial)) {
            // Another instrument took its place. One whose address is in doubt may answer at the
            // address sent and be silent now: its section stays with its note.
            eraseDeviceSection(serial);
        }
        return true;
    } catch (int) {
        return true; // the port's limit of unusable replies: switched off, kept
    } catch (const CExceptions& e) {
        // Silent or off: kept for the next start. Anything else ends the run, and the section stays.
        return isNothingAnswers(e);
    } catch (...) {
        return false;
    }
}

bool CDeviceContainer::restoreSecondSeries(const std::string& serial, bool on,
                                           CInterfaceSettings portSettings) {
    IMainWindowServices* window = MainWindow();
    const std::string portName = portSettings.getPortName();
    try {
        window->selectComPort(window->findComPort(portName));
        setStatus(window, GetText(754) + serial + " (" + portName + ") " + GetText(755));
    } catch (...) {
        return true;
    }

    // A second section of an instrument already listed: a driver built only to ask it would, when
    // it goes, send the listed instrument out of measuring mode. The section is kept.
    if (containsDevice(serial))
        return true;

    try {
        // Every second-series section gets a driver on its own port: one instrument per line.
        portSettings.baudRate = 19200;
        portSettings.byteSize = 8;
        portSettings.parity = 0;
        portSettings.stopBits = 0;
        portSettings.protocol = 0;
        portSettings.interfaceType = 0;
        auto driver = std::make_shared<CDeviceTrelvan2>(1, portSettings);
        const std::string answer = driver->getSerialNumber(true);
        if (answer == serial) {
            appendScanResult(TDeviceListEntry{serial, -1, kSecondSeries, true, nullptr});
            window->btnSearchEndClick();
            addTrelvanDevice(on, std::move(driver), serial);
            refreshDeviceGrid();
        } else if (isSerialNumber(answer)) {
            eraseDeviceSection(serial);
        }
        return true;
    } catch (int) {
        return true;
    } catch (const CExceptions& e) {
        return isNothingAnswers(e);
    } catch (...) {
        return false;
    }
}
