// The termios line over a pty pair: the test holds the master end as the instrument.

#include "platform/TermiosSerialLine.h"

#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform_SerialLine_itest {

using namespace platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Each test gets a fresh pty pair with the line opened on its terminal end; SetUp stops the test
// with the line's error text when opening fails.
class PtyLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line_.open(path_)) << line_.lastErrorText();
    }
    void TearDown() override {
        line_.close();
    }

    void peerSends(const std::string& text) { ASSERT_TRUE(pty_.peerSends(text)); }
    std::string peerReceives(std::size_t count) { return pty_.peerReceives(count); }

    // Returns what read returned and keeps only the bytes it reported; the clamp turns a -1
    // failure into an empty result, and for example n = 3 of count 10 keeps the first three bytes.
    long readInto(std::string& out, std::size_t count) {
        std::vector<std::uint8_t> buffer(count);
        const long n = line_.read(buffer.data(), count);
        out.assign(buffer.begin(), buffer.begin() + std::max(n, 0L));
        return n;
    }

    // Members initialise in declaration order: path_ reads pty_, so pty_ must stay declared first.
    PtyPair pty_;
    const std::string path_ = pty_.path();
    TermiosSerialLine line_;
};

TEST_F(PtyLine, ASilentReadRunsOutAfterMultiplierTimesBytesAsked) {
    // Only the second field is set; the test expects a read of 4 bytes on a silent line to give 0
    // after about 4 × 50 = 200 ms, with 180 as the lower bound to allow for timer slack.
    ASSERT_TRUE(line_.setTimeouts({0, 50, 0, 0, 0}));
    std::string got;
    const auto start = Clock::now();
    EXPECT_EQ(readInto(got, 4), 0);
    const auto elapsed = msSince(start);
    EXPECT_GE(elapsed, 180);
    EXPECT_LE(elapsed, 3000) << "runs out, far above the 200 ms also on a loaded machine";
}

TEST_F(PtyLine, TheGapLimitReturnsTheBytesThatCameOnceTheLineFallsSilent) {
    // A gap limit of 30 ms alone: the three bytes already waiting come back once the line stays
    // quiet that long, though ten were asked.
    ASSERT_TRUE(line_.setTimeouts({30, 0, 0, 0, 0}));
    peerSends("abc");
    std::string got;
    const auto start = Clock::now();
    EXPECT_EQ(readInto(got, 10), 3);
    EXPECT_EQ(got, "abc");
    EXPECT_LE(msSince(start), 3000) << "far above the gap, for a loaded machine";
}

TEST_F(PtyLine, TheGapLimitStartsOnlyWithTheFirstByte) {
    // With no byte ever arriving, the 30 ms gap never starts, so the read lasts the 200 ms of the
    // third field, checked from 180 ms.
    ASSERT_TRUE(line_.setTimeouts({30, 0, 200, 0, 0}));
    std::string got;
    const auto start = Clock::now();
    EXPECT_EQ(readInto(got, 10), 0);
    EXPECT_GE(msSince(start), 180);
}

TEST_F(PtyLine, BytesWithGapsShorterThanTheLimitAreAllCollected) {
    // A byte every 20 ms stays inside the 300 ms gap; the 30000 ms third field only bounds the
    // read should the bytes stop.
    ASSERT_TRUE(line_.setTimeouts({300, 0, 30000, 0, 0}));
    std::thread peer([this] {
        for (char c : std::string("12345")) {
            std::this_thread::sleep_for(20ms);
            ASSERT_EQ(::write(pty_.masterFd(), &c, 1), 1);
        }
    });
    std::string got;
    const auto start = Clock::now();
    EXPECT_EQ(readInto(got, 5), 5);
    // Joined before the checks and before the thread object is destroyed, which would end the
    // program while it is still joinable.
    peer.join();
    EXPECT_EQ(got, "12345");
    // All asked for: the read ends at the last byte, not at a time-out.
    EXPECT_LE(msSince(start), 10000);
}

TEST_F(PtyLine, ReturnAtOnceGivesWhatIsThereWithoutWaiting) {
    // With kReturnImmediately, the first read takes the two waiting bytes and the second finds
    // none and returns 0 without waiting.
    ASSERT_TRUE(line_.setTimeouts({Timeouts::kReturnImmediately, 0, 0, 0, 0}));
    peerSends("xy");
    std::string got;
    auto start = Clock::now();
    EXPECT_EQ(readInto(got, 10), 2);
    EXPECT_EQ(got, "xy");
    EXPECT_EQ(readInto(got, 10), 0);
    EXPECT_LE(msSince(start), 2000) << "no wait: far below any time-out, also on a loaded machine";
}

TEST_F(PtyLine, WrittenBytesReachThePeer) {
    const std::string request = "\x01\x03\x00\x00\x00\x02\xC4\x0B";
    ASSERT_EQ(line_.write(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()),
              static_cast<long>(request.size()));
    EXPECT_EQ(peerReceives(request.size()), request);
}

TEST_F(PtyLine, AWriteThatCannotDrainStopsAtItsTimeOut) {
    // Only the fifth field is set, a 100 ms limit on writing: the test expects a partial count,
    // above zero and below the megabyte, after at least 90 ms.
    ASSERT_TRUE(line_.setTimeouts({0, 0, 0, 0, 100}));
    // The peer never reads, so the pty's buffers fill long before a megabyte.
    const std::vector<std::uint8_t> data(1 << 20, 0x55);
    const auto start = Clock::now();
    const long sent = line_.write(data.data(), data.size());
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<long>(data.size()));
    EXPECT_GE(msSince(start), 90);
    EXPECT_LE(msSince(start), 5000) << "far above the 100 ms, for a loaded machine";
}

TEST_F(PtyLine, PurgingInputDropsBytesThatHadArrived) {
    peerSends("stale");
    // Both queues are purged; the immediate-return read that follows shows the earlier bytes are
    // gone rather than still waiting.
    ASSERT_TRUE(line_.purge(true, true));
    ASSERT_TRUE(line_.setTimeouts({Timeouts::kReturnImmediately, 0, 0, 0, 0}));
    std::string got;
    EXPECT_EQ(readInto(got, 10), 0);
}

TEST_F(PtyLine, ASecondOpenOfThePortIsRefusedUntilTheFirstCloses) {
    // While line_ holds the port, a second open fails with EBUSY and an error text naming the
    // path; once line_ closes, the same object opens it.
    TermiosSerialLine second;
    EXPECT_FALSE(second.open(path_));
    EXPECT_EQ(second.lastError(), EBUSY);
    EXPECT_NE(second.lastErrorText().find(path_), std::string::npos);
    EXPECT_FALSE(second.isOpen());

    line_.close();
    EXPECT_TRUE(second.open(path_)) << second.lastErrorText();
    EXPECT_EQ(second.path(), path_);
}

TEST_F(PtyLine, ModemLinesAreNotApplicableOnAPtyAndSucceed) {
    EXPECT_TRUE(line_.setModemLines(true, false));
    EXPECT_TRUE(line_.setModemLines(false, false));
}

// One accepted configuration: its test name, the settings, and the termios speed constant the
// terminal must report afterwards.
struct AcceptedCase {
    const char* name;
    LineSettings settings;
    speed_t speed;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

class PtyLineAccepts : public PtyLine, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(PtyLineAccepts, TheSettingsAndKeepsTheLineRaw) {
    const LineSettings& s = GetParam().settings;
    // settings() must echo every field that was given; the terminal's own attributes are then read
    // back.
    ASSERT_TRUE(line_.configure(s)) << line_.lastErrorText();
    const LineSettings back = line_.settings();
    EXPECT_EQ(back.baudRate, s.baudRate);
    EXPECT_EQ(back.dataBits, s.dataBits);
    EXPECT_EQ(back.parity, s.parity);
    EXPECT_EQ(back.stopBits, s.stopBits);
    EXPECT_EQ(back.flow, s.flow);

    // A pty forgets data bits and parity but keeps speed, stop bits and the input flags.
    termios tio{};
    // Read through the pair's slave descriptor, not through line_, so the checks see what the
    // terminal itself holds.
    ASSERT_EQ(::tcgetattr(pty_.slaveFd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), GetParam().speed);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, s.stopBits == StopBits::Two);
    EXPECT_EQ((tio.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), s.flow == FlowControl::XonXoff);
    // Canonical mode and echo off keep the line raw; CLOCAL set ignores the modem control lines.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PtyLineAccepts,
    ::testing::Values(
        AcceptedCase{"Default9600_8N2", {9600, 8, Parity::None, StopBits::Two, FlowControl::None}, B9600},
        AcceptedCase{"Second19200_8N1", {19200, 8, Parity::None, StopBits::One, FlowControl::None}, B19200},
        AcceptedCase{
            "Update57600XonXoff", {57600, 8, Parity::None, StopBits::One, FlowControl::XonXoff}, B57600},
        AcceptedCase{"Mark1200_7", {1200, 7, Parity::Mark, StopBits::One, FlowControl::None}, B1200},
        AcceptedCase{"Space115200", {115200, 8, Parity::Space, StopBits::Two, FlowControl::None}, B115200},
        AcceptedCase{"Odd4800_5", {4800, 5, Parity::Odd, StopBits::One, FlowControl::None}, B4800},
        AcceptedCase{"Even38400_6", {38400, 6, Parity::Even, StopBits::Two, FlowControl::None}, B38400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PtyLine, RefusedSettingsLeaveTheLineAsItWas) {
    // A known good state comes first, so each refusal can be shown to leave 19200 baud in place.
    const LineSettings good{19200, 8, Parity::Even, StopBits::One, FlowControl::None};
    ASSERT_TRUE(line_.configure(good));
    const LineSettings refused[] = {
        {9600, 8, Parity::None, StopBits::OnePointFive, FlowControl::None},
        {12345, 8, Parity::None, StopBits::One, FlowControl::None},
        {0, 8, Parity::None, StopBits::One, FlowControl::None},
        {9600, 4, Parity::None, StopBits::One, FlowControl::None},
        {9600, 9, Parity::None, StopBits::One, FlowControl::None},
    };
    for (const auto& s : refused) {
        SCOPED_TRACE(std::to_string(s.baudRate) + " baud, " + std::to_string(s.dataBits) + " bits");
        EXPECT_FALSE(line_.configure(s));
        EXPECT_EQ(line_.lastError(), EINVAL);
        EXPECT_FALSE(line_.lastErrorText().empty());
        EXPECT_EQ(line_.settings().baudRate, 19200u);
    }
    // The last refused case has nine data bits, so the text left behind names data bits;
    // configuring the first case again checks the text for 1.5 stop bits.
    EXPECT_NE(line_.lastErrorText().find("data bits"), std::string::npos);
    EXPECT_FALSE(line_.configure(refused[0]));
    EXPECT_NE(line_.lastErrorText().find("1.5 stop bits"), std::string::npos);
}

struct RefusedPath {
    const char* name;
    std::string path;
    int error;
};

// The instrument's end of the pty closes, as when the simulator stops or an adapter is pulled: the
// line says it has gone before any byte is lost on it, every transfer then fails, and only a line
// opened afresh is usable again.
TEST(SerialLineGone, AClosedOtherEndMarksTheLineGoneUntilItIsOpenedAfresh) {
    // openpty hands back both descriptors and the terminal's name, which the line opens on its
    // own.
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    // With the test's slave descriptor already closed, the line holds the only open terminal end,
    // so closing master below is the other end going away.
    TermiosSerialLine line;
    ASSERT_TRUE(line.open(name)) << line.lastErrorText();
    EXPECT_TRUE(line.stillThere());
    EXPECT_FALSE(line.isGone());

    ::close(master);
    EXPECT_FALSE(line.stillThere());
    EXPECT_TRUE(line.isGone());
    // Once the line is gone, both a write and a read fail with -1.
    const std::uint8_t request[2] = {1, 3};
    EXPECT_EQ(line.write(request, 2), -1);
    std::uint8_t reply[4] = {};
    EXPECT_EQ(line.read(reply, 4), -1);
    EXPECT_TRUE(line.claimFailureReport()) << "the first to fail tells";
    EXPECT_FALSE(line.claimFailureReport()) << "the others only trace";

    // A fresh pair, opened on the same object, clears the gone state and lets the failure be
    // claimed once more.
    PtyPair again;
    ASSERT_TRUE(line.open(again.path())) << line.lastErrorText();
    EXPECT_FALSE(line.isGone());
    EXPECT_TRUE(line.stillThere());
    EXPECT_TRUE(line.claimFailureReport());
}

TEST(SerialLineOpen, WhatIsNoSerialPortIsRefusedWithTheReason) {
    const auto dir = std::filesystem::temp_directory_path() / ("serial_itest_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string regular = (dir / "plain.txt").string();
    std::ofstream(regular) << "not a port";

    const RefusedPath cases[] = {
        {"regular file", regular, ENOTTY},
        {"character device without a terminal", "/dev/null", ENOTTY},
        {"missing path", (dir / "ttyUSB99").string(), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TermiosSerialLine line;
        EXPECT_FALSE(line.open(c.path));
        EXPECT_FALSE(line.isOpen());
        EXPECT_EQ(line.lastError(), c.error);
        EXPECT_NE(line.lastErrorText().find(c.path), std::string::npos) << line.lastErrorText();
        // A line that never opened refuses reads with -1 and EBADF.
        std::uint8_t byte = 0;
        EXPECT_EQ(line.read(&byte, 1), -1);
        EXPECT_EQ(line.lastError(), EBADF);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace platform_SerialLine_itest
