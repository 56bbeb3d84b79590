/*
 * Looks up a device's Modbus registers in the SQLite device database and collects each register
 * found into the text of an XML register file, which it then writes below the executable's folder.
 * getKeyNames turns a firmware version into a device id and returns that device's key names in
 * register order. Each getRegisterSetModbus call then reads one register by key name, counts it
 * and appends its block. The first block also writes the header. writeRegisterFile adds the
 * closing tag and writes the file only when at least one register was found. getKeyNames closes
 * the connection on every exit from its queries; getRegisterSetModbus leaves it open.
 */
#include "devices/CDeviceDB.h"

#include "foundation/CExceptions.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "shell/SProjectManager.h"

#include <system_error>

namespace {

namespace fs = std::filesystem;

// Resolved against the project's current folder, while the register file is resolved against the
// executable's folder.
const char* const kDatabaseName = "Resources/DeviceDB.sqlite";

constexpr const char* kFirmwareQuery = "SELECT Devices.ID FROM Devices, Firmware "
                                       "WHERE Firmware.Firmware = ? AND Devices.ID = FK_Mappedby";
// Ordered by the link rows: the position of a key name becomes its register number in the file.
constexpr const char* kKeyNameQuery = "SELECT Keyname FROM Keynames, Register, RegUsedByDev "
                                      "WHERE FK_Bus = 1 "
                                      "AND RegUsedByDev.FK_Device = ? AND FK_Register = Register.ID "
                                      "AND FK_Keyname  = Keynames.ID "
                                      "ORDER BY RegUsedByDev.FK_Register";
constexpr const char* kRegisterQuery =
    "SELECT Keyname, Datentypen.ID, Adresse, OrderID, Quantity, CompareRelevant, ReadOnly "
    "FROM Register, RegUsedByDev, Keynames, Datentypen "
    "WHERE RegUsedByDev.FK_Device = ? "
    "AND FK_Bus      = 1 "
    "AND Keyname     = ? "
    "AND FK_Keyname  = Keynames.ID "
    "AND FK_Datentyp = Datentypen.ID "
    "AND FK_Register = Register.ID ";

const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The statement as the box shows it, the bound values in their places; it is never run in this form.
std::string displayStatement(const char* sql, const std::vector<std::string>& values) {
    // Each '?' takes the next value in quotes; a '?' with no value left stays as it is. For
    // example, "ID = ? AND Keyname = ?" with {"4", "Flow"} becomes "ID = '4' AND Keyname =
    // 'Flow'".
    std::string shown;
    std::size_t next = 0;
    for (const char* p = sql; *p; ++p) {
        if (*p == '?' && next < values.size())
            shown += "'" + values[next++] + "'";
        else
            shown += *p;
    }
    return shown;
}

// Only &, < and > are escaped, which is enough for element text; the result is used only between
// tags.
std::string xmlText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xmlText(text) + "</" + name + ">\n";
}

// Booleans appear in the register file as these two words, not as 1 or 0.
std::string wahrFalsch(bool value) {
    return value ? "Wahr" : "Falsch";
}

} // namespace

CDeviceDB::CDeviceDB() = default;

CDeviceDB::~CDeviceDB() {
    close();
}

fs::path CDeviceDB::databasePath() {
    return fs::path(SProjectManager::GetInstance()->GetGuiState()->getCurrentFolder()) / kDatabaseName;
}

std::string CDeviceDB::registerFileName(const std::string& version) {
    return "Resources/DevicesConfig/Devices" + version + ".xml";
}

fs::path CDeviceDB::registerFilePath(const std::string& version) {
    return platform::executableFolder() / registerFileName(version);
}

bool CDeviceDB::isConnected() {
    // Once true, the flag skips connect entirely. Any failure of connect, including its own
    // exception that names the full path, is replaced by one with texts 482 and 483 that names
    // only the relative database name.
    if (!connected_) {
        try {
            connected_ = connect();
        } catch (...) {
            throw CExceptions(GetText(482) + " " + kDatabaseName + " " + GetText(483), "CDeviceDB",
                              "deviceDB", __LINE__, 0);
        }
    }
    return connected_;
}

bool CDeviceDB::connect() {
    if (!connection_.isOpen()) {
        const fs::path path = databasePath();
        try {
            connection_.open(path, true);
        } catch (const std::exception&) {
            // An open failure becomes an exception with texts 484 and 485 that names the full
            // path.
            throw CExceptions(GetText(484) + " " + path.string() + " " + GetText(485), "CDeviceDB",
                              "deviceDB", __LINE__, 0);
        }
        connected_ = true;
    }
    return connection_.isOpen();
}

void CDeviceDB::close() {
    connection_.close();
    connected_ = false;
}

std::string CDeviceDB::getKeyNames(const std::string& version, std::vector<std::string>& list) {
    connect();
    std::string deviceId;
    try {
        auto firmware = connection_.prepare(kFirmwareQuery);
        firmware.bind(1, version);
        // When several firmware rows match, the id of the last one is kept.
        while (firmware.step())
            deviceId = firmware.columnText(0);
        // A firmware the database does not list is served by its generation's map.
        if (const auto dot = version.find('.'); deviceId.empty() && dot != std::string::npos)
            deviceId = version.substr(0, dot);
        // An empty id is left only when the lookup found nothing and the version has no dot, or
        // starts with one. For example, ".5" cuts to "" and throws, while "4.12" cuts to "4".
        if (deviceId.empty())
            throw CExceptions("CDeviceDB::getKeyNames: no device for firmware \"" + version + "\"",
                              "CDeviceDB", "deviceDB", __LINE__, 0);
        auto keys = connection_.prepare(kKeyNameQuery);
        keys.bind(1, deviceId);
        // The list is cleared only after an id was found, so a failed lookup leaves the caller's
        // list unchanged.
        list.clear();
        while (keys.step())
            list.push_back(keys.columnText(0));
    } catch (const platform::SqliteError& e) {
        // Closing before rethrowing makes the next call open the database afresh.
        close();
        throw CExceptions(std::string("CDeviceDB::getKeyNames: ") + e.what(), "CDeviceDB", "deviceDB",
                          __LINE__, 0);
    } catch (...) {
        close();
        throw;
    }
    close();
    return deviceId;
}

bool CDeviceDB::getRegisterSetModbus(const std::string& keyName, const std::string& deviceId,
                                     TRegisterSetMb& record, const std::string& version) {
    connect();
    try {
        auto query = connection_.prepare(kRegisterQuery);
        query.bind(1, deviceId).bind(2, keyName);
        // A missing register shows the statement with its values in a box and returns false. The
        // record is left untouched and nothing is counted.
        if (!query.step()) {
            Screen().messageBox(keyName + " not found in DB    " +
                                    displayStatement(kRegisterQuery, {deviceId, keyName}),
                                "CDeviceDB::getRegisterSetModbus", MsgButtons::Ok, MsgIcon::None);
            return false;
        }
        // Columns are read by their position in kRegisterQuery's select list; the integers are
        // cast without range checks.
        record.registerName = query.columnText(0);
        record.castType = static_cast<enumCastType>(query.columnInt(1));
        record.registerAddress = static_cast<std::uint16_t>(query.columnInt(2));
        record.orderId = static_cast<enumOrderID>(query.columnInt(3));
        record.registerCount = static_cast<std::uint16_t>(query.columnInt(4));
        record.compareRelevant = query.columnInt(5) != 0;
        record.readOnly = query.columnInt(6) != 0;
    } catch (const platform::SqliteError& e) {
        throw CExceptions(std::string("CDeviceDB::getRegisterSetModbus: ") + e.what(), "CDeviceDB",
                          "deviceDB", __LINE__, 0);
    }
    // The counter is raised before appendBlock, so the first block gets register number 1. The
    // version is overwritten on every call: the header carries the first call's version, while
    // writeRegisterFile takes the latest for the closing tag and the file name.
    ++registerCounter_;
    firmwareVersion_ = version;
    appendBlock(record);
    return true;
}

void CDeviceDB::appendBlock(const TRegisterSetMb& record) {
    // The header is written once per object, on the first block.
    if (!headerWritten_) {
        registerText_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
        registerText_ +=
            "<DEVICE_KIND_FIRMWARE__" + firmwareVersion_ + " xmlns:xsi=\"" + kXsiNamespace + "\">\n";
        headerWritten_ = true;
    }
    registerText_ += "<ID REGISTER_NUMBER=\"" + std::to_string(registerCounter_) + "\">\n";
    registerText_ += element("REGISTER_NAME", record.registerName);
    registerText_ += element("ORDER_ID", std::to_string(record.orderId));
    registerText_ += element("REGISTER_ADDRESS", std::to_string(record.registerAddress));
    registerText_ += element("REG_QUANTITY", std::to_string(record.registerCount));
    registerText_ += element("CAST_TYPE", std::to_string(record.castType));
    registerText_ += element("COMPARE_RELEVANT", wahrFalsch(record.compareRelevant));
    registerText_ += element("READ_ONLY", wahrFalsch(record.readOnly));
    registerText_ += "</ID>\n\r\n";
}

std::map<enumCastType, TCastSetMb> CDeviceDB::getCastTypes() {
    return CastTypeTable();
}

void CDeviceDB::writeRegisterFile() {
    // When no register was found, no file is written and no error is raised.
    if (registerCounter_ == 0)
        return;
    const fs::path path = registerFilePath(firmwareVersion_);
    const std::string text = registerText_ + "</DEVICE_KIND_FIRMWARE__" + firmwareVersion_ + ">\n\r\n";
    std::error_code ec;
    // A failure to create the directory is only checked together with the file's own results. Any
    // of these failures throws with the path.
    fs::create_directories(path.parent_path(), ec);
    platform::ReplacementFile file(path);
    if (ec || !file.isOpen() || !file.write(text) || !file.commit())
        throw CExceptions("CDeviceDB: cannot write the register file " + path.string(), "CDeviceDB",
                          "deviceDB", __LINE__, 0);
}
