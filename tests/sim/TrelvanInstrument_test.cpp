// The second-series instrument's answers to command lines, without a line: echo, replies, the
// tick count from the plant, the mode, and each fault.

#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanInstrument.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <string>

namespace sim_TrelvanInstrument_test {

namespace {

using Fault = sim::TrelvanFault;

class TrelvanInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override { build({}); }

    // The serial is forced to 123456 whatever the config says, and plant noise is zero so flow
    // readings come out exact. Calling build again replaces the instrument but keeps the fixture's
    // clock.
    void build(sim::TrelvanConfig config) {
        config.serial = 123456;
        sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
        sim::PlantSettings plant;
        plant.noise = 0.0;
        instrument = sim::TrelvanInstrument::create(config, db, clock, plant);
    }

    // Echo and reply as they follow each other on the line.
    std::string send(const std::string& line) {
        // The echo comes first on the line, so joining the two gives what a client reads.
        const auto a = instrument->answer(line);
        return a.echo + a.reply;
    }

    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::shared_ptr<sim::TrelvanInstrument> instrument;
};

TEST_F(TrelvanInstrumentTest, EchoesEveryLineThenAnswersIt) {
    // Addresses are hex in either case with leading zeros allowed, so "0102b" reads the divisor
    // byte 0x102B. "WBEEPROM=1218,100" fails because hex 100 is 256, more than a byte. An empty
    // line is still echoed with its CR LF.
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"SETINTERFACE=2,8,n,1", ""},   {"SETMODE=1", ""},
        {"RBEEPROM=1023", "01\r\n"},    {"RBEEPROM=1002", "E2\r\n"},
        {"RBEEPROM=1003", "40\r\n"},    {"RBEEPROM=0", "7F\r\n"},
        {"RBEEPROM=0102b", "0A\r\n"},   {"RBEEPROM=1FFF", "FF\r\n"},
        {"RBEEPROM=2000", "ERR\r\n"},   {"RBEEPROM=12G4", "ERR\r\n"},
        {"RBEEPROM=", "ERR\r\n"},       {"WBEEPROM=1FFF,AB", "OK\r\n"},
        {"WBEEPROM=2000,1", "ERR\r\n"}, {"WBEEPROM=1218,100", "ERR\r\n"},
        {"WBEEPROM=1218", "ERR\r\n"},   {"SETMODE=x", "ERR\r\n"},
        {"HELLO", "ERR\r\n"},           {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(send(c.line), std::string(c.line) + "\r\n" + c.reply);
    }
}

// A byte write touches only its own address: four writes place 1.5 (0x3FC00000) at 0x1218, and the
// word at 0x1044 keeps its old checksum.
TEST_F(TrelvanInstrumentTest, WritesOneByteAndLeavesTheChecksumToTheWriter) {
    const auto checksum = instrument->readImage(0x1044, 2);
    for (const char* line : {"WBEEPROM=1218,3F", "WBEEPROM=1219,C0", "WBEEPROM=121A,0", "WBEEPROM=121B,0"})
        EXPECT_EQ(instrument->answer(line).reply, "OK\r\n");
    EXPECT_EQ(instrument->readImage(0x1218, 4), (std::vector<std::uint8_t>{0x3F, 0xC0, 0x00, 0x00}));
    EXPECT_EQ(instrument->answer("RBEEPROM=1219").reply, "C0\r\n");
    EXPECT_EQ(instrument->readImage(0x1044, 2), checksum);
}

// REEPROM=N sends the raw bytes 0 to N inclusive, then CR LF: "F" gives 16 bytes, "130E" gives
// 0x130F bytes, and "1FFF" gives the whole 8 KiB.
TEST_F(TrelvanInstrumentTest, ReadsTheImageInBulkUpToTheLastAddress) {
    const auto image = instrument->image().bytes();
    EXPECT_EQ(instrument->answer("REEPROM=F").reply, std::string(image.begin(), image.begin() + 16) + "\r\n");
    const std::string whole = instrument->answer("REEPROM=130E").reply;
    ASSERT_EQ(whole.size(), 0x130Fu + 2);
    EXPECT_EQ(whole.substr(0, 0x130F), std::string(image.begin(), image.begin() + 0x130F));
    EXPECT_EQ(instrument->answer("REEPROM=1FFF").reply.size(), 0x2000u + 2);
    EXPECT_EQ(instrument->answer("REEPROM=2000").reply, "ERR\r\n");
}

TEST_F(TrelvanInstrumentTest, CountsTicksFromThePlantFlowByDivisorAndExponent) {
    // Ticks are flow × divisor × 10^exponent, right-aligned in six characters: 5.05 × 10 × 10 =
    // 505 and 5 × 5 × 100 = 2500. 5000 × 100 × 10 is too wide for the field and shows 999999; its
    // negative shows −99999.
    const struct {
        double flow;
        const char* divisor;
        const char* exponent;
        const char* reply;
    } cases[] = {
        {5.05, "10", "1", "   505\r\n"},     {-5.0, "10", "1", "  -500\r\n"},
        {0.0, "10", "1", "     0\r\n"},      {5.0, "5", "2", "  2500\r\n"},
        {12.0, "3", "0", "    36\r\n"},      {5000.0, "100", "1", "999999\r\n"},
        {-5000.0, "100", "1", "-99999\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Parameters 98 and 100 set the divisor and the exponent that the tick count uses.
        instrument->setValue(98, c.divisor);
        instrument->setValue(100, c.exponent);
        instrument->setFlow(c.flow);
        clock->step(30.0); // the meter's flow has long settled
        EXPECT_EQ(send("GETFV"), std::string("GETFV\r\n") + c.reply);
    }
}

TEST_F(TrelvanInstrumentTest, ReportsTheTicksATestSetsInsteadOfThePlant) {
    // A set tick count replaces the plant's and is capped the same way. nullopt hands back to the
    // plant, whose flow is still 0 here.
    instrument->setTicks(-42);
    EXPECT_EQ(instrument->answer("GETFV").reply, "   -42\r\n");
    instrument->setTicks(1234567);
    EXPECT_EQ(instrument->answer("GETFV").reply, "999999\r\n");
    instrument->setTicks(std::nullopt);
    EXPECT_EQ(instrument->answer("GETFV").reply, "     0\r\n");
}

TEST_F(TrelvanInstrumentTest, ShowsNoFlowInModeTwoAndFlowsAgainInModeOne) {
    instrument->setFlow(5.0);
    clock->step(30.0);
    // 500 is 5.0 × 10 × 10 with the power-up divisor 10 and exponent 1.
    EXPECT_EQ(instrument->mode(), 1);
    EXPECT_EQ(instrument->answer("GETFV").reply, "   500\r\n");
    // SETMODE has no reply line, only its echo.
    EXPECT_EQ(send("SETMODE=2"), "SETMODE=2\r\n");
    EXPECT_EQ(instrument->mode(), 2);
    EXPECT_EQ(instrument->answer("GETFV").reply, "     0\r\n");
    instrument->answer("SETMODE=1");
    // The plant's flow was never changed, so mode 1 shows the same 500 again.
    EXPECT_EQ(instrument->answer("GETFV").reply, "   500\r\n");
}

TEST_F(TrelvanInstrumentTest, PutsEachFaultOnTheNextLine) {
    // shortReply(n) keeps the first n characters of the reply, and wrongEcho turns the echo's
    // first character into '?'. unusableFlow sends "  ----" or its own text padded to six
    // characters. delay changes nothing that is sent but reports its milliseconds in delayMs.
    const struct {
        const char* what;
        Fault fault;
        const char* line;
        const char* expected;
        unsigned delayMs;
    } cases[] = {
        {"no reply", Fault::noReply(), "RBEEPROM=1023", "RBEEPROM=1023\r\n", 0},
        {"short reply", Fault::shortReply(1), "RBEEPROM=1023", "RBEEPROM=1023\r\n0", 0},
        {"short bulk", Fault::shortReply(3), "REEPROM=FF", "REEPROM=FF\r\n\x7F\xFF\x7F", 0},
        {"wrong echo", Fault::wrongEcho(), "SETINTERFACE=2,8,n,1", "?ETINTERFACE=2,8,n,1\r\n", 0},
        {"refused", Fault::error(), "RBEEPROM=1023", "RBEEPROM=1023\r\nERR\r\n", 0},
        {"unusable flow", Fault::unusableFlow(), "GETFV", "GETFV\r\n  ----\r\n", 0},
        {"own flow text", Fault::unusableFlow(1, "1x"), "GETFV", "GETFV\r\n1x    \r\n", 0},
        {"delay", Fault::delay(250), "RBEEPROM=1023", "RBEEPROM=1023\r\n01\r\n", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instrument->injectFault(c.fault);
        const auto a = instrument->answer(c.line);
        EXPECT_EQ(a.echo + a.reply, c.expected);
        EXPECT_EQ(a.delayMs, c.delayMs);
        // Each case's fault must be spent on its one line.
        EXPECT_EQ(send("RBEEPROM=1023"), "RBEEPROM=1023\r\n01\r\n") << "the fault outlived its line";
    }
}

TEST_F(TrelvanInstrumentTest, ARefusedWriteChangesNothingWhileALostReplyStillWrites) {
    instrument->injectFault(Fault::error());
    // A refused write leaves 0x1023 at its power-up value 1.
    instrument->answer("WBEEPROM=1023,5");
    EXPECT_EQ(instrument->readImage(0x1023, 1), std::vector<std::uint8_t>{1});
    // Two faults can hold for the same line; with both noReply and wrongEcho the write still
    // reaches the image.
    instrument->injectFault(Fault::noReply());
    instrument->injectFault(Fault::wrongEcho());
    const auto a = instrument->answer("WBEEPROM=1023,5");
    EXPECT_EQ(a.echo, "?BEEPROM=1023,5\r\n");
    EXPECT_EQ(a.reply, "");
    EXPECT_EQ(instrument->readImage(0x1023, 1), std::vector<std::uint8_t>{5});
}

TEST_F(TrelvanInstrumentTest, FaultsCountOnlyTheLinesOfTheirCommand) {
    // unusableFlow counts only GETFV lines and the error fault only WBEEPROM lines, so the
    // RBEEPROM line before them spends neither. A count of 0 holds until clearFaults.
    instrument->injectFault(Fault::unusableFlow(2));
    instrument->injectFault(Fault::error(0).on("WBEEPROM"));
    EXPECT_EQ(instrument->answer("RBEEPROM=1023").reply, "01\r\n");
    EXPECT_EQ(instrument->answer("GETFV").reply, "  ----\r\n");
    EXPECT_EQ(instrument->answer("WBEEPROM=1023,5").reply, "ERR\r\n");
    EXPECT_EQ(instrument->answer("GETFV").reply, "  ----\r\n");
    EXPECT_EQ(instrument->answer("GETFV").reply, "     0\r\n");
    EXPECT_EQ(instrument->answer("WBEEPROM=1023,6").reply, "ERR\r\n") << "0 lines = until cleared";
    instrument->clearFaults();
    EXPECT_EQ(instrument->answer("WBEEPROM=1023,6").reply, "OK\r\n");
}

TEST(TrelvanInstrumentCreate, RefusesAFirstSeriesOrUnknownVersion) {
    sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
    auto clock = std::make_shared<sim::SteppedClock>();
    // Each of the two versions must make create throw invalid_argument.
    for (const char* version : {"6.0.10", "9.9.99"}) {
        sim::TrelvanConfig config;
        config.version = version;
        EXPECT_THROW(sim::TrelvanInstrument::create(config, db, clock), std::invalid_argument) << version;
    }
}

} // namespace

} // namespace sim_TrelvanInstrument_test
