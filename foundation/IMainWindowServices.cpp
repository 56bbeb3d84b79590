/*
 * Holds the installed main window in an atomic pointer, readable from any thread.
 */
#include "foundation/IMainWindowServices.h"

#include <atomic>

namespace {
std::atomic<IMainWindowServices*> installed{nullptr};
}

IMainWindowServices* MainWindow() { return installed.load(); }
void InstallMainWindow(IMainWindowServices* window) { installed.store(window); }
