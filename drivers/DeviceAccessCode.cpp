/*
 * Reads the write-unlock access code from the settings store, falling back to the header's default
 * value.
 */
#include "drivers/DeviceAccessCode.h"

#include "foundation/IMainWindowServices.h"

namespace drivers {

std::int32_t DeviceAccessCode() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return kDefaultDeviceAccessCode;
    return window->settingsStore().readInteger("Programm", "DeviceAccessCode", kDefaultDeviceAccessCode);
}

} // namespace drivers
