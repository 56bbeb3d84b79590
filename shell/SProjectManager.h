#pragma once
// The application singleton: the way documents, workers and the device layer reach the main window
// without holding it. It owns the program state (CGuiState).

#include "foundation/CGuiState.h"

#include <atomic>
#include <string>

class SProjectManager {
public:
    // The instance, created on first use.
    static SProjectManager* GetInstance();
    // Deletes the instance and its program state; the next GetInstance makes a new one.
    static void DeleteInstance();

    // The program state. Created with the instance once the main window and its settings store are
    // installed, else at the first call after that; throws CExceptions while there is no main window.
    CGuiState* GetGuiState();
    // Panel 0 of the main window's status bar.
    void SetStatusText(int panel, const std::string& text);
    // 8 before exclusive device work stops the main window's polling, 3 after it resumes it.
    int SetCommState(int state);

private:
    SProjectManager();
    ~SProjectManager();

    // Owned; atomic because workers read it while the first GetGuiState may still create it.
    std::atomic<CGuiState*> guiState_{nullptr};
};
