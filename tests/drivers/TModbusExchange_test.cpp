// One first-series exchange on a scripted line: the request that goes out, the waits around the
// reply, what a write's echo is compared with, and what an unusable reply becomes.

#include "drivers/TModbusExchange.h"

#include "comm/CModbus.h"
#include "comm/CSerial.h"
#include "drivers/DriverWait.h"
#include "foundation/CExceptions.h"
#include "support/FakeInterfaceOwner.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeSerialLine.h"
#include "support/ScriptedPtyPeer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace drivers_TModbusExchange_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test scripts the fake line's replies, runs one exchange on slave 1, and then checks what
// was written to the line, what came back and which pauses were asked for.
class ModbusExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The wait hook is global, so pauses are recorded here instead of slept. TearDown clears
        // the hook so no later test calls a lambda that holds this finished fixture.
        drivers::SetDriverWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
    }
    void TearDown() override { drivers::SetDriverWaitForTesting(nullptr); }

    drivers::TModbusExchange exchange() {
        // A fresh exchange is built on each call, on slave 1. The class name given here is the one
        // a raised error carries, as the fault test checks.
        return drivers::TModbusExchange(port.get(), &modbus, 1, "CDeviceDravo3", "CDeviceDravo3");
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    FakeInterfaceOwner owner;
    CModbus modbus{&owner};
    // Members are built in declaration order, so owner exists before modbus and port, and line
    // exists before the port's factory hands it out. The test and the port share this one fake
    // line.
    std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>();
    std::unique_ptr<CSerial> port =
        std::make_unique<CSerial>(&owner, "", CInterfaceSettings("/dev/ttyFAKE3"), [this] { return line; });
    std::vector<unsigned> waits;
};

TEST_F(ModbusExchange, AReadSendsFunction3AndDecodesAUsableReplyBetweenItsWaits) {
    line->queueReply(WithModbusCrc({0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00}));
    drivers::TModbusExchange::TRead read;
    read.address = 0x0804;
    read.count = 2;
    read.castType = 1;
    read.waitBefore = 100;
    read.waitAfter = 20;
    const auto texts = exchange().read(read);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->at(0), "10");
    // Modbus read request: slave 1, function 3, address 0x0804 and count 2, each high byte first,
    // then the CRC.
    EXPECT_EQ(line->writes().at(0), WithModbusCrc({0x01, 0x03, 0x08, 0x04, 0x00, 0x02}));
    // The hook saw waitBefore's 100 and then waitAfter's 20, and no other pause.
    EXPECT_EQ(waits, (std::vector<unsigned>{100, 20}));

    waits.clear();
    line->queueReply(WithModbusCrc({0x01, 0x03, 0x02, 0x03, 0x19}));
    read.count = 1;
    read.castType = 3;
    read.waitBefore = 0;
    read.waitAfter = 0;
    // The one-register reply has byte count 2 and data 0x03 0x19. Read high byte first with cast
    // type 3, that is 3 * 256 + 25 = 793.
    EXPECT_EQ(exchange().read(read)->at(0), "793");
    EXPECT_TRUE(waits.empty()) << "no pause asked, none taken";
}

TEST_F(ModbusExchange, AnUnusableReplyIsALineFaultOrNoValue) {
    struct Case {
        const char* what;
        Bytes reply;
    };
    // Three unusable replies: nothing at all, a reply that stops inside its data, and a
    // full-length reply whose two check bytes are wrong.
    const Case cases[] = {{"silent", {}},
                          {"cut short", {0x01, 0x03, 0x04, 0x41}},
                          {"bad CRC", {0x01, 0x03, 0x04, 0x41, 0x20, 0x00, 0x00, 0xEF, 0xC6}}};
    drivers::TModbusExchange::TRead read;
    read.count = 2;
    read.castType = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice, once throwing and once not, so its reply and the silence behind it
        // are queued afresh before each read.
        if (!c.reply.empty())
            line->queueReply(c.reply);
        line->queueSilence();
        read.throwOnError = true;
        try {
            exchange().read(read);
            FAIL() << "not raised";
        } catch (const CExceptions& e) {
            // With throwOnError set, the fault is a CExceptions marked as a line fault, with code
            // 2, naming the class given to the exchange.
            EXPECT_EQ(e.getFirst().getCode(), 2);
            EXPECT_TRUE(e.isLineFault());
            EXPECT_EQ(e.getFirst().getClassName(), "CDeviceDravo3");
        }
        if (!c.reply.empty())
            line->queueReply(c.reply);
        line->queueSilence();
        read.throwOnError = false;
        // Without throwOnError, the same reply gives an empty result instead of a throw.
        EXPECT_FALSE(exchange().read(read));
    }
}

TEST_F(ModbusExchange, ASingleRegisterEchoMustRepeatTheValueABlockEchoTheCount) {
    drivers::TModbusExchange::TWrite single;
    single.functionCode = 6;
    single.address = 0x0116;
    single.count = 1;
    single.castType = 3;
    single.value = "5";
    // A function 6 echo repeats address 0x0116 and the value 5 that was written.
    line->queueReply(WithModbusCrc({0x01, 0x06, 0x01, 0x16, 0x00, 0x05}));
    EXPECT_TRUE(exchange().write(single));
    line->queueReply(WithModbusCrc({0x01, 0x06, 0x01, 0x16, 0x00, 0x01}));
    EXPECT_FALSE(exchange().write(single)) << "an echo of the count is not the value written";

    // functionCode keeps its default here; the request checked at the end shows that it goes out
    // as function 0x10.
    drivers::TModbusExchange::TWrite block;
    block.address = 0x0804;
    block.count = 2;
    block.castType = 1;
    block.value = "10";
    line->queueReply(WithModbusCrc({0x01, 0x10, 0x08, 0x04, 0x00, 0x02}));
    EXPECT_TRUE(exchange().write(block));
    // The echo names register 0x0806, not the 0x0804 written, so the write fails even though the
    // count matches.
    line->queueReply(WithModbusCrc({0x01, 0x10, 0x08, 0x06, 0x00, 0x02}));
    EXPECT_FALSE(exchange().write(block)) << "another register";
    // Address, count 2 and byte count 4, then the same four bytes that the read test decodes to
    // "10".
    EXPECT_EQ(line->writes().back(),
              WithModbusCrc({0x01, 0x10, 0x08, 0x04, 0x00, 0x02, 0x04, 0x41, 0x20, 0x00, 0x00}));
}

TEST_F(ModbusExchange, AMissingEchoIsRaisedOnlyWhenTheReceiveMayThrow) {
    drivers::TModbusExchange::TWrite write;
    write.address = 0x0804;
    write.count = 2;
    write.castType = 1;
    write.value = "1";
    // Silence after a write gives false while receiveThrows is off, and a line-fault CExceptions
    // once it is on.
    write.receiveThrows = false;
    line->queueSilence();
    EXPECT_FALSE(exchange().write(write));
    write.receiveThrows = true;
    line->queueSilence();
    try {
        exchange().write(write);
        FAIL() << "not raised";
    } catch (const CExceptions& e) {
        EXPECT_TRUE(e.isLineFault());
    }
}

TEST_F(ModbusExchange, ASecretWriteIsMaskedInTheMonitor) {
    drivers::TModbusExchange::TWrite write;
    write.address = 313;
    write.count = 2;
    write.castType = 4;
    write.value = "746190253";
    write.secret = true;
    // The echo names address 313, that is 0x0139, and count 2.
    line->queueReply(WithModbusCrc({0x01, 0x10, 0x01, 0x39, 0x00, 0x02}));
    EXPECT_TRUE(exchange().write(write));
    std::string monitor;
    for (const auto& text : port->getComMonitor()->lines())
        monitor += text + "\n";
    // 746190253 is 0x2C79F5AD, so the monitor must show these four bytes neither spaced nor
    // joined.
    EXPECT_EQ(monitor.find("2C 79 F5 AD"), std::string::npos);
    EXPECT_EQ(monitor.find("2C79F5AD"), std::string::npos);
}

} // namespace

} // namespace drivers_TModbusExchange_test
