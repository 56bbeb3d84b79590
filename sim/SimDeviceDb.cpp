/*
 * Runs the simulator's three queries against the device database, which the constructor opens with
 * the read-only flag set. Each method prepares its statement, binds the single parameter, steps
 * through the result rows and converts the columns to the simulator's own types.
 */
#include "sim/SimDeviceDb.h"

#include "platform/SqliteDb.h"

namespace sim {

SimDeviceDb::SimDeviceDb(const std::filesystem::path& file) : db_(std::make_unique<platform::SqliteDb>()) {
    db_->open(file, true);
}

SimDeviceDb::~SimDeviceDb() = default;

std::optional<int> SimDeviceDb::deviceOf(const std::string& firmware) {
    // Only the first matching row is used; when no row matches, the result is empty.
    auto stmt = db_->prepare("SELECT FK_Mappedby FROM Firmware WHERE Firmware = ?");
    stmt.bind(1, firmware);
    if (!stmt.step())
        return std::nullopt;
    return static_cast<int>(stmt.columnInt(0));
}

std::vector<SimRegister> SimDeviceDb::registers(int device) {
    // Only registers with FK_Bus 1 are taken, and the rows come sorted by address, so the vector
    // is in address order.
    auto stmt = db_->prepare("SELECT r.OrderID, k.Keyname, r.FK_Datentyp, r.Adresse, r.Quantity "
                             "FROM Register AS r "
                             "JOIN RegUsedByDev AS u ON u.FK_Register = r.ID "
                             "JOIN Keynames AS k ON k.ID = r.FK_Keyname "
                             "WHERE u.FK_Device = ? AND r.FK_Bus = 1 "
                             "ORDER BY r.Adresse");
    stmt.bind(1, device);
    std::vector<SimRegister> out;
    while (stmt.step()) {
        SimRegister r;
        r.orderId = static_cast<int>(stmt.columnInt(0));
        r.keyName = stmt.columnText(1);
        r.castType = static_cast<int>(stmt.columnInt(2));
        // The address and the quantity are narrowed to 16 bits, so a larger stored value wraps
        // modulo 65536.
        r.address = static_cast<std::uint16_t>(stmt.columnInt(3));
        r.count = static_cast<std::uint16_t>(stmt.columnInt(4));
        out.push_back(std::move(r));
    }
    return out;
}

std::map<int, std::string> SimDeviceDb::startValues(const std::string& firmware) {
    auto stmt = db_->prepare("SELECT OrderID, Value FROM SimStartValues WHERE Firmware = ?");
    stmt.bind(1, firmware);
    std::map<int, std::string> out;
    // A repeated order id keeps the value of the last row stepped.
    while (stmt.step())
        out[static_cast<int>(stmt.columnInt(0))] = stmt.columnText(1);
    return out;
}

} // namespace sim
