#pragma once
// The driver of generation-6 instruments of the first series (Modbus RTU). Its operations are those
// of the whole family (TDravoDevice forwards them to TDravoDriver); this class only names the
// generation.

#include "drivers/TDravoDevice.h"

class CDeviceDravo6 final : public drivers::TDravoDevice<CDeviceDravo6, 6> {
public:
    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    CDeviceDravo6(int slaveAddress, const CInterfaceSettings& settings, bool offline);
    ~CDeviceDravo6() override;

private:
    friend Driver;
};
