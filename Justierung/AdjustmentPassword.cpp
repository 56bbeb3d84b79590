/*
 * Gives the library password from the main window's settings store, falling back to the built-in
 * default when no window exists.
 */
#include "Justierung/AdjustmentPassword.h"

#include "foundation/IMainWindowServices.h"
#include "platform/IniFile.h"

namespace justierung {

std::string AdjustmentPassword() {
    IMainWindowServices* window = MainWindow();
    if (!window)
        return kDefaultAdjustPassword;
    return window->settingsStore().readString("Just", "AdjustPassword", kDefaultAdjustPassword);
}

} // namespace justierung
