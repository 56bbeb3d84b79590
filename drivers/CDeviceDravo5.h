#pragma once
// The driver of generation-5 instruments of the first series (Modbus RTU). Its operations are those
// of the whole family (TDravoDriver); this class only names its generation's row.

#include "drivers/TDravoDriver.h"

class CDeviceDravo5 final : public drivers::TDravoDriver {
public:
    // Online with an address other than 0, the instrument's SoftwareVersion chooses the register set.
    CDeviceDravo5(int slaveAddress, const CInterfaceSettings& settings, bool offline);
};
