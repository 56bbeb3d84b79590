// Loading register sets: from the device database (which then writes the register file, compared
// with a golden file and with the files the build delivers), from an existing register file, and
// every way a load can fail. The program state must be 2 while a load runs and 0 after it, whatever
// happened.

#include "support/SourceFile.h"
#include "devices/CDeviceDB.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "platform/SqliteDb.h"
#include "shell/SProjectManager.h"
#include "support/DeviceDbRules.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace devices_RegisterSet_test {

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string, so a
// missing file shows up as a mismatch rather than as an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program state the tests check: 2 while a load runs, 0 after it.
int guiState() {
    return SProjectManager::GetInstance()->GetGuiState()->getState();
}

// Notes the program state whenever the load lets events run or shows a box.
class StateRecordingScreen : public FakeScreenServices {
public:
    // States go into a set, so a test checks which states were seen but not how often.
    void processEvents() override {
        states.insert(guiState());
        FakeScreenServices::processEvents();
    }
    // Records the state before the base class answers, so a box shown during a load shows up as
    // state 2.
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon, MsgResult offThreadAnswer) override {
        states.insert(guiState());
        return FakeScreenServices::messageBox(text, caption, buttons, icon, offThreadAnswer);
    }
    std::set<int> states;
};

// The three resource paths and the saved working folder are declared above folder, so they are set
// before it. Moving them below folder would change where they point.
class RegisterSetLoad : public ::testing::Test {
protected:
    // Taken before the program folder moves: the build's database and text table.
    const fs::path builtDatabase = platform::resourcesFolder() / "DeviceDB.sqlite";
    const fs::path builtTexts = platform::resourcesFolder() / "Languages" / "Translation.xml";
    const fs::path builtConfigFolder = platform::resourcesFolder() / "DevicesConfig";
    const fs::path savedWorkingFolder = fs::current_path();
    TempProgramFolder folder;
    FakeMainWindowServices window;
    StateRecordingScreen screen;

    // The text table goes below the temporary executable's Resources and the database below
    // work/Resources. The working folder changes to work so the database is found there. Deleting
    // both singletons makes each test start from fresh managers.
    void SetUp() override {
        fs::create_directories(folder.folder() / "Resources" / "Languages");
        fs::copy_file(builtTexts, folder.folder() / "Resources" / "Languages" / "Translation.xml");
        // The database lies below the working folder, the register files below the executable's.
        fs::create_directories(workFolder() / "Resources");
        fs::copy_file(builtDatabase, databaseFile());
        fs::current_path(workFolder());
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }
    // Restores the working folder before the members are destroyed, so the process is not left
    // inside the temporary folder when folder removes it.
    void TearDown() override {
        fs::current_path(savedWorkingFolder);
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    // Working folder of the run; the database path below is resolved from it.
    fs::path workFolder() const { return folder.folder() / "work"; }
    fs::path databaseFile() const { return workFolder() / "Resources" / "DeviceDB.sqlite"; }
    // Register files live here, below the executable's folder rather than below the working
    // folder.
    fs::path configFolder() const { return folder.folder() / "Resources" / "DevicesConfig"; }
    fs::path registerFile(const std::string& version) const {
        return configFolder() / ("Devices" + version + ".xml");
    }

    // A small database of one device 9 (firmware 9.0.01): a key name with a quote, one whose register
    // lacks its data type (listed, but not found by the register query), one with XML specials.
    void useFixtureDatabase() {
        // Register 11 uses data type 77, which Datentypen lacks, so the key-name query lists
        // Orphan but the register query finds nothing for it. Register 12 has address 70000, more
        // than 16 bits, and register 10 has Quantity 25.
        fs::remove(databaseFile());
        platform::SqliteDb db;
        db.open(databaseFile(), false);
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
            INSERT INTO Datentypen VALUES (11);
            INSERT INTO Keynames VALUES (1, 'Tag''s Name');
            INSERT INTO Keynames VALUES (2, 'Orphan');
            INSERT INTO Keynames VALUES (3, 'A & <b>');
            INSERT INTO Register VALUES (10, 1, 11, 1, 100, 41, 25, 1, 0);
            INSERT INTO Register VALUES (11, 2, 77, 1, 101, 42, 1, 0, 0);
            INSERT INTO Register VALUES (12, 3, 3, 1, 70000, 43, 1, 0, 1);
            INSERT INTO RegUsedByDev VALUES (9, 12);
            INSERT INTO RegUsedByDev VALUES (9, 10);
            INSERT INTO RegUsedByDev VALUES (9, 11);
        )");
    }

    // Writes a register file whose root element carries the version, with ids placed verbatim
    // inside it. It creates the config folder first, so the file can be written even when no load
    // has run.
    void writeRegisterFile(const std::string& version, const std::string& ids) {
        fs::create_directories(configFolder());
        std::ofstream(registerFile(version), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DEVICE_KIND_FIRMWARE__" << version
            << " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            << ids << "</DEVICE_KIND_FIRMWARE__" << version << ">\n";
    }

    // Golden files sit in a golden folder next to this source file, not in the temporary program
    // folder.
    static fs::path golden(const std::string& name) {
        return testsupport::SourceFile(__FILE__).parent_path() / "golden" / name;
    }
};

// The first load finds no register file, so it builds the set from the database, writes the file
// and shows one box: caption text 103, text 768 plus the file's relative path. The second load
// reads that file, shows no box and leaves it byte-for-byte unchanged. Both sets must match field
// by field.
TEST_F(RegisterSetLoad, WithoutARegisterFileTheDatabaseWritesTheGoldenFile) {
    FakeDevice first;
    first.loadRegisterSet("4.4.12");
    EXPECT_EQ(screen.states, std::set<int>{2});
    EXPECT_EQ(guiState(), 0);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(screen.boxes()[0].text, GetText(768) + "\nResources/DevicesConfig/Devices4.4.12.xml");
    EXPECT_FALSE(GetText(768).empty());

    const std::string written = readFile(registerFile("4.4.12"));
    EXPECT_EQ(written, readFile(golden("Devices4.4.12.xml")));
    EXPECT_EQ(first.getKeyNameList().size(), first.getParamDump()->getParams().size());
    // The last status text is state 0 with the key name count less one; with 120 names it would be
    // "119".
    EXPECT_EQ(window.statusTexts.back(),
              std::make_pair(0, std::to_string(first.getKeyNameList().size() - 1)));

    FakeDevice second;
    screen.clear();
    second.loadRegisterSet("4.4.12");
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(readFile(registerFile("4.4.12")), written) << "an existing register file is never rewritten";
    EXPECT_EQ(guiState(), 0);

    const auto a = first.getRegisterSet(), b = second.getRegisterSet();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].orderId, b[i].orderId);
        EXPECT_EQ(a[i].registerName, b[i].registerName);
        EXPECT_EQ(a[i].registerAddress, b[i].registerAddress);
        EXPECT_EQ(a[i].registerCount, b[i].registerCount);
        EXPECT_EQ(a[i].castType, b[i].castType);
        EXPECT_EQ(a[i].compareRelevant, b[i].compareRelevant);
        EXPECT_EQ(a[i].readOnly, b[i].readOnly);
    }
    EXPECT_EQ(first.getKeyNames(), second.getKeyNames());
    EXPECT_EQ(first.getParamDump()->getParams(), second.getParamDump()->getParams());
    EXPECT_EQ(second.getCastTypes().size(), 18u);
}

// The temporary folder starts with no register file, so each load writes one from the database,
// and it must equal the file the build delivers for that version.
TEST_F(RegisterSetLoad, TheBuildDeliversTheRegisterFileALoadWritesForEveryVersionOfTheDatabase) {
    for (const std::string& version : testsupport::deliveredVersions()) {
        SCOPED_TRACE(version);
        const fs::path delivered = builtConfigFolder / ("Devices" + version + ".xml");
        ASSERT_TRUE(fs::exists(delivered));
        FakeDevice device;
        screen.clear();
        device.loadRegisterSet(version);
        ASSERT_EQ(screen.boxes().size(), 1u) << "the temporary folder has no register file";
        EXPECT_EQ(readFile(delivered), readFile(registerFile(version)));
    }
}

// rfind(text, 0) == 0 checks that the first message begins with text 482. After the failure,
// neither a register file nor a database may exist, and the state must be back to 0.
TEST_F(RegisterSetLoad, WithoutTheDatabaseNothingLoadsAndNoFileIsWritten) {
    fs::remove(databaseFile());
    FakeDevice device;
    try {
        device.loadRegisterSet("4.4.12");
        FAIL() << "no exception";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getMessage().rfind(GetText(482), 0), 0u) << e.getFirst().getMessage();
        EXPECT_FALSE(GetText(482).empty());
        EXPECT_EQ(e.getFirst().getClassName(), "CDeviceDB");
    }
    EXPECT_FALSE(fs::exists(registerFile("4.4.12")));
    EXPECT_FALSE(fs::exists(databaseFile())) << "a read-only open never creates the database";
    EXPECT_EQ(guiState(), 0);

    // A register file alone is not enough: with no database the load still throws and leaves the
    // register set empty.
    writeRegisterFile("4.4.12", "<ID><ORDER_ID>20</ORDER_ID></ID>\n");
    EXPECT_THROW(device.loadRegisterSet("4.4.12"), CExceptions) << "the key names come from the database";
    EXPECT_TRUE(device.getRegisterSet().empty());
}

// Two boxes appear: one for the missing register file and one from getRegisterSet naming Orphan.
// Orphan stays in the key name list but not in the name-to-id map or the set. The address is cut
// to 16 bits: 70000 & 0xFFFF = 4464.
TEST_F(RegisterSetLoad, KeyNamesAreBoundValuesAndAMissingOneIsLeftOut) {
    useFixtureDatabase();
    FakeDevice device;
    device.loadRegisterSet("9.0.01");

    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u); // the missing file, then the missing register
    EXPECT_EQ(boxes[1].caption, "CDeviceDB::getRegisterSetModbus");
    EXPECT_EQ(boxes[1].text.rfind("Orphan not found in DB    SELECT", 0), 0u) << boxes[1].text;
    EXPECT_EQ(device.getKeyNameList(), (std::vector<std::string>{"Tag's Name", "Orphan", "A & <b>"}));
    EXPECT_EQ(device.getKeyNames(),
              (std::map<std::string, std::uint16_t>{{"Tag's Name", 41}, {"A & <b>", 43}}));
    const auto set = device.getRegisterSet();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].registerCount, 25);
    EXPECT_EQ(set[0].castType, ctText50);
    EXPECT_EQ(set[1].registerAddress, 70000 & 0xFFFF);
    EXPECT_TRUE(set[1].readOnly);

    // The written file escapes XML specials. It has no REGISTER_NUMBER="3", because the left-out
    // Orphan gets no record.
    const std::string file = readFile(registerFile("9.0.01"));
    EXPECT_NE(file.find("<ID REGISTER_NUMBER=\"2\">\n<REGISTER_NAME>A &amp; &lt;b&gt;</REGISTER_NAME>"),
              std::string::npos);
    EXPECT_EQ(file.find("REGISTER_NUMBER=\"3\""), std::string::npos);

    // The second load reads the file just written and must give the same map and cache, so the
    // quote and the escaped specials survive the round trip.
    FakeDevice reread;
    reread.loadRegisterSet("9.0.01");
    EXPECT_EQ(reread.getKeyNames(), device.getKeyNames());
    EXPECT_EQ(reread.getParamDump()->getParams(), device.getParamDump()->getParams());
}

// A regular file where DevicesConfig should be blocks the folder. The load must throw, reset the
// state to 0 and leave nothing but that file and Languages in Resources.
TEST_F(RegisterSetLoad, AnUnwritableConfigFolderFailsTheLoadAndLeavesNoFile) {
    fs::create_directories(configFolder().parent_path());
    std::ofstream(configFolder()) << "in the way";
    FakeDevice device;
    EXPECT_THROW(device.loadRegisterSet("4.4.12"), CExceptions);
    EXPECT_EQ(guiState(), 0);
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(configFolder().parent_path()))
        left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{"DevicesConfig", "Languages"}));
}

// "12" has no Firmware row, so no device is found and the load throws an exception whose class
// name is CDeviceDB.
TEST_F(RegisterSetLoad, AVersionWithoutDeviceFailsTheLoad) {
    FakeDevice device;
    try {
        device.loadRegisterSet("12");
        FAIL() << "no exception";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getClassName(), "CDeviceDB");
    }
    EXPECT_EQ(guiState(), 0);
}

// Fields missing from a record keep the values of the record before it. So Other inherits cast 4,
// address 65537 cut to 1 and count 9 from the first record. Order id 20 comes twice; the map keeps
// the later record, while the cache keeps all three records. Unknown elements such as EXTRA and
// NOTE are ignored.
TEST_F(RegisterSetLoad, TheRegisterFileIsReadByItsOwnRules) {
    writeRegisterFile("9.0.01", R"(<ID REGISTER_NUMBER="7"><READ_ONLY>Wahr</READ_ONLY><CAST_TYPE>4</CAST_TYPE>
<ORDER_ID>20</ORDER_ID><REGISTER_NAME>FlowIst</REGISTER_NAME><REGISTER_ADDRESS>65537</REGISTER_ADDRESS>
<REG_QUANTITY>9</REG_QUANTITY><COMPARE_RELEVANT>wahr</COMPARE_RELEVANT><EXTRA>x</EXTRA></ID>
<ID><REGISTER_NAME>Other</REGISTER_NAME><ORDER_ID>21</ORDER_ID><COMPARE_RELEVANT>True</COMPARE_RELEVANT>
<READ_ONLY>Falsch</READ_ONLY></ID>
<ID><REGISTER_NAME>Again</REGISTER_NAME><ORDER_ID>20</ORDER_ID><REGISTER_ADDRESS>5</REGISTER_ADDRESS></ID>
<NOTE>ignored</NOTE>
)");
    FakeDevice device;
    device.loadRegisterSet("9.0.01");
    const auto set = device.getRegisterSet();
    ASSERT_EQ(set.size(), 2u);
    // The later record of order ID 20 replaces the earlier in the map; the cache keeps both.
    EXPECT_EQ(set[0].registerName, "Again");
    EXPECT_EQ(set[0].registerAddress, 5);
    EXPECT_EQ(set[1].registerName, "Other");
    EXPECT_EQ(set[1].castType, ctUInt32) << "the working record is reused";
    EXPECT_EQ(set[1].registerAddress, 1) << "the low 16 bits of 65537";
    EXPECT_EQ(set[1].registerCount, 9) << "the file's count, not the cast type's";
    EXPECT_FALSE(set[1].compareRelevant) << "only \"Wahr\" is true";
    EXPECT_FALSE(set[1].readOnly);
    EXPECT_EQ(device.getParamDump()->getParams().size(), 3u);
    EXPECT_EQ(device.getKeyNames().size(), 3u);
    EXPECT_EQ(guiState(), 0);
}

// The map keyed by order id builds up over loads: A stays, B2 replaces B and C is added. The cache
// is rebuilt, so it holds only the second load's B2 and C.
TEST_F(RegisterSetLoad, ALaterLoadAddsToTheMapButTheCacheHoldsOnlyItsOwnRegisters) {
    writeRegisterFile("9.0.01", "<ID><REGISTER_NAME>A</REGISTER_NAME><ORDER_ID>1</ORDER_ID></ID>\n"
                                "<ID><REGISTER_NAME>B</REGISTER_NAME><ORDER_ID>2</ORDER_ID></ID>\n");
    writeRegisterFile("9.0.02", "<ID><REGISTER_NAME>B2</REGISTER_NAME><ORDER_ID>2</ORDER_ID></ID>\n"
                                "<ID><REGISTER_NAME>C</REGISTER_NAME><ORDER_ID>3</ORDER_ID></ID>\n");
    FakeDevice device;
    device.loadRegisterSet("9.0.01");
    device.loadRegisterSet("9.0.02");
    std::vector<std::string> names;
    for (const auto& reg : device.getRegisterSet())
        names.push_back(reg.registerName);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B2", "C"}));
    std::vector<std::string> cached;
    for (const auto& p : device.getParamDump()->getParams())
        cached.push_back(p.name);
    EXPECT_EQ(cached, (std::vector<std::string>{"B2", "C"}));
}

} // namespace

} // namespace devices_RegisterSet_test
