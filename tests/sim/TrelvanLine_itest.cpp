// The second-series instrument on its own pty, seen by a plain termios client: command lines in,
// echo and reply out at the line's pace, every fault on the wire, and the line log.

#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"

#include "platform/Folders.h"
#include "support/RawTerminalClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace sim_TrelvanLine_itest {

namespace {

using Fault = sim::TrelvanFault;
using Clock = std::chrono::steady_clock;

class TrelvanLineOverPty : public ::testing::Test {
protected:
    void serve(unsigned baud) {
        sim::TrelvanConfig config;
        config.serial = 123456;
        sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
        sim::PlantSettings plant;
        plant.noise = 0.0;
        line = std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock, plant));
        platform::LineSettings settings = sim::TrelvanLine::defaultSettings();
        settings.baudRate = baud;
        ASSERT_TRUE(line->start(settings)) << line->lastError();
        ASSERT_TRUE(client.open(line->path(), baud));
    }

    // Sends the line with CR LF and reads what comes back within the time allowed.
    std::string exchange(const std::string& text, std::size_t expect, int timeoutMs = 500) {
        client.write(text + "\r\n");
        return client.read(expect, timeoutMs);
    }

    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::unique_ptr<sim::TrelvanLine> line;
    RawTerminalClient client;
};

TEST_F(TrelvanLineOverPty, EchoesEachLineBeforeItsReplyAtTheLineSpeed) {
    serve(9600);
    EXPECT_EQ(line->defaultSettings().stopBits, platform::StopBits::Two);
    const auto start = Clock::now();
    EXPECT_EQ(exchange("RBEEPROM=1002", 19), "RBEEPROM=1002\r\nE2\r\n");
    // 15 characters in, then 19 out, at 11 bits a character and 9600 Bd: at least 38 ms.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(35));
    EXPECT_EQ(exchange("SETINTERFACE=2,8,n,1", 100, 300), "SETINTERFACE=2,8,n,1\r\n");
    EXPECT_EQ(exchange("WBEEPROM=1023,2", 100, 300), "WBEEPROM=1023,2\r\nOK\r\n");
    EXPECT_EQ(line->instrument().readImage(0x1023, 1), std::vector<std::uint8_t>{2});
}

TEST_F(TrelvanLineOverPty, PutsEveryFaultOnTheWire) {
    serve(115200);
    auto& instrument = line->instrument();
    const struct {
        const char* what;
        Fault fault;
        const char* line;
        const char* expected;
    } cases[] = {
        {"no reply", Fault::noReply(), "RBEEPROM=1023", "RBEEPROM=1023\r\n"},
        {"short reply", Fault::shortReply(1), "RBEEPROM=1023", "RBEEPROM=1023\r\n0"},
        {"wrong echo", Fault::wrongEcho(), "SETMODE=1", "?ETMODE=1\r\n"},
        {"refused", Fault::error(), "WBEEPROM=1218,3F", "WBEEPROM=1218,3F\r\nERR\r\n"},
        {"unusable flow", Fault::unusableFlow(), "GETFV", "GETFV\r\n  ----\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instrument.injectFault(c.fault);
        EXPECT_EQ(exchange(c.line, 100, 300), c.expected);
        EXPECT_EQ(exchange("RBEEPROM=1023", 19), "RBEEPROM=1023\r\n01\r\n");
    }
}

TEST_F(TrelvanLineOverPty, ADelayHoldsBackEchoAndReply) {
    serve(115200);
    // Held back ten times as long as the first look waits, so a loaded machine keeps them apart.
    line->instrument().injectFault(Fault::delay(2000));
    client.write("GETFV\r\n");
    EXPECT_EQ(client.read(15, 200), "");
    EXPECT_EQ(client.read(15, 10000), "GETFV\r\n     0\r\n");
}

TEST_F(TrelvanLineOverPty, SendsTheWholeImageInOneReply) {
    serve(115200);
    const auto image = line->instrument().image().bytes();
    const std::string echo = "REEPROM=130E\r\n";
    const std::string got = exchange("REEPROM=130E", echo.size() + 0x130F + 2, 3000);
    ASSERT_EQ(got.size(), echo.size() + 0x130F + 2);
    EXPECT_EQ(got.substr(0, echo.size()), echo);
    EXPECT_EQ(got.substr(echo.size(), 0x130F), std::string(image.begin(), image.begin() + 0x130F));
    EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

TEST_F(TrelvanLineOverPty, LogsOneEntryPerLineWithItsTime) {
    serve(115200);
    const auto before = Clock::now();
    // A line may come in pieces; it is one line when its line feed arrives.
    client.write("RBEEP");
    client.read(1, 50);
    exchange("ROM=1023", 19);
    exchange("SETMODE=2", 11);
    line->instrument().injectFault(Fault::noReply());
    exchange("GETFV", 7);
    const auto log = line->lineLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].line, "RBEEPROM=1023");
    EXPECT_EQ(log[1].line, "SETMODE=2");
    EXPECT_EQ(log[2].line, "GETFV");
    EXPECT_GE(log[0].time, before + std::chrono::milliseconds(40));
    EXPECT_LE(log[0].time, log[1].time);
    EXPECT_LE(log[1].time, log[2].time);
    EXPECT_EQ(line->instrument().mode(), 2);
    line->clearLineLog();
    EXPECT_TRUE(line->lineLog().empty());
}

TEST_F(TrelvanLineOverPty, TimesALineThatArrivesWhileAReplyIsHeldBack) {
    serve(9600);
    // The reply is held far longer than a loaded machine delays the simulator's reading.
    line->instrument().injectFault(Fault::delay(3000));
    client.write("GETFV\r\n");
    client.read(1, 100);
    const auto second = Clock::now();
    client.write("RBEEPROM=1023\r\n");
    EXPECT_EQ(client.read(7 + 8 + 19, 10000), "GETFV\r\n     0\r\nRBEEPROM=1023\r\n01\r\n");
    const auto log = line->lineLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_LT(log[1].time - second, std::chrono::milliseconds(1500)) << "timed on arrival, not after the reply";
}

TEST_F(TrelvanLineOverPty, StartingARunningLineAgainIsRefusedAndTheLineServesOn) {
    serve(115200);
    const std::string path = line->path();
    EXPECT_FALSE(line->start());
    EXPECT_EQ(line->lastError(), "the line is already running");
    EXPECT_TRUE(line->isRunning());
    EXPECT_EQ(line->path(), path);
    EXPECT_EQ(exchange("RBEEPROM=1023", 19), "RBEEPROM=1023\r\n01\r\n");
}

} // namespace

} // namespace sim_TrelvanLine_itest
