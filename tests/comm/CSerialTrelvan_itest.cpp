// The second-series port over a pty pair: a scripted instrument at the master end echoes nothing and
// answers each command line with the reply the test queued for it.

#include "comm/CSerialTrelvan.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedPtyPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

namespace comm_CSerialTrelvan_itest {

namespace {

using Bytes = ScriptedPtyPeer::Bytes;

const std::string kCommand = "GETFV\r\n";

class CSerialTrelvanOverPty : public ::testing::Test {
protected:
    // The path defaults to the pty's own path, so only the missing-path test names a device that
    // does not exist.
    std::unique_ptr<CSerialTrelvan> makePort(int baud = 9600, const std::string& path = "") {
        CInterfaceSettings settings(path.empty() ? peer.path() : path);
        settings.protocol = 0;
        settings.baudRate = baud;
        return std::make_unique<CSerialTrelvan>(nullptr, "", settings);
    }

    // Sends the command line and receives `count` bytes of the reply.
    std::uint8_t* exchange(CSerialTrelvan& port, int count, bool throwOnError) {
        std::memcpy(port.sendBuffer(), kCommand.data(), kCommand.size());
        EXPECT_TRUE(port.send(static_cast<int>(kCommand.size()), true, 0));
        // The reply is read from the port's receive buffer, and the pointer returned refers to
        // that buffer.
        return port.receive(count, throwOnError, 0);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    ScriptedPtyPeer peer{kCommand.size()};
};

// Returns the int a call throws, or 0 if it returns. Any other exception type passes through to
// the test.
int thrownInteger(const std::function<void()>& call) {
    try {
        call();
    } catch (int code) {
        return code;
    }
    return 0;
}

} // namespace

TEST_F(CSerialTrelvanOverPty, ShortReceptionsComeBackTerminatedTwentyTimesAndTheTwentyFirstThrows10000) {
    auto port = makePort();
    for (int i = 0; i < 20; ++i) {
        peer.queueReply({'1', '2', '3', '4', '5'});
        // Filling the buffer with 'x' means the string built from the reply would run past five
        // characters unless receive ends it with a zero byte.
        std::memset(port->receiveBuffer(), 'x', 16);
        const auto start = std::chrono::steady_clock::now();
        const std::uint8_t* reply = exchange(*port, 8, true);
        const auto waited = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(reply)), "12345") << "reception " << i + 1;
        if (i == 0) {
            // 50 ms + 50 ms per byte asked, then the five bytes come back.
            EXPECT_GE(waited, std::chrono::milliseconds(350));
            EXPECT_LT(waited, std::chrono::milliseconds(5000)) << "far above, for a loaded machine";
        }
    }
    peer.queueReply({'1', '2', '3', '4', '5'});
    // The twenty-first short reception in a row throws the bare int 10000 instead of returning.
    EXPECT_EQ(thrownInteger([&] { exchange(*port, 8, true); }), 10000);
}

TEST_F(CSerialTrelvanOverPty, TheTwentyFirstEmptyRequestThrows10002UnlessErrorsAreNotThrown) {
    auto port = makePort();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(thrownInteger([&] { port->receive(0, true, 0); }), 0);
    // Asking for 0 bytes counts as an empty request. The twenty-first in a row throws the int
    // 10002.
    EXPECT_EQ(thrownInteger([&] { port->receive(0, true, 0); }), 10002);
    // With throwOnError false, even 25 more empty requests throw nothing, and the count ends at 0.
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(thrownInteger([&] { port->receive(0, false, 0); }), 0);
    EXPECT_EQ(port->getEmptyRequestCount(), 0);
}

TEST_F(CSerialTrelvanOverPty, ASecondPortSharesTheLineOfTheFirstWithoutAMonitorWindow) {
    auto first = makePort(9600);
    auto second = makePort(19200);
    ASSERT_TRUE(second->isOpen());
    EXPECT_EQ(CInterface::sharedUseCount(peer.path()), 2);
    // The second port's 19200 does not change the line, which keeps the 9600 of the first open.
    EXPECT_EQ(peer.lineSpeed(), 9600u);
    EXPECT_TRUE(first->getComMonitor()->hasWindow());
    EXPECT_FALSE(second->getComMonitor()->hasWindow());

    // After the first port is destroyed, the line stays usable by the second, which still gets the
    // full four-byte reply.
    first.reset();
    peer.queueReply({'4', '2', '\r', '\n'});
    exchange(*second, 4, true);
    EXPECT_EQ(second->getLastByteCount(), 4);
}

TEST_F(CSerialTrelvanOverPty, ARateAboveTheMaximumFailsWithText635AndBothRates) {
    try {
        makePort(921600);
        FAIL() << "the open did not fail";
    } catch (const CExceptions& e) {
        // The first record joins text 635 with "requested>maximum", here "921600>" followed by the
        // platform's fastest rate. The last record is text 519, the failed open.
        EXPECT_EQ(e.getFirst().getMessage(),
                  GetText(635) + "921600>" + std::to_string(platform::maxBaudRate()));
        EXPECT_EQ(e.back().getMessage(), GetText(519));
    }
    // A refused rate leaves no shared-line entry behind, so the path can be opened again at a
    // valid rate.
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
    auto later = makePort(9600);
    EXPECT_TRUE(later->isOpen()) << "the refused port left the path free";
}

TEST_F(CSerialTrelvanOverPty, AMissingPathGivesOneBoxAndOneQuestionAndTheTimerComesBack) {
    try {
        makePort(9600, "/dev/tarvo-no-such-port");
        FAIL() << "the open did not fail";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.back().getMessage(), GetText(519));
    }
    const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
    // A missing device produces two boxes. The first has texts 648 and 679 with no icon; the
    // second is the platform error report naming the CreateFile call.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, GetText(648));
    EXPECT_EQ(boxes[0].caption, GetText(679));
    EXPECT_EQ(boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes[1].caption, "Console API Error");
    EXPECT_NE(boxes[1].text.find("CreateFile"), std::string::npos);
    // The main window's timer is switched off while the boxes are up and switched back on
    // afterwards.
    EXPECT_EQ(window.timerSwitches, (std::vector<bool>{false, true}));
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
}

} // namespace comm_CSerialTrelvan_itest
