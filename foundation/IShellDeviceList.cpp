/*
 * Keeps the installed device list in an atomic pointer; ShellDeviceList answers nullptr until one
 * is stored.
 */
#include "foundation/IShellDeviceList.h"

#include <atomic>

namespace {
std::atomic<IShellDeviceList*> installed{nullptr};
}

IShellDeviceList* ShellDeviceList() {
    return installed.load();
}
void InstallShellDeviceList(IShellDeviceList* devices) {
    installed.store(devices);
}
