// The parameter dump file: the bytes the writer leaves (golden files), what the reader takes from a
// file for the selected instrument's register set and in which order, its progress, and saves that
// fail.

#include "support/SourceFile.h"
#include "devices/CDeviceContainer.h"
#include "params/CParamDumpSection.h"
#include "params/TDocParamBackupCompare.h"
#include "params/TDocParamDumpFile.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace params_TDocParamDumpFile_test {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF line ends, so byte comparisons see them as written. A file that cannot
// be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Found from this source file's own path, so the golden files do not depend on the folder the
// tests run in.
fs::path golden(const std::string& name) {
    return testsupport::SourceFile(__FILE__).parent_path() / "golden" / name;
}

// A float entry whose register address is 1000 plus its id. Index and subIndex default to -1, as
// the plain entries here carry them.
TDevParam entry(int id, const std::string& name, const std::string& value, int index = -1,
                int subIndex = -1) {
    return TDevParam(enumOrderID{id}, name, 1000 + id, ctFloat, value, false, index, subIndex);
}

// A two-register float register at address 2000 plus its id. With compareRelevant false, the
// reader gives "N/A" for it whatever the file holds (see Gas below).
TRegisterSetMb reg(int id, const std::string& name, bool compareRelevant = true) {
    TRegisterSetMb r;
    r.orderId = enumOrderID{id};
    r.registerName = name;
    r.registerAddress = static_cast<std::uint16_t>(2000 + id);
    r.registerCount = 2;
    r.castType = ctFloat;
    r.compareRelevant = compareRelevant;
    return r;
}

// Same recorder as in the backup page tests; here it watches the parent page that every dump in
// the fixture belongs to.
class ProgressLog : public TDocumentObserver {
public:
    ~ProgressLog() override { DetachFromDocuments(); }
    void Notify(TDocNotification n) override {
        if (n.message == WM_DOC_PROGRESS)
            positions.push_back(n.Value());
    }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::vector<int> positions;
};

// Every dump is created with the backup page as its parent, and the progress log watches that
// page, so writer and reader progress arrive there. The destructor drops the device container so a
// device one test selects is not seen by the next.
class DumpFileTest : public ::testing::Test {
protected:
    // Added before any dump exists, so the first progress notification is recorded too.
    DumpFileTest() { parent.AddView(&progress); }
    ~DumpFileTest() override { CDeviceContainer::deleteInstance(); }

    fs::path file(const std::string& name) const { return folder.folder() / name; }

    // Saves the entries as a dump of that device type; the file's bytes.
    std::string save(int type, const std::vector<TDevParam>& entries, const std::string& name = "out.bprm") {
        // The dump is marked modified and then committed. A commit that succeeds clears the mark,
        // which the check after it requires.
        TDocParamDumpFile dump(&parent, file(name).string(), "100001");
        dump.setParams(entries);
        dump.SetProperty(TDocParamDump::PropDeviceType, std::int32_t{type});
        dump.SetModified(true);
        dump.Commit();
        EXPECT_FALSE(dump.IsModified());
        return readBytes(file(name));
    }

    // The selected instrument: type and register set of the test's choice.
    ScriptedDevice* select(int type, const std::vector<TRegisterSetMb>& registers) {
        // Same serial as the dumps the fixture creates, "100001", so the selected instrument is
        // the one their files are read for.
        auto device = std::make_unique<ScriptedDevice>("100001", 1, type);
        for (const TRegisterSetMb& r : registers)
            device->addRegister(r);
        ScriptedDevice* raw = device.get();
        CDeviceContainer* container = CDeviceContainer::getInstance();
        EXPECT_TRUE(container->appendDevice("100001", 1, type, std::move(device)));
        container->setSelectedDevice("100001");
        return raw;
    }

    // Opens the text (CR LF line ends added) as a dump file; its entries as "key value".
    std::unique_ptr<TDocParamDumpFile> open(const std::string& text) {
        // Texts are written here with plain line feeds; each becomes CR LF, the line end the
        // writer's golden files use.
        std::string bytes;
        for (char c : text)
            bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
        std::ofstream(file("in.bprm"), std::ios::binary) << bytes;
        auto dump = std::make_unique<TDocParamDumpFile>(&parent, file("in.bprm").string(), "100001");
        dump->Open(file("in.bprm").string());
        return dump;
    }

    // The key comes from KeyOf with the set's own device type, because the key form depends on it:
    // table 1, set 0 of Kp reads "##Kp_1_0" on generation 4, while set 0 reads "##Kp_0" on
    // generation 3.
    static std::vector<std::string> described(const TDocParamDump& dump) {
        int type = 0;
        TPropertyValue value;
        dump.GetProperty(TDocParamDump::PropDeviceType, value);
        type = std::get<std::int32_t>(value);
        std::vector<std::string> out;
        for (const TDevParam& e : dump.getParams())
            out.push_back(TDocParamDumpFile::KeyOf(e, type) + " " + e.value);
        return out;
    }

    TempProgramFolder folder;
    FakeScreenServices screen;
    TDocParamBackupCompare parent;
    ProgressLog progress;
};

// ---------------------------------------------------------------- the writer

TEST_F(DumpFileTest, AGeneration3SetWritesTableAndPidSetNumbersAsTheyAre) {
    // The table and PID set numbers given (2, 1 and -1, 3) reach the golden file unchanged on
    // generation 3.
    const std::string bytes =
        save(3, {TDevParam(LutCount, "LUT_Count", 0, ctUInt16, "2", true, -1, -1), entry(35, "Gas", "Air"),
                 entry(80, "#Kp", "1.5", 2, 1), entry(81, "##Ki", "0.25", -1, 3)});
    EXPECT_EQ(bytes, readBytes(golden("generation3.bprm")));
}

// "Unit" and "unit" differ only in case. The golden file fixes which place and value the repeated
// key keeps, and holds the degree and micro signs in the Windows-1252 code page.
TEST_F(DumpFileTest, AGeneration4SetKeepsTheFirstPlaceOfARepeatedKeyAndWritesCp1252) {
    const std::string bytes =
        save(4, {entry(79, "##Kd", "1", -1, 3), entry(64, "Unit", "mbar"), entry(61, "#RefTemp", "20°C", 1),
                 entry(80, "##Kp", "3", 1, 2), entry(41, "TagName", ""), entry(65, "unit", "µbar")});
    EXPECT_EQ(bytes, readBytes(golden("generation4.bprm")));
}

// An external instrument's set (type 7) writes only the two lines in the golden file, and reports
// no progress at all.
TEST_F(DumpFileTest, AnExternalInstrumentsSetGivesTheTwoLinesOnly) {
    EXPECT_EQ(save(7, {entry(20, "Flow", "1")}), readBytes(golden("external.bprm")));
    EXPECT_TRUE(progress.positions.empty());
}

// Each of 12 entries adds 100/12 to a running sum that is truncated when reported. That gives 8
// after the first entry and 99 after the twelfth, where the sum ends just short of 100. An empty
// set reports a single 100.
TEST_F(DumpFileTest, WriterProgressIsTheTruncatedSumAndEndsBelowAHundred) {
    save(4, std::vector<TDevParam>(12, entry(20, "Flow", "1")));
    ASSERT_EQ(progress.positions.size(), 12u);
    EXPECT_EQ(progress.positions.front(), 8);
    EXPECT_EQ(progress.positions.back(), 99);
    progress.positions.clear();
    save(4, {});
    EXPECT_EQ(progress.positions, std::vector<int>{100});
}

TEST_F(DumpFileTest, ASaveThatFailsLeavesTheOldFileByteForByte) {
    const std::string old = "[ParamDump]\r\nDeviceType=4\r\nOld=1\r\n";
    std::ofstream(file("kept.bprm"), std::ios::binary) << old;
    // Root writes into any folder; a file-size limit stops the replacement for everyone.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // test process.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // An 8-byte limit is below the size of the replacement, so writing it fails partway.
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    TDocParamDumpFile dump(&parent, file("kept.bprm").string(), "100001");
    dump.setParams({entry(20, "Flow", "12345678901234567890")});
    dump.SetProperty(TDocParamDump::PropDeviceType, std::int32_t{4});
    dump.SetModified(true);
    dump.Commit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is restored first, then the previous handler, so no later test runs under either
    // change.
    std::signal(SIGXFSZ, previous);
    // After the failed commit the dump stays modified, and the old file keeps every byte.
    EXPECT_TRUE(dump.IsModified());
    EXPECT_EQ(readBytes(file("kept.bprm")), old);
}

// ---------------------------------------------------------------- the reader

TEST(ParamDumpSection, KeysAndValuesFollowTheProfileRules) {
    // Trace: "[ paramdump ]" matches ignoring case and spaces. "Key" and "key" are one key, and
    // the first value "first" wins, trimmed. Matching double or single quotes are stripped, while
    // a lone quote stays. A line without "=" gives no key. A long value is cut to kMaxValueLength.
    // A second section with the same name is ignored, and a missing key yields the given default.
    std::istringstream text("[other]\nKey=outside\n  [ paramdump ]  \n  Key  =  first  \nkey=second\n"
                            "Quoted=\"a b\"\nSingle='c'\nHalf=\"d\nNoEquals\nLong=" +
                            std::string(3000, 'x') + "\n[ParamDump]\nLater=1\n");
    const CParamDumpSection section = CParamDumpSection::Parse(text);
    EXPECT_TRUE(section.Found());
    EXPECT_EQ(section.Value("KEY"), "first");
    EXPECT_EQ(section.Value("quoted"), "a b");
    EXPECT_EQ(section.Value("Single"), "c");
    EXPECT_EQ(section.Value("Half"), "\"d");
    EXPECT_EQ(section.Value("Long")->size(), CParamDumpSection::kMaxValueLength);
    EXPECT_FALSE(section.Value("NoEquals"));
    EXPECT_FALSE(section.Value("Later")) << "only the first section of the name counts";
    EXPECT_EQ(section.Value("Missing", "247"), "247");
}

// Gas is the only register with compareRelevant false; "#" has id 200.
class DumpFileReaderTest : public DumpFileTest {
protected:
    const std::vector<TRegisterSetMb> registers{reg(80, "##Kp"),          reg(61, "#RefTemp"),
                                                reg(35, "Gas", false),    reg(58, "LUT_Count"),
                                                reg(16, "ModbusAddress"), reg(200, "#")};
};

// Plain entries come first, then table 1's entries, then its PID sets 0 to 4. "#RefTemp_2" is
// dropped because LUT_Count is 1. The missing set 2 reads "Error", an empty value stays empty, and
// "modbusaddress= '7' " becomes "ModbusAddress 7" under the register's spelling.
TEST_F(DumpFileReaderTest, Generation4ReadsPlainThenEachTableWithItsPidSets) {
    select(4, registers);
    const auto dump = open("[ParamDump]\nDeviceType=4\nLUT_Count=1\nGas=Air\nmodbusaddress= '7' \n#_1=a\n"
                           "#RefTemp_1=\n#RefTemp_2=9\n##Kp_1_0=0\n##Kp_1_1=1\n##Kp_1_3=3\n##Kp_1_4=4\n");
    EXPECT_EQ(described(*dump), (std::vector<std::string>{"Gas N/A", "LUT_Count 1", "ModbusAddress 7",
                                                          "#_1 a", "#RefTemp_1 ", "##Kp_1_0 0", "##Kp_1_1 1",
                                                          "##Kp_1_2 Error", "##Kp_1_3 3", "##Kp_1_4 4"}));
    EXPECT_EQ(progress.positions.back(), 100);
}

// On generation 3 the table count comes first and appears again among the plain entries. Sets have
// no table number and follow the tables, and every missing key, including ModbusAddress, reads
// "Error".
TEST_F(DumpFileReaderTest, Generation3PutsTheTableCountFirstAndTheSetsAfterTheTables) {
    select(3, registers);
    const auto dump = open("[ParamDump]\nDeviceType=3\nLUT_Count=1\n#RefTemp_1=5\n##Kp_0=0\n##Kp_4=4\n");
    EXPECT_EQ(described(*dump),
              (std::vector<std::string>{"LUT_Count 1", "Gas N/A", "LUT_Count 1", "ModbusAddress Error",
                                        "#_1 Error", "#RefTemp_1 5", "##Kp_0 0", "##Kp_1 Error",
                                        "##Kp_2 Error", "##Kp_3 Error", "##Kp_4 4"}));
}

// With zero tables, no table or PID set entries are read, and "#RefTemp_1" in the file is ignored.
TEST_F(DumpFileReaderTest, TableCountZeroGivesThePlainEntriesOnly) {
    select(4, registers);
    EXPECT_EQ(described(*open("[ParamDump]\nDeviceType=4\nLUT_Count=0\n#RefTemp_1=5\n")),
              (std::vector<std::string>{"Gas N/A", "LUT_Count 0", "ModbusAddress Error"}));
}

// Each of these files gives no entries, yet the device type read (or 0 when there is none) is
// still kept. DeviceType 5 differs from the selected instrument's type 4, so nothing of it is
// taken.
TEST_F(DumpFileReaderTest, FilesThatGiveNoEntries) {
    select(4, registers);
    const struct {
        const char* text;
        int deviceType;
    } cases[] = {
        {"[ParamDump]\nDeviceType=4\n#RefTemp_1=5\n", 4},     // no table count
        {"[ParamDump]\nDeviceType=4\nLUT_Count=x\n", 4},      // no integer
        {"[ParamDump]\nDeviceType=4\nLUT_Count=100000\n", 4}, // more tables than any instrument has
        {"[ParamDump]\nDeviceType=5\nLUT_Count=1\n", 5},      // another type
        {"[ParamDump]\nLUT_Count=1\n", 0},                    // no type
        {"[Other]\nDeviceType=4\nLUT_Count=1\n", 0},          // no section
        {"\x01\x02garbage\xff\n", 0},
    };
    for (const auto& c : cases) {
        const auto dump = open(c.text);
        EXPECT_TRUE(dump->getParams().empty()) << c.text;
        TPropertyValue type;
        dump->GetProperty(TDocParamDump::PropDeviceType, type);
        EXPECT_EQ(std::get<std::int32_t>(type), c.deviceType) << c.text;
    }
    const auto empty = open("");
    EXPECT_TRUE(empty->getParams().empty());
}

// Every key the reader took is written back with the same spelling, order and value, so committing
// the opened file gives its bytes again, CR LF included.
TEST_F(DumpFileReaderTest, WhatWasReadIsWrittenBackUnderTheSameKeys) {
    select(4, registers);
    const std::string text = "[ParamDump]\nDeviceType=4\nGas=N/A\nLUT_Count=1\nModbusAddress=7\n#_1=a\n"
                             "#RefTemp_1=Error\n##Kp_1_0=0\n##Kp_1_1=1\n##Kp_1_2=2\n##Kp_1_3=3\n##Kp_1_4=4\n";
    const auto dump = open(text);
    dump->SetModified(true);
    dump->Commit();
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(readBytes(file("in.bprm")), crlf);
}

} // namespace

} // namespace params_TDocParamDumpFile_test
