// The register file (Resources/DevicesConfig/Devices<version>.xml beside the program), read by a
// register-set load whenever the file exists (CDeviceNew::loadRegisterSet). The database the load
// still asks for the key names is a one-register fixture below the working folder. A file that is
// no XML is a CExceptions.

#include "FuzzProgramFolder.h"

#include "foundation/CExceptions.h"
#include "platform/SqliteDb.h"
#include "shell/SProjectManager.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {
FuzzProgramFolder* folder = nullptr;
const char* const kVersion = "9.0.01";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static FuzzProgramFolder programFolder;
    static FakeMainWindowServices window;
    folder = &programFolder;
    const std::filesystem::path work = folder->folder() / "work";
    std::filesystem::create_directories(work / "Resources");
    platform::SqliteDb db;
    db.open(work / "Resources" / "DeviceDB.sqlite", false);
    db.execScript(R"(
        CREATE TABLE Devices (ID INTEGER PRIMARY KEY);
        CREATE TABLE Firmware (Firmware TEXT PRIMARY KEY, FK_Mappedby INTEGER);
        CREATE TABLE Keynames (ID INTEGER PRIMARY KEY, Keyname TEXT);
        CREATE TABLE Datentypen (ID INTEGER PRIMARY KEY);
        CREATE TABLE Register (ID INTEGER PRIMARY KEY, FK_Keyname INTEGER, FK_Datentyp INTEGER,
            FK_Bus INTEGER, Adresse INTEGER, OrderID INTEGER, Quantity INTEGER,
            CompareRelevant INTEGER, ReadOnly INTEGER);
        CREATE TABLE RegUsedByDev (FK_Device INTEGER, FK_Register INTEGER);
        INSERT INTO Devices VALUES (9);
        INSERT INTO Firmware VALUES ('9.0.01', 9);
        INSERT INTO Datentypen VALUES (3);
        INSERT INTO Keynames VALUES (1, 'SoftwareVersion');
        INSERT INTO Register VALUES (10, 1, 3, 1, 33, 18, 1, 0, 1);
        INSERT INTO RegUsedByDev VALUES (9, 10);
    )");
    db.close();
    // The load opens the database below the working folder, as the program does.
    std::filesystem::current_path(work);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    folder->writeBytes(std::filesystem::path("Resources/DevicesConfig") /
                           (std::string("Devices") + kVersion + ".xml"),
                       data, size);
    try {
        FakeDevice device;
        device.loadRegisterSet(kVersion);
        device.getRegisterSet();
    } catch (const CExceptions&) {
    }
    SProjectManager::DeleteInstance();
    return 0;
}
