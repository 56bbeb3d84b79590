/*
 * Drives TStateMachine against a fake IProcessWindow that runs a scripted operation and records,
 * under a mutex, every request the machine's worker queues. Each test sets a state and calls
 * Start. It then waits on the fake's condition variable for the request that ends the operation,
 * and destroys or terminates the machine so the worker queues its final Release. The fixture
 * clears the shared CInstrumentOwners singleton before and after each test, because Start claims
 * the instruments there.
 */
#include "correction/TStateMachine.h"

#include "shell/CInstrumentOwners.h"
#include "support/FakeMainWindowServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace correction_TStateMachine_test {

namespace {

using K = TProcessRequest::EKind;

// A window that runs scripted operations and records the worker's requests.
class FakeProcessWindow : public IProcessWindow {
public:
    // The scripted outcome of whichever Do method the worker calls; a test makes it return false
    // or throw to reach the failure paths.
    std::function<bool()> operation = [] { return true; };

    // Each Do method records its code before running the operation. The first test expects ran to
    // hold exactly the state it set, which ties these codes to the machine's states.
    bool DoProcess() override { return run(1); }
    bool DoUndo() override { return run(2); }
    bool DoReturnToBackup() override { return run(4); }
    bool DoPreview() override { return run(3); }

    // Called by the machine's worker; the lock is dropped before notify_all so a woken waitFor can
    // take the mutex at once.
    void QueueRequest(TProcessRequest request) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
        }
        changed_.notify_all();
    }

    // Waits until a request of the kind was queued.
    bool waitFor(K kind) {
        std::unique_lock lock(mutex_);
        // Gives false after five seconds if no request of that kind arrived, so a missing request
        // fails the ASSERT instead of hanging. Any earlier request of the kind also counts.
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const auto& request : requests_)
                if (request.kind == kind)
                    return true;
            return false;
        });
    }
    // A copy taken under the lock, so the test can inspect it while the worker may still be
    // queuing.
    std::vector<TProcessRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<K> kinds() const {
        std::vector<K> kinds;
        for (const auto& request : requests())
            kinds.push_back(request.kind);
        return kinds;
    }
    // Not guarded by the mutex; the tests read it only after the machine is destroyed or its
    // worker has been waited for.
    std::vector<int> ran;

private:
    bool run(int state) {
        ran.push_back(state);
        return operation();
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TProcessRequest> requests_;
};

class StateMachine : public ::testing::Test {
protected:
    // Clearing on both sides keeps a claim left by one test out of the next.
    void SetUp() override { CInstrumentOwners::Instance().Clear(); }
    void TearDown() override { CInstrumentOwners::Instance().Clear(); }

    FakeMainWindowServices mainWindow;
    FakeProcessWindow window;
};

} // namespace

TEST_F(StateMachine, EachOperationQueuesItsRequestsInOrderAndOnlySuccessGetsTheBox) {
    // The expected kinds leave out the closing Release, which is appended below. Caption 0 means
    // no completion box is checked.
    struct Case {
        int state;
        bool succeeds;
        bool throws;
        std::vector<K> expected;
        int caption;
        int text;
    };
    // For example, state 4 succeeding expects a completion box with caption 133 and text 132.
    // State 3 ends in Idle instead of Close whether it succeeds or throws, and a throw in state 2
    // puts ShowException where BarFull stands.
    const Case cases[] = {
        {1, true, false, {K::AnimationOn, K::AnimationOff, K::BarFull, K::CompletionBoxAndClose}, 5, 131},
        {2, true, false, {K::AnimationOn, K::AnimationOff, K::BarFull, K::CompletionBoxAndClose}, 5, 132},
        {4, true, false, {K::AnimationOn, K::AnimationOff, K::BarFull, K::CompletionBoxAndClose}, 133, 132},
        {1, false, false, {K::AnimationOn, K::AnimationOff, K::BarFull, K::Close}, 0, 0},
        {4, false, false, {K::AnimationOn, K::AnimationOff, K::BarFull, K::Close}, 0, 0},
        {2, false, true, {K::AnimationOn, K::AnimationOff, K::ShowException, K::Close}, 0, 0},
        {3, false, false, {K::AnimationOn, K::AnimationOff, K::BarFull, K::Idle}, 0, 0},
        {3, false, true, {K::AnimationOn, K::AnimationOff, K::BarFull, K::Idle}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "state " << c.state << " succeeds " << c.succeeds << " throws " << c.throws);
        FakeProcessWindow caseWindow;
        // The lambda holds the case by reference, valid for this whole iteration.
        caseWindow.operation = [&c]() -> bool {
            if (c.throws)
                throw std::runtime_error("line gone");
            return c.succeeds;
        };
        {
            // The machine lives only in this block: its destruction ends the worker, which then
            // queues Release.
            TStateMachine machine(caseWindow);
            machine.SetState(c.state);
            ASSERT_TRUE(machine.Start());
            // Waiting for the last expected kind means all earlier ones are recorded before the
            // machine is destroyed.
            ASSERT_TRUE(caseWindow.waitFor(c.expected.back()));
            EXPECT_TRUE(machine.OperationDone());
        }
        std::vector<K> expected = c.expected;
        expected.push_back(K::Release);
        EXPECT_EQ(caseWindow.kinds(), expected);
        EXPECT_EQ(caseWindow.ran, std::vector<int>{c.state});
        const auto requests = caseWindow.requests();
        if (c.caption) {
            // Index 3, the fourth request, is the completion box in every case with a caption.
            EXPECT_EQ(requests[3].caption, c.caption);
            EXPECT_EQ(requests[3].text, c.text);
        }
        if (c.throws && c.state != 3) {
            // Index 2 is ShowException when a non-preview operation throws; its failure flag must
            // be set.
            EXPECT_TRUE(requests[2].failure);
        }
    }
}

TEST_F(StateMachine, StartClaimsTheInstrumentsAndStopsPollingBeforeTheOperation) {
    bool claimed = false;
    int stateDuring = -1;
    window.operation = [&] {
        claimed = CInstrumentOwners::Instance().IsClaimedBy(EInstrumentHolder::TableProcessing);
        stateDuring = mainWindow.commState;
        return true;
    };
    TStateMachine machine(window);
    machine.SetState(TStateMachine::StateProcess);
    machine.Start();
    // A second Start while the first worker exists returns false.
    EXPECT_FALSE(machine.Start());
    ASSERT_TRUE(window.waitFor(K::CompletionBoxAndClose));
    EXPECT_TRUE(claimed);
    EXPECT_EQ(stateDuring, 8);
    // The worker stays idle until it is ended; it releases nothing before.
    EXPECT_TRUE(CInstrumentOwners::Instance().IsClaimed());
    // The worker stays idle after the operation; Terminate and WaitFor end it, and its last
    // request is Release.
    machine.Terminate();
    machine.WaitFor();
    ASSERT_EQ(window.kinds().back(), K::Release);

    // The window carries the release out: the claim goes first, so that state 3 resumes polling.
    TStateMachine::ReleaseInstruments();
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_EQ(mainWindow.commStates, (std::vector<int>{8, 3}));
}

TEST_F(StateMachine, AMachineNeverStartedChangesNothing) {
    {
        TStateMachine machine(window);
        machine.SetState(TStateMachine::StateProcess);
    }
    // Without Start no worker runs, so destruction queues nothing and touches neither polling nor
    // the claim.
    EXPECT_TRUE(window.requests().empty());
    EXPECT_TRUE(window.ran.empty());
    EXPECT_TRUE(mainWindow.commStates.empty());
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
}

TEST_F(StateMachine, AnIdleWorkerEndsOnTerminateWithTheReleaseAsItsOnlyRequest) {
    TStateMachine machine(window);
    machine.SetState(TStateMachine::StateIdle);
    machine.Start();
    machine.Terminate();
    machine.WaitFor();
    // An idle worker runs no operation; ended, it queues only Release.
    EXPECT_EQ(window.kinds(), std::vector<K>{K::Release});
    EXPECT_TRUE(window.ran.empty());
}

} // namespace correction_TStateMachine_test
