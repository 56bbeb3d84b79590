#pragma once
// One instrument of a bus description: what tells it apart from the other simulated instruments
// of its firmware version.

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// A lookup table an instrument of generation 4 to 6 holds in place of its power-up one: its range,
// gas and flow unit, so that a table walk that ends on the wrong table shows in what is read.
struct TableContents {
    int table = 1; // LutAccess's value for it, 1 to LutCount
    double range = 100.0;
    std::string gas;
    std::string unit;
};

struct InstrumentConfig {
    // The factory access code of the first series. A secret: the simulator never prints or logs it.
    static constexpr std::uint32_t kDefaultAccessCode = 746190253;
    static constexpr std::uint32_t kFirstSerial = 100001;
    static constexpr std::uint32_t kLastSerial = 1000000;

    std::uint8_t address = 1;       // Modbus slave address at power-up, 1 to 247
    std::string version = "6.0.10"; // firmware version; its registers come from the database
    std::uint32_t serial = kFirstSerial;
    bool controller = true; // false: a meter
    bool pressureController = false;
    bool display = false; // the display function (bit 0x40 of 45)
    bool profibus = false; // the Profibus function (bit 0x10 of 45; registers 43, 44 and 602 to 606)
    bool lock = false;    // writes are refused (exception 128) until unlocked
    std::uint32_t accessCode = kDefaultAccessCode;
    double meterFlow = 0.0;  // the flow a meter sees
    bool bootloader = false; // a soft reset opens the firmware update's loader (SimBootloader)
    std::vector<TableContents> tables;
};

} // namespace sim
