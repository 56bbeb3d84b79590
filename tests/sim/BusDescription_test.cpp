// The bus description: its bounds, the demo bus, and building instruments from the database.

#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/ValueEncoder.h"

#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <stdexcept>

namespace sim_BusDescription_test {

namespace {

// Every build in this file reads the instrument database from the platform's resources folder, so
// these tests need that file to be present there.
std::filesystem::path database() {
    return platform::resourcesFolder() / "DeviceDB.sqlite";
}

// The cases test both sides of each bound. Serials from 100001 to 1000000 and addresses from 1 to
// 247 pass, and one step outside either end must throw invalid_argument.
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
    // Each case starts with a fresh description holding one instrument, so only that instrument's
    // address and serial decide the outcome.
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
    // Both instruments keep their default fields, and only the second gets a serial. validate must
    // still refuse this pair.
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
        // The addresses run upward from 3, so the instrument at index 0 sits at 3 and the one at
        // index 3 sits at 6.
        EXPECT_EQ(demo.instruments[i].address, 3 + i);
        EXPECT_EQ(demo.instruments[i].version, versions[i]);
        EXPECT_FALSE(demo.instruments[i].lock);
        EXPECT_TRUE(demo.instruments[i].bootloader) << "the firmware update can be tried on the demo bus";
        EXPECT_EQ(demo.instruments[i].accessCode, sim::InstrumentConfig::kDefaultAccessCode);
        EXPECT_EQ(demo.instruments[i].profibus, i == 2) << "the Profibus page has one instrument to edit";
        serials.insert(demo.instruments[i].serial);
    }
    // The set drops duplicates, so a size of 4 shows that all four serials differ.
    EXPECT_EQ(serials.size(), 4u);
    EXPECT_NO_THROW(demo.validate());
}

// The instruments at indices 0 and 1 come before the bad one and are themselves valid. They must
// be absent too, so a failing build leaves nothing on the bus.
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
        // The versions 3.1.09 to 6.0.10 give generations 3 to 6 in the same order as the
        // addresses.
        EXPECT_EQ(built[i]->generation(), 3 + i);
        // ASSERT stops this iteration before the dereference below when register 18 is missing. In
        // every generation, id 18 maps to Modbus address 33.
        ASSERT_TRUE(built[i]->registerOf(18));
        EXPECT_EQ(built[i]->registerOf(18)->address, 33);
    }
    EXPECT_FALSE(built[0]->registerOf(52)); // generation 3 has no LutAccess register
    EXPECT_TRUE(built[3]->registerOf(618));
    // Id 618 is present on the generation 6 instrument but absent on the generation 4 one.
    EXPECT_FALSE(built[1]->registerOf(618));
}

// A table named in the configuration holds its range, gas and unit; the selected table and the
// others keep their power-up contents, and generation 3 (no LutAccess) refuses one.
TEST(BusDescription, AnInstrumentHoldsTheTablesItsConfigurationNames) {
    sim::BusDescription d = sim::BusDescription::demo();
    // Table 3 is added to the instrument at index 2, which is generation 5, with range 60, gas Ar
    // and unit l/h.
    d.instruments[2].tables.push_back({3, 60.0, "Ar", "l/h"});
    sim::SimBus bus;
    const auto built = d.build(bus, database(), std::make_shared<sim::SteppedClock>());
    const sim::SimInstrument& instrument = *built[2];
    const auto number = [&](int id, int table) {
        // Decodes the words of a banked register in a given table, using that register's cast
        // type.
        return sim::decodeNumber(instrument.bankedWords(id, table), instrument.registerOf(id)->castType);
    };
    // Each word is unpacked high byte first and NUL bytes are dropped. For example, the words
    // 0x4172 and 0x0000 give "Ar".
    const auto text = [&](int id, int table) {
        std::string t;
        for (std::uint16_t w : instrument.bankedWords(id, table))
            for (char c : {char(w >> 8), char(w & 0xFF)})
                if (c != '\0')
                    t += c;
        return t;
    };
    EXPECT_DOUBLE_EQ(number(29, 3), 60.0);
    EXPECT_EQ(text(34, 3), "Ar");
    EXPECT_EQ(text(21, 3), "l/h");
    // Register 87 holds the selected table. It must differ from 3, or the checks below could not
    // tell a named table from power-up contents.
    const int selected = int(sim::decodeNumber(instrument.selectedTableWords(87), instrument.registerOf(87)->castType));
    ASSERT_NE(selected, 3);
    // Checks the selected table and one other table: table 1, or table 2 when table 1 is the
    // selected one. Neither of them is table 3.
    for (int table : {selected, selected == 1 ? 2 : 1}) {
        SCOPED_TRACE(table);
        EXPECT_NE(number(29, table), 60.0);
        EXPECT_NE(text(34, table), "Ar");
    }

    sim::BusDescription third = sim::BusDescription::demo();
    // Index 0 is generation 3, which has no LutAccess register, so naming any table must make the
    // build throw.
    third.instruments[0].tables.push_back({1, 60.0, "Ar", "l/h"});
    sim::SimBus other;
    EXPECT_THROW(third.build(other, database(), std::make_shared<sim::SteppedClock>()), std::invalid_argument);
}

} // namespace

} // namespace sim_BusDescription_test
