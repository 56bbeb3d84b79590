#pragma once
// The worker of the process window: it runs one lookup-document operation (process, undo, preview or
// return to backup) on a std::thread of its own and hands every user-interface step to the window as a
// queued request, so it never waits for the user-interface thread.
//
// Start (user-interface thread) claims the instruments and stops polling before the thread runs. After
// an operation the worker goes idle until it is terminated; its last request releases the instruments
// and resumes polling. The destructor terminates and joins the thread: the worker is then idle or
// finished (the operation itself waits for nobody), so the join is short.

#include "correction/IProcessWindow.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TStateMachine {
public:
    enum : int { StateIdle = 0, StateProcess = 1, StateUndo = 2, StatePreview = 3, StateReturnToBackup = 4 };

    explicit TStateMachine(IProcessWindow& window);
    ~TStateMachine();
    TStateMachine(const TStateMachine&) = delete;
    TStateMachine& operator=(const TStateMachine&) = delete;

    // Before Start only: the state the first pass runs.
    void SetState(int state) { state_ = state; }
    int GetState() const { return state_; }

    // Claims the instruments (table processing), sets communication state 8 and runs the thread.
    // Once: false (nothing done) when it was started before.
    bool Start();
    bool Started() const { return thread_.joinable() || joined_; }
    // Whether the operation of the first pass has returned (or there was none to run).
    bool OperationDone() const { return operationDone_; }

    // Asks the thread to end at its next pass boundary (an idle wait ends at once).
    void Terminate();
    // Joins the thread (nothing when it never ran).
    void WaitFor();
    bool Terminated() const { return terminated_; }

    // What the window does for the Release request: the claim goes, then polling resumes.
    static void ReleaseInstruments();

    // The completion box of an operation state: caption and text numbers (0, 0 for the others).
    static int CompletionCaption(int state);
    static int CompletionText(int state);

private:
    void Execute();
    void RunOperation(int state);
    void RunPreview();

    IProcessWindow& window_;
    std::atomic<int> state_{StateIdle};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> operationDone_{false};
    bool joined_ = false;
    std::mutex wakeMutex_; // guards nothing but the idle wait
    std::condition_variable wake_;
    std::thread thread_;
};
