#pragma once
// Whether an operation had its line to itself, judged from what the simulator received. The test
// stamps the operation's window: Start right before the click that starts it, End right after that
// click returns. Every request inside the window must be of the operation's kind (its marked requests,
// or what the test's kind rule admits), or, after its last marked request, of the closing step the
// operation ends with (a grid refresh, say); anything else (polling, a page's read, another
// instrument's traffic) is a leak, wherever in the window it comes. A firmware update's loader dialogue is no
// Modbus: its incoming lines count as marks through addLoaderLog.

#include "sim/ModbusRequest.h"
#include "sim/SimBootloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class LineMonitor {
public:
    using Rule = std::function<bool(const sim::ModbusRequest&)>;
    using Clock = std::chrono::steady_clock;

    // `marks` picks the operation's own requests (at least one must come in the window); `kind` what
    // else may come inside it (by default the marks alone); `closing` what may come after the last
    // mark besides (by default nothing more).
    explicit LineMonitor(Rule marks, Rule kind = {}, Rule closing = {});

    static Rule ToSlave(std::uint8_t slave);
    static Rule WritesToSlave(std::uint8_t slave);

    // The operation's window, by the clock the simulator stamps its requests with.
    void Start(Clock::time_point at = Clock::now());
    void End(Clock::time_point at = Clock::now());

    void addRequests(const std::vector<sim::ModbusRequest>& log);
    void addLoaderLog(const std::vector<sim::BootloaderLogEntry>& log);

    // Success when the window was stamped, the operation was seen in it and nothing of another kind
    // came inside it; the failure names the window's marks and the strangers (the first few) in line
    // order.
    ::testing::AssertionResult KeptToItself() const;
    // How many entries inside the window mark the operation.
    std::size_t MarkCount() const;

private:
    struct Entry {
        Clock::time_point time;
        bool mark = false;
        bool kind = false;
        bool closing = false;
        std::string text;
    };
    std::vector<Entry> Window() const;

    Rule marks_;
    Rule kind_;
    Rule closing_;
    std::optional<Clock::time_point> start_;
    std::optional<Clock::time_point> end_;
    std::vector<Entry> entries_;
};
