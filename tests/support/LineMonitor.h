#pragma once
// Whether an operation had its line to itself, judged from what the simulator received: the first
// and the last request the test's mark rule picks out (a restore's writes, say) span the operation,
// and any request inside the span that is not of the operation's kind (polling, a page's read,
// another instrument's traffic) is a leak. A firmware update's loader dialogue is no Modbus: its
// incoming lines count as marks through addLoaderLog.

#include "sim/ModbusRequest.h"
#include "sim/SimBootloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LineMonitor {
public:
    using Rule = std::function<bool(const sim::ModbusRequest&)>;

    // `marks` picks the operation's requests that span it; `kind` what may come inside the span
    // (by default the marks alone).
    explicit LineMonitor(Rule marks, Rule kind = {});

    static Rule ToSlave(std::uint8_t slave);
    static Rule WritesToSlave(std::uint8_t slave);

    void addRequests(const std::vector<sim::ModbusRequest>& log);
    void addLoaderLog(const std::vector<sim::BootloaderLogEntry>& log);

    // Success when the operation was seen and nothing of another kind came inside its span; the
    // failure names the span and the strangers (the first few) in line order.
    ::testing::AssertionResult KeptToItself() const;
    // How many entries mark the operation.
    std::size_t MarkCount() const;

private:
    struct Entry {
        std::chrono::steady_clock::time_point time;
        bool mark = false;
        bool kind = false;
        std::string text;
    };

    Rule marks_;
    Rule kind_;
    std::vector<Entry> entries_;
};
