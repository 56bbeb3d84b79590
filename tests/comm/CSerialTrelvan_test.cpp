// The second-series port on a scripted line: its time-outs, the repeat limits of short and empty
// receptions, the refused count, a failed open that stops at its first report, the baud-rate limit,
// the shared line, and the trace of an instrument's error reply.

#include "comm/CSerialTrelvan.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Trace.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace comm_CSerialTrelvan_test {

namespace {

const std::string kPath = "/dev/ttyFAKE2";

class CSerialTrelvanOnFakeLine : public ::testing::Test {
protected:
    std::unique_ptr<CSerialTrelvan> makePort(int baud = 9600) {
        CInterfaceSettings settings(kPath);
        settings.protocol = 0;
        settings.baudRate = baud;
        // The factory hands the port the fixture's fake line instead of opening a device. The
        // fixture keeps its own pointer to inspect settings, reads and writes.
        return std::make_unique<CSerialTrelvan>(nullptr, "", settings, [this] { return line; });
    }

    // The instrument answers the next read with `reply` and then stays silent.
    void answer(std::string_view reply) {
        // The silence queued after the reply ends the read at the reply's bytes, so a short reply
        // stays short.
        line->queueReply(reply);
        line->queueSilence();
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
};

// Returns the chain a call throws. If nothing is thrown, it records a failure and returns an empty
// chain so the caller's checks still run.
CExceptions catchChain(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "nothing raised";
    return CExceptions("", "", "", 0, -1);
}

// The integer a call throws; 0 when it throws nothing.
int thrownInteger(const std::function<void()>& call) {
    try {
        call();
    } catch (int code) {
        return code;
    }
    return 0;
}

} // namespace

TEST_F(CSerialTrelvanOnFakeLine, OpeningSetsTheLineAndTheSecondSeriesTimeouts) {
    auto port = makePort(19200);
    ASSERT_TRUE(port->isOpen());
    EXPECT_EQ(line->settings().baudRate, 19200u);
    EXPECT_EQ(line->settings().flow, platform::FlowControl::None);
    const platform::Timeouts t = line->timeouts();
    // Read time-outs are 500 ms between bytes and 50 ms plus 50 ms per byte in total. Writes are
    // limited to 500 ms plus 5 ms per byte.
    EXPECT_EQ(t.readInterval, 500u);
    EXPECT_EQ(t.readTotalMultiplier, 50u);
    EXPECT_EQ(t.readTotalConstant, 50u);
    EXPECT_EQ(t.writeTotalMultiplier, 5u);
    EXPECT_EQ(t.writeTotalConstant, 500u);
    // The monitor window is titled with the path and the port's rate, and this port's monitor does
    // not decode the traffic.
    EXPECT_EQ(screen.monitorWindow(port->getComMonitor()->windowId()).title, kPath + ": 19200Baud");
    EXPECT_FALSE(port->getComMonitor()->decodes());
}

TEST_F(CSerialTrelvanOnFakeLine, TwentyShortReceptionsComeBackTerminatedAndTheTwentyFirstThrows10000) {
    auto port = makePort();
    for (int i = 0; i < 20; ++i) {
        // The 0xAA fill proves that receive writes the terminating zero after the five bytes.
        std::memset(port->receiveBuffer(), 0xAA, 16);
        answer("12345");
        const std::uint8_t* reply = port->receive(8, true, 0);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(reply)), "12345") << "reception " << i + 1;
        EXPECT_EQ(port->getLastByteCount(), 5);
    }
    answer("12345");
    EXPECT_EQ(thrownInteger([&] { port->receive(8, true, 0); }), 10000);
    // The throw also resets the short-reception count.
    EXPECT_EQ(port->getShortReadCount(), 0);
}

TEST_F(CSerialTrelvanOnFakeLine, ACompleteReplyResetsTheShortReceptionCount) {
    auto port = makePort();
    for (int i = 0; i < 20; ++i) {
        answer("12345");
        port->receive(8, true, 0);
    }
    answer("12345678");
    port->receive(8, true, 0);
    // A reply of the full eight bytes sets the count back to 0, so twenty more short receptions
    // pass before the next throw.
    EXPECT_EQ(port->getShortReadCount(), 0);
    for (int i = 0; i < 20; ++i) {
        answer("12345");
        ASSERT_EQ(thrownInteger([&] { port->receive(8, true, 0); }), 0) << "short reception " << i + 1;
    }
}

TEST_F(CSerialTrelvanOnFakeLine, TheTwentyFirstEmptyRequestInARowThrows10002) {
    auto port = makePort();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(thrownInteger([&] { port->receive(0, true, 0); }), 0) << "empty request " << i + 1;
    EXPECT_EQ(thrownInteger([&] { port->receive(0, true, 0); }), 10002);
    EXPECT_EQ(port->getEmptyRequestCount(), 0);
    // Empty requests never read from the line; only the count changes.
    EXPECT_TRUE(line->readSizes().empty());
}

TEST_F(CSerialTrelvanOnFakeLine, WithoutThrowOnErrorNothingIsThrownAndBothCountsReset) {
    auto port = makePort();
    for (int i = 0; i < 15; ++i) {
        answer("123");
        port->receive(8, true, 0);
        port->receive(0, true, 0);
    }
    // After fifteen rounds, each count is 15, five below the limit.
    EXPECT_EQ(port->getShortReadCount(), 15);
    EXPECT_EQ(port->getEmptyRequestCount(), 15);
    // Thirty more rounds of each take both counts past 20 without any throw, and both end at 0.
    for (int i = 0; i < 30; ++i) {
        answer("123");
        ASSERT_EQ(thrownInteger([&] { port->receive(8, false, 0); }), 0);
        ASSERT_EQ(thrownInteger([&] { port->receive(0, false, 0); }), 0);
    }
    EXPECT_EQ(port->getShortReadCount(), 0);
    EXPECT_EQ(port->getEmptyRequestCount(), 0);
}

TEST_F(CSerialTrelvanOnFakeLine, ACountThatLeavesNoRoomForTheZeroByteIsRefusedBeforeAnyRead) {
    auto port = makePort();
    // The port refuses 8000 bytes before reading anything. It replies with code 0 and text 529,
    // the failed reception.
    const CExceptions e = catchChain([&] { port->receive(8000, true, 0); });
    EXPECT_EQ(e.getFirst().getCode(), 0);
    EXPECT_EQ(e.back().getMessage(), GetText(529));
    EXPECT_TRUE(line->readSizes().empty());

    line->queueReply(FakeSerialLine::Bytes(7999, 'x'));
    // 7999 bytes plus the terminating zero at index 7999 fit, so 7999 is the largest count
    // accepted.
    const std::uint8_t* reply = port->receive(7999, true, 0);
    EXPECT_EQ(port->getLastByteCount(), 7999);
    EXPECT_EQ(reply[7999], 0);
}

TEST_F(CSerialTrelvanOnFakeLine, AMissingPortIsReportedOnceAndFailsTheOpenWithText519) {
    // The open fails as if the device did not exist.
    line->failOpen(ENOENT);
    const CExceptions e = catchChain([&] { makePort(); });
    ASSERT_GE(e.size(), 2u);
    // The chain ends with text 519, recorded by this class.
    EXPECT_EQ(e.back().getMessage(), GetText(519));
    EXPECT_EQ(e.back().getClassName(), "CSerialTrelvan");

    const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, GetText(648));
    EXPECT_EQ(boxes[0].caption, GetText(679));
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(boxes[1].caption, "Console API Error");
    EXPECT_NE(boxes[1].text.find("CreateFile"), std::string::npos);
    // The timer is switched off while the boxes are shown, back on afterwards, and left enabled.
    EXPECT_EQ(window.timerSwitches, (std::vector<bool>{false, true}));
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);

    // Clearing the failure shows the failed open left nothing held. A new port opens and is the
    // path's only user.
    line->failOpen(0);
    auto later = makePort();
    EXPECT_TRUE(later->isOpen());
    EXPECT_EQ(CInterface::sharedUseCount(kPath), 1);
}

TEST_F(CSerialTrelvanOnFakeLine, ABaudRateAboveThePlatformsFastestFailsWithBothRates) {
    const CExceptions e = catchChain([&] { makePort(460800); });
    EXPECT_EQ(e.getFirst().getMessage(), GetText(635) + "460800>" + std::to_string(platform::maxBaudRate()));
    EXPECT_EQ(e.getFirst().getCode(), 0);
    EXPECT_EQ(e.back().getMessage(), GetText(519));
    // The rate is checked before the line is opened, so a refused rate never touches the device
    // and shows no box.
    EXPECT_FALSE(line->isOpen());
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(CSerialTrelvanOnFakeLine, ASecondPortSharesTheLineWithoutAMonitorWindowOfItsOwn) {
    auto first = makePort(9600);
    auto second = makePort(38400);
    ASSERT_TRUE(second->isOpen());
    // The line is opened once for both ports and keeps the first port's 9600.
    EXPECT_EQ(line->openCount(), 1);
    EXPECT_EQ(CInterface::sharedUseCount(kPath), 2);
    EXPECT_EQ(line->settings().baudRate, 9600u);
    EXPECT_TRUE(first->getComMonitor()->hasWindow());
    EXPECT_FALSE(second->getComMonitor()->hasWindow());
    // The line stays open while the second port uses it and closes when the last port goes.
    first.reset();
    EXPECT_TRUE(line->isOpen());
    second.reset();
    EXPECT_FALSE(line->isOpen());
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
}

TEST_F(CSerialTrelvanOnFakeLine, SendingIsTheFirstSeriesSendWithItsCodesAndTexts) {
    auto port = makePort();
    port->getSettings()->sendBlock = false;
    std::memcpy(port->sendBuffer(), "GETFV\r\n", 7);
    int writes = 0;
    // With sendBlock false the bytes go out one write at a time. From the third write on, the fake
    // line accepts no more, so three of seven bytes are sent.
    line->onWrite([&](const FakeSerialLine::Bytes&) {
        if (++writes == 3)
            line->failWriteAfter(0);
    });
    const CExceptions e = catchChain([&] { port->send(7, true, 0); });
    ASSERT_EQ(e.size(), 2u);
    // A short send raises code 3 with the "n of m send" text, followed by text 528.
    EXPECT_EQ(e.getFirst().getCode(), 3);
    EXPECT_EQ(e.getFirst().getMessage(), "Could not send all bytes (3 of 7 send)");
    EXPECT_EQ(e.back().getMessage(), GetText(528));

    port->getSettings()->sendBlock = true;
    line->clearWrites();
    // With sendBlock true the whole line goes out, and all seven bytes arrive in order.
    EXPECT_TRUE(port->send(7, true, 0));
    EXPECT_EQ(line->written(), FakeSerialLine::bytes("GETFV\r\n"));
}

TEST(CSerialTrelvanErrorReply, TheMessageNamesTheErrorNumberTheCommandAndTheReply) {
    struct Case {
        std::string reply;
        int errorText; // 0: no message
    };
    const Case cases[] = {
        {"Error 3", 742}, {"Error 10", 740}, {"Error 2 at 9", 748}, {"Error", 481}, {"Err", 481}, {"ERR", 0},
        {"OK", 0},        {"", 0},
    };
    for (const Case& c : cases) {
        const std::string message = CSerialTrelvan::errorReplyMessage("WBEEPROM=10,5", c.reply);
        if (c.errorText == 0) {
            EXPECT_EQ(message, "") << c.reply;
            continue;
        }
        // A message contains text 749, the error's own text, text 751 followed by the command, and
        // text 752 followed by the reply.
        EXPECT_NE(message.find(GetText(749)), std::string::npos) << c.reply;
        EXPECT_NE(message.find(GetText(c.errorText)), std::string::npos) << c.reply;
        EXPECT_NE(message.find(GetText(751) + "WBEEPROM=10,5"), std::string::npos) << c.reply;
        EXPECT_NE(message.find(GetText(752) + c.reply), std::string::npos) << c.reply;
    }
}

TEST_F(CSerialTrelvanOnFakeLine, AnErrorReplyGoesToTheTraceAndTheReceptionGoesOn) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("trelvan_trace_" + std::to_string(::getpid()) + ".log");
    // Removing the file first keeps an earlier run's trace from satisfying the checks.
    std::filesystem::remove(file);
    platform::setTraceTarget(file.string());
    auto port = makePort();
    std::memcpy(port->sendBuffer(), "WBEEPROM=10,5\r\n", 15);
    port->send(15, true, 0);
    answer("Error 5\r\n");
    const std::uint8_t* reply = port->receive(9, true, 0);
    platform::setTraceTarget("");

    // The error reply comes back unchanged. Nine of nine bytes arrived, so it is not a short
    // reception, and no box is shown.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply)), "Error 5\r\n");
    EXPECT_EQ(port->getShortReadCount(), 0);
    EXPECT_TRUE(screen.boxes().empty());
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(GetText(744)), std::string::npos) << text.str();
    // The trace names the command sent before the reply, so the port keeps the last command line
    // it sent.
    EXPECT_NE(text.str().find("WBEEPROM=10,5"), std::string::npos) << text.str();
    std::filesystem::remove(file);
}

} // namespace comm_CSerialTrelvan_test
