/*
 * Builds the generation-6 driver on family row 6, then connects it.
 */
#include "drivers/CDeviceDravo6.h"

CDeviceDravo6::CDeviceDravo6(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : TDravoDriver(drivers::DravoGeneration(6), slaveAddress, settings) {
    connect(offline);
}
