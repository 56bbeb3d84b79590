#pragma once
// What the lookup-table worker (TStateMachine) uses of its process window: the four document
// operations, run on the worker, and the window's request queue. A request is carried out later on
// the window's (user-interface) thread, in the order queued; queueing never waits for that thread.

#include <exception>

struct TProcessRequest {
    enum class EKind {
        AnimationOn,  // the progress bar starts sweeping
        AnimationOff, // it stops
        BarFull,      // the bar shows 100
        Idle,         // the operation is over and the window may be closed by the user
        // The completion box (information, OK) over the window, then the window closes once it is
        // answered.
        CompletionBoxAndClose,
        Close,         // the window closes without a box
        ShowException, // the failure that escaped the operation goes to the exceptions window
        // The worker has ended: the instruments are released, then polling resumes (state 3).
        Release,
    };
    EKind kind = EKind::Idle;
    int caption = 0; // text numbers of the completion box
    int text = 0;
    std::exception_ptr failure;
};

class IProcessWindow {
public:
    virtual ~IProcessWindow() = default;

    // The document's operations; whether they succeeded. DoPreview drops every failure.
    virtual bool DoProcess() = 0;
    virtual bool DoUndo() = 0;
    virtual bool DoReturnToBackup() = 0;
    virtual bool DoPreview() = 0;

    // Called from the worker; returns at once.
    virtual void QueueRequest(TProcessRequest request) = 0;
};
