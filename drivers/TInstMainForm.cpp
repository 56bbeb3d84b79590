/*
 * Holds one process-wide window hook behind a mutex and makes the external instrument's window
 * through it. A missing hook or an empty result becomes std::runtime_error.
 */
#include "drivers/TInstMainForm.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

std::mutex factoryMutex;
TInstMainFormFactory& installedFactory() {
    static TInstMainFormFactory factory;
    return factory;
}

} // namespace

void InstallInstMainFormFactory(TInstMainFormFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory() = std::move(factory);
}

std::unique_ptr<TInstMainForm> CreateInstMainForm(const std::string& language,
                                                  const std::string& referenceFile) {
    // The hook is copied under the lock and called after the lock is released. Making a window
    // therefore never holds the mutex, and an install made meanwhile cannot replace the function
    // during the call.
    TInstMainFormFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = installedFactory();
    }
    if (!factory)
        throw std::runtime_error("No external instrument window is installed");
    std::unique_ptr<TInstMainForm> form = factory(language, referenceFile);
    if (!form)
        throw std::runtime_error("The external instrument window could not be made");
    return form;
}
