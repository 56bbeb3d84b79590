#pragma once
// The rules that the delivered device database must keep for every firmware version, as a checker
// that names each broken rule with its version and parameter id. The data test runs it on the built
// database and on copies that break one rule each.

#include <string>
#include <vector>

namespace platform {
class SqliteDb;
}

namespace testsupport {

// One register row of a firmware version as stored, bus included (the program's own queries filter
// the bus, so they would hide a row on the wrong one).
struct DeviceDbRow {
    int orderId = 0;
    std::string keyName;
    int cast = 0;
    int bus = 0;
    int address = 0;
    int count = 0;
    bool compareRelevant = false;
    bool readOnly = false;
};

struct RuleViolation {
    std::string version;
    int id = 0;
    std::string rule;
    bool operator==(const RuleViolation&) const = default;
};

// "version, id N, rule"
std::string describe(const RuleViolation& violation);

// The firmware versions delivered with the program.
const std::vector<std::string>& deliveredVersions();

std::vector<DeviceDbRow> loadDeviceDbRows(platform::SqliteDb& db, const std::string& version);

std::vector<RuleViolation> checkRegisterMap(const std::string& version, const std::vector<DeviceDbRow>& rows);

// Every delivered version; a version the database does not list is reported with id 0.
std::vector<RuleViolation> checkDeviceDb(platform::SqliteDb& db);

} // namespace testsupport
