/*
 * Checks CProgramSettings' window placement and port choice helpers, and its loading and saving
 * through an INI store in a temporary program folder. PlaceWindow runs over a table of positions
 * for a 400 by 300 window on a 1000 by 800 screen, and SelectPort over a list of port paths. While
 * installed, TwoFakeDevices acts as the device list, so saving also writes device sections after
 * the program's keys and the language. The file tests reset the language manager around each test
 * and read the written file straight from disk.
 */
#include "shell/CProgramSettings.h"

#include "ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "foundation/IShellDeviceList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace shell_CProgramSettings_test {

namespace {

struct PlacementCase {
    const char* what;
    int left, top;
    bool centred;
};

class PlaceWindowTest : public ::testing::TestWithParam<PlacementCase> {};

// Window 400 x 300 on a 1000 x 800 screen: its centre lies 200 right of and 150 below (left, top).
INSTANTIATE_TEST_SUITE_P(Positions, PlaceWindowTest,
                         ::testing::Values(PlacementCase{"fits", 100, 50, false},
                                           PlacementCase{"left -1", -1, 50, true},
                                           PlacementCase{"top -1", 100, -1, true},
                                           PlacementCase{"centre just inside", 799, 649, false},
                                           PlacementCase{"centre on the right edge", 800, 50, true},
                                           PlacementCase{"centre below", 100, 650, true},
                                           PlacementCase{"origin", 0, 0, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_'; for example "left -1" becomes
                             // "left__1".
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A centred window sits at ((1000 - 400) / 2, (800 - 300) / 2) = (300, 250); otherwise the given
// position stands. The cases show that -1 in either coordinate centres even though the centre
// would lie on the screen. They also show that a centre at x 800 + 200 = 1000 already counts as
// off the screen.
TEST_P(PlaceWindowTest, CentresUnlessTheWindowsCentreLiesOnTheScreen) {
    const PlacementCase& c = GetParam();
    const TWindowPlacement place = CProgramSettings::PlaceWindow(c.left, c.top, 400, 300, 1000, 800);
    EXPECT_EQ(place.centred, c.centred);
    if (c.centred) {
        EXPECT_EQ(place.left, 300);
        EXPECT_EQ(place.top, 250);
    } else {
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
    }
}

// A stored path found in the list gives its index, and a path the list lacks is appended and its
// new index returned. With no path, the index counts only when it names an entry, so 3 with three
// entries and -1 select nothing.
TEST(SelectPort, TheStoredPathWinsAndIsAddedWhenTheSystemNoLongerListsIt) {
    std::vector<std::string> ports{"/dev/ttyS0", "/dev/ttyUSB0"};
    EXPECT_EQ(CProgramSettings::SelectPort(ports, 0, "/dev/ttyUSB0"), 1);
    EXPECT_EQ(CProgramSettings::SelectPort(ports, 0, "/tmp/tarvo-sim/ttySIM0"), 2);
    EXPECT_EQ(ports.back(), "/tmp/tarvo-sim/ttySIM0");
    EXPECT_EQ(ports.size(), 3u);
    EXPECT_EQ(CProgramSettings::SelectPort(ports, 1, ""), 1);
    EXPECT_EQ(CProgramSettings::SelectPort(ports, 3, ""), -1) << "an index past the box selects nothing";
    EXPECT_EQ(CProgramSettings::SelectPort(ports, -1, ""), -1);
}

// Two instruments as the device list would save them.
class TwoFakeDevices : public IShellDeviceList {
public:
    // Installs itself as the shell device list for its lifetime and removes itself when destroyed,
    // so later tests see no list.
    explicit TwoFakeDevices(platform::IniFile& store) : store_(store) { InstallShellDeviceList(this); }
    ~TwoFakeDevices() override { InstallShellDeviceList(nullptr); }
    // Writes the two sections the expected file ends with, through the same store the settings
    // save into.
    void saveAllDevices() override {
        for (const char* serial : {"123456", "234567"}) {
            const std::string section = std::string("Device") + serial;
            store_.writeString(section, "DeviceType", "4");
            store_.writeString(section, "Port", "/dev/ttyUSB0");
        }
    }
    std::vector<TComMonitor*> serialMonitors() override { return {}; }

private:
    platform::IniFile& store_;
};

class ProgramSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
    }
    void TearDown() override { SLanguageManager::DeleteInstance(); }

    std::string fileText() const {
        std::ifstream in(program.folder() / "get-tarvo-5.INI", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
};

} // namespace

TEST_F(ProgramSettingsFileTest, AFreshFileGivesTheTablesDefaults) {
    platform::IniFile store(program.folder() / "get-tarvo-5.INI");
    CProgramSettings settings;
    // Top and Left are set before Load; a file without them leaves them as they are.
    settings.Top = 120;
    settings.Left = 80;
    settings.Load(store);
    EXPECT_EQ(settings.Top, 120) << "the window's position of the moment";
    EXPECT_EQ(settings.Left, 80);
    EXPECT_EQ(settings.interfaceIndex, -1);
    EXPECT_EQ(settings.FilterMode, 0);
    EXPECT_EQ(settings.Monitor, 0);
    EXPECT_EQ(settings.Hysteresis, 10);
    EXPECT_EQ(settings.MixerLegendSize, 12);
    EXPECT_EQ(settings.GraphLegendSize, 8);
    EXPECT_EQ(settings.ExternalReferenceFile, "ml_one.mcf");
    std::vector<std::string> ports{"/dev/ttyS0"};
    // Index -1 with no stored path selects no port.
    EXPECT_EQ(CProgramSettings::SelectPort(ports, settings.interfaceIndex, settings.interfacePort), -1);
}

TEST_F(ProgramSettingsFileTest, SavingWritesTheKeysInOrderThenTheLanguageThenEveryDevicesSection) {
    platform::IniFile store(program.folder() / "get-tarvo-5.INI");
    TwoFakeDevices devices(store);
    CProgramSettings settings;
    settings.Top = 33;
    settings.Left = 44;
    settings.Load(store);
    // Saving twice must not repeat any section or key, and the file below holds each of them once.
    settings.WriteSettingsFile(store); // the close
    settings.WriteSettingsFile(store); // the window's destruction
    store.flush();                     // the store as it goes

    // Top and Left are replaced by placeholders, so the test checks only their place in the order,
    // not their values.
    std::string masked;
    std::istringstream lines(fileText());
    for (std::string line; std::getline(lines, line);)
        masked += (line.rfind("Top=", 0) == 0    ? "Top=*"
                   : line.rfind("Left=", 0) == 0 ? "Left=*"
                                                 : line) +
                  "\n";
    // With no language in the file, DE is saved, and the device sections follow the language
    // section.
    EXPECT_EQ(masked, "[Programm]\n"
                      "Top=*\n"
                      "Left=*\n"
                      "interfaceIndex=-1\n"
                      "FilterMode=0\n"
                      "Monitor=0\n"
                      "FirmwareUpdatePath=\n"
                      "UpdateLocation=\n"
                      "Hysteresis=10\n"
                      "DiagrammBorderWidth=1\n"
                      "MixerLegendSize=12\n"
                      "GraphLegendSize=8\n"
                      "FlowStabilizationTime=10\n"
                      "AdjustmentSamplePointFaktorExternalDevice=1\n"
                      "ExternalReferenceFile=ml_one.mcf\n"
                      "interfacePort=\n"
                      "\n"
                      "[LanguageSelected]\n"
                      "Language=DE\n"
                      "\n"
                      "[Device123456]\n"
                      "DeviceType=4\n"
                      "Port=/dev/ttyUSB0\n"
                      "\n"
                      "[Device234567]\n"
                      "DeviceType=4\n"
                      "Port=/dev/ttyUSB0\n"
                      "\n");
}

TEST_F(ProgramSettingsFileTest, StoredValuesReadBackAndTheStoredPortPathIsKept) {
    // interfaceIndex 3 would name /dev/ttyS3 in the list below, but the stored path is not in that
    // list.
    program.writeSettings("[Programm]\nTop=10\nLeft=20\ninterfaceIndex=3\nFilterMode=2\nMonitor=1\n"
                          "Hysteresis=7\nExternalReferenceFile=x.mcf\ninterfacePort=/dev/ttyACM1\n");
    platform::IniFile store(program.folder() / "get-tarvo-5.INI");
    CProgramSettings settings;
    settings.Load(store);
    EXPECT_EQ(settings.Top, 10);
    EXPECT_EQ(settings.Left, 20);
    EXPECT_EQ(settings.FilterMode, 2);
    EXPECT_EQ(settings.Monitor, 1);
    EXPECT_EQ(settings.Hysteresis, 7);
    EXPECT_EQ(settings.ExternalReferenceFile, "x.mcf");
    // The stored path is appended as the fifth entry, so its index is 4.
    std::vector<std::string> ports{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    EXPECT_EQ(CProgramSettings::SelectPort(ports, settings.interfaceIndex, settings.interfacePort), 4)
        << "the path wins over the index that now names another port";
}

TEST_F(ProgramSettingsFileTest, AnEmptyUpdateLocationIsTheWorkingFoldersSWUpdate) {
    // A store with no file name. An empty UpdateLocation falls back to the working folder's
    // SWUpdate with a trailing slash, while a stored value is returned as written.
    platform::IniFile store;
    CProgramSettings settings;
    EXPECT_EQ(settings.GetUpdateLocation(store), (platform::workingFolder() / "SWUpdate").string() + "/");
    store.writeString("Programm", "UpdateLocation", "/srv/fw/");
    EXPECT_EQ(settings.GetUpdateLocation(store), "/srv/fw/");
}

} // namespace shell_CProgramSettings_test
