#pragma once
// The driver of generation-4 instruments of the first series (Modbus RTU). Its operations are those
// of the whole family (TDravoDevice forwards them to TDravoDriver); this class only names the
// generation.

#include "drivers/TDravoDevice.h"

class CDeviceDravo4 final : public drivers::TDravoDevice<CDeviceDravo4, 4> {
public:
    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    CDeviceDravo4(int slaveAddress, const CInterfaceSettings& settings, bool offline);
    ~CDeviceDravo4() override;

private:
    friend Driver;
};
