// The device database delivered in Resources/: the register-set queries answer with bound
// parameters, and every firmware version keeps the rules the drivers and parameter sets rely on.

#include "platform/Folders.h"
#include "platform/SqliteDb.h"
#include "support/DeviceDbRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>

namespace devices_DeviceDb_test {

namespace {

namespace fs = std::filesystem;
using testsupport::RuleViolation;

// The three statements the register-set loader runs, with the version and the key name bound
// instead of spliced in.
constexpr const char* kFirmwareQuery = "SELECT Devices.ID FROM Devices, Firmware "
                                       "WHERE Firmware.Firmware = ? AND Devices.ID = FK_Mappedby";
// Lists the key names of the bus-1 registers used by one device, with the device ID bound as
// parameter 1. It joins Keynames with inner joins, so a register whose FK_Keyname has no Keynames
// row is not listed. There is no ORDER BY, so the tests below compare counts and sets rather than
// the order of rows.
constexpr const char* kKeyNameQuery = "SELECT Keyname FROM Keynames, Register, RegUsedByDev "
                                      "WHERE FK_Bus = 1 "
                                      "AND RegUsedByDev.FK_Device = ? AND FK_Register = Register.ID "
                                      "AND FK_Keyname  = Keynames.ID ";
// Both parameters are bound, device ID first and key name second, and the seven columns come back
// in the field order of RegisterAnswer. The query also joins Datentypen, so a register whose
// FK_Datentyp has no Datentypen row gives no row here even though kKeyNameQuery lists its key
// name.
constexpr const char* kRegisterQuery =
    "SELECT Keyname, Datentypen.ID, Adresse, OrderID, Quantity, CompareRelevant, ReadOnly "
    "FROM Register, RegUsedByDev, Keynames, Datentypen "
    "WHERE RegUsedByDev.FK_Device = ? "
    "AND FK_Bus      = 1 "
    "AND Keyname     = ? "
    "AND FK_Keyname  = Keynames.ID "
    "AND FK_Datentyp = Datentypen.ID "
    "AND FK_Register = Register.ID ";

// The database in the resources folder: DeviceDb reads it in place, and BrokenDeviceDb copies it
// before changing anything.
fs::path builtDatabase() {
    return platform::resourcesFolder() / "DeviceDB.sqlite";
}

// Returns every Devices.ID mapped to the version, as text so it compares with strings such as "4".
// A version with no Firmware row gives an empty vector rather than an error.
std::vector<std::string> firmwareDevices(platform::SqliteDb& db, const std::string& version) {
    auto stmt = db.prepare(kFirmwareQuery);
    stmt.bind(1, version);
    std::vector<std::string> ids;
    while (stmt.step())
        ids.push_back(stmt.columnText(0));
    return ids;
}

// One entry per row of kKeyNameQuery for the device; a device with no bus-1 registers gives an
// empty vector.
std::vector<std::string> keyNames(platform::SqliteDb& db, const std::string& device) {
    auto stmt = db.prepare(kKeyNameQuery);
    stmt.bind(1, device);
    std::vector<std::string> names;
    while (stmt.step())
        names.push_back(stmt.columnText(0));
    return names;
}

// One row of kRegisterQuery: cast is Datentypen.ID, address is Adresse, orderId is OrderID and
// count is Quantity.
struct RegisterAnswer {
    std::string keyName;
    int cast = 0, address = 0, orderId = 0, count = 0;
    bool compareRelevant = false, readOnly = false;
};

// Collects every row the register query gives for one device and key name. The tests expect
// exactly one row; zero or several rows show a broken mapping.
std::vector<RegisterAnswer> registerRows(platform::SqliteDb& db, const std::string& device,
                                         const std::string& key) {
    auto stmt = db.prepare(kRegisterQuery);
    stmt.bind(1, device).bind(2, key);
    std::vector<RegisterAnswer> rows;
    while (stmt.step()) {
        // Columns 1 to 4 are narrowed to int, and columns 5 and 6 become true for any nonzero
        // value. For example, CompareRelevant stored as 2 reads as true.
        rows.push_back({stmt.columnText(0), static_cast<int>(stmt.columnInt(1)),
                        static_cast<int>(stmt.columnInt(2)), static_cast<int>(stmt.columnInt(3)),
                        static_cast<int>(stmt.columnInt(4)), stmt.columnInt(5) != 0, stmt.columnInt(6) != 0});
    }
    return rows;
}

// Turns the violations into one describe() line each, so a failure message shows every fault at
// once; no violations give an empty string.
std::string describeAll(const std::vector<RuleViolation>& violations) {
    std::string text;
    for (const RuleViolation& v : violations)
        text += testsupport::describe(v) + "\n";
    return text;
}

// Each test reads the delivered database directly. The ASSERT in SetUp ends the test before open
// is reached when the file is absent, and the message prints the path it looked for.
class DeviceDb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(builtDatabase())) << builtDatabase();
        db_.open(builtDatabase(), true);
    }
    platform::SqliteDb db_;
};

// Each delivered version must map to exactly one device, whose ID is the version's first
// character: "4.4.12" gives {"4"}. A version absent from Firmware, such as "4.3.00", must give no
// device at all.
TEST_F(DeviceDb, TheFirmwareQueryMapsEachVersionToItsGenerationDigit) {
    for (const std::string& version : testsupport::deliveredVersions())
        EXPECT_EQ(firmwareDevices(db_, version), std::vector<std::string>{version.substr(0, 1)}) << version;
    EXPECT_TRUE(firmwareDevices(db_, "4.3.00").empty());
    // A quote in the version text is only a character of the value, never SQL.
    EXPECT_TRUE(firmwareDevices(db_, "4.4.12' OR '1'='1").empty());
}

// For devices 3 to 6, SoftwareVersion must be one register at address 33 with cast 3, order id 18
// and count 1. The ASSERT stops the test at the first device without exactly one row, so the
// checks on rows[0] never read past the end.
TEST_F(DeviceDb, TheSoftwareVersionIsTheWordAtRegister33OnEveryFirstSeriesGeneration) {
    for (const std::string device : {"3", "4", "5", "6"}) {
        auto rows = registerRows(db_, device, "SoftwareVersion");
        ASSERT_EQ(rows.size(), 1u) << device;
        EXPECT_EQ(rows[0].cast, 3);
        EXPECT_EQ(rows[0].address, 33);
        EXPECT_EQ(rows[0].orderId, 18);
        EXPECT_EQ(rows[0].count, 1);
    }
}

// at(0) throws if a version maps to no device. Each key name must give one row carrying that same
// name, and the set of order ids must be as large as the name list, so two names sharing an order
// id fail the last check.
TEST_F(DeviceDb, EveryListedKeyNameAnswersTheRegisterQueryWithExactlyItsOwnRow) {
    for (const std::string& version : testsupport::deliveredVersions()) {
        std::string device = firmwareDevices(db_, version).at(0);
        auto names = keyNames(db_, device);
        ASSERT_FALSE(names.empty()) << version;
        std::set<int> ids;
        for (const std::string& name : names) {
            auto rows = registerRows(db_, device, name);
            ASSERT_EQ(rows.size(), 1u) << version << " " << name;
            EXPECT_EQ(rows[0].keyName, name);
            ids.insert(rows[0].orderId);
        }
        EXPECT_EQ(ids.size(), names.size()) << version;
    }
}

// checkDeviceDb gathers the violations of every version, and the message lists all of them, not
// just the first.
TEST_F(DeviceDb, EveryVersionKeepsEveryRule) {
    auto violations = testsupport::checkDeviceDb(db_);
    EXPECT_TRUE(violations.empty()) << describeAll(violations);
}

// Every gen-4 register (4.4.12) must still exist in 5.4.15 and 6.0.10 under the same order id,
// with the same address and key name. Extra rows in the later versions are allowed. find_if takes
// the first row with that order id.
TEST_F(DeviceDb, LaterGenerationsAddRegistersAndMoveNone) {
    auto gen4 = testsupport::loadDeviceDbRows(db_, "4.4.12");
    for (const std::string version : {"5.4.15", "6.0.10"}) {
        auto later = testsupport::loadDeviceDbRows(db_, version);
        for (const auto& row : gen4) {
            auto same = std::find_if(later.begin(), later.end(),
                                     [&](const auto& r) { return r.orderId == row.orderId; });
            ASSERT_NE(same, later.end()) << version << " lacks " << row.orderId;
            EXPECT_EQ(same->address, row.address) << version << " moves " << row.orderId;
            EXPECT_EQ(same->keyName, row.keyName);
        }
    }
}

// The start value for order id 18 must be stored as the decimal text of the word, so 0x044C is
// expected as "1100". The second query then reports each start value whose order id has no
// register for the version's device; its inner join on Firmware skips start values of versions
// that are not in Firmware.
TEST_F(DeviceDb, SimulatorStartValuesNameOnlyMappedIdsAndCarryTheVersionWord) {
    struct Case {
        std::string version;
        int word;
    };
    for (const Case& c :
         {Case{"3.1.09", 0x0319}, Case{"4.4.12", 0x044C}, Case{"5.4.15", 0x054F}, Case{"6.0.10", 0x060A}}) {
        // Binds the version and order id 18, the SoftwareVersion order id checked above; step()
        // must find a row for each case.
        auto stmt = db_.prepare("SELECT Value FROM SimStartValues WHERE Firmware = ? AND OrderID = ?");
        stmt.bind(1, c.version).bind(2, 18);
        ASSERT_TRUE(stmt.step()) << c.version;
        EXPECT_EQ(stmt.columnText(0), std::to_string(c.word)) << c.version;
    }
    auto stray = db_.prepare("SELECT SimStartValues.Firmware, SimStartValues.OrderID FROM SimStartValues "
                             "JOIN Firmware ON Firmware.Firmware = SimStartValues.Firmware "
                             "WHERE NOT EXISTS (SELECT 1 FROM RegUsedByDev JOIN Register "
                             "ON Register.ID = RegUsedByDev.FK_Register "
                             "WHERE RegUsedByDev.FK_Device = Firmware.FK_Mappedby "
                             "AND Register.OrderID = SimStartValues.OrderID)");
    while (stray.step())
        ADD_FAILURE() << "start value for an unmapped id: " << stray.columnText(0) << " "
                      << stray.columnInt(1);
}

// The lookup table reads its info word (54) as an unsigned 16-bit number and the measuring-range page
// the unit factor (64) as a number; a simulated instrument holding other text there made every
// preview and that page report a conversion error.
TEST_F(DeviceDb, SimulatorStartValuesReadAsNumbersAreNumbers) {
    // A value passes only with one to five digits and a value of at most 65535: "70000" has the
    // right digits but fails the range, and "" or "-1" fail the digit test. stoi runs only after
    // the digit test passes, so it cannot throw here. The rows > 0 check makes an empty match fail
    // instead of passing silently.
    auto stmt = db_.prepare("SELECT Firmware, OrderID, Value FROM SimStartValues WHERE OrderID IN (54, 64)");
    int rows = 0;
    while (stmt.step()) {
        ++rows;
        const std::string value = stmt.columnText(2);
        const bool digits =
            !value.empty() && value.size() <= 5 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        EXPECT_TRUE(digits && std::stoi(value) <= 65535)
            << stmt.columnText(0) << " id " << stmt.columnInt(1) << ": '" << value << "'";
    }
    EXPECT_GT(rows, 0);
}

// A copy of the built database with one change, to show that the checker catches that fault.
struct BrokenCopy {
    // Becomes the test-name suffix through the INSTANTIATE name generator, so it may hold only
    // characters gtest accepts in names.
    const char* name;
    // Text used in failure messages and by PrintTo.
    const char* what;
    // SQL script run on the copy. It must change the copy so that the expected violation appears.
    const char* change;
    // Version, order id and rule that checkDeviceDb must report for this change.
    RuleViolation expected;
};

// The gen-4 register of an order id (generations 4 to 6 share it).
#define GEN4_REGISTER(id)                                                                                    \
    "(SELECT Register.ID FROM Register JOIN RegUsedByDev ON RegUsedByDev.FK_Register = Register.ID "         \
    "WHERE RegUsedByDev.FK_Device = 4 AND Register.OrderID = " #id ")"

// In SecondRegisterAt33, each last_insert_rowid() reads the row the statement before it inserted:
// first the new Keynames row, then the new Register row. GEN4_REGISTER stringizes its argument
// into the subquery, and Overlap sets order 23's address to one past order 22's.
const BrokenCopy kBrokenCopies[] = {
    {"SecondRegisterAt33",
     "a second register at 33",
     "INSERT INTO Keynames (Keyname) VALUES ('Intruder');"
     "INSERT INTO Register (FK_Keyname, FK_Datentyp, FK_Bus, Adresse, OrderID, Quantity, CompareRelevant, "
     "ReadOnly)"
     " VALUES (last_insert_rowid(), 3, 1, 33, 700, 1, 1, 0);"
     "INSERT INTO RegUsedByDev VALUES (4, last_insert_rowid());",
     {"4.4.12", 700, "version word at 33"}},
    {"FunctionCode6IdWithTwoRegisters",
     "a function-code-6 id with two registers",
     "UPDATE Register SET FK_Datentyp = 4, Quantity = 2 WHERE ID = " GEN4_REGISTER(42) ";",
     {"4.4.12", 42, "single integer register"}},
    {"Overlap",
     "an overlap",
     "UPDATE Register SET Adresse = (SELECT Adresse + 1 FROM Register WHERE ID = " GEN4_REGISTER(
         22) ")"
             " WHERE ID = " GEN4_REGISTER(23) ";",
     {"4.4.12", 23, "no overlap"}},
    {"PerTableNameOutsideTheClearingList",
     "a per-table key name outside the clearing list",
     "UPDATE Keynames SET Keyname = '#Einheit Ticks/SCCM' WHERE Keyname = 'Einheit Ticks/SCCM';",
     {"4.4.12", 30, "table prefix"}},
    {"RowOnBus2",
     "a row on bus 2",
     "UPDATE Register SET FK_Bus = 2 WHERE ID = " GEN4_REGISTER(19) ";",
     {"4.4.12", 19, "bus 1"}},
    {"SecondSeriesRowOnBus2",
     "a second-series row on bus 2",
     "UPDATE Register SET FK_Bus = 2 WHERE ID = (SELECT Register.ID FROM Register JOIN RegUsedByDev"
     " ON RegUsedByDev.FK_Register = Register.ID WHERE RegUsedByDev.FK_Device = 2 AND Register.OrderID = "
     "29);",
     {"2.05.5", 29, "bus 1"}},
    {"Generation3RegisterInTheSixthSlot",
     "a generation-3 register in the sixth slot",
     "UPDATE Register SET Adresse = (SELECT MIN(Register.Adresse) + 5 * 298 FROM Register"
     " JOIN RegUsedByDev ON RegUsedByDev.FK_Register = Register.ID"
     " JOIN Keynames ON Keynames.ID = Register.FK_Keyname"
     " WHERE RegUsedByDev.FK_Device = 3 AND Keynames.Keyname LIKE '#%'"
     " AND Keynames.Keyname NOT LIKE '##%')"
     " WHERE ID = (SELECT Register.ID FROM Register JOIN RegUsedByDev ON RegUsedByDev.FK_Register = "
     "Register.ID"
     " WHERE RegUsedByDev.FK_Device = 3 AND Register.OrderID = 213);",
     {"3.1.09", 213, "slot block"}},
    {"SecretInTheBackup",
     "a secret in the backup",
     "UPDATE Register SET CompareRelevant = 1 WHERE ID = " GEN4_REGISTER(86) ";",
     {"4.4.12", 86, "not compare-relevant"}},
};

#undef GEN4_REGISTER

// Each parameterised test gets its own copy of the database in the temp folder. The process id and
// an atomic counter keep the names distinct across processes and across SetUp calls, and
// overwrite_existing replaces a leftover with the same name. TearDown removes the file with an
// error_code, so a missing file does not throw.
class BrokenDeviceDb : public ::testing::TestWithParam<BrokenCopy> {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        copy_ = fs::temp_directory_path() / ("DeviceDB-broken-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(serial++) + ".sqlite");
        fs::copy_file(builtDatabase(), copy_, fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(copy_, ec);
    }
    fs::path copy_;
};

// Opens the copy writable and applies the change before checking. The expected violation only has
// to be among those found; other violations the change causes do not fail the test.
TEST_P(BrokenDeviceDb, TheCheckerNamesVersionIdAndRule) {
    const BrokenCopy& c = GetParam();
    platform::SqliteDb db;
    db.open(copy_, false);
    db.execScript(c.change);
    auto violations = testsupport::checkDeviceDb(db);
    EXPECT_NE(std::find(violations.begin(), violations.end(), c.expected), violations.end())
        << c.what << ": expected " << testsupport::describe(c.expected) << ", found:\n"
        << describeAll(violations);
}

// Lets gtest print a parameter by its what text instead of dumping the struct.
void PrintTo(const BrokenCopy& c, std::ostream* os) {
    *os << c.what;
}

// Each instance is named by the name field, for example
// OneRuleBrokenEach/BrokenDeviceDb.TheCheckerNamesVersionIdAndRule/Overlap.
INSTANTIATE_TEST_SUITE_P(OneRuleBrokenEach, BrokenDeviceDb, ::testing::ValuesIn(kBrokenCopies),
                         [](const ::testing::TestParamInfo<BrokenCopy>& info) { return info.param.name; });

} // namespace

} // namespace devices_DeviceDb_test
