/*
 * Builds the generation-4 driver on family row 4, then connects it.
 */
#include "drivers/CDeviceDravo4.h"

CDeviceDravo4::CDeviceDravo4(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : TDravoDriver(drivers::DravoGeneration(4), slaveAddress, settings) {
    connect(offline);
}
