/*
 * Builds the device from the given settings or from a port-less default of type 1. Each setValue
 * is recorded, and the value is cached only when writeSucceeds.
 */
#include "FakeDevice.h"

namespace {

CInterfaceSettings noPort() {
    CInterfaceSettings settings("/dev/null");
    settings.interfaceType = 1;
    return settings;
}

} // namespace

FakeDevice::FakeDevice() : CDeviceNew(0, noPort()) {}

FakeDevice::FakeDevice(const CInterfaceSettings& settings) : CDeviceNew(0, settings) {}

bool FakeDevice::setValue(int orderId, const std::string& value, bool) {
    writes.emplace_back(orderId, value);
    if (!writeSucceeds)
        return false;
    if (TDocParamDump* cache = getParamDump())
        cache->setValue(value, orderId);
    return true;
}
