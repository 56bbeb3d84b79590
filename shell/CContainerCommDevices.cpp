/*
 * Implements the device-list seam by forwarding every call to the CDeviceContainer singleton,
 * fetched through getInstance on each call. Each method returns the container's own answer,
 * including its shared device pointers, with no checking or translation of failures here.
 */
#include "shell/CContainerCommDevices.h"

#include "devices/CDeviceContainer.h"

bool CContainerCommDevices::restoreDevices() {
    return CDeviceContainer::getInstance()->restoreDevices();
}

bool CContainerCommDevices::scanBus(const CInterfaceSettings& settings, int series, bool stopAfterFirst) {
    return CDeviceContainer::getInstance()->scanBus(settings, series, stopAfterFirst);
}

void CContainerCommDevices::stopScan() {
    CDeviceContainer::getInstance()->stopScan();
}

bool CContainerCommDevices::isScanning() const {
    return CDeviceContainer::getInstance()->isScanning();
}

std::vector<TDeviceListEntry> CContainerCommDevices::getScanResults() const {
    return CDeviceContainer::getInstance()->getScanResults();
}

std::vector<TDeviceListEntry> CContainerCommDevices::getDeviceList() const {
    return CDeviceContainer::getInstance()->getDeviceList();
}

bool CContainerCommDevices::removeDevice(const std::string& name, bool eraseSection) {
    return CDeviceContainer::getInstance()->removeDevice(name, eraseSection);
}

void CContainerCommDevices::setSelectedDevice(const std::string& name) {
    CDeviceContainer::getInstance()->setSelectedDevice(name);
}

std::shared_ptr<CDeviceNew> CContainerCommDevices::getSelectedDevice() const {
    return CDeviceContainer::getInstance()->getSelectedDevice();
}

std::shared_ptr<CDeviceNew> CContainerCommDevices::getDeviceByName(const std::string& name) const {
    return CDeviceContainer::getInstance()->getDeviceByName(name);
}

// The caller's vector reaches the container as a pointer, so whatever the container puts into it
// is seen by the caller after the return.
bool CContainerCommDevices::setAllSetpointsZero(std::vector<CDeviceContainer::TNotZeroed>& notZeroed) {
    return CDeviceContainer::getInstance()->setAllSetpointsZero(&notZeroed);
}
