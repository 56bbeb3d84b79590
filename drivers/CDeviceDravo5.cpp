/*
 * Builds the generation-5 driver on family row 5, then connects it.
 */
#include "drivers/CDeviceDravo5.h"

CDeviceDravo5::CDeviceDravo5(int slaveAddress, const CInterfaceSettings& settings, bool offline)
    : TDravoDriver(drivers::DravoGeneration(5), slaveAddress, settings) {
    connect(offline);
}
