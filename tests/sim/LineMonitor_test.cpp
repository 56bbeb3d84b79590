// The line monitor on a made-up request log: only what comes inside the window the test stamped is
// judged, and there every request, also one before the operation's first marked request or after its
// last, must be of the operation's kind (or, after its last, of its closing step).

#include "support/LineMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace sim_LineMonitor_test {

namespace {

using namespace std::chrono_literals;
using Clock = LineMonitor::Clock;

// t0 is taken once, and every request time is an exact offset from it, so windows and request
// times compare without drift.
const Clock::time_point t0 = Clock::now();

// Every request shares start 0x100 and count 2, so only its time, slave and function set one case
// apart from another.
sim::ModbusRequest request(int ms, std::uint8_t slave, std::uint8_t function) {
    sim::ModbusRequest r;
    r.time = t0 + std::chrono::milliseconds(ms);
    r.slave = slave;
    r.function = function;
    r.start = 0x100;
    r.count = 2;
    return r;
}

// The operation writes to slave 5 from 20 to 40 ms; its window is 10 to 50 ms.
const std::vector<sim::ModbusRequest> kOperation = {request(20, 5, 16), request(30, 5, 16),
                                                    request(40, 5, 16)};

struct Case {
    const char* name;
    // These extra requests are appended after the three writes, so the log the monitor receives is
    // not in time order.
    std::vector<sim::ModbusRequest> more; // besides the operation's writes
    bool kept;
};

class LineMonitorWindow : public ::testing::TestWithParam<Case> {};

TEST_P(LineMonitorWindow, JudgesEveryRequestInsideTheStampedWindow) {
    std::vector<sim::ModbusRequest> log = kOperation;
    log.insert(log.end(), GetParam().more.begin(), GetParam().more.end());
    // With one argument, the monitor marks writes to slave 5 and admits no other kind of request
    // inside the window.
    LineMonitor monitor(LineMonitor::WritesToSlave(5));
    monitor.Start(t0 + 10ms);
    monitor.End(t0 + 50ms);
    monitor.addRequests(log);
    EXPECT_EQ(static_cast<bool>(monitor.KeptToItself()), GetParam().kept) << monitor.KeptToItself().message();
    // Three marks are expected in every case, because only the operation's three writes match the
    // rule. No extra request counts as a mark, not even the read of slave 5.
    EXPECT_EQ(monitor.MarkCount(), 3u);
}

// The requests at 5 and 55 ms fall outside the 10 to 50 ms window and are ignored. Those at 15, 25
// and 45 ms fall inside and fail, as does the read of slave 5 at 35 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineMonitorWindow,
    ::testing::Values(Case{"AloneInItsWindow", {}, true},
                      Case{"PollingBeforeAndAfterTheWindow", {request(5, 3, 3), request(55, 4, 3)}, true},
                      Case{"ForeignBetweenClickAndFirstMark", {request(15, 3, 3)}, false},
                      Case{"ForeignBetweenMarks", {request(25, 3, 3)}, false},
                      Case{"ForeignBetweenLastMarkAndReturn", {request(45, 4, 3)}, false},
                      Case{"PageReadOfTheSameInstrument", {request(35, 5, 3)}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A monitor with no Start or End fails, even though the log holds all three writes.
TEST(LineMonitor, AWindowThatIsNotStampedOrHoldsNoMarkFails) {
    LineMonitor unstamped(LineMonitor::WritesToSlave(5));
    unstamped.addRequests(kOperation);
    EXPECT_FALSE(unstamped.KeptToItself());

    LineMonitor empty(LineMonitor::WritesToSlave(5));
    // This window opens at 41 ms, after the last write at 40 ms, so it holds no mark and must
    // fail.
    empty.Start(t0 + 41ms);
    empty.End(t0 + 50ms);
    empty.addRequests(kOperation);
    EXPECT_FALSE(empty.KeptToItself());
    EXPECT_EQ(empty.MarkCount(), 0u);
}

TEST(LineMonitor, AClosingStepIsAdmittedOnlyAfterTheLastMark) {
    const LineMonitor::Rule refresh = [](const sim::ModbusRequest& r) { return r.function == 3; };
    // The read at 45 ms comes after the last mark at 40 ms and passes as the closing step. The
    // reads at 25 and 15 ms match the same rule but fall before the last mark, so they fail.
    for (const auto& [ms, kept] : {std::pair{45, true}, std::pair{25, false}, std::pair{15, false}}) {
        LineMonitor monitor(LineMonitor::WritesToSlave(5), {}, refresh);
        monitor.Start(t0 + 10ms);
        monitor.End(t0 + 50ms);
        std::vector<sim::ModbusRequest> log = kOperation;
        log.push_back(request(ms, 4, 3));
        monitor.addRequests(log);
        EXPECT_EQ(static_cast<bool>(monitor.KeptToItself()), kept) << "a read of slave 4 at " << ms << " ms";
    }
}

TEST(LineMonitor, TheKindRuleAdmitsTheOperationsOtherRequests) {
    // The second argument is the kind rule. ToSlave(5) admits the reads of slave 5 at 15 ms,
    // before the first mark, and at 45 ms, after the last mark.
    LineMonitor monitor(LineMonitor::WritesToSlave(5), LineMonitor::ToSlave(5));
    monitor.Start(t0 + 10ms);
    monitor.End(t0 + 50ms);
    std::vector<sim::ModbusRequest> log = kOperation;
    log.push_back(request(15, 5, 3));
    log.push_back(request(45, 5, 3));
    monitor.addRequests(log);
    EXPECT_TRUE(monitor.KeptToItself()) << monitor.KeptToItself().message();
}

} // namespace

} // namespace sim_LineMonitor_test
