/*
 * Runs one lookup-document operation on a worker thread and reports to the process window only
 * through queued requests. Start claims the instruments and turns polling off. Execute then runs
 * the state set before Start once, drops back to idle and waits in 100 ms passes until Terminate.
 * Its final Release request is what leads the window to ReleaseInstruments. operationDone_ tells
 * the window when the operation has returned, and the destructor terminates and joins.
 */
#include "correction/TStateMachine.h"

#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"

#include <chrono>
#include <utility>

namespace {

// The idle wait is bounded, so the loop rechecks terminated_ and state_ at least every 100 ms even
// without a notify.
constexpr auto kIdlePass = std::chrono::milliseconds(100);
constexpr int kPollingOff = 8;
constexpr int kPollingOn = 3;

void queue(IProcessWindow& window, TProcessRequest::EKind kind) {
    TProcessRequest request;
    request.kind = kind;
    window.QueueRequest(std::move(request));
}

} // namespace

TStateMachine::TStateMachine(IProcessWindow& window) : window_(window) {}

// Terminate comes first: an idle worker would otherwise loop forever and the join would never
// return.
TStateMachine::~TStateMachine() {
    Terminate();
    WaitFor();
}

// Process and Undo share caption 5, ReturnToBackup has 133; for example Undo gives caption 5 with
// text 132.
int TStateMachine::CompletionCaption(int state) {
    switch (state) {
    case StateProcess:
    case StateUndo:
        return 5;
    case StateReturnToBackup:
        return 133;
    default:
        return 0;
    }
}

int TStateMachine::CompletionText(int state) {
    switch (state) {
    case StateProcess:
        return 131;
    case StateUndo:
    case StateReturnToBackup:
        return 132;
    default:
        return 0;
    }
}

bool TStateMachine::Start() {
    // joined_ keeps Started true after the join, so a Start after WaitFor still returns false
    // instead of running a second thread.
    if (Started())
        return false;
    // Polling must be off before the worker touches an instrument; a claim keeps it off until the
    // worker's last request gives it back.
    CInstrumentOwners::Instance().Claim(EInstrumentHolder::TableProcessing);
    SProjectManager::GetInstance()->SetCommState(kPollingOff);
    thread_ = std::thread([this] { Execute(); });
    return true;
}

void TStateMachine::Terminate() {
    {
        // Setting the flag under the mutex means a worker between its predicate check and its wait
        // cannot miss the notify.
        std::lock_guard lock(wakeMutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

void TStateMachine::WaitFor() {
    // Joining from the worker's own thread would throw, so the join is skipped there.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
        joined_ = true;
    }
}

void TStateMachine::ReleaseInstruments() {
    CInstrumentOwners::Instance().Release(EInstrumentHolder::TableProcessing);
    SProjectManager::GetInstance()->SetCommState(kPollingOn);
}

void TStateMachine::Execute() {
    while (!terminated_) {
        const int state = state_;
        switch (state) {
        case StateIdle: {
            std::unique_lock lock(wakeMutex_);
            wake_.wait_for(lock, kIdlePass, [this] { return terminated_.load(); });
            break;
        }
        case StateProcess:
        case StateUndo:
        case StateReturnToBackup:
            RunOperation(state);
            break;
        case StatePreview:
            RunPreview();
            break;
        default:
            operationDone_ = true;
            break;
        }
        // Every state falls back to idle, so each Start runs its operation only once.
        state_ = StateIdle;
    }
    // Queued only after the loop, so the claim goes only once the worker no longer touches the
    // instruments.
    queue(window_, TProcessRequest::EKind::Release);
}

void TStateMachine::RunOperation(int state) {
    queue(window_, TProcessRequest::EKind::AnimationOn);
    bool succeeded = false;
    std::exception_ptr failure;
    try {
        succeeded = state == StateProcess ? window_.DoProcess()
                    : state == StateUndo  ? window_.DoUndo()
                                          : window_.DoReturnToBackup();
    } catch (...) {
        failure = std::current_exception();
    }
    // Set before AnimationOff is queued, so OperationDone is already true when the window handles
    // that request.
    operationDone_ = true;
    queue(window_, TProcessRequest::EKind::AnimationOff);
    // A thrown failure skips BarFull and the completion box: the window shows it, then closes.
    if (failure) {
        TProcessRequest show;
        show.kind = TProcessRequest::EKind::ShowException;
        show.failure = failure;
        window_.QueueRequest(std::move(show));
        queue(window_, TProcessRequest::EKind::Close);
        return;
    }
    queue(window_, TProcessRequest::EKind::BarFull);
    // The operations show their own failure boxes: only a success is reported as done.
    if (!succeeded) {
        queue(window_, TProcessRequest::EKind::Close);
        return;
    }
    TProcessRequest done;
    done.kind = TProcessRequest::EKind::CompletionBoxAndClose;
    done.caption = CompletionCaption(state);
    done.text = CompletionText(state);
    window_.QueueRequest(std::move(done));
}

void TStateMachine::RunPreview() {
    queue(window_, TProcessRequest::EKind::AnimationOn);
    try {
        window_.DoPreview();
    } catch (...) {
        // The preview's failures are dropped: it changes nothing on the instrument.
    }
    operationDone_ = true;
    queue(window_, TProcessRequest::EKind::AnimationOff);
    queue(window_, TProcessRequest::EKind::BarFull);
    // Idle instead of Close leaves the window open for the user after a preview.
    queue(window_, TProcessRequest::EKind::Idle);
}
