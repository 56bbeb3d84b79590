// The first-series port judges every reply against the request it last sent: requests built by the
// protocol go out on a scripted line, and the replies a faulty bus could bring come back marked.

#include "comm/CModbus.h"
#include "comm/CSerial.h"
#include "comm/ModbusFrame.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "support/FakeInterfaceOwner.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"
#include "support/ScriptedPtyPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace comm_CModbusFrameCheck_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// No device is opened at this path: makePort hands the port a factory that returns the fixture's
// FakeSerialLine.
const std::string kPath = "/dev/ttyFAKE1";
// The reply of slave 1 to a read of 2 registers: 0x41200000 is 10.0.
const Bytes kValidReply{0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC5};

class FrameCheck : public ::testing::Test {
protected:
    // A non-empty section is stored under a heading named by the path before the port is made, so
    // the port reads it as its own settings; "receiveBlock=0" switches it to byte mode. Every port
    // made here shares the one line, so replies queued on line reach it.
    std::unique_ptr<CSerial> makePort(const std::string& section = "") {
        if (!section.empty())
            window.settings.fromText("[" + kPath + "]\n" + section);
        return std::make_unique<CSerial>(&owner, "", CInterfaceSettings(kPath), [this] { return line; });
    }

    // Sends function 3 for `count` registers at 20 from slave 1.
    void sendRead(CSerial& port, int count = 2) {
        // Builds the request into the port's own send buffer and sends the built length. A read of
        // 2 registers expects a 9-byte reply.
        const int length = modbus.buildRequest(port.sendBuffer(), 1, 3, 20, count, {}, 0);
        ASSERT_TRUE(port.send(length, true, 0));
    }

    // The end of the script is silence, so a reply shorter than asked ends there.
    void answer(const Bytes& reply) {
        // An empty reply queues nothing, so the receive meets silence at once and the port records
        // a Silent verdict with zero bytes.
        if (!reply.empty())
            line->queueReply(reply);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeInterfaceOwner owner;
    CModbus modbus{&owner};
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
};

} // namespace

// The CRC of this request is 0x0F84; CModbus sends it low byte first, which gives the frame tail
// 84 0F in CModbus_test. With no bytes the CRC stays at its start value 0xFFFF.
TEST(ModbusFrame, TheCrcIsTheModbusCrcLowByteFirst) {
    const Bytes request{0x01, 0x03, 0x00, 0x14, 0x00, 0x02};
    EXPECT_EQ(ModbusCrc16(request.data(), request.size()), 0x0F84);
    EXPECT_EQ(ModbusCrc16(nullptr, 0), 0xFFFF);
}

TEST(ModbusFrame, AReplyIsJudgedByAddressFunctionCrcByteCountAndLength) {
    // The third field is the register count: a read of 2 must carry byte count 4 and so be 3 + 4 +
    // 2 = 9 bytes long.
    const TModbusRequest read{1, 3, 2};
    const TModbusRequest write6{1, 6, 0};
    const TModbusRequest write16{1, 16, 0};
    struct Case {
        const char* what;
        Bytes reply;
        const TModbusRequest* request;
        TFrameCheck check;
    };
    // WithModbusCrc appends a right CRC, so each such case fails only on the field it changes. An
    // exception reply carries the function with 0x80 set (0x83 for function 3) and is Ok only for
    // that function and at exactly five bytes, while a function-16 echo must be eight bytes.
    // Without a request only the CRC is checked, and three bytes are TooShort.
    const Case cases[] = {
        {"valid read", kValidReply, &read, TFrameCheck::Ok},
        {"bad CRC", {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC6}, &read, TFrameCheck::Crc},
        {"garbled data", {0x01, 0x03, 0x04, 0x41, 0x21, 0x00, 0x00, 0xEF, 0xC5}, &read, TFrameCheck::Crc},
        {"another slave", WithModbusCrc({0x02, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}), &read,
         TFrameCheck::Address},
        {"another function", WithModbusCrc({0x01, 0x04, 0x04, 0x41, 0x20, 0x00, 0x00}), &read,
         TFrameCheck::Function},
        {"byte count not twice the registers", WithModbusCrc({0x01, 0x03, 0x05, 0x41, 0x20, 0x00, 0x00}),
         &read, TFrameCheck::ByteCount},
        {"longer than its byte count", WithModbusCrc({0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0x00}), &read,
         TFrameCheck::Length},
        {"exception to the request", WithModbusCrc({0x01, 0x83, 0x02}), &read, TFrameCheck::Ok},
        {"exception to another function", WithModbusCrc({0x01, 0x86, 0x02}), &read, TFrameCheck::Function},
        {"exception frame too long", WithModbusCrc({0x01, 0x83, 0x02, 0x00}), &read, TFrameCheck::Length},
        {"single-register echo", WithModbusCrc({0x01, 0x06, 0x00, 0x22, 0x00, 0x01}), &write6,
         TFrameCheck::Ok},
        {"short echo", WithModbusCrc({0x01, 0x10, 0x00, 0x22, 0x00}), &write16, TFrameCheck::Length},
        {"no request: another slave with a right CRC", WithModbusCrc({0x07, 0x04, 0x00}), nullptr,
         TFrameCheck::Ok},
        {"no request: bad CRC", {0x07, 0x04, 0x00, 0x00, 0x00}, nullptr, TFrameCheck::Crc},
        {"three bytes", {0x01, 0x03, 0x04}, &read, TFrameCheck::TooShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckModbusReply(c.reply.data(), static_cast<int>(c.reply.size()), c.request), c.check);
    }
}

TEST_F(FrameCheck, AReplyThatFailsTheCheckComesBackMarkedAndNamingTheCheck) {
    struct Case {
        const char* what;
        Bytes reply;
        int count;
        TReplyVerdict verdict;
        TFrameCheck check;
    };
    // count is the number of bytes asked. The wrong-length case asks 10, so its whole 10-byte
    // frame arrives and fails on Length, while "short" gets 7 of 9 bytes, which end in no valid
    // CRC.
    const Case cases[] = {
        {"bad CRC",
         {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC6},
         9,
         TReplyVerdict::FailedCheck,
         TFrameCheck::Crc},
        {"another slave", WithModbusCrc({0x02, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}), 9,
         TReplyVerdict::FailedCheck, TFrameCheck::Address},
        {"another function", WithModbusCrc({0x01, 0x04, 0x04, 0x41, 0x20, 0x00, 0x00}), 9,
         TReplyVerdict::FailedCheck, TFrameCheck::Function},
        {"wrong byte count", WithModbusCrc({0x01, 0x03, 0x05, 0x41, 0x20, 0x00, 0x00}), 9,
         TReplyVerdict::FailedCheck, TFrameCheck::ByteCount},
        {"wrong length", WithModbusCrc({0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0x00}), 10,
         TReplyVerdict::FailedCheck, TFrameCheck::Length},
        {"short", {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}, 9, TReplyVerdict::Short, TFrameCheck::Crc},
        {"silent", {}, 9, TReplyVerdict::Silent, TFrameCheck::TooShort},
        {"valid", kValidReply, 9, TReplyVerdict::Usable, TFrameCheck::Ok},
    };
    // One port serves all cases; the seven unusable replies before the valid one stay below the
    // run of ten that would throw.
    auto port = makePort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sendRead(*port);
        answer(c.reply);
        ASSERT_NO_THROW(port->receive(c.count, true, 0));
        EXPECT_EQ(port->getLastReplyVerdict(), c.verdict);
        EXPECT_EQ(port->isLastReplyUsable(), c.verdict == TReplyVerdict::Usable);
        EXPECT_EQ(port->getLastFrameCheck(), c.check);
        // The byte count is what actually arrived, 0 for silence and 7 for the cut reply, not the
        // count asked.
        EXPECT_EQ(port->getLastByteCount(), static_cast<int>(c.reply.size()));
        EXPECT_FALSE(port->isExceptionReply());
    }
    EXPECT_EQ(port->getShortReadCount(), 0) << "the valid reply ends the run";
    // readValues with cast type 1 decodes the float from the receive buffer, which still holds the
    // last, valid reply.
    EXPECT_EQ(modbus.readValues(port->receiveBuffer(), 1), std::vector<std::string>{"10"});
}

TEST_F(FrameCheck, TenUnusableRepliesInARowComeBackAndTheEleventhThrows10000) {
    // Six kinds of unusable reply are taken in turn by i % 6 over the ten receives: four failed
    // checks, a refusal frame with a bad CRC, and silence.
    const Bytes unusable[] = {
        {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC6},
        WithModbusCrc({0x02, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}),
        WithModbusCrc({0x01, 0x04, 0x04, 0x41, 0x20, 0x00, 0x00}),
        WithModbusCrc({0x01, 0x03, 0x05, 0x41, 0x20, 0x00, 0x00}),
        {0x01, 0x83, 0x02, 0xC0, 0xF2}, // an exception frame with a bad CRC
        {},
    };
    auto port = makePort();
    for (int i = 0; i < 10; ++i) {
        sendRead(*port);
        answer(unusable[i % std::size(unusable)]);
        ASSERT_NO_THROW(port->receive(9, true, 0)) << "reply " << i + 1;
        EXPECT_FALSE(port->isLastReplyUsable());
    }
    sendRead(*port);
    // The eleventh unusable reply in a row makes receive throw the integer 10000 rather than a
    // CExceptions chain.
    answer(unusable[0]);
    try {
        port->receive(9, true, 0);
        FAIL() << "no integer thrown";
    } catch (int code) {
        EXPECT_EQ(code, 10000);
    }
    // The bad-CRC exception frame among them was never taken as a refusal, so the unlock hook
    // never ran.
    EXPECT_EQ(owner.unlocks, 0);
}

TEST_F(FrameCheck, WithoutThrowOnErrorUnusableRepliesAreMarkedButNeverThrow) {
    auto port = makePort();
    // Twelve unusable replies are sent, two more than the limit that throws when throwOnError is
    // set.
    for (int i = 0; i < 12; ++i) {
        sendRead(*port);
        answer(WithModbusCrc({0x02, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}));
        ASSERT_NO_THROW(port->receive(9, false, 0));
        EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::FailedCheck);
    }
}

TEST_F(FrameCheck, AnExceptionFrameWithABadCrcNeitherRaisesNorUnlocksAndAValidOneDoesBoth) {
    auto port = makePort();
    sendRead(*port);
    // This refusal frame has exception code 0x80 but CRC bytes 00 00. Its five bytes are fewer
    // than the nine asked, so the verdict is Short and nothing is raised.
    answer({0x01, 0x83, 0x80, 0x00, 0x00});
    ASSERT_NO_THROW(port->receive(9, true, 0));
    EXPECT_FALSE(port->isExceptionReply());
    EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::Short);
    EXPECT_EQ(owner.unlocks, 0);

    // An exception frame of another slave is no refusal of this request either.
    sendRead(*port);
    answer(WithModbusCrc({0x02, 0x83, 0x80}));
    ASSERT_NO_THROW(port->receive(9, true, 0));
    EXPECT_EQ(owner.unlocks, 0);

    // From here a refusal makes the owner unlock by sending a function-6 write on the same port
    // and receiving its 8-byte echo inside the failing receive.
    owner.onUnlock = [&] {
        const int length = modbus.buildRequest(port->sendBuffer(), 1, 6, 0, 1, {"1"}, 0);
        port->send(length, true, 0);
        port->receive(8, true, 0);
    };
    sendRead(*port);
    answer(WithModbusCrc({0x01, 0x83, 0x80}));
    // The silence ends the first receive after the five refusal bytes, so the echo queued next is
    // left for the hook's own receive.
    line->queueSilence();
    answer(WithModbusCrc({0x01, 0x06, 0x00, 0x00, 0x00, 0x01}));
    try {
        port->receive(9, true, 0);
        FAIL() << "no exception reply raised";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_NE(e.getFirst().getMessage().find("Register access with no rights"), std::string::npos);
    }
    EXPECT_EQ(owner.unlocks, 1);
    EXPECT_TRUE(port->isExceptionReply());
    EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::ExceptionReply);
    // A valid refusal frame is shorter than the nine bytes asked but does not count as a short
    // read.
    EXPECT_EQ(port->getShortReadCount(), 0);
}

TEST_F(FrameCheck, WithNoRequestSinceTheLastReplyOnlyTheCrcIsChecked) {
    auto port = makePort();
    sendRead(*port);
    answer(kValidReply);
    port->receive(9, true, 0);
    ASSERT_TRUE(port->isLastReplyUsable());

    // A second reception for the same request: the address no longer counts, the CRC still does.
    answer(WithModbusCrc({0x05, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}));
    // No request was sent since the last reply, so the reply from slave 5 passes on its CRC alone.
    port->receive(9, true, 0);
    EXPECT_TRUE(port->isLastReplyUsable());
    // The same frame with CRC bytes 00 00 is judged by its CRC and fails.
    answer({0x05, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0x00, 0x00});
    port->receive(9, true, 0);
    EXPECT_EQ(port->getLastFrameCheck(), TFrameCheck::Crc);
}

TEST_F(FrameCheck, BytesLeftOnTheLineBeforeARequestAreNotTakenForItsReply) {
    auto port = makePort();
    // The tail of an earlier reply that was cut off at the count asked.
    line->queueStaleInput({0xEF, 0xC5});
    // Sending purges pending input once, so the stale EF C5 is dropped and the nine bytes received
    // are the whole valid reply. Without the purge the read would start with these two bytes.
    sendRead(*port);
    answer(kValidReply);
    port->receive(9, true, 0);
    EXPECT_TRUE(port->isLastReplyUsable());
    EXPECT_EQ(line->inputPurges(), 1);
}

TEST_F(FrameCheck, AWriteIsJudgedByItsEightByteEcho) {
    auto port = makePort();
    // This is function 16 with three signed-list values at 100 (0x64). The echo repeats address,
    // function, start and count: 6 bytes plus the CRC make 8.
    const int length = modbus.buildRequest(port->sendBuffer(), 1, 16, 100, 3, {"1", "-1", "2"}, 99999999);
    port->send(length, true, 0);
    answer(WithModbusCrc({0x01, 0x10, 0x00, 0x64, 0x00, 0x03}));
    port->receive(8, true, 0);
    EXPECT_TRUE(port->isLastReplyUsable());
    EXPECT_TRUE(modbus.checkEcho(port->receiveBuffer(), 100, 3));
}

TEST_F(FrameCheck, ByteModeRaisesALineFaultNamingTheFailedCheckOfACompleteReply) {
    // receiveBlock=0 makes the port read byte by byte and judge a reply as soon as it is complete.
    auto port = makePort("receiveBlock=0\n");
    struct Case {
        const char* what;
        Bytes reply;
        const char* message;
    };
    const Case cases[] = {
        {"bad CRC",
         {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC6},
         "Could not receive a valid reply (wrong CRC)"},
        {"another slave", WithModbusCrc({0x02, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}),
         "Could not receive a valid reply (foreign slave address)"},
        // Judged as soon as its five bytes are in.
        {"exception frame with a bad CRC",
         {0x01, 0x83, 0x80, 0x00, 0x00},
         "Could not receive a valid reply (wrong CRC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sendRead(*port);
        answer(c.reply);
        try {
            port->receive(9, true, 0);
            FAIL() << "the invalid reply was not raised";
        } catch (const CExceptions& e) {
            // Each chain has two entries: the first, with code 2, names the failed check, and the
            // last is text 529. It is marked a line fault, not a refusal.
            ASSERT_EQ(e.size(), 2u);
            EXPECT_EQ(e.getFirst().getCode(), 2);
            EXPECT_TRUE(e.isLineFault()) << "a garbled reply, not a refusal";
            EXPECT_EQ(e.getFirst().getMessage(), c.message);
            EXPECT_EQ(e.back().getMessage(), GetText(529));
        }
        // The verdict and byte count are stored even though the receive threw.
        EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::FailedCheck);
        EXPECT_EQ(port->getLastByteCount(), static_cast<int>(c.reply.size()));
    }
    EXPECT_EQ(owner.unlocks, 0);

    sendRead(*port);
    // Only a data byte differs from the valid reply and the CRC is right, so with throwOnError off
    // the reply is usable.
    answer(WithModbusCrc({0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x01}));
    ASSERT_NO_THROW(port->receive(9, false, 0));
    EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::Usable);
    sendRead(*port);
    // This frame has CRC bytes 00 00 and is marked FailedCheck, but with throwOnError false it is
    // not raised.
    answer({0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0x00, 0x00});
    ASSERT_NO_THROW(port->receive(9, false, 0));
    EXPECT_EQ(port->getLastReplyVerdict(), TReplyVerdict::FailedCheck);
}

TEST_F(FrameCheck, InByteModeTenUnusableRepliesInARowAreLineFaultsAndTheEleventhThrows10000) {
    auto port = makePort("receiveBlock=0\n");
    const Bytes badCrc{0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC6};
    auto receiveGarbled = [&] {
        sendRead(*port);
        answer(badCrc);
        port->receive(9, true, 0);
    };
    for (int round = 0; round < 2; ++round) {
        // kShortReplyLimit replies in a row each throw a line fault, since the run has not yet
        // passed the limit.
        for (int i = 0; i < CSerial::kShortReplyLimit; ++i) {
            try {
                receiveGarbled();
                FAIL() << "reply " << i + 1 << " was not raised";
            } catch (const CExceptions& e) {
                EXPECT_TRUE(e.isLineFault()) << "reply " << i + 1;
            }
        }
        if (round == 0) {
            // A usable reply ends the run: the next ten are line faults again.
            sendRead(*port);
            answer(kValidReply);
            ASSERT_NO_THROW(port->receive(9, true, 0));
            EXPECT_EQ(port->getShortReadCount(), 0);
        }
    }
    // The usable reply reset the run, so these ten plus this one make eleven in a row. The port
    // therefore throws the integer kShortReplyLimitCode instead of a line fault.
    try {
        receiveGarbled();
        FAIL() << "no integer thrown";
    } catch (int code) {
        EXPECT_EQ(code, CSerial::kShortReplyLimitCode);
    }
    // Throwing the limit code resets the short-read counter to 0.
    EXPECT_EQ(port->getShortReadCount(), 0);
}

} // namespace comm_CModbusFrameCheck_test
