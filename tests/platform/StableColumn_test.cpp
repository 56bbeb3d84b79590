#include "platform/StableColumn.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace platform_StableColumn_test {

namespace {

constexpr std::size_t kHeapRows = CStableColumn::kHeapRows;

CStableColumn Counting(std::size_t rows, double from = 0.0) {
    CStableColumn column;
    for (std::size_t i = 0; i < rows; ++i)
        column.push_back(from + static_cast<double>(i));
    return column;
}

std::vector<double> Rows(const CStableColumn& column) {
    return {column.begin(), column.end()};
}

std::vector<double> CountingRows(std::size_t rows, double from = 0.0) {
    std::vector<double> values;
    for (std::size_t i = 0; i < rows; ++i)
        values.push_back(from + static_cast<double>(i));
    return values;
}

// What stable_column_probe printed and how it ended.
struct Probe {
    int exitCode = -1;
    std::size_t rows = 0;
    unsigned long long moved = 0;
    std::string output;
};

// Runs the probe (built beside this test program) in a child process: the address space limited to
// what it maps at its start plus `roomMib`, a column filled with `rows` rows.
Probe RunProbe(std::size_t roomMib, std::size_t rows, const char* mode) {
    const std::filesystem::path probe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "stable_column_probe";
    Probe result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    const std::string room = std::to_string(roomMib);
    const std::string count = std::to_string(rows);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(probe.c_str(), probe.c_str(), room.c_str(), count.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    std::sscanf(result.output.c_str(), "rows=%zu moved=%llu", &result.rows, &result.moved);
    return result;
}

// The memory policy of every mapping of this process by its first address, as /proc/self/numa_maps
// names it ("default", "local", ...); empty where the kernel keeps no policies.
std::map<std::uintptr_t, std::string> MappingPolicies() {
    std::map<std::uintptr_t, std::string> policies;
    std::ifstream maps("/proc/self/numa_maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::uintptr_t start = 0;
        std::string policy;
        if (fields >> std::hex >> start >> policy)
            policies[start] = policy;
    }
    return policies;
}

} // namespace

TEST(StableColumnTest, MovesOnceFromTheHeapToItsRangeAndNeverAgainWhileGrowing) {
    CStableColumn column = Counting(kHeapRows);
    EXPECT_EQ(column.capacity(), kHeapRows) << "the heap's share is full, nothing beyond";
    const std::uint64_t movedBefore = CStableColumn::MovedBytes();
    const std::size_t backedBefore = CStableColumn::BackedBytes();
    column.push_back(static_cast<double>(kHeapRows));
    EXPECT_EQ(CStableColumn::MovedBytes() - movedBefore, kHeapRows * sizeof(double))
        << "the heap's rows move once, into the reserved range";
    EXPECT_GT(CStableColumn::BackedBytes(), backedBefore);
    const double* at = column.data();
    constexpr std::size_t kRows = 1'000'000;
    for (std::size_t i = kHeapRows + 1; i < kRows; ++i)
        column.push_back(static_cast<double>(i));
    EXPECT_EQ(column.data(), at) << "the rows never move again";
    EXPECT_EQ(CStableColumn::MovedBytes() - movedBefore, kHeapRows * sizeof(double));
    EXPECT_EQ(Rows(column), CountingRows(kRows));
}

TEST(StableColumnTest, AColumnReservedForManyRowsGoesToItsRangeAtOnceAndGivesItsPagesBack) {
    const std::uint64_t movedBefore = CStableColumn::MovedBytes();
    const std::size_t backedBefore = CStableColumn::BackedBytes();
    {
        CStableColumn column;
        column.reserve(4 * kHeapRows);
        EXPECT_GE(column.capacity(), 4 * kHeapRows);
        EXPECT_GT(CStableColumn::BackedBytes(), backedBefore);
        column.append(4 * kHeapRows, 2.5);
        EXPECT_EQ(CStableColumn::MovedBytes(), movedBefore) << "nothing was there to move";
    }
    EXPECT_EQ(CStableColumn::BackedBytes(), backedBefore) << "the range's pages are given back with the column";
}

TEST(StableColumnTest, ACopyHoldsTheSameRowsAndNoneOfTheOriginals) {
    for (const std::size_t rows : {std::size_t{0}, std::size_t{5}, 3 * kHeapRows}) {
        SCOPED_TRACE(rows);
        const CStableColumn original = Counting(rows);
        CStableColumn copy(original);
        EXPECT_EQ(Rows(copy), CountingRows(rows));
        if (rows > 0) {
            EXPECT_NE(copy.data(), original.data());
            copy[0] = -1.0;
            EXPECT_EQ(original[0], 0.0);
        }

        CStableColumn assigned = Counting(2 * rows + 7, 100.0);
        assigned = original;
        EXPECT_EQ(Rows(assigned), CountingRows(rows));
        const CStableColumn& same = assigned;
        assigned = same;
        EXPECT_EQ(Rows(assigned), CountingRows(rows)) << "a column assigned to itself keeps its rows";
    }
}

TEST(StableColumnTest, AMoveHandsOverTheRowsWhereTheyLieAndLeavesAnEmptyColumn) {
    for (const std::size_t rows : {std::size_t{5}, 3 * kHeapRows}) {
        SCOPED_TRACE(rows);
        CStableColumn original = Counting(rows);
        const double* at = original.data();
        const std::size_t backed = CStableColumn::BackedBytes();
        CStableColumn moved(std::move(original));
        EXPECT_EQ(moved.data(), at);
        EXPECT_EQ(Rows(moved), CountingRows(rows));
        EXPECT_TRUE(original.empty());
        EXPECT_EQ(original.data(), nullptr);
        EXPECT_EQ(CStableColumn::BackedBytes(), backed);
        original.push_back(1.0);
        EXPECT_EQ(Rows(original), std::vector<double>{1.0}) << "the emptied column takes rows again";

        // The target's own range goes back to the kernel.
        CStableColumn target = Counting(3 * kHeapRows, 50.0);
        const std::size_t withTarget = CStableColumn::BackedBytes();
        target = std::move(moved);
        EXPECT_EQ(target.data(), at);
        EXPECT_EQ(Rows(target), CountingRows(rows));
        EXPECT_LT(CStableColumn::BackedBytes(), withTarget);
    }
}

TEST(StableColumnTest, ResizeAndAssignDropOrFillRowsAcrossTheMoveToTheRange) {
    struct Case {
        const char* what;
        std::size_t rows;
        void (*change)(CStableColumn&);
        std::vector<double> expected;
    };
    const std::size_t big = 2 * kHeapRows;
    const auto filled = [](std::vector<double> head, std::size_t count, double value) {
        head.resize(count, value);
        return head;
    };
    const std::vector<Case> cases{
        {"resize shorter keeps the first rows", 10, [](CStableColumn& c) { c.resize(4); }, CountingRows(4)},
        {"resize longer appends the value", 3, [](CStableColumn& c) { c.resize(6, 9.5); },
         filled(CountingRows(3), 6, 9.5)},
        {"resize past the heap moves the rows along", 3, [](CStableColumn& c) { c.resize(2 * kHeapRows, 9.5); },
         filled(CountingRows(3), big, 9.5)},
        {"resize to nothing", 2 * kHeapRows, [](CStableColumn& c) { c.resize(0); }, {}},
        {"assign replaces every row", 10, [](CStableColumn& c) { c.assign(3, 7.0); }, {7.0, 7.0, 7.0}},
        {"assign past the heap", 10, [](CStableColumn& c) { c.assign(2 * kHeapRows, 7.0); },
         std::vector<double>(big, 7.0)},
        {"assign fewer rows to a column in its range", 2 * kHeapRows, [](CStableColumn& c) { c.assign(2, 1.5); },
         {1.5, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStableColumn column = Counting(c.rows);
        c.change(column);
        EXPECT_EQ(Rows(column), c.expected);
        column.push_back(-3.0);
        EXPECT_EQ(column.back(), -3.0);
        EXPECT_EQ(column.size(), c.expected.size() + 1);
    }
}

// The kernel's NUMA balancing would change the protection of every backed page of a column, a few
// hundred megabytes at a time, in the thread that appends the next row: the column's whole range,
// backed or not, carries a policy of its own that the balancing passes over. Each way into a range:
// the move from the heap, a reservation for many rows, and the backing of further steps.
TEST(StableColumnTest, ARangeIsLeftOutOfTheKernelsNumaBalancingWhereverItsRowsGrow) {
    if (MappingPolicies().empty())
        GTEST_SKIP() << "the kernel keeps no memory policies";
    CStableColumn fromTheHeap = Counting(kHeapRows + 1);
    CStableColumn reserved;
    reserved.reserve(4 * kHeapRows);
    reserved.append(4 * kHeapRows, 1.0);
    // Past three more steps of backing (2 MB each).
    CStableColumn grown = Counting(kHeapRows + 1);
    for (std::size_t i = grown.size(); i < 3 * (std::size_t{2} << 20) / sizeof(double); ++i)
        grown.push_back(static_cast<double>(i));
    if (const int refusal = CStableColumn::PolicyRefusal())
        GTEST_SKIP() << "the kernel refuses memory policies: " << std::strerror(refusal);
    const std::map<std::uintptr_t, std::string> policies = MappingPolicies();
    for (const CStableColumn* column : {&fromTheHeap, &reserved, &grown}) {
        const auto begin = reinterpret_cast<std::uintptr_t>(column->data());
        const auto backedEnd = begin + column->capacity() * sizeof(double);
        SCOPED_TRACE(column->size());
        const auto backed = policies.find(begin);
        ASSERT_NE(backed, policies.end()) << "the rows begin a mapping of their own";
        EXPECT_EQ(backed->second, "local") << "the backed rows";
        const auto rest = policies.find(backedEnd);
        ASSERT_NE(rest, policies.end()) << "the range reaches past its backed rows";
        EXPECT_EQ(rest->second, "local") << "the range not yet backed";
    }
}

// Where the kernel refuses a range its policy (a container without the right to set one), the column
// works as well, only inside the balancing: the refusal is told by PolicyRefusal and traced once
// for a run of refused ranges, however many.
TEST(StableColumnTest, ARangeTheKernelRefusesItsPolicyHoldsItsRowsAndTheRefusalIsTracedOnce) {
    struct Policy {
        static long Refused(void*, std::size_t) {
            errno = EPERM;
            return -1;
        }
        static long Taken(void*, std::size_t) { return 0; }
    };
    const std::filesystem::path trace =
        std::filesystem::temp_directory_path() / ("column_policy_" + std::to_string(getpid()) + ".log");
    CStableColumn::SetPolicyCallForTesting(&Policy::Taken);
    Counting(kHeapRows + 1);
    EXPECT_EQ(CStableColumn::PolicyRefusal(), 0);

    platform::setTraceTarget(trace.string());
    CStableColumn::SetPolicyCallForTesting(&Policy::Refused);
    CStableColumn fromTheHeap = Counting(kHeapRows + 1);
    CStableColumn reserved;
    reserved.reserve(4 * kHeapRows);
    reserved.append(4 * kHeapRows, 1.0);
    const int refusal = CStableColumn::PolicyRefusal();
    platform::setTraceTarget("");
    CStableColumn::SetPolicyCallForTesting(nullptr);

    EXPECT_EQ(refusal, EPERM);
    EXPECT_EQ(Rows(fromTheHeap), CountingRows(kHeapRows + 1));
    EXPECT_EQ(Rows(reserved), std::vector<double>(4 * kHeapRows, 1.0));
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    in.close();
    std::filesystem::remove(trace);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::strerror(EPERM)), std::string::npos) << lines[0];
}

// Under a limit on the address space (ulimit -v) that leaves no room for the whole reservation, a
// column growing row by row must still move only when it doubles: all its moves together copy less
// than twice its size. The probe's room (1 GiB) is far below the whole reservation and far above
// what the column needs (32 MB), so only the size of each fallback range decides the copies.
TEST(StableColumnTest, UnderALimitedAddressSpaceAGrowingColumnCopiesLessThanTwiceItsSize) {
    constexpr std::size_t kRows = 4'000'000;
    const Probe probe = RunProbe(1024, kRows, "grow");
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_EQ(probe.rows, kRows);
    EXPECT_LT(probe.moved, 2 * kRows * sizeof(double)) << probe.output;
}

// Where not even twice the rows fit, the column takes a range of just the rows it needs.
TEST(StableColumnTest, UnderALimitedAddressSpaceAColumnTakesJustItsRowsWhereTwiceDoNotFit) {
    constexpr std::size_t kRows = 10'000'000; // 80 MB in 128 MiB of room: twice do not fit
    const Probe probe = RunProbe(128, kRows, "reserve");
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_EQ(probe.rows, kRows);
    EXPECT_EQ(probe.moved, 0u);
}

} // namespace platform_StableColumn_test
