/*
 * Checks one firmware version's register rows against fixed rules and reports each broken rule
 * with its version and order id. MapChecker indexes the rows by order id, then run applies the
 * rules in turn: row shapes, uniqueness, overlaps and flags for every version, plus further rules
 * chosen by the generation taken from the version's first digit. Each rule either skips an absent
 * id (check) or also fails it (require), and every failure goes through fail, which drops repeats.
 * loadDeviceDbRows reads the rows ordered by address, which the overlap rule relies on, and
 * checkDeviceDb runs the checker once per delivered version.
 */
#include "support/DeviceDbRules.h"

#include "drivers/DriverIdSets.h"
#include "platform/SqliteDb.h"

#include <algorithm>
#include <map>
#include <set>

namespace testsupport {
namespace {

// Registers per cast type. The production table belongs to the device model; the checker keeps its
// own copy so that a fault in one is not mirrored in the other.
const std::map<int, int> kCastCounts{{1, 2},   {2, 1},   {3, 1},   {4, 2},   {5, 2},   {6, 1},
                                     {7, 256}, {8, 4},   {9, 8},   {10, 16}, {11, 25}, {12, 7},
                                     {13, 15}, {14, 10}, {15, 14}, {16, 20}, {17, 35}, {18, 258}};

// Row 18 must sit at this address, and no other row may cover it; see checkVersionWord.
constexpr int kVersionWordAddress = 33;
// With the first slot row at address 1000, slot rows must end by 1298, and other rows must keep
// clear of addresses 1000 to 2787 (1000 + 6 * 298 - 1).
constexpr int kSlotSize = 298;
constexpr int kSlotsAddressed = 6; // five slots, and the sixth that a table count of five reaches

// Inclusive at both ends: range(79, 82) holds 79, 80, 81 and 82; a first above last gives an empty
// set.
std::set<int> range(int first, int last) {
    std::set<int> ids;
    for (int id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

std::set<int> unite(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

bool isInteger16(int cast) {
    return cast == 2 || cast == 3 || cast == 6;
}
bool isFourByte(int cast) {
    return cast == 1 || cast == 4 || cast == 5;
}

// The double prefix is tested first because a "##" name also starts with "#": "##x" gives "##",
// "#x" gives "#", and "x" gives the empty string.
std::string prefixOf(const std::string& name) {
    if (name.rfind("##", 0) == 0)
        return "##";
    if (name.rfind("#", 0) == 0)
        return "#";
    return "";
}

class MapChecker {
public:
    // The generation is the version's first character read as a digit, so "4.4.12" gives 4 and an
    // empty version gives 0. The checker keeps a reference to rows and pointers into it, so the
    // vector must outlive the checker.
    MapChecker(const std::string& version, const std::vector<DeviceDbRow>& rows)
        : version_(version), rows_(rows), generation_(version.empty() ? 0 : version[0] - '0') {
        for (const DeviceDbRow& row : rows_)
            byId_.emplace(row.orderId, &row);
    }

    std::vector<RuleViolation> run() {
        // No rows means the version is not in the database; it is reported once with id 0, and no
        // other rule runs.
        if (rows_.empty()) {
            fail(0, "firmware listed");
            return violations_;
        }
        checkRowShapes();
        checkUniqueness();
        checkOverlaps();
        checkFunctionCode6();
        check(17, "cast 4 count 2", [](const DeviceDbRow& r) { return r.cast == 4 && r.count == 2; });
        check(86, "cast 4 count 2", [](const DeviceDbRow& r) { return r.cast == 4 && r.count == 2; });
        check(504, "multi-sample record", [](const DeviceDbRow& r) { return r.cast == 16 && r.count == 20; });
        for (int id : {79, 80, 81, 82, 196, 197, 198, 199})
            check(id, "PID value", [](const DeviceDbRow& r) { return r.cast == 6 && r.count == 1; });
        checkFlags();
        checkSampleNames();
        if (generation_ >= 3) {
            checkVersionWord();
            checkLiveRecord();
            check(58, "table count",
                  [](const DeviceDbRow& r) { return prefixOf(r.keyName).empty() && r.compareRelevant; });
        }
        if (generation_ >= 4)
            checkGenerations4To6();
        if (generation_ == 3)
            checkGeneration3Slots();
        return violations_;
    }

private:
    // A violation equal in version, id and rule to one already held is dropped, so a rule broken
    // twice for one id is listed once.
    void fail(int id, const std::string& rule) {
        RuleViolation v{version_, id, rule};
        if (std::find(violations_.begin(), violations_.end(), v) == violations_.end())
            violations_.push_back(v);
    }

    // The index is a multimap, so for a duplicated id this returns one of its rows;
    // checkUniqueness reports the duplicates themselves.
    const DeviceDbRow* find(int id) const {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    // A rule on an id that the version may lack: checked where the id is mapped.
    template <typename Pred> void check(int id, const std::string& rule, Pred pred) {
        if (const DeviceDbRow* row = find(id); row && !pred(*row))
            fail(id, rule);
    }

    // Unlike check, an id missing from the map is itself a violation of the rule.
    template <typename Pred> void require(int id, const std::string& rule, Pred pred) {
        const DeviceDbRow* row = find(id);
        if (!row || !pred(*row))
            fail(id, rule);
    }

    // Every row must be on bus 1 and have exactly the register count listed for its cast; a cast
    // the table lacks fails too.
    void checkRowShapes() {
        for (const DeviceDbRow& row : rows_) {
            if (row.bus != 1)
                fail(row.orderId, "bus 1");
            auto cast = kCastCounts.find(row.cast);
            if (cast == kCastCounts.end() || cast->second != row.count)
                fail(row.orderId, "count of the cast");
        }
    }

    void checkUniqueness() {
        std::map<int, int> ids;
        std::map<std::string, int> names;
        for (const DeviceDbRow& row : rows_) {
            // Reported only at the second occurrence, on that row's id, so three rows with one id
            // give a single violation.
            if (++ids[row.orderId] == 2)
                fail(row.orderId, "one register per id");
            if (++names[row.keyName] == 2)
                fail(row.orderId, "one register per key name");
        }
    }

    // Rows come ordered by address; a row that starts inside an earlier one is the overlapping one.
    void checkOverlaps() {
        // Holds one past the highest register any earlier row reaches: after a row at 10 with
        // count 2 it is 12, so a following row starting at 11 fails.
        int end = -1;
        for (const DeviceDbRow& row : rows_) {
            if (row.address < end)
                fail(row.orderId, "no overlap");
            end = std::max(end, row.address + row.count);
        }
    }

    void checkFunctionCode6() {
        // Written with function code 6 by setValue, writeValue or softReset: one integer register.
        std::set<int> ids{16, 33, 36,  37,  38,  42,  44,  47,  48,  52, 78,
                          88, 94, 119, 120, 121, 123, 124, 601, 608, 617};
        // Ids from the driver set and the fixed list merge here; an id in both is checked once.
        ids.insert(drivers::kSingleRegisterWrites.begin(), drivers::kSingleRegisterWrites.end());
        for (int id : ids)
            check(id, "single integer register",
                  [](const DeviceDbRow& r) { return isInteger16(r.cast) && r.count == 1; });
        // From generation 4 on, id 158 must be cast 6 exactly, which is narrower than the general
        // integer rule.
        if (generation_ >= 4)
            check(158, "single integer register",
                  [](const DeviceDbRow& r) { return r.cast == 6 && r.count == 1; });
        if (version_ == "3.1.09")
            check(45, "single integer register",
                  [](const DeviceDbRow& r) { return r.cast == 3 && r.count == 1; });
    }

    void checkFlags() {
        const std::set<int> commandsAndSecrets{38, 86, 94, 201, 202, 203, 204};
        std::set<int> selectors{52, 78, 195};
        if (generation_ == 3)
            selectors.insert(88);
        const std::set<int> live{20,  22,  26,  36,  37,  46,  58,  91,  92, 155,
                                 166, 167, 168, 169, 170, 171, 184, 503, 504};
        // Ids in both sets, the commands and secrets and the selectors, must be read-only and not
        // compare-relevant; the live ids need only be read-only, and ids 503 to 505 only not
        // compare-relevant.
        const std::set<int> readOnly =
            unite(unite(unite(range(16, 19), live), commandsAndSecrets), selectors);
        const std::set<int> notCompared = unite(unite(commandsAndSecrets, selectors), range(503, 505));
        for (int id : readOnly)
            check(id, "read-only", [](const DeviceDbRow& r) { return r.readOnly; });
        for (int id : notCompared)
            check(id, "not compare-relevant", [](const DeviceDbRow& r) { return !r.compareRelevant; });
    }

    // The register tool hides key names by substring: the sample records must be hidden, the
    // second-series curve tables are hidden by their names, and no other name may carry those.
    void checkSampleNames() {
        for (const DeviceDbRow& row : rows_) {
            bool isSampleRecord = row.orderId >= 503 && row.orderId <= 505;
            if (isSampleRecord && row.keyName.find("Sample") == std::string::npos)
                fail(row.orderId, "hidden names");
            // Both directions fail: a row with the lookup name that is not one of ids 229 to 236
            // in generation 2, and one of those ids in generation 2 without the name.
            bool hiddenTable = row.keyName.find("Trelvan_Lookup_") != std::string::npos;
            bool isSecondSeriesTable = generation_ == 2 && row.orderId >= 229 && row.orderId <= 236;
            if (hiddenTable != isSecondSeriesTable)
                fail(row.orderId, "hidden names");
        }
    }

    void checkVersionWord() {
        require(18, "version word at 33", [](const DeviceDbRow& r) {
            return r.address == kVersionWordAddress && r.cast == 3 && r.count == 1;
        });
        // Any other row whose span includes 33 fails; for example, a row at 32 with count 2 covers
        // 32 and 33.
        for (const DeviceDbRow& row : rows_)
            if (row.orderId != 18 && row.address <= kVersionWordAddress &&
                kVersionWordAddress < row.address + row.count)
                fail(row.orderId, "version word at 33");
    }

    // Uses require, so each id must be present in the map, not only well shaped when it is
    // present.
    void checkLiveRecord() {
        require(503, "live record", [](const DeviceDbRow& r) { return r.cast == 13 && r.count == 15; });
        for (int id : {20, 22, 25, 26, 91, 92})
            require(id, "live record",
                    [](const DeviceDbRow& r) { return isFourByte(r.cast) && r.count == 2; });
        for (int id : {36, 37, 39})
            require(id, "live record",
                    [](const DeviceDbRow& r) { return isInteger16(r.cast) && r.count == 1; });
    }

    void checkPrefixes(const std::set<int>& perTable, const std::set<int>& perPidSet) {
        for (const DeviceDbRow& row : rows_) {
            // A row in neither set must have no prefix; a row in both sets is expected to have "#"
            // because the table set is asked first.
            std::string expected = perTable.count(row.orderId)    ? "#"
                                   : perPidSet.count(row.orderId) ? "##"
                                                                  : "";
            if (prefixOf(row.keyName) != expected)
                fail(row.orderId, "table prefix");
        }
    }

    void checkGenerations4To6() {
        // The predicate accepts any row, so these lines only demand that each id the drivers
        // always read or write is mapped.
        for (int id : drivers::alwaysReadIds(generation_))
            require(id, "id present", [](const DeviceDbRow&) { return true; });
        for (int id : drivers::alwaysWrittenIds(generation_))
            require(id, "id present", [](const DeviceDbRow&) { return true; });
        for (int id : {55, 56, 57})
            require(id, "lookup table block",
                    [](const DeviceDbRow& r) { return r.cast == 7 && r.count == 256; });
        // The table ids must carry "#", ids 79 to 82 must carry "##", and every other row must
        // have no prefix.
        checkPrefixes(unite(unite(std::set<int>{21, 27, 28, 29, 34, 83, 84}, range(53, 57)), range(59, 77)),
                      range(79, 82));
    }

    void checkGeneration3Slots() {
        // The ids the generation-3 driver moves to the active slot, and the slot's flow table.
        const std::set<int> slotIds =
            unite(std::set<int>(drivers::kPerTableIdsGen3.begin(), drivers::kPerTableIdsGen3.end()), {96});
        checkPrefixes(slotIds, range(79, 82));
        require(96, "slot block", [](const DeviceDbRow& r) { return r.cast == 18 && r.count == 258; });
        // The slot starts at the lowest address of any slot row; with no slot row mapped, the
        // layout rules are skipped.
        int slot0 = -1;
        for (const DeviceDbRow& row : rows_)
            if (slotIds.count(row.orderId) && (slot0 < 0 || row.address < slot0))
                slot0 = row.address;
        if (slot0 < 0)
            return;
        for (const DeviceDbRow& row : rows_) {
            int end = row.address + row.count;
            if (slotIds.count(row.orderId)) {
                // A slot row must end within one slot size of slot0, and any other row that
                // touches the addressed slots fails.
                if (end > slot0 + kSlotSize)
                    fail(row.orderId, "slot block");
            } else if (row.address < slot0 + kSlotsAddressed * kSlotSize && end > slot0) {
                fail(row.orderId, "slot block");
            }
        }
    }

    std::string version_;
    const std::vector<DeviceDbRow>& rows_;
    int generation_;
    std::multimap<int, const DeviceDbRow*> byId_;
    std::vector<RuleViolation> violations_;
};

} // namespace

std::string describe(const RuleViolation& v) {
    return v.version + ", id " + std::to_string(v.id) + ", " + v.rule;
}

const std::vector<std::string>& deliveredVersions() {
    static const std::vector<std::string> versions{"2.05.5", "3.1.09", "4.4.12", "5.4.15", "6.0.10"};
    return versions;
}

// Returns an empty vector when the version is not listed; the order by address and then id is what
// checkOverlaps needs.
std::vector<DeviceDbRow> loadDeviceDbRows(platform::SqliteDb& db, const std::string& version) {
    auto stmt =
        db.prepare("SELECT Register.OrderID, Keynames.Keyname, Register.FK_Datentyp, Register.FK_Bus, "
                   "Register.Adresse, Register.Quantity, Register.CompareRelevant, Register.ReadOnly "
                   "FROM Firmware "
                   "JOIN RegUsedByDev ON RegUsedByDev.FK_Device = Firmware.FK_Mappedby "
                   "JOIN Register ON Register.ID = RegUsedByDev.FK_Register "
                   "JOIN Keynames ON Keynames.ID = Register.FK_Keyname "
                   "WHERE Firmware.Firmware = ? ORDER BY Register.Adresse, Register.OrderID");
    stmt.bind(1, version);
    std::vector<DeviceDbRow> rows;
    while (stmt.step()) {
        DeviceDbRow row;
        row.orderId = static_cast<int>(stmt.columnInt(0));
        row.keyName = stmt.columnText(1);
        row.cast = static_cast<int>(stmt.columnInt(2));
        row.bus = static_cast<int>(stmt.columnInt(3));
        row.address = static_cast<int>(stmt.columnInt(4));
        row.count = static_cast<int>(stmt.columnInt(5));
        row.compareRelevant = stmt.columnInt(6) != 0;
        row.readOnly = stmt.columnInt(7) != 0;
        rows.push_back(row);
    }
    return rows;
}

std::vector<RuleViolation> checkRegisterMap(const std::string& version,
                                            const std::vector<DeviceDbRow>& rows) {
    return MapChecker(version, rows).run();
}

std::vector<RuleViolation> checkDeviceDb(platform::SqliteDb& db) {
    std::vector<RuleViolation> all;
    for (const std::string& version : deliveredVersions()) {
        // The loaded vector is a temporary that lives until the end of this statement, which is
        // long enough for the checker's reference; the results keep the order of
        // deliveredVersions.
        auto found = checkRegisterMap(version, loadDeviceDbRows(db, version));
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

} // namespace testsupport
