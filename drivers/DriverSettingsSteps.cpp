/*
 * Carries out the address move and the section save that the first-series drivers share, working
 * through the driver's own calls and the main window's settings store.
 */
#include "drivers/DriverSettingsSteps.h"
#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "comm/enumOrderID.h"
#include "foundation/IMainWindowServices.h"
#include "platform/IniFile.h"

namespace drivers {

bool MoveToConfirmedAddress(CDeviceNew& driver, const std::string& serialNumber, int newAddress) {
    if (!driver.writeValue(ModbusAddress, std::to_string(newAddress), true))
        return false;
    driver.setModbusAddress(newAddress);
    CDeviceContainer::getInstance()->setDeviceAddress(serialNumber, newAddress);
    return true;
}

void SaveInstrumentSection(CDeviceNew& driver, const std::string& serialNumber,
                           const std::function<std::string()>& softwareVersion) {
    // The qualified call runs the base class's save without virtual dispatch, so a driver whose
    // saveSettings override calls this function does not call itself again.
    driver.CDeviceNew::saveSettings();
    IMainWindowServices* window = MainWindow();
    if (!window)
        return;
    platform::IniFile& store = window->settingsStore();
    const std::string section = "Device" + serialNumber;
    const CInterfaceSettings* port = driver.getInterfaceSettings();
    // A driver without interface settings saves an empty port name.
    store.writeString(section, "interfaceName", port ? port->getPortName() : std::string());
    store.writeString(section, "SoftwareVersion", softwareVersion());
    store.writeString(section, "DeviceType", std::to_string(driver.getType()));
    store.writeString(section, "ModbusAddress", std::to_string(driver.getModbusAddress()));
    store.writeString(section, "DeviceIsOn", driver.getDeviceIsOn() ? "1" : "0");
    store.flush();
}

} // namespace drivers
