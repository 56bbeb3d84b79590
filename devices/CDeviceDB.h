#pragma once
// The device database reader and register-file writer of one register-set load. The database
// (SQLite, read only, never created) lies below the program state's current folder; the register
// files below the executable's folder. Every value reaches the statements as a bound parameter.
//
// The register file is written by writeRegisterFile, the load's explicit last step, beside its
// target and renamed over it only when complete: the program never rewrites a register file, so a
// cut one would break that firmware version for good.

#include "devices/TCastSetMb.h"
#include "devices/TRegisterSetMb.h"
#include "platform/SqliteDb.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CDeviceDB {
public:
    CDeviceDB();
    // Closes the connection; writes nothing.
    virtual ~CDeviceDB();
    CDeviceDB(const CDeviceDB&) = delete;
    CDeviceDB& operator=(const CDeviceDB&) = delete;

    // Connects while not connected. Throws CExceptions (text 482, the database's name, text 483).
    bool isConnected();
    // Opens the database unless open; whether it is. Throws CExceptions (text 484, path, text 485).
    bool connect();
    void close();

    // Fills the list with the key names of the version's device, in a stable order (it numbers the
    // register file), and answers the device ID text: the firmware's device, else the version's text
    // before its first ".". Throws CExceptions when that is empty or a statement fails.
    std::string getKeyNames(const std::string& version, std::vector<std::string>& list);
    // Fills the record from the first row of the key name's register and adds its block to the
    // register file. A key name the database lacks shows a box, leaves the record alone and answers
    // false. Throws CExceptions when a statement fails.
    bool getRegisterSetModbus(const std::string& keyName, const std::string& deviceId, TRegisterSetMb& record,
                              const std::string& version);
    static std::map<enumCastType, TCastSetMb> getCastTypes();

    // Writes the register file of the registers fetched so far (nothing when none was). Throws
    // CExceptions when it cannot be written; no file, temporary or partial, is left then.
    void writeRegisterFile();

    // Current folder + "Resources/DeviceDB.sqlite".
    static std::filesystem::path databasePath();
    // Executable folder + "Resources/DevicesConfig/Devices" + version + ".xml".
    static std::filesystem::path registerFilePath(const std::string& version);
    // The file's relative name as boxes show it.
    static std::string registerFileName(const std::string& version);

private:
    void appendBlock(const TRegisterSetMb& record);

    platform::SqliteDb connection_;
    bool connected_ = false;
    // The register file's blocks so far, header first.
    std::string registerText_;
    int registerCounter_ = 0;
    std::string firmwareVersion_;
    bool headerWritten_ = false;
};
