// The simulator seen through an independent Modbus master (libmodbus) on the pty's slave side.

#include "sim/SimBus.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace sim_SimBus_itest {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SimBusOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        bus.addSlave(1).defineRange(0, 100, 0);
        bus.addSlave(2).defineRange(0, 100, 0);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        ctx = modbus_new_rtu(bus.path().c_str(), 9600, 'N', 8, 2);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
        // Wide: a reply the simulator sends late on a loaded machine is still a reply. Tests of
        // requests nobody answers set their own.
        timeoutMs(5000);
        modbus_set_byte_timeout(ctx, 1, 0);
        modbus_set_slave(ctx, 1);
    }

    void TearDown() override {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
        bus.stop();
    }

    void timeoutMs(unsigned ms) { modbus_set_response_timeout(ctx, 0, ms * 1000); }

    // -1 and errno on a failure, otherwise the count read.
    int read(int slave, int start, int count, std::vector<std::uint16_t>* values = nullptr) {
        std::vector<std::uint16_t> buf(count > 0 ? count : 1);
        modbus_set_slave(ctx, slave);
        const int rc = modbus_read_registers(ctx, start, count, buf.data());
        lastErrno = errno;
        if (values && rc > 0)
            *values = buf;
        return rc;
    }

    // Waits until the simulator has taken a request after the first `seen` of its log as a frame of
    // its own, however slowly it runs: a request sent before that would join this one in one frame.
    bool framed(std::size_t seen) {
        const auto until = Clock::now() + 60s;
        while (bus.requestLog().size() <= seen && Clock::now() < until)
            std::this_thread::sleep_for(1ms);
        return bus.requestLog().size() > seen;
    }

    // Lets a reply that came late or in pieces finish on the line and throws it away.
    void settle(std::chrono::milliseconds wait = 100ms) {
        std::this_thread::sleep_for(wait);
        modbus_flush(ctx);
    }

    sim::SimBus bus;
    modbus_t* ctx = nullptr;
    int lastErrno = 0;
};

TEST_F(SimBusOverPty, ReadsAndWritesTheHoldingRegisters) {
    ASSERT_EQ(modbus_write_register(ctx, 5, 0x1234), 1) << modbus_strerror(errno);
    const std::uint16_t three[] = {0xAAAA, 0x5555, 0x0102};
    ASSERT_EQ(modbus_write_registers(ctx, 10, 3, three), 3) << modbus_strerror(errno);

    std::vector<std::uint16_t> values;
    ASSERT_EQ(read(1, 4, 9, &values), 9) << modbus_strerror(lastErrno);
    EXPECT_EQ(values, (std::vector<std::uint16_t>{0, 0x1234, 0, 0, 0, 0, 0xAAAA, 0x5555, 0x0102}));
    EXPECT_EQ(bus.addSlave(1).get(11), 0x5555);
    EXPECT_EQ(bus.addSlave(2).get(11), 0) << "slave 2 has its own bank";
}

TEST_F(SimBusOverPty, UnmappedRegistersAreRefusedWithIllegalDataAddress) {
    EXPECT_EQ(read(1, 98, 5), -1);
    EXPECT_EQ(lastErrno, EMBXILADD);
    EXPECT_EQ(modbus_write_register(ctx, 100, 1), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(read(1, 98, 2), 2) << "the bus answers on after a refusal";
}

struct FaultCase {
    const char* name;
    sim::Fault fault;
    int expectedErrno; // 0: the read succeeds; -1: any failure
    std::chrono::milliseconds settle;
};

TEST_F(SimBusOverPty, EachInjectedFaultReachesTheMasterAsItsKind) {
    const FaultCase cases[] = {
        {"no reply", sim::Fault::noReply(), ETIMEDOUT, 0ms},
        {"short reply", sim::Fault::shortReply(4), -1, 100ms},
        {"bad CRC", sim::Fault::badCrc(), EMBBADCRC, 100ms},
        {"exception 2", sim::Fault::exception(2), EMBXILADD, 0ms},
        {"exception 6", sim::Fault::exception(6), EMBXSBUSY, 0ms},
        {"delay within the time-out", sim::Fault::delay(150), 0, 0ms},
        {"delay beyond the time-out", sim::Fault::delay(1300), ETIMEDOUT, 1300ms},
        {"garbage before the reply", sim::Fault::garbageBefore({0xFF, 0x00, 0xFF}), -1, 100ms},
    };
    // A wide time-out keeps "within" and "beyond" apart also on a loaded machine.
    timeoutMs(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bus.injectFault(1, c.fault);
        const std::size_t seen = bus.requestLog().size();
        const int rc = read(1, 0, 4);
        ASSERT_TRUE(framed(seen));
        if (c.expectedErrno == 0) {
            EXPECT_EQ(rc, 4) << modbus_strerror(lastErrno);
        } else {
            EXPECT_EQ(rc, -1);
            if (c.expectedErrno > 0) {
                EXPECT_EQ(lastErrno, c.expectedErrno) << modbus_strerror(lastErrno);
            }
        }
        settle(c.settle);
        EXPECT_EQ(read(1, 0, 4), 4) << "the fault spoils one request only: " << modbus_strerror(lastErrno);
        EXPECT_EQ(read(2, 0, 4), 4) << "other slaves are not touched";
    }
}

TEST_F(SimBusOverPty, AFaultLastsForItsRequestsOrUntilCleared) {
    // Short for the requests left unanswered, each framed before the next goes out; wide for the
    // answered ones.
    const auto unanswered = [this] {
        timeoutMs(100);
        const std::size_t seen = bus.requestLog().size();
        const int rc = read(1, 0, 1);
        EXPECT_TRUE(framed(seen));
        timeoutMs(5000);
        return rc;
    };
    bus.injectFault(1, sim::Fault::noReply(2));
    EXPECT_EQ(unanswered(), -1);
    EXPECT_EQ(unanswered(), -1);
    EXPECT_EQ(read(1, 0, 1), 1);

    bus.injectFault(1, sim::Fault::noReply(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unanswered(), -1);
    bus.clearFaults(1);
    EXPECT_EQ(read(1, 0, 1), 1);
}

TEST_F(SimBusOverPty, AnExceptionFaultRefusesTheWrite) {
    bus.injectFault(1, sim::Fault::exception(4));
    EXPECT_EQ(modbus_write_register(ctx, 7, 99), -1);
    EXPECT_EQ(errno, EMBXSFAIL);
    EXPECT_EQ(bus.addSlave(1).get(7), 0);
}

TEST_F(SimBusOverPty, RequestsToAbsentAddressesLeaveTheBusInStep) {
    timeoutMs(60);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (int absent : {3, 17, 247}) {
            const std::size_t seen = bus.requestLog().size();
            EXPECT_EQ(read(absent, 0, 2), -1);
            EXPECT_EQ(lastErrno, ETIMEDOUT);
            // The master gives up after its own time-out; the next request goes out only once the
            // simulator has taken this one as a frame of its own. Back to back, two requests would be
            // one frame to any slave on the line.
            ASSERT_TRUE(framed(seen)) << "the simulator never saw the request to " << absent;
        }
        timeoutMs(5000); // wide: a loaded machine must not turn a present slave into an absent one
        EXPECT_EQ(read(1, 0, 2), 2) << modbus_strerror(lastErrno);
        EXPECT_EQ(read(2, 0, 2), 2) << modbus_strerror(lastErrno);
        timeoutMs(60);
    }
}

TEST_F(SimBusOverPty, BroadcastWritesReachEverySlaveAndNothingAnswersABroadcast) {
    timeoutMs(100);
    modbus_set_slave(ctx, MODBUS_BROADCAST_ADDRESS);
    modbus_write_register(ctx, 3, 77); // no reply to wait for, whatever the master makes of it
    EXPECT_EQ(read(0, 0, 2), -1);
    EXPECT_EQ(lastErrno, ETIMEDOUT);
    EXPECT_EQ(bus.addSlave(1).get(3), 77);
    EXPECT_EQ(bus.addSlave(2).get(3), 77);
}

TEST_F(SimBusOverPty, TheRequestLogKeepsRequestsInOrderWithTheirData) {
    bus.clearRequestLog();
    ASSERT_EQ(read(1, 4, 2), 2);
    modbus_set_slave(ctx, 2);
    ASSERT_EQ(modbus_write_register(ctx, 7, 0x55), 1);
    modbus_set_slave(ctx, 1);
    const std::uint16_t three[] = {1, 2, 3};
    ASSERT_EQ(modbus_write_registers(ctx, 20, 3, three), 3);
    timeoutMs(60);
    read(9, 0, 1);
    ASSERT_TRUE(framed(3)) << "the request nobody answers";

    const auto log = bus.requestLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].slave, 1);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].start, 4);
    EXPECT_EQ(log[0].count, 2);
    EXPECT_TRUE(log[0].values.empty());
    EXPECT_EQ(log[1].slave, 2);
    EXPECT_EQ(log[1].function, 6);
    EXPECT_EQ(log[1].start, 7);
    EXPECT_EQ(log[1].values, std::vector<std::uint16_t>{0x55});
    EXPECT_EQ(log[2].function, 16);
    EXPECT_EQ(log[2].start, 20);
    EXPECT_EQ(log[2].count, 3);
    EXPECT_EQ(log[2].values, (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_EQ(log[3].slave, 9) << "requests nobody answers are logged too";
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_LE(log[i - 1].time, log[i].time);

    bus.clearRequestLog();
    EXPECT_TRUE(bus.requestLog().empty());
}

TEST_F(SimBusOverPty, RepliesTakeTheirTimeOnTheLine) {
    // Reply to 10 registers: address, function, byte count, 20 data bytes, CRC = 25 characters of
    // 11 bits at 9600 Bd.
    const auto replyTime = std::chrono::duration<double>(25 * 11 / 9600.0);
    const auto start = Clock::now();
    ASSERT_EQ(read(1, 0, 10), 10);
    EXPECT_GE(Clock::now() - start, replyTime);
}

TEST_F(SimBusOverPty, AFrameHandlerAnswersRawFramesItself) {
    bus.setFrameHandler(
        [](const std::vector<std::uint8_t>& frame) -> std::optional<std::vector<std::uint8_t>> {
            if (frame.size() > 0 && frame[0] == '#')
                return std::vector<std::uint8_t>{'O', 'K', '\r'};
            return std::nullopt;
        });
    const std::uint8_t line[] = {'#', 'V', '\r'};
    ASSERT_EQ(::write(modbus_get_socket(ctx), line, sizeof line), 3);
    // The reply's bytes as they come, until all three are here.
    std::uint8_t reply[8] = {};
    std::size_t got = 0;
    const auto until = Clock::now() + 60s;
    while (got < 3 && Clock::now() < until) {
        const ssize_t n = ::read(modbus_get_socket(ctx), reply + got, sizeof reply - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(reply[0], 'O');
    EXPECT_EQ(read(1, 0, 2), 2) << "Modbus frames still reach the slaves";
}

} // namespace

TEST_F(SimBusOverPty, AWrongEchoCarriesOutTheWriteAndRepeatsAnotherWordUnderAValidCrc) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> request; // without address and CRC
        sim::Fault::EchoField field;
        std::vector<std::uint8_t> echo; // address, pdu
    };
    const Case cases[] = {
        {"function 6, value",
         {0x06, 0x00, 0x07, 0x00, 0x63},
         sim::Fault::EchoField::CountOrValue,
         {0x01, 0x06, 0x00, 0x07, 0x00, 0x64}},
        {"function 6, register",
         {0x06, 0x00, 0x07, 0x00, 0x63},
         sim::Fault::EchoField::Register,
         {0x01, 0x06, 0x00, 0x08, 0x00, 0x63}},
        {"function 16, count",
         {0x10, 0x00, 0x0A, 0x00, 0x01, 0x02, 0x12, 0x34},
         sim::Fault::EchoField::CountOrValue,
         {0x01, 0x10, 0x00, 0x0A, 0x00, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.injectFault(1, sim::Fault::wrongEcho(c.field));
        std::vector<std::uint8_t> raw{0x01};
        raw.insert(raw.end(), c.request.begin(), c.request.end());
        ASSERT_GT(modbus_send_raw_request(ctx, raw.data(), static_cast<int>(raw.size())), 0);
        std::uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
        const int length = modbus_receive_confirmation(ctx, reply);
        ASSERT_EQ(length, 8) << "a whole frame whose CRC libmodbus accepts: " << modbus_strerror(errno);
        EXPECT_EQ(std::vector<std::uint8_t>(reply, reply + 6), c.echo);
    }
    EXPECT_EQ(bus.addSlave(1).get(7), 0x63) << "the write itself was carried out";
    EXPECT_EQ(bus.addSlave(1).get(10), 0x1234);

    bus.injectFault(1, sim::Fault::wrongEcho());
    std::vector<std::uint16_t> values;
    EXPECT_EQ(read(1, 7, 1, &values), 1) << "a read passes unchanged";
    EXPECT_EQ(values, std::vector<std::uint16_t>{0x63});
}

} // namespace sim_SimBus_itest
