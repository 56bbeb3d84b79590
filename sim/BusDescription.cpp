/*
 * Describes and builds the simulated bus. demo() supplies four fixed controllers. validate()
 * rejects an address, serial number or version that is out of bounds. build() validates first,
 * creates every instrument from the device database with its own noise seed, and only then
 * attaches them and loads their configured tables. The caller keeps the returned shared pointers,
 * and the bus holds whatever attach() gives it.
 */
#include "sim/BusDescription.h"

#include "sim/SimBus.h"
#include "sim/SimDeviceDb.h"

#include <set>
#include <stdexcept>
#include <string>

namespace sim {

BusDescription BusDescription::demo() {
    BusDescription bus;
    const struct {
        std::uint8_t address;
        const char* version;
        std::uint32_t serial;
        bool pressure;
    } rows[] = {
        {3, "3.1.09", 300109, false},
        {4, "4.4.12", 400412, false},
        {5, "5.4.15", 500415, false},
        {6, "6.0.10", 600010, true},
    };
    // Each row becomes a controller with a bootloader. The display flag follows the pressure flag,
    // so only the instrument at address 6 gets both.
    for (const auto& row : rows) {
        InstrumentConfig c;
        c.address = row.address;
        c.version = row.version;
        c.serial = row.serial;
        c.controller = true;
        c.pressureController = row.pressure;
        // The generation-6 instrument also has its own display, so the display page has one to edit.
        c.display = row.pressure;
        // The generation-5 instrument has the Profibus function, so the Profibus page has one to edit.
        c.profibus = row.version[0] == '5';
        c.bootloader = true;
        bus.instruments.push_back(c);
    }
    return bus;
}

void BusDescription::validate() const {
    std::set<int> addresses;
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        const InstrumentConfig& c = instruments[i];
        // Positions are counted from 1, so the first entry is reported as "instrument 1: ".
        const std::string which = "instrument " + std::to_string(i + 1) + ": ";
        if (c.address < 1 || c.address > 247)
            throw std::invalid_argument(which + "slave address " + std::to_string(c.address) +
                                        " is not within 1 to 247");
        // The range check comes before the duplicate check, so an out-of-range address is reported
        // as out of range. insert() fails on a repeated address: two instruments at 4 make the
        // second throw "instrument 2: slave address 4 is used twice".
        if (!addresses.insert(c.address).second)
            throw std::invalid_argument(which + "slave address " + std::to_string(c.address) +
                                        " is used twice");
        // Both bounds are inclusive.
        if (c.serial < InstrumentConfig::kFirstSerial || c.serial > InstrumentConfig::kLastSerial)
            throw std::invalid_argument(which + "serial number " + std::to_string(c.serial) +
                                        " is not within 100001 to 1000000");
        if (c.version.empty())
            throw std::invalid_argument(which + "no firmware version");
    }
}

std::vector<std::shared_ptr<SimInstrument>>
BusDescription::build(SimBus& bus, const std::filesystem::path& database,
                      std::shared_ptr<const SimClock> clock) const {
    // Validating first means a bad description throws before the database is opened.
    validate();
    SimDeviceDb db(database);
    std::vector<std::shared_ptr<SimInstrument>> built;
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        // The shared settings are copied so build() stays const and plant is left unchanged.
        PlantSettings settings = plant;
        // With seed 7, the demo's four instruments get seeds 7, 8, 9 and 10.
        settings.seed = plant.seed + std::uint32_t(i);
        built.push_back(SimInstrument::create(instruments[i], db, clock, settings));
    }
    // All are made before any goes on the bus, so a bad version leaves the bus as it was.
    for (auto& instrument : built) {
        instrument->attach(bus);
        // The configured tables replace the power-up contents only after the instrument is on the
        // bus.
        for (const TableContents& table : instrument->config().tables)
            instrument->setTableContents(table);
    }
    return built;
}

} // namespace sim
