#pragma once
// What a simulated bus holds: its instruments and how their plants behave. build() makes them
// from the device database and puts them on a SimBus.

#include "sim/InstrumentConfig.h"
#include "sim/Plant.h"
#include "sim/SimInstrument.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace sim {

class SimBus;
class SimClock;

struct BusDescription {
    std::vector<InstrumentConfig> instruments;
    // Shared by all plants; each instrument's noise is seeded with seed + its position.
    PlantSettings plant;

    // One controller per first-series generation: 3.1.09 at 3, 4.4.12 at 4, 5.4.15 at 5 and
    // 6.0.10 (also a pressure controller) at 6; none locked, each with its bootloader.
    static BusDescription demo();

    // Throws std::invalid_argument naming the first instrument out of bounds: address outside 1 to
    // 247 or used twice, serial number outside 100001 to 1000000, no version.
    void validate() const;
    // Validates, opens the database read-only and puts every instrument on the bus at its address,
    // with the tables its configuration names in place of their power-up contents. Throws
    // std::invalid_argument (also for such a table, SimInstrument::setTableContents), or
    // platform::SqliteError when the database can't be read.
    std::vector<std::shared_ptr<SimInstrument>> build(SimBus& bus, const std::filesystem::path& database,
                                                      std::shared_ptr<const SimClock> clock) const;
};

} // namespace sim
