#include "drivers/CDeviceDravo4.h"

CDeviceDravo4::CDeviceDravo4(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : TDravoDevice(slaveAddress, settings) {
    Driver::construct(*this, slaveAddress, offline);
}

CDeviceDravo4::~CDeviceDravo4() {
    Driver::destroy(*this);
}
