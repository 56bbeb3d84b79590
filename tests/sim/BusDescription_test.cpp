// The bus description: its bounds, the demo bus, and building instruments from the database.

#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace sim_BusDescription_test {

namespace {

std::filesystem::path database() {
    return platform::resourcesFolder() / "DeviceDB.sqlite";
}

TEST(BusDescription, RefusesInstrumentsOutOfBounds) {
    const struct {
        const char* name;
        int address;
        std::uint32_t serial;
        bool valid;
    } cases[] = {
        {"lowest serial", 1, 100001, true},      {"highest serial", 247, 1000000, true},
        {"serial too low", 1, 100000, false},    {"serial too high", 1, 1000001, false},
        {"broadcast address", 0, 100001, false}, {"address above 247", 248, 100001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::BusDescription d;
        d.instruments.resize(1);
        d.instruments[0].address = std::uint8_t(c.address);
        d.instruments[0].serial = c.serial;
        if (c.valid)
            EXPECT_NO_THROW(d.validate());
        else
            EXPECT_THROW(d.validate(), std::invalid_argument);
    }
    sim::BusDescription twice;
    twice.instruments.resize(2);
    twice.instruments[1].serial = 100002;
    EXPECT_THROW(twice.validate(), std::invalid_argument);
}

TEST(BusDescription, TheDemoBusHasOneInstrumentPerGenerationWithDistinctSerials) {
    const sim::BusDescription demo = sim::BusDescription::demo();
    ASSERT_EQ(demo.instruments.size(), 4u);
    const char* versions[] = {"3.1.09", "4.4.12", "5.4.15", "6.0.10"};
    std::set<std::uint32_t> serials;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(demo.instruments[i].address, 3 + i);
        EXPECT_EQ(demo.instruments[i].version, versions[i]);
        EXPECT_FALSE(demo.instruments[i].lock);
        EXPECT_TRUE(demo.instruments[i].bootloader) << "the firmware update can be tried on the demo bus";
        EXPECT_EQ(demo.instruments[i].accessCode, sim::InstrumentConfig::kDefaultAccessCode);
        EXPECT_EQ(demo.instruments[i].profibus, i == 2) << "the Profibus page has one instrument to edit";
        serials.insert(demo.instruments[i].serial);
    }
    EXPECT_EQ(serials.size(), 4u);
    EXPECT_NO_THROW(demo.validate());
}

TEST(BusDescription, AVersionTheSimulatorCannotServeLeavesTheBusEmpty) {
    for (const char* version : {"4.3.00", "2.05.5", ""}) {
        SCOPED_TRACE(version);
        sim::BusDescription d = sim::BusDescription::demo();
        d.instruments[2].version = version;
        sim::SimBus bus;
        EXPECT_THROW(d.build(bus, database(), std::make_shared<sim::SteppedClock>()), std::invalid_argument);
        for (int address : {3, 4, 5, 6})
            EXPECT_FALSE(bus.hasSlave(std::uint8_t(address)));
    }
}

TEST(BusDescription, BuildsEveryInstrumentAtItsAddressWithItsGeneration) {
    sim::SimBus bus;
    const auto built =
        sim::BusDescription::demo().build(bus, database(), std::make_shared<sim::SteppedClock>());
    ASSERT_EQ(built.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(bus.hasSlave(std::uint8_t(3 + i)));
        EXPECT_EQ(built[i]->generation(), 3 + i);
        ASSERT_TRUE(built[i]->registerOf(18));
        EXPECT_EQ(built[i]->registerOf(18)->address, 33);
    }
    EXPECT_FALSE(built[0]->registerOf(52)); // generation 3 has no LutAccess register
    EXPECT_TRUE(built[3]->registerOf(618));
    EXPECT_FALSE(built[1]->registerOf(618));
}

} // namespace

} // namespace sim_BusDescription_test
