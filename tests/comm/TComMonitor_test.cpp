// The communication monitor without a screen: line formats, the cap, the class-wide tick, the
// placement of its window and the masking of secrets. Ticks come from a test clock.

#include "comm/TComMonitor.h"

#include "platform/Clock.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace comm_TComMonitor_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test sets the clock itself, so the elapsed-time column of each line is known exactly.
class TComMonitorTest : public ::testing::Test {
protected:
    // The tick source is installed before any monitor logs, so no line is stamped with the
    // platform's own time.
    void SetUp() override {
        platform::setTickSourceForTesting([this] { return tick.load(); });
        // The last tick is class-wide: start every test from a line at the test clock's time.
        TComMonitor scratch(config(false));
        scratch.LogSent(reinterpret_cast<const std::uint8_t*>("-"), 1, 0);
    }
    // The installed lambda captures this fixture, so it must be cleared before the fixture and its
    // tick member go away.
    void TearDown() override { platform::setTickSourceForTesting(nullptr); }

    // width 400 and height 420 are what the placement tests count with: on a 1280-wide area the
    // first window goes to 1280 − 400 = 880.
    static TComMonitorConfig config(bool decode) {
        TComMonitorConfig c;
        c.width = 400;
        c.height = 420;
        c.decode = decode;
        return c;
    }

    // Logs the transfer `ms` after the previous line of any monitor; returns the lines it added.
    std::vector<std::string> log(TComMonitor& monitor, bool sent, const Bytes& bytes, std::uint8_t tag = 1,
                                 std::uint32_t ms = 0) {
        // Taking the count first means only this call's lines are returned, which includes
        // continuation lines; this holds while the cap of 5001 is not reached.
        const std::size_t before = monitor.lines().size();
        // The clock moves before the call, so the line reads exactly ms after the previous one.
        tick += ms;
        if (sent)
            monitor.LogSent(bytes.data(), static_cast<int>(bytes.size()), tag);
        else
            monitor.LogReceived(bytes.data(), static_cast<int>(bytes.size()), tag);
        const std::vector<std::string> all = monitor.lines();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    // Atomic because the tick source can be read from the logging threads in the last test.
    std::atomic<std::uint32_t> tick{100000};
    FakeScreenServices screen;
};

} // namespace

// Each case advances the clock by its own ms from the previous case's line. In the read request,
// 01 03 00 14 00 02 shows as Adr:01, Reg:0014, Cnt: 2, and the trailing 84 0F as CRC:0F84, last
// byte first.
TEST_F(TComMonitorTest, ModbusTransfersAreDecodedByFunction) {
    struct Case {
        const char* what;
        bool sent;
        Bytes bytes;
        std::uint32_t ms;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"read request",
         true,
         {0x01, 0x03, 0x00, 0x14, 0x00, 0x02, 0x84, 0x0F},
         15,
         {"    15 ms:-->   Adr:01, Read  Reg:0014 Cnt:   2, CRC:0F84"}},
        {"read reply",
         false,
         {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC5},
         20,
         {"    20 ms:   <--Adr:01, Read  Cnt:   4 Data : 41 20 00 00 EF C5 "}},
        {"no time passed prints blanks",
         true,
         {0x01, 0x03, 0x00, 0x14, 0x00, 0x02, 0x84, 0x0F},
         0,
         {"       ms:-->   Adr:01, Read  Reg:0014 Cnt:   2, CRC:0F84"}},
        {"write echo",
         false,
         {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00},
         5,
         {"     5 ms:   <--Adr:01, Write Reg:0022 Cnt:   1, CRC:00E8"}},
        {"write request runs on in continuation lines",
         true,
         {0x01, 0x10, 0x00, 0x64, 0x00, 0x04, 0x08, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xC1,
          0xC2},
         7,
         {"     7 ms:-->   Adr:01, Write Reg:0064 Cnt:   4, Anz:  8, A1 A2 ",
          "  0002   :      A3 A4 A5 A6 A7 A8 C1 C2 "}},
        {"reply with count 0x80",
         false,
         {0x01, 0x03, 0x80, 0x11},
         1,
         {"     1 ms:   <--Adr:01, Read  Cnt: 128 Data : 11 "}},
        {"exception reply shows its bytes after the address",
         false,
         {0x01, 0x83, 0x02, 0xC0, 0xF1},
         3,
         {"     3 ms:   <--Adr:0102 C0 F1 "}},
        {"a request too short for its header is dumped",
         true,
         {0x01, 0x03, 0x00},
         5,
         {"     5 ms:-->   01 03 00 "}},
    };
    // One decoding monitor runs all cases in order, so each expected time is counted from the line
    // of the case before.
    TComMonitor monitor(config(true));
    for (const Case& c : cases)
        EXPECT_EQ(log(monitor, c.sent, c.bytes, 1, c.ms), c.lines) << c.what;
}

TEST_F(TComMonitorTest, AHexDumpShowsExactlyTheTransfersBytesSixteenALine) {
    TComMonitor monitor(config(false));
    // Twenty bytes E0 … F3: the first line holds 16 of them, and the four left over, F0 to F3, go
    // to a continuation line that starts with its offset.
    Bytes bytes(20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0xE0 + i);
    const std::vector<std::string> lines = log(monitor, false, bytes, TComMonitor::kHexDump, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "     2 ms:   <--E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF ");
    EXPECT_TRUE(lines[1].starts_with("  00")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(":      F0 F1 F2 F3 ")) << lines[1];
}

TEST_F(TComMonitorTest, TextLinesEndingInCrLfShowCrlfAndAreCutAtTheZeroByte) {
    TComMonitor monitor(config(false));
    // The CR LF ending shows as "crlf". In the second transfer the zero byte ends the text, so 'X'
    // never appears.
    const std::string command = "SETMODE=1\r\n";
    EXPECT_EQ(log(monitor, true, Bytes(command.begin(), command.end()), TComMonitor::kText, 4),
              std::vector<std::string>{"     4 ms:-->   SETMODE=1crlf"});
    const Bytes withZero{'O', 'K', 0, 'X'};
    EXPECT_EQ(log(monitor, false, withZero, TComMonitor::kText, 1),
              std::vector<std::string>{"     1 ms:   <--OK"});
}

TEST_F(TComMonitorTest, TheListKeepsAtMost5001LinesDroppingTheOldest) {
    TComMonitor monitor(config(false));
    for (int i = 0; i < 5002; ++i) {
        const std::string text = "line " + std::to_string(i);
        monitor.LogSent(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), 0);
    }
    const std::vector<std::string> lines = monitor.lines();
    ASSERT_EQ(lines.size(), 5001u);
    EXPECT_TRUE(lines.front().ends_with("line 1"));
    EXPECT_TRUE(lines.back().ends_with("line 5001"));
}

// second's line counts its 3 ms from first's line, and first's next line counts from second's,
// because the last tick is shared by all monitors.
TEST_F(TComMonitorTest, ElapsedTimeIsMeasuredFromThePreviousLineOfAnyMonitor) {
    TComMonitor first(config(false));
    TComMonitor second(config(false));
    const Bytes text{'A'};
    log(first, true, text, 0, 100);
    EXPECT_TRUE(log(second, true, text, 0, 3)[0].starts_with("     3 ms"));
    EXPECT_TRUE(log(first, true, text, 0, 4)[0].starts_with("     4 ms"));
}

// With 400-wide windows the x values are 1280 − 400 = 880, then 480 and 80. A fourth would go to
// −320, so it starts the row above at 880. The rows are at 1024 − 420 = 604 and 604 − 420 = 184.
TEST_F(TComMonitorTest, WindowsArePlacedFromTheRightEdgeOneWidthFurtherLeftPerLiveMonitor) {
    screen.setScreenClientArea(1280, 1024);
    std::vector<std::unique_ptr<TComMonitor>> monitors;
    std::vector<int> xs;
    std::vector<int> ys;
    // Three fit side by side; the fourth to sixth take the row above instead of leaving the screen.
    for (int i = 0; i < 6; ++i) {
        monitors.push_back(std::make_unique<TComMonitor>(config(true)));
        monitors.back()->CreateMonitorWindow("port " + std::to_string(i));
        const FakeScreenServices::MonitorWindow w = screen.monitorWindow(monitors.back()->windowId());
        xs.push_back(w.geometry.x);
        ys.push_back(w.geometry.y);
        EXPECT_EQ(w.geometry.width, 400);
        EXPECT_FALSE(w.visible);
    }
    EXPECT_EQ(xs, (std::vector<int>{880, 480, 80, 880, 480, 80}));
    EXPECT_EQ(ys, (std::vector<int>{604, 604, 604, 184, 184, 184}));
}

// The 300×200 area is smaller than one window's configured 400×420, so these bounds can only hold
// if placement keeps each geometry inside the area, whatever size the config asks for.
TEST_F(TComMonitorTest, EveryWindowStaysOnTheAvailableAreaHoweverManyThereAre) {
    struct Case {
        int width;
        int height;
    };
    for (const Case area : {Case{1280, 1024}, Case{800, 600}, Case{300, 200}}) {
        screen.setScreenClientArea(area.width, area.height);
        std::vector<std::unique_ptr<TComMonitor>> monitors;
        for (int i = 0; i < 12; ++i) {
            monitors.push_back(std::make_unique<TComMonitor>(config(true)));
            monitors.back()->CreateMonitorWindow("port");
            const auto g = screen.monitorWindow(monitors.back()->windowId()).geometry;
            EXPECT_GE(g.x, 0) << area.width << " #" << i;
            EXPECT_GE(g.y, 0) << area.width << " #" << i;
            EXPECT_LE(g.x + g.width, area.width) << area.width << " #" << i;
            EXPECT_LE(g.y + g.height, area.height) << area.width << " #" << i;
        }
    }
}

// Monitors whose ports share a line have no window of their own, and windows close while others
// stay: a window still takes a place where no other lies, never the place of a live one.
TEST_F(TComMonitorTest, NoTwoWindowsCoverEachOtherWhenMonitorsWithoutWindowsLiveOrWindowsClose) {
    // Windowless monitors are mixed in and the first window closes midway, so a placement that
    // counts live monitors or windows opened could land on a place that is still taken.
    screen.setScreenClientArea(1600, 1000);
    std::vector<std::unique_ptr<TComMonitor>> withWindow;
    std::vector<std::unique_ptr<TComMonitor>> withoutWindow;
    const auto open = [&] {
        withWindow.push_back(std::make_unique<TComMonitor>(config(true)));
        withWindow.back()->CreateMonitorWindow("port");
    };
    open();
    withoutWindow.push_back(std::make_unique<TComMonitor>(config(true)));
    open();
    open();
    withoutWindow.push_back(std::make_unique<TComMonitor>(config(true)));
    withWindow.erase(withWindow.begin()); // the first window closes
    open();
    open();
    open();
    std::vector<IScreenServices::MonitorGeometry> places;
    for (const auto& monitor : withWindow)
        places.push_back(screen.monitorWindow(monitor->windowId()).geometry);
    for (std::size_t a = 0; a < places.size(); ++a) {
        const auto& p = places[a];
        EXPECT_GE(p.x, 0) << a;
        EXPECT_LE(p.x + p.width, 1600) << a;
        EXPECT_LE(p.y + p.height, 1000) << a;
        for (std::size_t b = a + 1; b < places.size(); ++b) {
            const auto& q = places[b];
            // Two rectangles are apart when one lies wholly left of, right of, above or below the
            // other; touching edges count as apart.
            const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                               q.y + q.height <= p.y;
            EXPECT_TRUE(apart) << "windows " << a << " and " << b << " at " << p.x << "," << p.y << " and "
                               << q.x << "," << q.y;
        }
    }
}

// A monitor with no window gets an untitled one from SetVisible(true). The line logged before that
// shows up in the window too, since all lines must equal the monitor's list.
TEST_F(TComMonitorTest, TheWindowMirrorsTheLinesAndSetVisibleCreatesAnUntitledOne) {
    TComMonitor monitor(config(false));
    const Bytes text{'h', 'i'};
    log(monitor, true, text, 0, 1);
    monitor.SetVisible(true);
    ASSERT_TRUE(monitor.hasWindow());
    log(monitor, false, text, 0, 1);
    const FakeScreenServices::MonitorWindow w = screen.monitorWindow(monitor.windowId());
    EXPECT_EQ(w.title, "");
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(w.lines, monitor.lines());
    EXPECT_EQ(w.maxLines, TComMonitor::kMaxLines);
}

// The secret bit is combined with the format. Decoding still shows the address, register and
// counts, but the data bytes become "**". Text gives one '*' per character, nine for the
// nine-character code, and the hex dump gives "** " per byte.
TEST_F(TComMonitorTest, ASecretTransferIsMaskedInEveryFormat) {
    const std::uint8_t secret = TComMonitor::kSecret;
    TComMonitor modbus(config(true));
    const Bytes unlock{0x01, 0x10, 0x00, 0x10, 0x00, 0x02, 0x04, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    const std::vector<std::string> lines = log(modbus, true, unlock, secret | TComMonitor::kModbus, 1);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"     1 ms:-->   Adr:01, Write Reg:0010 Cnt:   2, Anz:  4, ** ** ",
                                        "  0002   :      ** ** ** ** "}));

    TComMonitor plain(config(false));
    const std::string code = "PASS=4711";
    EXPECT_EQ(log(plain, true, Bytes(code.begin(), code.end()), secret | TComMonitor::kText, 1)[0],
              "     1 ms:-->   *********");
    EXPECT_EQ(log(plain, true, Bytes{0x47, 0x11}, secret | TComMonitor::kHexDump, 1)[0],
              "     1 ms:-->   ** ** ");
}

// Each of 200 transfers makes four lines. The data offsets are hex: 6, then 6 + 16 = 22 (0x16),
// then 22 + 16 = 38 (0x26). The check on each group of four only passes if no other thread's lines
// come between a transfer's header and its continuations.
TEST_F(TComMonitorTest, TransfersLoggedOnSeveralThreadsKeepTheirLinesTogether) {
    TComMonitor monitor(config(true));
    Bytes reply{0x01, 0x03, 40};
    for (int i = 0; i < 40; ++i)
        reply.push_back(static_cast<std::uint8_t>(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                monitor.LogReceived(reply.data(), static_cast<int>(reply.size()), 1);
        });
    for (std::thread& t : threads)
        t.join();
    const std::vector<std::string> lines = monitor.lines();
    ASSERT_EQ(lines.size(), 4u * 50u * 4u); // 6 data bytes on the first line, then 16, 16 and 2
    for (std::size_t i = 0; i < lines.size(); i += 4) {
        EXPECT_NE(lines[i].find("Adr:01"), std::string::npos) << i;
        EXPECT_TRUE(lines[i + 1].starts_with("  0006")) << lines[i + 1];
        EXPECT_TRUE(lines[i + 3].starts_with("  0026")) << lines[i + 3];
    }
}

} // namespace comm_TComMonitor_test
