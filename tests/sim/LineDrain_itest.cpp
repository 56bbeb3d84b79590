// A reply the simulator sends after the master gave it up is read off by the drain, so that the next
// request of the same shape gets its own reply and not the late one.

#include "support/LineDrain.h"

#include "platform/SerialLine.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "support/Eventually.h"
#include "support/ScriptedPtyPeer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace sim_LineDrain_itest {

namespace {

class LineDrainOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        sim::RegisterBank& bank = bus.addSlave(1);
        bank.define(10, 0x1010);
        bank.define(11, 0x1111);
        sim::BusSettings settings;
        settings.line.baudRate = 115200;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        ASSERT_TRUE(line->open(bus.path()));
        platform::LineSettings lineSettings = settings.line;
        ASSERT_TRUE(line->configure(lineSettings));
    }
    void TearDown() override {
        line->close();
        bus.stop();
    }

    // A read of one register, the line purged first as the program's port does; the reply's bytes
    // as read within `waitMs`.
    std::vector<std::uint8_t> readOne(std::uint16_t address, std::uint32_t waitMs) {
        const std::vector<std::uint8_t> request =
            WithModbusCrc({1, 3, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0, 1});
        line->purge(true, false);
        EXPECT_EQ(line->write(request.data(), request.size()), static_cast<long>(request.size()));
        platform::Timeouts timeouts;
        timeouts.readTotalConstant = waitMs;
        line->setTimeouts(timeouts);
        std::vector<std::uint8_t> reply(7);
        const long n = line->read(reply.data(), reply.size());
        reply.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return reply;
    }
    static std::uint16_t value(const std::vector<std::uint8_t>& reply) {
        return reply.size() == 7 ? static_cast<std::uint16_t>(reply[3] << 8 | reply[4]) : 0;
    }

    sim::SimBus bus;
    std::unique_ptr<platform::SerialLine> line = platform::makeSerialLine();
};

TEST_F(LineDrainOverPty, TheNextRequestGetsItsOwnReplyAfterALateOneWasDrained) {
    // The first reply comes 300 ms late: given up after 20 ms. Unread, it would be taken for the
    // reply to the next read, which has the same shape.
    bus.injectFault(1, sim::Fault::delay(300));
    EXPECT_TRUE(readOne(10, 20).empty());
    // A request the bus had not taken yet would run together with the drain's first marker.
    ASSERT_TRUE(testsupport::eventually([&] { return bus.requestLog().size() == 1; }));
    std::size_t dropped = 0;
    ASSERT_TRUE(testsupport::DrainLine(bus, *line, &dropped));
    EXPECT_EQ(dropped, 7u) << "the late reply";
    EXPECT_EQ(value(readOne(11, 5000)), 0x1111);
}

TEST_F(LineDrainOverPty, AQuietLineDrainsAtOnceAndAGoneBusIsNoDrain) {
    std::size_t dropped = 1;
    EXPECT_TRUE(testsupport::DrainLine(bus, *line, &dropped));
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(value(readOne(11, 5000)), 0x1111);
    EXPECT_TRUE(testsupport::DrainLine(bus, *line, &dropped));
    EXPECT_EQ(value(readOne(10, 5000)), 0x1010);
    EXPECT_EQ(bus.requestLog().size(), 2u) << "the drain's markers are no requests";
    bus.stop();
    EXPECT_FALSE(testsupport::DrainLine(bus, *line, nullptr, 3000));
}

} // namespace

} // namespace sim_LineDrain_itest
