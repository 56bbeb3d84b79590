#include "drivers/CDeviceDravo6.h"

CDeviceDravo6::CDeviceDravo6(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : TDravoDevice(slaveAddress, settings) {
    Driver::construct(*this, slaveAddress, offline);
}

CDeviceDravo6::~CDeviceDravo6() {
    Driver::destroy(*this);
}
