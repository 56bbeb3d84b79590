// The first-series port over a pty pair: a scripted instrument at the master end answers every
// request with the reply the test queued for it.

#include "comm/CSerial.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/TermiosSerialLine.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedPtyPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace comm_CSerial_itest {

namespace {

using Bytes = ScriptedPtyPeer::Bytes;

// Function 3, slave 1, register 20, count 2, and its replies.
const Bytes kReadRequest{0x01, 0x03, 0x00, 0x14, 0x00, 0x02, 0x84, 0x0F};
// A complete reply has slave 1, function 3, a byte count of 4, four data bytes and the CRC, nine
// bytes in all. The short reply is the same without its two CRC bytes.
const Bytes kReadReply{0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC5};
const Bytes kShortReply{0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00};
// Function 0x83 is function 3 with the high bit set, a Modbus exception reply. Its code 2 is the
// standard Illegal Data Address.
const Bytes kIllegalAddress{0x01, 0x83, 0x02, 0xC0, 0xF1};

class FakeOwner : public IInterfaceOwner {
public:
    // The unlock writes function 6 to register 0 through the owner's port and reads its echo.
    bool unlock() override {
        ++unlocks;
        const Bytes request = WithModbusCrc({0x01, 0x06, 0x00, 0x00, 0x12, 0x34});
        std::copy(request.begin(), request.end(), port->sendBuffer());
        port->send(static_cast<int>(request.size()), true, 0);
        port->receive(8, true, 0);
        return true;
    }
    // Every order is given cast type 0.
    enumCastType getCastType(enumOrderID) override { return enumCastType{0}; }
    CSerial* port = nullptr;
    // Counts calls, so a test can check that an unlock happens once.
    int unlocks = 0;
};

class CSerialOverPty : public ::testing::Test {
protected:
    std::unique_ptr<CSerial> makePort(int baud = 9600, IInterfaceOwner* owner = nullptr) {
        CInterfaceSettings settings(peer.path());
        settings.baudRate = baud;
        return std::make_unique<CSerial>(owner, "", settings);
    }

    // Sends the read request and receives `count` bytes of its reply.
    std::uint8_t* exchange(CSerial& port, int count, bool throwOnError) {
        std::copy(kReadRequest.begin(), kReadRequest.end(), port.sendBuffer());
        EXPECT_TRUE(port.send(8, true, 1));
        return port.receive(count, throwOnError, 1);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    ScriptedPtyPeer peer;
};

} // namespace

TEST_F(CSerialOverPty, TwoPortsOnOnePathShareTheLineOfTheFirstAndKeepTheirOwnTitles) {
    auto first = makePort(9600);
    auto second = makePort(19200);
    ASSERT_TRUE(first->isOpen());
    ASSERT_TRUE(second->isOpen());
    EXPECT_EQ(CInterface::sharedEntryCount(), 1u);
    EXPECT_EQ(CInterface::sharedUseCount(peer.path()), 2);
    // The second port's 19200 leaves the line at the first port's 9600.
    EXPECT_EQ(peer.lineSpeed(), 9600u);
    EXPECT_EQ(screen.monitorWindow(first->getComMonitor()->windowId()).title, peer.path() + ": 9600Baud");
    // Each port still titles its monitor with its own rate.
    EXPECT_EQ(screen.monitorWindow(second->getComMonitor()->windowId()).title, peer.path() + ": 19200Baud");

    first.reset();
    EXPECT_EQ(CInterface::sharedUseCount(peer.path()), 1);
    peer.queueReply(kReadReply);
    exchange(*second, 9, true);
    EXPECT_EQ(second->getLastByteCount(), 9);

    second.reset();
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);
    platform::TermiosSerialLine again;
    // Opening the path again succeeds only because the last port closed the line.
    EXPECT_TRUE(again.open(peer.path())) << "the last port closes the line";
}

TEST_F(CSerialOverPty, APathHeldElsewhereIsReportedAndLeavesNoEntryAndALaterOpenSucceeds) {
    auto holder = std::make_unique<platform::TermiosSerialLine>();
    ASSERT_TRUE(holder->open(peer.path()));

    // A path already held by another line does not throw here. The port stays closed, shows one
    // box with texts 648 and 679, and leaves the timer disabled.
    auto refused = makePort();
    EXPECT_FALSE(refused->isOpen());
    EXPECT_FALSE(window.timerEnabled);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(648));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(679));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(CInterface::sharedEntryCount(), 0u);

    holder.reset();
    auto later = makePort();
    EXPECT_TRUE(later->isOpen());
    refused.reset();
    // Destroying the refused port leaves the working port's use count at 1.
    EXPECT_EQ(CInterface::sharedUseCount(peer.path()), 1) << "the refused port leaves the open line alone";
}

TEST_F(CSerialOverPty, ShortBlockRepliesComeBackTenTimesAndTheEleventhThrows10000) {
    auto port = makePort();
    for (int i = 0; i < 10; ++i) {
        peer.queueReply(kShortReply);
        std::uint8_t* reply = exchange(*port, 9, true);
        EXPECT_TRUE(std::equal(kShortReply.begin(), kShortReply.end(), reply));
        // The two missing CRC bytes come back as zeros.
        EXPECT_EQ(reply[7], 0);
        EXPECT_EQ(reply[8], 0);
        // The reply is seven of nine bytes, a short reception; the eleventh in a row throws 10000.
        EXPECT_EQ(port->getLastByteCount(), 7);
    }
    peer.queueReply(kShortReply);
    try {
        exchange(*port, 9, true);
        FAIL() << "no integer thrown";
    } catch (int code) {
        EXPECT_EQ(code, 10000);
    }
}

TEST_F(CSerialOverPty, AnExceptionReplyRaisesCodeTwoNamingRequestAndExceptionWithoutCountingAShortRead) {
    auto port = makePort();
    peer.queueReply(kIllegalAddress);
    try {
        exchange(*port, 9, true);
        FAIL() << "no exception reply raised";
    } catch (const CExceptions& e) {
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_NE(e.getFirst().getMessage().find("Reading of holding registers requested from server"),
                  std::string::npos);
        EXPECT_NE(e.getFirst().getMessage().find("Illegal Data Address"), std::string::npos);
        // The reply had five of the nine bytes asked for, but an exception reply is not counted as
        // a short reception. The chain's second record is text 529.
        EXPECT_EQ(e[1].getMessage(), GetText(529));
    }
    EXPECT_TRUE(port->isExceptionReply());
    EXPECT_EQ(port->getShortReadCount(), 0);
}

// Exception code 0x80 makes the port call the owner's unlock. The unlock's own reply is also
// refused with 0x80, and there is still only one unlock.
TEST_F(CSerialOverPty, A128ReplyUnlocksOnceEvenWhenTheUnlockIsRefusedWith128) {
    const Bytes noRights = WithModbusCrc({0x01, 0x83, 0x80});
    FakeOwner owner;
    auto port = makePort(9600, &owner);
    owner.port = port.get();
    peer.queueReply(noRights);
    peer.queueReply(WithModbusCrc({0x01, 0x86, 0x80}));
    try {
        exchange(*port, 9, true);
        FAIL() << "no exception reply raised";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_NE(e.getFirst().getMessage().find("Register access with no rights"), std::string::npos);
    }
    EXPECT_EQ(owner.unlocks, 1);
    ASSERT_TRUE(peer.waitForRequests(2));
    // The second request the peer saw is the unlock's function 6, so the unlock ran before the
    // record was thrown.
    EXPECT_EQ(peer.requests()[1][1], 0x06) << "the unlock went out before the record was raised";
}

TEST_F(CSerialOverPty, AnUnknownExceptionCodeComesBackUnchangedWithTheFlagSet) {
    const Bytes code9 = WithModbusCrc({0x01, 0x83, 0x09});
    auto port = makePort();
    peer.queueReply(code9);
    std::uint8_t* reply = nullptr;
    // An exception code the port does not name is not thrown. The five bytes come back as they
    // are, with the exception flag set.
    ASSERT_NO_THROW(reply = exchange(*port, 9, true));
    EXPECT_TRUE(std::equal(code9.begin(), code9.end(), reply));
    EXPECT_TRUE(port->isExceptionReply());
    EXPECT_EQ(port->getLastByteCount(), 5);
}

TEST_F(CSerialOverPty, AByteWiseReadThatStallsAfterThreeOfEightBytesRaisesALineFault) {
    // Setting receiveBlock=0 in the path's section makes the port read byte by byte.
    window.settings.fromText("[" + peer.path() + "]\nreceiveBlock=0\n");
    auto port = makePort();
    peer.queueReply({0x01, 0x06, 0x00});
    std::copy(kReadRequest.begin(), kReadRequest.end(), port->sendBuffer());
    port->send(8, true, 0);
    try {
        port->receive(8, true, 0);
        FAIL() << "the stall was not reported";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_TRUE(e.isLineFault());
        // After three of eight bytes the line goes silent. The stall is a line fault with code 2,
        // followed by text 529.
        EXPECT_EQ(e.getFirst().getMessage(), "Could not receive all bytes (3 of 8 received)");
        EXPECT_EQ(e.back().getMessage(), GetText(529));
    }
}

TEST_F(CSerialOverPty, AByteWiseReadEndsWithTheFiveBytesOfAnExceptionReply) {
    window.settings.fromText("[" + peer.path() + "]\nreceiveBlock=0\n");
    auto port = makePort();
    peer.queueReply(kIllegalAddress);
    std::copy(kReadRequest.begin(), kReadRequest.end(), port->sendBuffer());
    port->send(8, true, 0);
    try {
        port->receive(9, true, 0);
        FAIL() << "no exception reply raised";
    } catch (const CExceptions& e) {
        EXPECT_NE(e.getFirst().getMessage().find("Illegal Data Address"), std::string::npos);
    }
    // The byte-wise read stops after the five bytes of the exception reply instead of waiting for
    // nine.
    EXPECT_EQ(port->getLastByteCount(), 5);
}

} // namespace comm_CSerial_itest
