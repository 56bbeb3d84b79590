// The device list: selection, removal with the settings sections it owns, the device grid, the stale
// check and the set-point reset over scripted drivers and a scripted main window.

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "platform/IniFile.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace devices_CDeviceContainer_test {

namespace {

class DeviceContainerTest : public ::testing::Test {
protected:
    DeviceContainerTest() {
        // The settings file lives in the test's own temporary folder, so sections written here
        // reach a file that sectionsOnDisk can read back.
        window.settings.setFileName(folder.folder() / "get-tarvo-5.INI");
        container = CDeviceContainer::getInstance();
    }
    // Tests that call deleteInstance themselves and then getInstance leave a new container behind,
    // which this deletes in turn.
    ~DeviceContainerTest() override { CDeviceContainer::deleteInstance(); }

    // Lists a scripted driver; the pointer stays valid while it is listed.
    ScriptedDevice* add(const std::string& name, int address, int type = 4) {
        auto device = std::make_unique<ScriptedDevice>(name, address, type);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        ScriptedDevice* raw = device.get();
        EXPECT_TRUE(container->appendDevice(name, address, type, std::move(device)));
        return raw;
    }
    void writeSection(const std::string& name) {
        // A section needs at least one key to exist, so DeviceType is written under "Device" plus
        // the name.
        window.settings.writeString("Device" + name, "DeviceType", "4");
    }
    // The sections as the file on disk holds them.
    std::vector<std::string> sectionsOnDisk() const {
        // Opening a fresh IniFile on the same path shows only what was flushed, not what the main
        // window's settings hold in memory.
        return platform::IniFile(window.settings.fileName()).sections();
    }

    TempProgramFolder folder;
    FakeScreenServices screen;
    FakeMainWindowServices window;
    CDeviceContainer* container = nullptr;
};

// The name "0" counts as no selection: the name is kept, but the device is null and the type is 0,
// even though "0" is listed.
TEST_F(DeviceContainerTest, ASelectionOfEmptyOrZeroAnswersNoneEvenWhenADeviceOfThatNameIsListed) {
    add("0", 5);
    container->setSelectedDevice("0");
    EXPECT_EQ(container->getSelectedDeviceName(), "0");
    EXPECT_EQ(container->getSelectedDevice(), nullptr);
    EXPECT_EQ(container->getSelectedDeviceType(), 0);

    container->setSelectedDevice("");
    EXPECT_EQ(container->getSelectedDevice(), nullptr);
}

// The selection is stored by name, so removing the device keeps the name while getSelectedDevice
// turns null.
TEST_F(DeviceContainerTest, TheSelectedNameOutlivesItsDeviceWhichThenAnswersNone) {
    add("1001", 3, 5);
    container->setSelectedDevice("1001");
    ASSERT_NE(container->getSelectedDevice(), nullptr);
    EXPECT_EQ(container->getSelectedDeviceType(), 5);

    EXPECT_TRUE(container->removeDevice("1001", true));
    EXPECT_EQ(container->getSelectedDeviceName(), "1001");
    EXPECT_EQ(container->getSelectedDevice(), nullptr);
}

// Selecting an unlisted name clears the name as well, unlike removing the selected device.
TEST_F(DeviceContainerTest, SelectingAnUnlistedNameClearsTheSelection) {
    add("1001", 3);
    container->setSelectedDevice("1001");
    container->setSelectedDevice("2002");
    EXPECT_EQ(container->getSelectedDeviceName(), "");
    EXPECT_EQ(container->getSelectedDevice(), nullptr);
}

TEST_F(DeviceContainerTest, RemovingAnUnknownNameIsFalseAndTouchesNoSection) {
    add("1001", 3);
    writeSection("2002");
    // The unknown name's section stays, so removal touches sections only for listed devices.
    EXPECT_FALSE(container->removeDevice("2002", true));
    EXPECT_EQ(container->getDeviceCount(), 1);
    EXPECT_TRUE(window.settings.sectionExists("Device2002"));
}

TEST_F(DeviceContainerTest, RemovingADeviceErasesItsSectionOnlyWhenAskedAndDestroysTheDriver) {
    bool destroyed = false;
    add("1001", 3)->onDestroy = [&] { destroyed = true; };
    add("2002", 4);
    writeSection("1001");
    writeSection("2002");

    EXPECT_TRUE(container->removeDevice("1001", true));
    EXPECT_TRUE(destroyed);
    // The file now holds only Device2002, so the erasure was written through to disk at once.
    EXPECT_EQ(sectionsOnDisk(), std::vector<std::string>{"Device2002"}) << "erased and flushed";

    // With false, removal leaves the section in place.
    EXPECT_TRUE(container->removeDevice("2002", false));
    EXPECT_TRUE(window.settings.sectionExists("Device2002"));
    EXPECT_EQ(container->getDeviceCount(), 0);
}

// Addresses 3, 0 and -1: only Device2002 (address 0) survives, along with the non-device Programm
// section.
TEST_F(DeviceContainerTest,
       DeleteAllDevicesErasesTheSectionsOfAddressesOtherThanZeroAndKeepsSelectionAndScan) {
    add("1001", 3);
    add("2002", 0);
    add("3003", -1, 2);
    for (const char* name : {"1001", "2002", "3003"})
        writeSection(name);
    window.settings.writeString("Programm", "ExternalReferenceFile", "ml_one.mcf");
    container->setSelectedDevice("2002");
    // A scan result whose entry has no driver; deleteAllDevices keeps the scan results apart from
    // the device list.
    container->appendScanResult(TDeviceListEntry{"4004", 9, 4, false, nullptr});

    EXPECT_TRUE(container->deleteAllDevices(true));

    EXPECT_EQ(container->getDeviceCount(), 0);
    EXPECT_EQ(sectionsOnDisk(), (std::vector<std::string>{"Device2002", "Programm"}));
    EXPECT_EQ(container->getSelectedDeviceName(), "2002");
    ASSERT_EQ(container->getScanResults().size(), 1u);
    EXPECT_EQ(container->getScanResults()[0].name, "4004");
}

TEST_F(DeviceContainerTest, DeletingTheInstanceDestroysTheDriversAndErasesNoSection) {
    int destroyed = 0;
    add("1001", 3)->onDestroy = [&] { ++destroyed; };
    add("2002", 4)->onDestroy = [&] { ++destroyed; };
    writeSection("1001");
    writeSection("2002");

    // Deleting the instance destroys both drivers, but, unlike removeDevice(…, true), it erases
    // neither section.
    CDeviceContainer::deleteInstance();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(window.settings.sectionExists("Device1001"));
    EXPECT_TRUE(window.settings.sectionExists("Device2002"));
    // getInstance after deleteInstance builds a new, empty container.
    EXPECT_EQ(CDeviceContainer::getInstance()->getDeviceCount(), 0) << "a new, empty container";
}

TEST_F(DeviceContainerTest, AnExternalDeviceWhoseDestructorSavesTheSettingsDoesNotDeadlockDeleteAll) {
    add("1001", 3);
    auto externDevice = std::make_unique<ScriptedDevice>("", 0, 7);
    bool savedFromDestructor = false;
    // As the external instrument's destructor does through the main window's SaveSettings.
    externDevice->onDestroy = [&] {
        CDeviceContainer::getInstance()->saveAllDevices();
        savedFromDestructor = CDeviceContainer::getInstance()->getDeviceCount() == 0;
    };
    container->setExternDevice(std::move(externDevice));
    ASSERT_TRUE(container->hasExternDevice());

    EXPECT_TRUE(container->deleteAllDevices(false));
    EXPECT_TRUE(savedFromDestructor);
    EXPECT_FALSE(container->hasExternDevice());
}

TEST_F(DeviceContainerTest, AddingRefusesAListedOrEmptyNameAndDestroysTheRefusedDriver) {
    add("1001", 3);
    // Both a duplicate name and an empty name are refused.
    for (const std::string name : {"1001", ""}) {
        bool destroyed = false;
        auto device = std::make_unique<ScriptedDevice>(name, 4, 4);
        device->onDestroy = [&] { destroyed = true; };
        // Ownership passed to appendDevice, so a refused driver is destroyed there rather than
        // returned.
        EXPECT_FALSE(container->appendDevice(name, 4, 4, std::move(device))) << "'" << name << "'";
        EXPECT_TRUE(destroyed);
    }
    EXPECT_EQ(container->getDeviceCount(), 1);
    // The first entry is unchanged by the refused adds: address 3, found set.
    const TDeviceListEntry entry = container->getDeviceList().at(0);
    EXPECT_EQ(entry.address, 3);
    EXPECT_TRUE(entry.found);
}

TEST_F(DeviceContainerTest, TheGridShowsEveryEntryOfAnAddressOtherThanZeroAndEndsWithAnEmptyRow) {
    container->refreshDeviceGrid();
    // An empty list still gets a title row and one empty row.
    EXPECT_EQ(window.gridRows, 2) << "title and one empty row";

    add("1001", -1, 2);
    add("2002", 0);
    add("3003", 17);
    // Of the three entries, address 0 is hidden and -1 shows as "AP", so the grid has title, two
    // device rows and one empty row, 4 in all.
    container->refreshDeviceGrid();

    EXPECT_EQ(window.gridRows, 4);
    const std::vector<std::vector<std::string>> rows = {
        {"on", "AP", "1001"},
        {"on", "17", "3003"},
        {"", "", ""},
    };
    // Rows are offset by one to skip the title row.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(window.gridCell(c, r + 1), rows[r][c]) << "column " << c << " row " << r + 1;
    EXPECT_GT(window.gridRepaints, 0);
}

TEST_F(DeviceContainerTest, StaleDevicesAreThoseThatReportAnotherSerialOrFailAndNeverAnAddressZeroEntry) {
    ScriptedDevice* zero = add("1000", 0);
    // The address-0 entry is never queried, so its wrong serial keeps it.
    zero->values[SerialNumber] = "9999"; // would be stale anywhere else
    add("1001", 3);                      // answers its own serial number
    add("1002", 4)->values[SerialNumber] = "5555";
    // A read that throws also makes the device stale.
    add("1003", 5)->hook = [](const std::string& call) {
        if (call == "get 17")
            throw 10000; // no answer on the line
    };
    for (const char* name : {"1000", "1001", "1002", "1003"})
        writeSection(name);

    container->removeStaleDevices();

    std::vector<std::string> names;
    for (const TDeviceListEntry& entry : container->getDeviceList())
        names.push_back(entry.name);
    // 1002 (wrong serial) and 1003 (failed read) are removed, and their sections erased from disk.
    EXPECT_EQ(names, (std::vector<std::string>{"1000", "1001"}));
    EXPECT_EQ(sectionsOnDisk(), (std::vector<std::string>{"Device1000", "Device1001"}));
}

// Every first-series controller that is on gets the zero, also after one of them failed; the second
// series and meters are left alone, and nothing at all goes to an instrument that is off, not even the
// question whether it controls. What was not set to zero comes back in list order: the instruments
// that are off, and the controllers whose write failed or was not confirmed.
TEST_F(DeviceContainerTest, ZeroSetpointsReachEveryControllerThatIsOnAndNameTheOthers) {
    struct Row {
        const char* name;
        int type;
        bool controller;
        bool on;
        enum { Written, Throws, Unconfirmed } write;
    };
    const Row rows[] = {
        {"1001", 2, true, true, Row::Written},     // the second series
        {"1002", 4, true, true, Row::Written},     // a controller that is on
        {"1003", 5, true, false, Row::Written},    // a controller that is off
        {"1004", 5, false, true, Row::Written},    // a meter
        {"1005", 6, false, false, Row::Written},   // a meter that is off
        {"1006", 6, true, true, Row::Throws},      // its line lost on the way
        {"1007", 3, true, true, Row::Unconfirmed}, // no confirmation
        {"1008", 3, true, true, Row::Written},     // after the failures
    };
    std::vector<ScriptedDevice*> devices;
    for (const Row& row : rows) {
        // Addresses follow list position, 1 to 8.
        ScriptedDevice* device = add(row.name, static_cast<int>(devices.size()) + 1, row.type);
        device->controller = row.controller;
        device->setDeviceIsOn(row.on);
        if (row.write == Row::Throws)
            device->hook = [](const std::string& call) {
                if (call == "set 25 0")
                    throw std::runtime_error("no echo");
            };
        // Unconfirmed rows make the driver's write report failure without throwing.
        device->writeResult = row.write != Row::Unconfirmed;
        devices.push_back(device);
    }

    std::vector<CDeviceContainer::TNotZeroed> notZeroed;
    // The walk answers false because 1006 and 1007 were not zeroed.
    EXPECT_FALSE(container->setAllSetpointsZero(&notZeroed));

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // Written to: not type 2, a controller, and on. Of the eight rows only 1002 and 1008
        // qualify.
        const bool writes = row.type != 2 && row.controller && row.on;
        EXPECT_EQ(devices[i]->callsStartingWith("set "),
                  writes ? std::vector<std::string>{"set 25 0"} : std::vector<std::string>{})
            << row.name;
        if (!row.on) {
            // Its kind is the driver's own: no request.
            EXPECT_EQ(devices[i]->calls(), std::vector<std::string>{"type"}) << row.name;
        }
    }
    using N = CDeviceContainer::TNotZeroed;
    // The flag is true for instruments skipped because they are off, and false for controllers
    // whose write threw or was not confirmed.
    EXPECT_EQ(notZeroed, (std::vector<N>{{"1003", true}, {"1005", true}, {"1006", false}, {"1007", false}}));

    devices[5]->hook = nullptr;
    devices[6]->writeResult = true;
    // Once every write succeeds, the instruments that are off no longer make the result false.
    EXPECT_TRUE(container->setAllSetpointsZero())
        << "the instruments that are off are no failure of the walk";
}

TEST_F(DeviceContainerTest, SavingSwitchingOffAndReaddressingReachEveryListedDriver) {
    ScriptedDevice* a = add("1001", 3);
    ScriptedDevice* b = add("1002", 4);
    a->setDeviceIsOn(true);
    b->setDeviceIsOn(true);

    container->saveAllDevices();
    container->switchAllDevicesOff();
    container->setDeviceAddress("1002", 42);

    EXPECT_EQ(a->callsStartingWith("save"), std::vector<std::string>{"save"});
    EXPECT_EQ(b->callsStartingWith("save"), std::vector<std::string>{"save"});
    EXPECT_FALSE(a->getDeviceIsOn());
    EXPECT_FALSE(b->getDeviceIsOn());
    // Readdressing changes only the named entry; 1001 keeps address 3.
    EXPECT_EQ(container->getDeviceList().at(1).address, 42);
    EXPECT_EQ(container->getDeviceList().at(0).address, 3);
}

TEST_F(DeviceContainerTest, ListCopiesShareTheDriversButNotTheEntries) {
    add("1001", 3);
    // The copy's entries are independent values, but their device pointers are the container's own
    // drivers.
    std::vector<TDeviceListEntry> copy = container->getDeviceList();
    copy[0].address = 99;
    EXPECT_EQ(container->getDeviceList()[0].address, 3);
    EXPECT_EQ(copy[0].device, container->getDeviceByName("1001"));
    EXPECT_TRUE(CDeviceContainer::containsSerial(copy, "1001"));
    // containsSerial compares whole names; the prefix "100" does not match "1001".
    EXPECT_FALSE(CDeviceContainer::containsSerial(copy, "100"));
}

} // namespace

namespace {

TEST_F(DeviceContainerTest, TheShellSavesTheDeviceSectionsThroughTheContainerWhileItLives) {
    ScriptedDevice* a = add("100001", 1);
    ScriptedDevice* b = add("100002", 2);
    // ShellDeviceList hands out the live container itself, so the shell's save reaches each listed
    // driver once.
    ASSERT_EQ(ShellDeviceList(), container);
    ShellDeviceList()->saveAllDevices();
    for (ScriptedDevice* device : {a, b}) {
        const std::vector<std::string> calls = device->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "save"), 1);
    }
    EXPECT_TRUE(ShellDeviceList()->serialMonitors().empty()) << "scripted devices have no port";

    CDeviceContainer::deleteInstance();
    // After deleteInstance, the shell's list pointer is null rather than the old container.
    EXPECT_EQ(ShellDeviceList(), nullptr);
}

} // namespace

} // namespace devices_CDeviceContainer_test
