#include "shell/SProjectManager.h"

#include "foundation/CExceptions.h"
#include "shell/IMainWindowServices.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<SProjectManager*> instance{nullptr};
std::mutex instanceMutex; // creation, deletion and the lazy program state
} // namespace

SProjectManager::SProjectManager() {
    if (IMainWindowServices* window = MainWindow())
        guiState_.store(new CGuiState(window->settingsStore()));
}

SProjectManager::~SProjectManager() {
    delete guiState_.load();
}

SProjectManager* SProjectManager::GetInstance() {
    if (SProjectManager* p = instance.load(std::memory_order_acquire))
        return p;
    std::lock_guard lock(instanceMutex);
    if (SProjectManager* p = instance.load())
        return p;
    auto* created = new SProjectManager();
    instance.store(created, std::memory_order_release);
    return created;
}

void SProjectManager::DeleteInstance() {
    std::lock_guard lock(instanceMutex);
    delete instance.exchange(nullptr);
}

CGuiState* SProjectManager::GetGuiState() {
    if (CGuiState* state = guiState_.load(std::memory_order_acquire))
        return state;
    std::lock_guard lock(instanceMutex);
    if (CGuiState* state = guiState_.load())
        return state;
    IMainWindowServices* window = MainWindow();
    if (!window)
        throw CExceptions("SProjectManager::GetGuiState failed (no main window)", ClassNameOf(*this),
                          EXC_WHERE, 0);
    auto* state = new CGuiState(window->settingsStore());
    guiState_.store(state, std::memory_order_release);
    return state;
}

void SProjectManager::SetStatusText(int panel, const std::string& text) {
    if (IMainWindowServices* window = MainWindow())
        window->SetStatusText(panel, text);
}

int SProjectManager::SetCommState(int state) {
    if (IMainWindowServices* window = MainWindow())
        window->SetCommState(state);
    return 0;
}
