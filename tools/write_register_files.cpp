// write_register_files: run by the build beside the program, after Resources/DeviceDB.sqlite is made.
// Writes the register file Resources/DevicesConfig/Devices<version>.xml of every firmware version the
// database lists, with the program's own writer (CDeviceDB) and in the order the program fetches the
// registers when it finds no file, so that a first search shows no "register file not found" box for
// a delivered version. A test compares the files with what a register-set load writes.
//
// Works in the program's folder: the database below the working folder, the files below the
// executable's folder, as the program keeps them. Exit code 1 with the reason on stderr otherwise.

#include "devices/CDeviceDB.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/TextConversions.h"
#include "platform/IniFile.h"
#include "platform/SqliteDb.h"
#include "shell/SProjectManager.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// The program state and its folders come through the main window; nothing else of it is asked.
class ToolWindow : public IMainWindowServices {
public:
    platform::IniFile& settingsStore() override { return settings_; }
    std::string comPortText() const override { return ""; }
    int findComPort(const std::string&) const override { return -1; }
    void selectComPort(int) override {}
    void setComPortText(const std::string&) override {}
    bool isCommTimerEnabled() const override { return false; }
    void setCommTimerEnabled(bool) override {}
    void setDeviceGridRowCount(int) override {}
    void setDeviceGridCell(int, int, const std::string&) override {}
    void repaintDeviceGrid() override {}
    void SetStatusText(int, const std::string&) override {}
    void EnableSearchControls(bool) override {}
    void btnSearchEndClick() override {}
    bool CheckSerialNumberReadback(int, const std::string&, CDeviceNew*) override { return false; }
    void LoadDeviceGrid() override {}
    void SaveSettings() override {}
    std::string GetExternalReferenceFile() const override { return ""; }
    void SetExternalReferenceFile(const std::string&) override {}
    int SetCommState(int) override { return 0; }
    int GetCommState() const override { return 8; }
    std::string deviceGridCell(int, int) const override { return ""; }
    int deviceGridCurrentRow() const override { return 0; }
    void setDeviceGridCurrentRow(int) override {}
    void SetTabSheetVisible(int, bool) override {}
    bool isSerialMonitorChecked() const override { return false; }
    void setSerialMonitorChecked(bool) override {}
    TDocRefDeviceList* referenceDeviceList() override { return nullptr; }
    void ShowReferenceDeviceListWindow() override {}

private:
    platform::IniFile settings_;
};

std::vector<std::string> firmwareVersions() {
    platform::SqliteDb db;
    db.open(CDeviceDB::databasePath(), true);
    auto query = db.prepare("SELECT Firmware FROM Firmware ORDER BY Firmware");
    std::vector<std::string> versions;
    while (query.step())
        versions.push_back(query.columnText(0));
    return versions;
}

// The register-set load's database branch: every key name of the version, fetched by the device
// number its first digit names, then the file. A key the register query misses would leave the file
// short of a register, which the program would then never fetch: that fails the build instead.
void writeRegisterFile(const std::string& version) {
    CDeviceDB db;
    std::vector<std::string> keyNames;
    db.getKeyNames(version, keyNames);
    if (keyNames.empty())
        throw std::runtime_error("firmware " + version + " has no registers");
    const std::string deviceNumber = std::to_string(TextToInt(version.substr(0, 1)));
    TRegisterSetMb work{};
    for (const std::string& keyName : keyNames)
        if (!db.getRegisterSetModbus(keyName, deviceNumber, work, version))
            throw std::runtime_error("firmware " + version + ": register " + keyName + " not found");
    db.writeRegisterFile();
    std::printf("%s\n", CDeviceDB::registerFileName(version).c_str());
}

} // namespace

int main() {
    ToolWindow window;
    InstallMainWindow(&window);
    int exitCode = 0;
    try {
        const std::vector<std::string> versions = firmwareVersions();
        if (versions.empty())
            throw std::runtime_error("the device database lists no firmware");
        for (const std::string& version : versions)
            writeRegisterFile(version);
    } catch (const CExceptions& chain) {
        std::fprintf(stderr, "write_register_files: %s\n",
                     chain.empty() ? "" : chain.back().getMessage().c_str());
        exitCode = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_register_files: %s\n", e.what());
        exitCode = 1;
    }
    SProjectManager::DeleteInstance();
    InstallMainWindow(nullptr);
    return exitCode;
}
