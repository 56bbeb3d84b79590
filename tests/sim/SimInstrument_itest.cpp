// Simulated instruments of generations 3 to 6 built from the device database, seen through an
// independent Modbus master (libmodbus) on the pty: identity, the live record, the banked
// registers, the lock, the soft reset, the address change and the plant on a stepped clock.

#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/ValueEncoder.h"

#include "comm/CModbus.h"
#include "comm/ModbusFrame.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "support/FakeInterfaceOwner.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace sim_SimInstrument_itest {

namespace {

using Words = std::vector<std::uint16_t>;

// Time constant for every plant in `serve`, so expected flows follow the first-order step answer
// setpoint·(1 − e^(−t/kTau)). For example, after 0.3 s toward 40 that is 40·(1 − e^(−0.6)) ≈
// 40·0.451 ≈ 18.05.
constexpr double kTau = 0.5;

// The live record as the instrument lays it out: four-byte fields, then three two-byte words.
struct LiveRecord {
    double flow, temperature, totaliser, setpoint, analogInput, valve;
    std::uint16_t alarm, hardwareError, controlMode;
};

// Joins word i (high half) and word i+1 (low half) into one 32-bit pattern and reinterprets it as
// an IEEE float. The caller must make sure i+1 is inside `w`, because operator[] does no check.
double floatAt(const Words& w, std::size_t i) {
    return std::bit_cast<float>(std::uint32_t(w[i]) << 16 | w[i + 1]);
}

// Needs at least 15 words. The floats sit at even offsets 0 to 10 and the three plain words at 12,
// 13 and 14. The aggregate initialiser fills the fields in their declared order, so this order
// must match `LiveRecord`.
LiveRecord decodeLive(const Words& w) {
    return {floatAt(w, 0),  floatAt(w, 2), floatAt(w, 4), floatAt(w, 6), floatAt(w, 8),
            floatAt(w, 10), w[12],         w[13],         w[14]};
}

// Inverse of `floatAt`: high half first, so `floatAt(floatWords(v), 0)` gives back `v`.
Words floatWords(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return {std::uint16_t(bits >> 16), std::uint16_t(bits)};
}

// Each test calls `serve` once before talking to the bus. `ctx` stays null if `serve` stops at a
// failed assertion, and `TearDown` checks for that before it closes anything.
class SimInstrumentOverPty : public ::testing::Test {
protected:
    void serve(sim::BusDescription description) {
        // With noise at zero and `tau` fixed, the plant is deterministic, so the tests can compare
        // readings exactly or within tight tolerances.
        description.plant.noise = 0.0;
        description.plant.tau = kTau;
        // Every instrument shares the stepped clock, so simulated time moves only when a test
        // calls `clock->step`. The tests pair `instruments[i]` with `description.instruments[i]`.
        instruments = description.build(bus, platform::resourcesFolder() / "DeviceDB.sqlite", clock);
        sim::BusSettings settings;
        settings.line.baudRate = 115200;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        // The master uses the bus's own 115200 baud with 8 data bits, no parity and 2 stop bits.
        ctx = modbus_new_rtu(bus.path().c_str(), 115200, 'N', 8, 2);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
        // A 300 ms response timeout (0 s plus 300000 µs) lets a slave that stays silent fail fast
        // with ETIMEDOUT instead of stalling the test.
        modbus_set_response_timeout(ctx, 0, 300000);
    }

    void TearDown() override {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
        bus.stop();
    }

    // Only the address and firmware version are set; every other instrument field keeps its
    // default from `BusDescription`.
    static sim::BusDescription single(int address, const char* version) {
        sim::BusDescription d;
        d.instruments.resize(1);
        d.instruments[0].address = std::uint8_t(address);
        d.instruments[0].version = version;
        return d;
    }

    // Looks the address up in the instrument's own register map, because the same order id lives
    // at different addresses on different generations. An unknown id records a test failure and
    // yields 0.
    std::uint16_t at(std::size_t instrument, int orderId) const {
        auto r = instruments.at(instrument)->registerOf(orderId);
        EXPECT_TRUE(r) << "no register for " << orderId;
        return r ? r->address : 0;
    }

    // The registers, or nothing with lastErrno set.
    std::optional<Words> read(int slave, int start, int count) {
        // Sized to `count` so that libmodbus can write the registers straight into it.
        Words values(count);
        modbus_set_slave(ctx, slave);
        const int rc = modbus_read_registers(ctx, start, count, values.data());
        // errno is captured at once, because later calls such as `modbus_strerror` or streaming
        // into an assertion may overwrite it.
        lastErrno = errno;
        // `modbus_read_registers` returns the number of registers read, or -1 on error or
        // exception; anything short of `count` counts as a refusal.
        if (rc != count)
            return std::nullopt;
        return values;
    }

    Words readOk(int slave, int start, int count) {
        auto values = read(slave, start, count);
        EXPECT_TRUE(values) << "read " << start << " from " << slave << ": " << modbus_strerror(lastErrno);
        // On failure it returns 0xDEAD words of the requested length, so a following comparison
        // fails visibly and an index like `[0]` still stays in bounds.
        return values ? *values : Words(count, 0xDEAD);
    }

    // 0, or the errno of the refusal.
    int writeOne(int slave, int address, std::uint16_t value) {
        modbus_set_slave(ctx, slave);
        // Function 6. The returned errno tells the refusals apart, for example EMBXILVAL for an
        // illegal-value exception.
        return modbus_write_register(ctx, address, value) == 1 ? 0 : errno;
    }

    int writeMany(int slave, int address, const Words& values) {
        modbus_set_slave(ctx, slave);
        return modbus_write_registers(ctx, address, int(values.size()), values.data()) == int(values.size())
                   ? 0
                   : errno;
    }

    // The exception code of a refused write of function 16; 0 when it was carried out.
    int exceptionOfWrite(int slave, int address, const Words& values) {
        // Builds the function 16 request by hand so the raw exception byte comes back unmapped.
        // The fields are: slave, function, start address high and low, quantity (high byte 0, so
        // at most 255 values), then byte count. libmodbus appends the RTU CRC in
        // `modbus_send_raw_request`.
        std::vector<std::uint8_t> req{std::uint8_t(slave),
                                      16,
                                      std::uint8_t(address >> 8),
                                      std::uint8_t(address),
                                      0,
                                      std::uint8_t(values.size()),
                                      std::uint8_t(2 * values.size())};
        for (auto v : values) {
            req.push_back(std::uint8_t(v >> 8));
            req.push_back(std::uint8_t(v));
        }
        modbus_set_slave(ctx, slave);
        if (modbus_send_raw_request(ctx, req.data(), int(req.size())) < 0)
            return -1;
        std::uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
        const int n = modbus_receive_confirmation(ctx, reply);
        // Fewer than 3 bytes holds no slave, function and code, so -1 keeps this apart from any
        // real exception code.
        if (n < 3)
            return -1;
        // 0x90 is function 16 with the exception bit set. Any other function byte counts as an
        // accepted write.
        return reply[1] == 0x90 ? reply[2] : 0;
    }

    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    modbus_t* ctx = nullptr;
    int lastErrno = 0;
};

// Register 33 is read at the same fixed address on every generation. The serial (id 17) and
// address (id 16) are looked up per instrument, and the serial comes back high word first.
TEST_F(SimInstrumentOverPty, EachGenerationAnswersWithItsVersionWordAndConfiguredSerial) {
    sim::BusDescription demo = sim::BusDescription::demo();
    serve(demo);
    // One version word per demo instrument, in the demo's order.
    const std::uint16_t versionWords[] = {0x0319, 0x044C, 0x054F, 0x060A};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& c = demo.instruments[i];
        SCOPED_TRACE(c.version);
        EXPECT_EQ(readOk(c.address, 33, 1), Words{versionWords[i]});
        EXPECT_EQ(readOk(c.address, at(i, 17), 2),
                  (Words{std::uint16_t(c.serial >> 16), std::uint16_t(c.serial)}));
        EXPECT_EQ(readOk(c.address, at(i, 16), 1), Words{c.address});
    }
}

TEST_F(SimInstrumentOverPty, TheLiveRecordHoldsTheSingleValuesOfTheSameMoment) {
    sim::BusDescription demo = sim::BusDescription::demo();
    serve(demo);
    for (std::size_t i = 0; i < 4; ++i) {
        const int slave = demo.instruments[i].address;
        SCOPED_TRACE(slave);
        ASSERT_EQ(writeMany(slave, at(i, 25), floatWords(40.0f)), 0);
        // The first argument shows up in the alarm field and the second in the hardware-error
        // field, as the checks below expect.
        instruments[i]->forceAlarmBits(0x0010, 0x0002);
    }
    // One clock drives all four plants, so a single step moves them together. No step happens
    // between the reads below, so the record and the single registers must agree exactly.
    clock->step(0.3);
    for (std::size_t i = 0; i < 4; ++i) {
        const int slave = demo.instruments[i].address;
        SCOPED_TRACE(slave);
        // 15 words make up the record: six floats of two words each, plus three words.
        const LiveRecord live = decodeLive(readOk(slave, at(i, 503), 15));
        EXPECT_EQ(live.flow, floatAt(readOk(slave, at(i, 20), 2), 0));
        EXPECT_EQ(live.temperature, floatAt(readOk(slave, at(i, 22), 2), 0));
        EXPECT_EQ(live.totaliser, floatAt(readOk(slave, at(i, 26), 2), 0));
        EXPECT_EQ(live.setpoint, floatAt(readOk(slave, at(i, 25), 2), 0));
        EXPECT_EQ(live.analogInput, floatAt(readOk(slave, at(i, 91), 2), 0));
        EXPECT_EQ(live.valve, floatAt(readOk(slave, at(i, 92), 2), 0));
        EXPECT_EQ(live.alarm, readOk(slave, at(i, 36), 1)[0]);
        EXPECT_EQ(live.hardwareError, readOk(slave, at(i, 37), 1)[0]);
        EXPECT_EQ(live.controlMode, readOk(slave, at(i, 39), 1)[0]);
        // and the values are the plant's, not zeros that agree by accident
        EXPECT_NEAR(live.flow, 40.0 * (1 - std::exp(-0.3 / kTau)), 1e-4);
        EXPECT_EQ(live.setpoint, 40.0);
        EXPECT_NEAR(live.temperature, 21.5, 0.5);
        // Flow has been above zero for 0.3 s, so the totaliser must have counted something.
        EXPECT_GT(live.totaliser, 0.0);
        EXPECT_EQ(live.alarm, 0x0010);
        EXPECT_EQ(live.hardwareError, 0x0002);
    }
}

// The program's own decoder, fed the map's cast types, reads the simulator's record as the single
// registers say: the two sides encode independently, so a byte-order fault on either side shows.
TEST_F(SimInstrumentOverPty, TheProtocolDecodesTheLiveRecordAsTheSingleRegistersRead) {
    sim::BusDescription demo = sim::BusDescription::demo();
    serve(demo);
    // Listed in the record's layout order (flow, temperature, totaliser, setpoint, analog input,
    // valve, alarm, hardware error, control mode), so `live[k]` lines up with `fields[k]`.
    const int fields[] = {20, 22, 26, 25, 91, 92, 36, 37, 39};
    for (std::size_t i = 0; i < 4; ++i) {
        const int slave = demo.instruments[i].address;
        SCOPED_TRACE(slave);
        ASSERT_EQ(writeMany(slave, at(i, 25), floatWords(30.0f)), 0);
        instruments[i]->forceAlarmBits(0x0004, 0x0001);
        // The clock steps inside the loop, so later instruments have run longer. Each instrument's
        // reads still happen without a step between them.
        clock->step(0.2);

        // The owner hands `CModbus` the cast type that the simulator's register map gives each
        // order id, so both sides use the same field types but their own encoders.
        FakeInterfaceOwner owner;
        for (int id : fields)
            owner.castTypes[enumOrderID{id}] = enumCastType{instruments[i]->registerOf(id)->castType};
        CModbus modbus(&owner);
        // Wraps the words in a function 3 reply: slave, function, byte count, big-endian data,
        // then the CRC low byte first as RTU sends it. `CModbus` thus parses exactly what it would
        // take off the wire.
        auto frameOf = [&](const Words& words) {
            std::vector<std::uint8_t> frame{std::uint8_t(slave), 3, std::uint8_t(2 * words.size())};
            for (std::uint16_t w : words) {
                frame.push_back(std::uint8_t(w >> 8));
                frame.push_back(std::uint8_t(w));
            }
            const std::uint16_t crc = ModbusCrc16(frame.data(), frame.size());
            frame.push_back(std::uint8_t(crc));
            frame.push_back(std::uint8_t(crc >> 8));
            return frame;
        };
        const std::vector<std::string> live =
            modbus.readValues(frameOf(readOk(slave, at(i, 503), 15)).data(), 13);
        ASSERT_EQ(live.size(), std::size(fields));
        for (std::size_t k = 0; k < std::size(fields); ++k) {
            const auto reg = *instruments[i]->registerOf(fields[k]);
            const auto single =
                modbus.readValues(frameOf(readOk(slave, reg.address, reg.count)).data(), reg.castType);
            ASSERT_EQ(single.size(), 1u);
            EXPECT_EQ(live[k], single[0]) << "order id " << fields[k];
        }
        // The forced bits 0x0004 and 0x0001 come back as the decimal strings "4" and "1" at the
        // alarm and hardware-error positions.
        EXPECT_EQ(live[6], "4");
        EXPECT_EQ(live[7], "1");
    }
}

TEST_F(SimInstrumentOverPty, FlowFollowsTheWrittenSetpointOnTheSteppedClock) {
    serve(single(4, "4.4.12"));
    // The range (id 29) starts at 100 on this firmware.
    EXPECT_EQ(floatAt(readOk(4, at(0, 29), 2), 0), 100.0);
    ASSERT_EQ(writeMany(4, at(0, 25), floatWords(50.0f)), 0);
    const float valveBefore = floatAt(readOk(4, at(0, 92), 2), 0);
    clock->step(kTau);
    // After one kTau the flow is 50·(1 − e^(−1)) ≈ 31.6.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 20), 2), 0), 50.0 * (1 - std::exp(-1.0)), 1e-3);
    EXPECT_GT(floatAt(readOk(4, at(0, 92), 2), 0), valveBefore);
    clock->step(4 * kTau);
    // Five kTau in total gives 50·(1 − e^(−5)) ≈ 49.66, which is inside 0.5 of 50.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 20), 2), 0), 50.0, 0.5);

    ASSERT_EQ(writeMany(4, at(0, 26), floatWords(0.0f)), 0); // totaliser reset
    clock->step(60.0);
    // After 60 s of flow close to 50, the totaliser is expected near 50. The 0.5 tolerance covers
    // the last rise toward 50.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 26), 2), 0), 50.0, 0.5);

    ASSERT_EQ(writeMany(4, at(0, 25), floatWords(0.0f)), 0);
    clock->step(0.1);
    // A zero setpoint must close the valve fully within 0.1 s.
    EXPECT_EQ(floatAt(readOk(4, at(0, 92), 2), 0), 0.0);
}

TEST_F(SimInstrumentOverPty, AMeterIgnoresTheSetpointAndShowsItsLine) {
    sim::BusDescription d = single(4, "4.4.12");
    d.instruments[0].controller = false;
    d.instruments[0].meterFlow = 12.0;
    // The copy brings the meter settings along. The second entry then overrides address, version,
    // serial and the controller flags, but keeps `meterFlow` at 12.
    d.instruments.push_back(d.instruments[0]);
    d.instruments[1].address = 6;
    d.instruments[1].version = "6.0.10";
    d.instruments[1].serial = 100002;
    d.instruments[1].controller = true;
    d.instruments[1].pressureController = true;
    serve(d);
    // The two bits under mask 0x21 are clear on the meter and both set on the pressure controller.
    EXPECT_EQ(readOk(4, at(0, 45), 1)[0] & 0x21, 0x00);
    EXPECT_EQ(readOk(6, at(1, 45), 1)[0] & 0x21, 0x21);

    ASSERT_EQ(writeMany(4, at(0, 25), floatWords(50.0f)), 0);
    clock->step(20 * kTau);
    // After 20 kTau the meter still shows its line flow of 12, not the 50 just written as
    // setpoint, and its valve stays at 0.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 20), 2), 0), 12.0, 1e-4);
    EXPECT_EQ(floatAt(readOk(4, at(0, 92), 2), 0), 0.0);
    instruments[0]->setMeterFlow(-3.0);
    clock->step(20 * kTau);
    EXPECT_EQ(readOk(4, at(0, 36), 1)[0] & 0x1, 0x1); // negative flow
}

TEST_F(SimInstrumentOverPty, ThePressureLoopAnswersWithTheGainsOfTheSetPressPidSelectNames) {
    sim::BusDescription d = single(6, "6.0.10");
    d.instruments[0].controller = true;
    d.instruments[0].pressureController = true;
    serve(d);
    // Encodes `value` with the register's own cast type and word count before a function 16 write.
    const auto number = [&](int id, double value) {
        const auto r = instruments[0]->registerOf(id);
        EXPECT_EQ(writeMany(6, r->address, sim::encodeNumber(value, r->castType, r->count)), 0) << id;
    };
    const auto pressure = [&] {
        const auto r = instruments[0]->registerOf(184);
        return sim::decodeNumber(readOk(6, r->address, int(r->count)), r->castType);
    };
    // The time to 63 % of a step from 0 to 2 with Kp in set 1 (named by 192) while 195 shows set 3.
    const auto timeTo63 = [&](double kp) {
        // The gains go into the set that 195 points at (set 1 here). Then 195 is switched to set
        // 3, which gets Kp 1. 192 names set 1 as the one the loop uses, so only a loop that
        // answers with set 1 can reach 63 % quickly.
        number(195, 1);
        number(196, kp);
        number(197, 30);
        number(198, 5);
        number(195, 3);
        number(196, 1); // set 3 is slow: it must not be the one that answers
        number(192, 1);
        number(187, 0);
        // 100 s at a target of 0 settles the pressure so that each run starts from 0.
        clock->step(100);
        EXPECT_NEAR(pressure(), 0.0, 1e-6);
        number(187, 2);
        double t = 0;
        // Counts in 0.02 s steps until the pressure reaches 0.63·2 = 1.26. The 30 s cap ends the
        // loop if it is never reached.
        while (pressure() < 0.63 * 2 && t < 30) {
            clock->step(0.02);
            t += 0.02;
        }
        return t;
    };
    // Control mode is written once, before both runs.
    ASSERT_EQ(writeOne(6, at(0, 39), 5), 0);
    const double slow = timeTo63(100);
    const double fast = timeTo63(200);
    // A higher Kp in set 1 must reach 63 % sooner. A run that ended at the 30 s cap would break
    // the 5 s bound.
    EXPECT_LT(fast, slow);
    EXPECT_LT(slow, 5.0);
}

TEST_F(SimInstrumentOverPty, EinheitTicksOneMakesTheFlowAWholeNumber) {
    serve(single(4, "4.4.12"));
    ASSERT_EQ(writeMany(4, at(0, 25), floatWords(50.0f)), 0);
    clock->step(20 * kTau);
    ASSERT_EQ(writeOne(4, at(0, 30), 1), 0);
    // After 20 kTau the flow sits within 50·e^(−20) of 50, so as a whole number it reads 50, high
    // word first.
    EXPECT_EQ(readOk(4, at(0, 20), 2), (Words{0, 50}));
    // The live record's first field switches to the whole-number form too.
    EXPECT_EQ(Words(readOk(4, at(0, 503), 2)), (Words{0, 50}));
    ASSERT_EQ(writeOne(4, at(0, 30), 0), 0);
    // Writing 0 brings back the float form with the same flow.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 20), 2), 0), 50.0, 0.01);
}

TEST_F(SimInstrumentOverPty, LutAccessAndPidAccessShowTheirBanksOnGenerationFour) {
    serve(single(4, "4.4.12"));
    const int ident = at(0, 53), block = at(0, 56), kp = at(0, 80), lutAccess = at(0, 52),
              pidAccess = at(0, 78);
    // Power-up contents are captured first, so the test does not depend on the database defaults.
    const Words powerUpIdent = readOk(4, ident, 2);
    const Words powerUpBlock = readOk(4, block, 4);

    ASSERT_EQ(writeOne(4, lutAccess, 2), 0);
    ASSERT_EQ(writeMany(4, ident, {0, 777}), 0);
    ASSERT_EQ(writeMany(4, block, {1, 2, 3, 4}), 0);
    // Kp is banked per table and per PID set: this write lands in set 3 of table 2.
    ASSERT_EQ(writeOne(4, pidAccess, 3), 0);
    ASSERT_EQ(writeOne(4, kp, 33), 0);

    ASSERT_EQ(writeOne(4, lutAccess, 0), 0);
    EXPECT_EQ(readOk(4, ident, 2), powerUpIdent);
    EXPECT_EQ(readOk(4, block, 4), powerUpBlock);
    EXPECT_EQ(readOk(4, kp, 1), Words{100}); // set 3 of table 0 is untouched

    ASSERT_EQ(writeOne(4, lutAccess, 2), 0);
    EXPECT_EQ(readOk(4, ident, 2), (Words{0, 777}));
    EXPECT_EQ(readOk(4, block, 4), (Words{1, 2, 3, 4}));
    EXPECT_EQ(readOk(4, kp, 1), Words{33});
    ASSERT_EQ(writeOne(4, pidAccess, 0), 0);
    // Set 0 of table 2 still holds its power-up Kp of 100. Switching back to set 3 shows 33 again.
    EXPECT_EQ(readOk(4, kp, 1), Words{100});
    ASSERT_EQ(writeOne(4, pidAccess, 3), 0);
    EXPECT_EQ(readOk(4, kp, 1), Words{33});
}

TEST_F(SimInstrumentOverPty, SelectorsRefuseValuesWithoutABank) {
    serve(single(4, "4.4.12"));
    const struct {
        int orderId;
        std::uint16_t lastValid;
    } cases[] = {{52, 4}, {78, 4}, {195, 4}}; // LutCount is 4: tables 0 to 4
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderId);
        EXPECT_EQ(writeOne(4, at(0, c.orderId), c.lastValid), 0);
        EXPECT_EQ(writeOne(4, at(0, c.orderId), c.lastValid + 1), EMBXILVAL);
        EXPECT_EQ(readOk(4, at(0, c.orderId), 1), Words{c.lastValid});
    }
}

TEST_F(SimInstrumentOverPty, ThePlantWorksWithTheSelectedTableNotTheAccessedOne) {
    serve(single(4, "4.4.12"));
    // Register 87 picks the table the plant runs on, while register 52 only picks which table the
    // registers show.
    ASSERT_EQ(writeOne(4, at(0, 87), 0), 0); // no table selected: the instrument works with table 0
    ASSERT_EQ(writeOne(4, at(0, 52), 2), 0);
    // Written with table 2 accessed, so it sets table 2's range to 200 and leaves table 0 at 100.
    ASSERT_EQ(writeMany(4, at(0, 29), floatWords(200.0f)), 0);
    ASSERT_EQ(writeOne(4, at(0, 52), 0), 0);
    ASSERT_EQ(writeMany(4, at(0, 25), floatWords(150.0f)), 0);
    clock->step(20 * kTau);
    // Table 0's range of 100 caps the flow below the setpoint of 150.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 20), 2), 0), 100.0, 0.01); // table 0: range 100

    ASSERT_EQ(writeOne(4, at(0, 87), 2), 0);
    clock->step(20 * kTau);
    // With table 2 selected, the range of 200 lets the flow reach 150.
    EXPECT_NEAR(floatAt(readOk(4, at(0, 20), 2), 0), 150.0, 0.01); // table 2: range 200
}

TEST_F(SimInstrumentOverPty, GenerationThreeKeepsItsTablesInFiveSlots) {
    serve(single(3, "3.1.09"));
    // Each table occupies a slot of 298 registers, so the same field of slot n sits n·298 above
    // slot 0.
    constexpr int kSlot = 298;
    const int range = at(0, 29);
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_EQ(writeMany(3, range + slot * kSlot, floatWords(float(100 + slot))), 0) << slot;
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(floatAt(readOk(3, range + slot * kSlot, 2), 0), 100.0 + slot) << slot;

    const int slot0 = at(0, 21); // the first register of slot 0
    // The register map spans slot0 to slot0 + 5·298 − 1 = slot0 + 1489. One past that is refused
    // with an illegal-address exception.
    EXPECT_TRUE(read(3, slot0 + 5 * kSlot - 1, 1));
    EXPECT_FALSE(read(3, slot0 + 5 * kSlot, 1));
    EXPECT_EQ(lastErrno, EMBXILADD);

    const int kp = at(0, 80), pidSelect = at(0, 88);
    // On generation 3, register 88 selects the PID set that Kp shows. Sets 0 to 4 are accepted and
    // 5 is refused.
    ASSERT_EQ(writeOne(3, pidSelect, 2), 0);
    ASSERT_EQ(writeOne(3, kp, 22), 0);
    ASSERT_EQ(writeOne(3, pidSelect, 0), 0);
    EXPECT_EQ(readOk(3, kp, 1), Words{100});
    ASSERT_EQ(writeOne(3, pidSelect, 2), 0);
    EXPECT_EQ(readOk(3, kp, 1), Words{22});
    EXPECT_EQ(writeOne(3, pidSelect, 5), EMBXILVAL);
}

TEST_F(SimInstrumentOverPty, GenerationThreeSelectsATableByCopyingItsSlotOverSlotZero) {
    serve(single(3, "3.1.09"));
    constexpr int kSlot = 298;
    const int ident = at(0, 53), range = at(0, 29), table = at(0, 96), select = at(0, 87);
    // Fills the slots directly through the simulator, not over the bus. Values are given as text,
    // and a list uses semicolons.
    instruments[0]->setSlotValue(0, 53, "7");
    instruments[0]->setSlotValue(3, 53, "9");
    instruments[0]->setSlotValue(3, 29, "250");
    instruments[0]->setSlotValue(3, 96, "1;2;3");
    EXPECT_EQ(readOk(3, ident, 2), (Words{0, 7}));
    EXPECT_EQ(readOk(3, ident + 3 * kSlot, 2), (Words{0, 9}));

    // Selecting 3 copies slot 3 over slot 0, so slot 0's ident, range and table words all become
    // slot 3's.
    ASSERT_EQ(writeOne(3, select, 3), 0);
    EXPECT_EQ(readOk(3, ident, 2), (Words{0, 9})) << "slot 0's ident names the table in use";
    EXPECT_EQ(floatAt(readOk(3, range, 2), 0), 250.0);
    EXPECT_EQ(readOk(3, table, 4), (readOk(3, table + 3 * kSlot, 4)));
    EXPECT_EQ(readOk(3, ident + 3 * kSlot, 2), (Words{0, 9})) << "the stored table stays";

    ASSERT_EQ(writeOne(3, select, 0), 0);
    // Selecting 0 would copy slot 0 onto itself, so slot 0 keeps the 9 copied in before.
    EXPECT_EQ(readOk(3, ident, 2), (Words{0, 9})) << "0 copies nothing";
    EXPECT_EQ(writeOne(3, select, 5), EMBXILVAL);
    // The refused 5 leaves the selector at the 0 written last.
    EXPECT_EQ(readOk(3, select, 1), Words{0});
    // Slot 5 and order id 17 are both rejected with `std::invalid_argument`.
    EXPECT_THROW(instruments[0]->setSlotValue(5, 53, "1"), std::invalid_argument);
    EXPECT_THROW(instruments[0]->setSlotValue(0, 17, "1"), std::invalid_argument);
}

TEST_F(SimInstrumentOverPty, ALockedInstrumentRefusesWritesUntilTheAccessCodeAndLocksAgainOnReset) {
    sim::BusDescription d = single(4, "4.4.12");
    d.instruments[0].lock = true;
    serve(d);
    const int setpoint = at(0, 25), password = at(0, 86), reset = at(0, 94);
    // While locked, a write is refused with exception code 128 and the setpoint stays unchanged.
    EXPECT_EQ(exceptionOfWrite(4, setpoint, floatWords(10.0f)), 128);
    EXPECT_EQ(exceptionOfWrite(4, password, {0x2C79, 0xF5AC}), 0); // a wrong code is taken, but opens nothing
    EXPECT_EQ(exceptionOfWrite(4, setpoint, floatWords(10.0f)), 128);
    EXPECT_EQ(floatAt(readOk(4, setpoint, 2), 0), 0.0); // reads go on meanwhile

    // This code differs from the refused one only in its last word. It opens the lock for the
    // write below.
    EXPECT_EQ(exceptionOfWrite(4, password, {0x2C79, 0xF5AD}), 0);
    EXPECT_EQ(readOk(4, password, 2), (Words{0, 0})); // the code is never read back
    EXPECT_EQ(exceptionOfWrite(4, setpoint, floatWords(10.0f)), 0);
    EXPECT_EQ(floatAt(readOk(4, setpoint, 2), 0), 10.0);

    // The reply to the reset write must arrive before the instrument restarts. After the restart
    // the setpoint is back at 0 and the lock holds again.
    EXPECT_EQ(writeOne(4, reset, 1), 0); // answered before the restart
    EXPECT_EQ(floatAt(readOk(4, setpoint, 2), 0), 0.0);
    EXPECT_EQ(exceptionOfWrite(4, setpoint, floatWords(10.0f)), 128);
}

TEST_F(SimInstrumentOverPty, TheFrameTraceNeverShowsTheAccessCode) {
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "tarvo-sim-trace-test.log";
    // Removing any earlier file means everything searched below comes from this run alone.
    std::filesystem::remove(log);
    platform::setTraceTarget(log.string());
    sim::BusDescription d = single(4, "4.4.12");
    d.instruments[0].lock = true;
    serve(d);
    EXPECT_EQ(exceptionOfWrite(4, at(0, 86), {0x2C79, 0xF5AD}), 0);
    EXPECT_EQ(writeMany(4, at(0, 25), floatWords(10.0f)), 0);
    platform::setTraceTarget("");

    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(log);
    EXPECT_NE(text.find("sim rx:"), std::string::npos) << "frames are traced";
    // The access code's data bytes must not appear in the trace; `**` is expected in the trace
    // while the code's bytes are missing.
    EXPECT_EQ(text.find("2C 79 F5 AD"), std::string::npos);
    EXPECT_NE(text.find("**"), std::string::npos);
    // The data bytes of `floatWords(10.0f)` from the setpoint write must still appear.
    EXPECT_NE(text.find("41 20 00 00"), std::string::npos) << "other writes stay readable";
}

TEST_F(SimInstrumentOverPty, ASoftResetKeepsWhatWasWrittenAndTheTablesButRestartsTheLiveValues) {
    serve(single(4, "4.4.12"));
    ASSERT_EQ(writeOne(4, at(0, 52), 2), 0);
    ASSERT_EQ(writeMany(4, at(0, 53), {0, 777}), 0);
    ASSERT_EQ(writeMany(4, at(0, 55), {11, 22, 33}), 0);
    ASSERT_EQ(writeOne(4, at(0, 52), 0), 0);
    ASSERT_EQ(writeMany(4, at(0, 53), {0, 555}), 0);
    ASSERT_EQ(writeOne(4, at(0, 52), 2), 0);
    ASSERT_EQ(writeMany(4, at(0, 29), floatWords(250.0f)), 0);
    ASSERT_EQ(writeMany(4, at(0, 25), floatWords(50.0f)), 0);
    // Five kTau of flow leaves the plant and totaliser well above zero, so their return to 0 after
    // the reset shows.
    clock->step(10 * kTau);
    ASSERT_EQ(writeOne(4, at(0, 94), 1), 0);
    // The stored values stay: the accessed table and the range written before the reset.
    EXPECT_EQ(readOk(4, at(0, 52), 1), Words{2});
    EXPECT_EQ(floatAt(readOk(4, at(0, 29), 2), 0), 250.0);
    // The plant and the set-point start again.
    EXPECT_EQ(floatAt(readOk(4, at(0, 20), 2), 0), 0.0);
    EXPECT_EQ(floatAt(readOk(4, at(0, 26), 2), 0), 0.0);
    EXPECT_EQ(floatAt(readOk(4, at(0, 25), 2), 0), 0.0);
    EXPECT_EQ(readOk(4, at(0, 16), 1), Words{4});
    // Table 2, shown before and after the reset, and table 0 both kept what they held.
    EXPECT_EQ(readOk(4, at(0, 53), 2), (Words{0, 777}));
    EXPECT_EQ(readOk(4, at(0, 55), 3), (Words{11, 22, 33}));
    ASSERT_EQ(writeOne(4, at(0, 52), 0), 0);
    EXPECT_EQ(readOk(4, at(0, 53), 2), (Words{0, 555}));
    // `bankedWords(53, 2)` gives `{0, 777}` even while table 0 is accessed and the register shows
    // 555.
    EXPECT_EQ(instruments[0]->bankedWords(53, 2), (Words{0, 777}));
}

TEST_F(SimInstrumentOverPty, ASoftResetKeepsEverySlotOfGeneration3) {
    serve(single(3, "3.1.09"));
    const int slot = 298;
    // Writes go straight to slot 2's ident, slot 3's table words and slot 0's ident. All three
    // must survive the reset.
    ASSERT_EQ(writeMany(3, at(0, 53) + 2 * slot, {0, 777}), 0);
    ASSERT_EQ(writeMany(3, at(0, 96) + 3 * slot, {11, 22}), 0);
    ASSERT_EQ(writeMany(3, at(0, 53), {0, 555}), 0);
    ASSERT_EQ(writeOne(3, at(0, 94), 1), 0);
    EXPECT_EQ(readOk(3, at(0, 53), 2), (Words{0, 555}));
    EXPECT_EQ(readOk(3, at(0, 53) + 2 * slot, 2), (Words{0, 777}));
    EXPECT_EQ(readOk(3, at(0, 96) + 3 * slot, 2), (Words{11, 22}));
}

TEST_F(SimInstrumentOverPty, WritingTheAddressAnswersFromTheOldAddressThenOnlyTheNew) {
    sim::BusDescription d = single(4, "4.4.12");
    d.instruments.push_back(d.instruments[0]);
    d.instruments[1].address = 6;
    d.instruments[1].serial = 100002;
    serve(d);
    const int address = at(0, 16);
    // The reply comes from address 4. Afterwards slave 4 stays silent, so the read below runs into
    // the 300 ms timeout.
    EXPECT_EQ(writeOne(4, address, 5), 0); // libmodbus takes only a reply from slave 4
    EXPECT_FALSE(read(4, 33, 1));
    EXPECT_EQ(lastErrno, ETIMEDOUT);
    EXPECT_EQ(readOk(5, address, 1), Words{5});
    EXPECT_EQ(instruments[0]->address(), 5);

    // 0 and 248 lie outside the 1 to 247 slave addresses of Modbus, and 6 belongs to the other
    // instrument. All three are refused with an illegal value.
    for (std::uint16_t refused : {0, 6, 248}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(writeOne(5, address, refused), EMBXILVAL);
    }
    EXPECT_EQ(readOk(5, address, 1), Words{5});
    EXPECT_EQ(readOk(6, address, 1), Words{6});
}

} // namespace

} // namespace sim_SimInstrument_itest
