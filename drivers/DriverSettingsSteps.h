#pragma once
// The steps that the first-series drivers share for an address change and for saving an instrument's
// section of the settings store. Both drivers derive from CDeviceNew directly; these free functions are
// the one place the steps are written.

#include <functional>
#include <string>

class CDeviceNew;

namespace drivers {

// Writes the new slave address to the instrument. The echo comes from the old address; only a
// confirmed move takes the driver and the device list along, or both would lose an instrument that
// still answers where it was. False when the instrument did not confirm.
bool MoveToConfirmedAddress(CDeviceNew& driver, const std::string& serialNumber, int newAddress);

// Saves the port's settings and the instrument's section "Device<serial>": the port name, the
// software version, the device type, the slave address and the on state. The version is asked for
// after the port line, so a driver may refresh it from the instrument first; nothing is written
// without a main window.
void SaveInstrumentSection(CDeviceNew& driver, const std::string& serialNumber,
                           const std::function<std::string()>& softwareVersion);

} // namespace drivers
