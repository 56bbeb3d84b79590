#pragma once
// The thread under a recording worker (the logger's, the mixer's, the pressure logger's): a
// std::thread that runs the subclass's Execute once, the stop request with a sleep it cuts short,
// the pause acknowledged at a pass boundary, and the waits of the user-interface thread, which let
// events run so that a notice the worker queued is handled meanwhile. The worker never waits for the
// user-interface thread; the user-interface thread never waits without letting events run.
//
// The clock and the sleep can be replaced for tests (TWorkerTiming); the replacements run on the
// thread that sleeps or asks the time.

#include "foundation/DateTimes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct TWorkerTiming {
    // Empty: the program's clock (Now()).
    std::function<TDateTime()> now;
    // Empty: a wait that a stop request ends at once. A replacement is called with the milliseconds
    // and returns when it likes; the stop request does not cut it short.
    std::function<void(unsigned milliseconds)> sleep;
};

class CWorkerThread {
public:
    explicit CWorkerThread(TWorkerTiming timing = {});
    // Asks the worker to stop and joins it without letting events run: owners stop their worker
    // with StopAndWait first, this is the last resort.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // ---- user-interface thread
    // Sleeps the given pause through the timing, then starts Execute on the thread. Once only.
    void StartAfter(unsigned pauseMs);
    // A stop request: the worker ends after its pass under way (Execute asks StopRequested()).
    void RequestStop();
    // Asks the worker to acknowledge a pause, and waits, letting events run, until it has done so at
    // a pass boundary, or has ended or is ending. The caller has already made the worker's next pass
    // a paused one (the worker acknowledges only when it sees that).
    void WaitForPause();
    // RequestStop, then waits, letting events run, until Execute has returned, and joins.
    void StopAndWait();

    // ---- any thread
    bool StopRequested() const { return stop_.load(); }
    // Whether Execute has returned (also after a failure that escaped it).
    bool HasEnded() const { return ended_.load(); }
    bool HasStarted() const { return started_; }

    // The waits use this between their checks; tests need not.
    static void WaitLettingEventsRun(const std::function<bool()>& done);

protected:
    // The worker's body; returns when StopRequested() or by itself. What escapes it is traced.
    virtual void Execute() = 0;

    // Stops and joins without letting events run. A subclass calls it first in its destructor, so
    // that Execute never outlives the members it uses.
    void StopAndJoin();

    // ---- worker thread
    TDateTime CurrentTime() const;
    // The sleep of a pass: returns early when a stop is requested (unless replaced for tests).
    void Sleep(unsigned milliseconds);
    // Called by the worker at a pass boundary where it sees it is paused: answers every pause asked
    // for so far.
    void AcknowledgePause();

private:
    void Run();

    TWorkerTiming timing_;
    std::thread thread_;
    bool started_ = false; // user-interface thread only

    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> pauseRequests_{0};
    std::atomic<std::uint64_t> pauseAcknowledged_{0};

    std::mutex sleepMutex_; // with sleepWake_: lets RequestStop end a sleep at once
    std::condition_variable sleepWake_;
};
