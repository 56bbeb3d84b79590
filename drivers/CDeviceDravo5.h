#pragma once
// The driver of generation-5 instruments of the first series (Modbus RTU). Its operations are those
// of the whole family (TDravoDevice forwards them to TDravoDriver); this class only names the
// generation.

#include "drivers/TDravoDevice.h"

class CDeviceDravo5 final : public drivers::TDravoDevice<CDeviceDravo5, 5> {
public:
    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    CDeviceDravo5(int slaveAddress, const CInterfaceSettings& settings, bool offline);
    ~CDeviceDravo5() override;

private:
    friend Driver;
};
