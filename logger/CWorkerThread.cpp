/*
 * Manages a worker's life around one std::thread. StartAfter launches Run, which calls Execute and
 * then marks the worker ended whatever happened. A stop flag, set under sleepMutex_ and announced
 * through sleepWake_, both asks Execute to finish and cuts short a pending default Sleep. Pauses
 * work by counting: each WaitForPause takes a ticket, and AcknowledgePause answers every ticket
 * issued so far.
 */
#include "logger/CWorkerThread.h"

#include "foundation/WaitAndAverage.h"
#include "platform/Trace.h"

#include <chrono>
#include <exception>
#include <utility>

CWorkerThread::CWorkerThread(TWorkerTiming timing) : timing_(std::move(timing)) {}

CWorkerThread::~CWorkerThread() {
    StopAndJoin();
}

void CWorkerThread::StopAndJoin() {
    RequestStop();
    if (thread_.joinable())
        thread_.join();
}

void CWorkerThread::StartAfter(unsigned pauseMs) {
    if (started_)
        return;
    started_ = true;
    // Runs on the calling thread before the worker exists; with the default sleep, a stop
    // requested earlier makes this return at once.
    Sleep(pauseMs);
    thread_ = std::thread([this] { Run(); });
}

void CWorkerThread::Run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        platform::trace(std::string("worker ended by an exception: ") + e.what());
    } catch (...) {
        platform::trace("worker ended by an exception");
    }
    // Set even after an exception, so StopAndWait's wait on HasEnded still finishes.
    ended_ = true;
}

void CWorkerThread::RequestStop() {
    {
        // Set under the mutex, so a Sleep between its predicate check and its wait cannot miss the
        // notify.
        std::lock_guard lock(sleepMutex_);
        stop_ = true;
    }
    sleepWake_.notify_all();
}

void CWorkerThread::WaitLettingEventsRun(const std::function<bool()>& done) {
    while (!done())
        WaitMs(1, true);
}

void CWorkerThread::WaitForPause() {
    // Two waits give tickets 1 and 2; one AcknowledgePause that copies 2 satisfies both.
    const std::uint64_t ticket = ++pauseRequests_;
    WaitLettingEventsRun(
        [&] { return pauseAcknowledged_.load() >= ticket || StopRequested() || HasEnded(); });
}

void CWorkerThread::StopAndWait() {
    RequestStop();
    if (!thread_.joinable())
        return;
    // Whatever the worker queued meanwhile (notices, its last messages) is handled here; the worker
    // itself never waits for this thread, so it ends after its pass under way.
    WaitLettingEventsRun([&] { return HasEnded(); });
    thread_.join();
}

TDateTime CWorkerThread::CurrentTime() const {
    return timing_.now ? timing_.now() : Now();
}

void CWorkerThread::Sleep(unsigned milliseconds) {
    if (timing_.sleep) {
        timing_.sleep(milliseconds);
        return;
    }
    std::unique_lock lock(sleepMutex_);
    sleepWake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return stop_.load(); });
}

void CWorkerThread::AcknowledgePause() {
    // A request that arrives after this load waits for the next paused pass boundary.
    pauseAcknowledged_ = pauseRequests_.load();
}
