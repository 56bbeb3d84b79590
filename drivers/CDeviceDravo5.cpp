#include "drivers/CDeviceDravo5.h"

CDeviceDravo5::CDeviceDravo5(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : TDravoDevice(slaveAddress, settings) {
    Driver::construct(*this, slaveAddress, offline);
}

CDeviceDravo5::~CDeviceDravo5() {
    Driver::destroy(*this);
}
