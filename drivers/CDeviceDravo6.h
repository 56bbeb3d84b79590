#pragma once
// The driver of generation-6 instruments of the first series (Modbus RTU). Its operations are those
// of the whole family (TDravoDriver); this class only names its generation's row.

#include "drivers/TDravoDriver.h"

class CDeviceDravo6 final : public drivers::TDravoDriver {
public:
    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    CDeviceDravo6(int slaveAddress, const CInterfaceSettings& settings, bool offline);
};
