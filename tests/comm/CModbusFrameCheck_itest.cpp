// Requests built by the protocol, carried by the first-series port to the simulator, whose faults
// spoil the replies: each spoiled reply comes back marked unusable, never as values.

#include "comm/CModbus.h"
#include "comm/CSerial.h"

#include "foundation/CExceptions.h"
#include "sim/SimBus.h"
#include "support/FakeInterfaceOwner.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace comm_CModbusFrameCheck_itest {

namespace {

using Texts = std::vector<std::string>;

class FrameCheckOnTheSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        // Slave 1 and its registers are set up before the bus starts, so the port opened below
        // finds a bus that already answers.
        bus.addSlave(1).defineRange(0, 100, 0);
        // 10.0 as a float at register 20.
        bus.addSlave(1).set(20, 0x4120);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        CInterfaceSettings settings(bus.path());
        settings.stopBits = 2;
        port = std::make_unique<CSerial>(&owner, "", settings);
        ASSERT_TRUE(port->isOpen());
        // The owner's unlock hook answers a refusal by writing 1 to register 0 of slave 1 with
        // function 6 and then reading the 8-byte echo. The refusal test finds this write as the
        // second entry of the bus log.
        owner.onUnlock = [this] {
            const int length = modbus.buildRequest(port->sendBuffer(), 1, 6, 0, 1, {"1"}, 0);
            port->send(length, true, 0);
            port->receive(8, true, 0);
        };
    }

    // Reads the float at register 20 and returns the port's verdict on the reply.
    TReplyVerdict readFlow() {
        // A read of 2 registers is answered by 9 bytes: address, function, byte count 4, four data
        // bytes and a two-byte CRC. That is why receive asks for 9.
        const int length = modbus.buildRequest(port->sendBuffer(), 1, 3, 20, 2, {}, 0);
        port->send(length, true, 0);
        port->receive(9, true, 0);
        return port->getLastReplyVerdict();
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeInterfaceOwner owner;
    CModbus modbus{&owner};
    sim::SimBus bus;
    std::unique_ptr<CSerial> port;
};

} // namespace

TEST_F(FrameCheckOnTheSimulator, EverySpoiledReplyIsMarkedAndTheNextIntactOneIsUsable) {
    struct Case {
        const char* what;
        sim::Fault fault;
        TReplyVerdict verdict;
    };
    // The two noise bytes shift the reply, so the nine bytes read begin with 0x55. The frame then
    // fails its check instead of coming up short.
    const Case cases[] = {
        {"bad CRC", sim::Fault::badCrc(), TReplyVerdict::FailedCheck},
        {"cut short", sim::Fault::shortReply(6), TReplyVerdict::Short},
        {"no reply", sim::Fault::noReply(), TReplyVerdict::Silent},
        {"noise before the reply", sim::Fault::garbageBefore({0x55, 0x00}), TReplyVerdict::FailedCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each injected fault spoils only the next reply of slave 1. That is why the second
        // readFlow of every case is expected to be usable.
        bus.injectFault(1, c.fault);
        EXPECT_EQ(readFlow(), c.verdict);
        EXPECT_FALSE(port->isLastReplyUsable());
        // The reply's tail may still be on its way; the next request must not read it.
        EXPECT_EQ(readFlow(), TReplyVerdict::Usable);
        EXPECT_EQ(modbus.readValues(port->receiveBuffer(), 1), Texts{"10"});
    }
}

TEST_F(FrameCheckOnTheSimulator, TenBadCrcsInARowReturnAndTheEleventhThrows10000) {
    // The fault spoils eleven replies in a row. The first ten come back marked FailedCheck, and
    // the eleventh makes the port throw the integer 10000 instead of returning.
    bus.injectFault(1, sim::Fault::badCrc(11));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(readFlow(), TReplyVerdict::FailedCheck) << "reply " << i + 1;
    try {
        readFlow();
        FAIL() << "no integer thrown";
    } catch (int code) {
        EXPECT_EQ(code, 10000);
    }
}

TEST_F(FrameCheckOnTheSimulator, ARefusalWithCode128UnlocksBeforeItIsRaised) {
    bus.injectFault(1, sim::Fault::exception(128));
    try {
        readFlow();
        FAIL() << "no exception reply raised";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_NE(e.getFirst().getMessage().find("Register access with no rights"), std::string::npos);
    }
    // The hook ran once before the exception reached the test, and its function-6 write is the
    // second of the two requests the bus logged.
    EXPECT_EQ(owner.unlocks, 1);
    const auto log = bus.requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].function, 6);
}

TEST_F(FrameCheckOnTheSimulator, ARefusalWithASpoiledCrcNeitherRaisesNorUnlocks) {
    bus.injectFault(1, sim::Fault::exception(128));
    // With both faults on one reply, the refusal frame has a spoiled CRC. Its five bytes fall
    // short of the nine asked, so it counts as Short and is not taken as a refusal.
    bus.injectFault(1, sim::Fault::badCrc());
    EXPECT_EQ(readFlow(), TReplyVerdict::Short);
    EXPECT_FALSE(port->isExceptionReply());
    EXPECT_EQ(owner.unlocks, 0);
}

} // namespace comm_CModbusFrameCheck_itest
