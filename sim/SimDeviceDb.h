#pragma once
// What the simulator reads from the device database, with queries of its own: the device a
// firmware version maps to, that device's registers and the simulated instruments' power-up values.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SqliteDb;
}

namespace sim {

struct SimRegister {
    int orderId = 0;
    std::string keyName;
    int castType = 0;
    std::uint16_t address = 0;
    std::uint16_t count = 0;
};

class SimDeviceDb {
public:
    // Opens the database read-only; throws platform::SqliteError when it can't.
    explicit SimDeviceDb(const std::filesystem::path& file);
    ~SimDeviceDb();
    SimDeviceDb(const SimDeviceDb&) = delete;
    SimDeviceDb& operator=(const SimDeviceDb&) = delete;

    // The device id (the generation) of a firmware version; nothing for an unknown version.
    std::optional<int> deviceOf(const std::string& firmware);
    // The device's Modbus registers, by address.
    std::vector<SimRegister> registers(int device);
    // Order id -> power-up value text of that firmware's simulated instrument.
    std::map<int, std::string> startValues(const std::string& firmware);

private:
    std::unique_ptr<platform::SqliteDb> db_;
};

} // namespace sim
