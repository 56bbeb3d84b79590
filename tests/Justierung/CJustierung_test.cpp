// The adjustment engine with its two files and the program's own adjustment library: the input file
// byte for byte (golden file) and its value forms, what the output reader takes and what makes it
// stop, the engine's parameters, paths and refusals, and the library's arithmetic and codes.
//
// Golden files are in golden/; TARVO_UPDATE_GOLDEN=1 rewrites them from what the code writes now.

#include "support/SourceFile.h"
#include "Justierung/AdjustmentFiles.h"
#include "Justierung/AdjustmentLibrary.h"
#include "Justierung/CJustierung.h"
#include "Justierung/LUT.h"
#include "Justierung/TDocLookup.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Justierung_CJustierung_test {

namespace fs = std::filesystem;

namespace {

const char* const kLibraryPassword = "test1234";

// Reads the file in binary mode, so CR LF line ends and non-ASCII bytes come back unchanged for
// exact comparison. A missing file yields an empty string because the stream gives nothing.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates the file and writes the raw bytes. Tests use it to plant output files, and the golden
// helper uses it to rewrite golden files.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The golden file lies beside this source in golden/. When the variable is "1", the golden file is
// overwritten before the comparison, so that run passes whatever the code writes and only records
// it.
void expectGolden(const std::string& name, const std::string& written) {
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / name;
    if (const char* update = std::getenv("TARVO_UPDATE_GOLDEN"); update && std::string(update) == "1")
        writeBytes(golden, written);
    EXPECT_EQ(written, readBytes(golden)) << name;
}

// Fills indexes 0 to points-1 with a straight line. For example, line(4, 10, 1) gives 10, 11, 12,
// 13, and line(256, 0, 128) ends at 255*128 = 32640.
TCurve line(int points, double from, double step) {
    TCurve curve;
    for (int i = 0; i < points; ++i)
        curve[i] = from + step * i;
    return curve;
}

// Records the calls and passes them to the program's library (or answers fixed codes).
class RecordingLibrary : public IAdjustmentLibrary {
public:
    // The inner library accepts only the password it was built with. Building it with another one
    // makes the engine's setPassword call fail.
    explicit RecordingLibrary(std::string password) : inner(std::move(password)) {}
    int setPassword(const char* password) override {
        ++passwordCalls;
        return inner.setPassword(password);
    }
    // Records each path before answering, so tests can count adjust calls and check the exact
    // path. While adjustAnswer is set, the inner library never runs and so writes no output file.
    int adjust(const char* path) override {
        paths.emplace_back(path);
        return adjustAnswer ? *adjustAnswer : inner.adjust(path);
    }
    AdjustmentLibrary inner;
    // Empty means every adjust call goes through to the inner library.
    std::optional<int> adjustAnswer;
    int passwordCalls = 0;
    std::vector<std::string> paths;
};

class Adjustment : public ::testing::Test {
protected:
    // Settings are entered before the password is written into them. The fixed decimal separator,
    // date and time formats and fixed clock keep every written number and timestamp byte-stable
    // for the golden comparisons.
    void SetUp() override {
        program.enter(window.settings);
        window.settings.writeString("Just", "AdjustPassword", kLibraryPassword);
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
        SetNowForTesting([] { return EncodeDateTime({2026, 3, 14, 9, 26, 53, 0}); });
        folder = program.workFolder();
    }
    // Deleting the device container singleton leaves the next test with no device. The real clock
    // is restored first.
    void TearDown() override {
        SetNowForTesting({});
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // Adds a fake device with serial "1001" and the given type, then selects it. The engine's
    // choices follow this type. A failed ASSERT here only leaves this helper, not the test.
    void select(int type) {
        auto device = std::make_unique<FakeDevice>();
        device->setType(type);
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("1001", 1, type, std::move(device)));
        CDeviceContainer::getInstance()->setSelectedDevice("1001");
    }

    // A type-5 table: parameters, ident and the three curves of a table just read (257 points).
    void fillTable(LUT& table) {
        // Point 255 of curve 55 is 32640, which the golden-output test finds unchanged on the
        // axis. Point 100 of curve 56 is 100*120 = 12000, which the path test expects to change
        // after adjustment.
        table.setParameter("FlowRange", "100");
        table.setParameter("Dynamic", "50");
        table.setParameter("GasName", "N2 (Stick.)");
        table.setParameter("Gas", "N2");
        table.setParameter("kn_Unit", "ln/min");
        table.setParameter("SerialNumber", "1001");
        table.setParameter("SensorId", "S-7");
        table.setParameter("kn_sccm", "1.25");
        table.setParameter("Temp_k0", "90.1359");
        table.setParameter("User", "Mr. Ad-min");
        table.setIdent(0x12345678);
        table.setCurveByTableId(line(256, 0, 128), 55);
        table.setCurveByTableId(line(256, 0, 120), 56);
        table.setCurveByTableId(line(256, 10, 110), 57);
    }

    // The arguments run nominal percentage, reference, device reading, pressure. The pressure
    // feeds the mean calibration pressure, and the note goes escaped into the input file.
    void addPoint(float nominal, float reference, float dut, float pressure, std::string note = "") {
        doc.GetElementList().emplace_back("RefA", std::move(note), nominal, reference, dut, pressure, 1.5f,
                                          1013.0f, 21.5f, 40.0f, &doc);
    }

    // Without an argument the engine receives a null library. Tests that reach the library pass a
    // RecordingLibrary.
    std::unique_ptr<CJustierung> engine(std::shared_ptr<IAdjustmentLibrary> library = nullptr) {
        return std::make_unique<CJustierung>(doc, std::move(library));
    }

    // An engine whose working curves hold the table's, as a first-series run loads them.
    std::unique_ptr<CJustierung> loadedEngine() {
        // Uses the same mapping the output reader applies on the way back: 0x4000 into curve A,
        // 0xC000 into curve B, lookup ticks into the axis.
        auto adjuster = engine();
        adjuster->flowCurveA() = doc.GetLutAfter().getFlowTicks4000();
        adjuster->flowCurveB() = doc.GetLutAfter().getFlowTicksC000();
        adjuster->axisCurve() = doc.GetLutAfter().getLookupTicks();
        return adjuster;
    }

    // Every file a test writes lies in the program's work folder, which the program fixture
    // provides.
    std::string input(const char* name) const { return (folder / name).string(); }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    TDocLookup doc;
    fs::path folder;
};

// ------------------------------------------------------------------ input file

TEST_F(Adjustment, TheInputFileOfATypeFiveTableIsWrittenByteForByte) {
    // Range 100 and two points, the first with a note full of characters XML must escape. The
    // whole file must equal the golden copy, line ends included.
    select(5);
    doc.SetProperty(TDocLookup::PropRange, 100.0);
    addPoint(50, 49.5f, 50.2f, 1013.25f, "x \"<&\xE2\x82\xAC");
    addPoint(100, 100, 101, 1000);
    fillTable(doc.GetLutAfter());
    auto adjuster = loadedEngine();
    const std::string path = input("1001_backup_toDLL.xml");
    ASSERT_TRUE(WriteAdjustmentInput(*adjuster, path));
    const std::string bytes = readBytes(path);
    expectGolden("adjustment_input_type5.xml", bytes);
    EXPECT_NE(bytes.find("Note=\"x &quot;&lt;&amp;\x80\" />"), std::string::npos) << "escaped, CP1252 euro";
    EXPECT_NE(bytes.find("DeviceType=\"Dravo5\""), std::string::npos);
}

// No points are added here, so only the general part and curves differ. Type 2 with dynamic 0
// writes an empty Entries block, and type 7 gets the unknown device name.
TEST_F(Adjustment, TheInputFileWritesItsValueFormsAsTheTableGivesThem) {
    struct Case {
        int type;
        std::string dynamic;
        std::vector<std::string> expected;
    };
    // The axis values 12.9 and -12.9 must appear as 12 and -12, truncated toward zero; rounding
    // would give 13 and -13. A table without User writes "0" for User and OperatorsName.
    const Case cases[] = {
        {2, "0", {"DeviceType=\"Trelvan\"", "EndValue=\"0\"", "\t\t<Entries>\r\n\t\t</Entries>\r\n"}},
        {3, "50", {"DeviceType=\"Dravo3\"", "EndValue=\"2\"", "\t\t12;-12;\r\n"}},
        {7, "50", {"DeviceType=\"unknown_device_type\"", "\tUser=\"0\" ", "\t\tOperatorsName=\"0\" "}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty container, so the selected device always has this case's
        // type.
        CDeviceContainer::deleteInstance();
        select(c.type);
        LUT table;
        table.setParameter("FlowRange", "100");
        table.setParameter("Dynamic", c.dynamic);
        table.setCurveByTableId({{0, 12.9}, {1, -12.9}}, 55);
        // The whole table is replaced, so only the two parameters and curve 55 set above reach the
        // file.
        doc.GetLutAfter() = table;
        auto adjuster = engine();
        adjuster->axisCurve() = {{0, 12.9}, {1, -12.9}};
        const std::string path = input("values_toDLL.xml");
        ASSERT_TRUE(WriteAdjustmentInput(*adjuster, path));
        const std::string bytes = readBytes(path);
        for (const std::string& expected : c.expected)
            EXPECT_NE(bytes.find(expected), std::string::npos) << "type " << c.type << ": " << expected;
    }
}

// Each point's nominal flow is its percentage of the range formed in double precision: 2 % of 30 is
// written 0.6 (single precision gave 0.599999964237213).
TEST_F(Adjustment, TheNominalFlowsOfTheInputFileAreTheExactProducts) {
    // Range 30 with twelve percentages. For example, 2 * 30 / 100 must be written as 0.6, and 100
    // % as 30.
    select(5);
    doc.SetProperty(TDocLookup::PropRange, 30.0);
    for (float nominal : {2.0f, 5.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 100.0f})
        addPoint(nominal, 1, 1, 1000);
    fillTable(doc.GetLutAfter());
    auto adjuster = loadedEngine();
    const std::string path = input("range30_toDLL.xml");
    ASSERT_TRUE(WriteAdjustmentInput(*adjuster, path));
    const std::string bytes = readBytes(path);
    std::vector<std::string> nominals;
    // Collects every Nominal attribute in file order, which is the order of the points in the
    // list.
    for (std::size_t at = bytes.find("<Line Nominal=\""); at != std::string::npos;
         at = bytes.find("<Line Nominal=\"", at + 1)) {
        const std::size_t from = at + std::string("<Line Nominal=\"").size();
        nominals.push_back(bytes.substr(from, bytes.find('"', from) - from));
    }
    EXPECT_EQ(nominals, (std::vector<std::string>{"0.6", "1.5", "3", "6", "9", "12", "15", "18", "21", "24",
                                                  "27", "30"}));
}

// The folder does not exist, so the file cannot be opened. The writer reports false instead of
// throwing.
TEST_F(Adjustment, AnInputFileThatCannotBeWrittenIsAFailure) {
    select(5);
    auto adjuster = engine();
    EXPECT_FALSE(WriteAdjustmentInput(*adjuster, input("missing/folder/x_toDLL.xml")));
}

// ------------------------------------------------------------------ output file

TEST_F(Adjustment, TheOutputReaderTakesOnlyAWholeWellFormedPart) {
    // Every complete case needs these three curve elements after a General element with a
    // non-empty DeviceType.
    const std::string curves = "<FlowTicks_0x4000>1;2;3;</FlowTicks_0x4000>"
                               "<FlowTicks_0xC000>4;5;6;</FlowTicks_0xC000><LookupTicks>7;8;9;</LookupTicks>";
    struct Case {
        const char* what;
        std::string text; // nothing written when empty
        bool complete;
        int axisFirst; // point 0 of the axis after reading
    };
    const Case cases[] = {
        {"valid",
         "<Adjustment_Output><ZELK_PART><General DeviceType=\"X\"/>" + curves +
             "</ZELK_PART></Adjustment_Output>",
         true, 7},
        {"comment among the children",
         "<Adjustment_Output><ZELK_PART><!-- c --><General DeviceType=\"X\"/>" + curves +
             "</ZELK_PART></Adjustment_Output>",
         false, 100},
        {"empty device type first",
         "<Adjustment_Output><ZELK_PART><General DeviceType=\"\"/>" + curves +
             "</ZELK_PART></Adjustment_Output>",
         false, 100},
        {"missing file", "", false, 100},
        {"not XML", "<Adjustment_Output><ZELK_PART>", false, 100},
        {"no part element", "<Adjustment_Output><Other/></Adjustment_Output>", false, 100},
    };
    for (const Case& c : cases) {
        auto adjuster = engine();
        // Preset values differ from those in the file (7 and 1 to 6), so any read that took values
        // would show on axis point 0.
        adjuster->axisCurve() = {{0, 100}, {1, 101}};
        adjuster->flowCurveA() = {{0, 100}};
        const std::string path = input("out_fromDLL.xml");
        // Removes the file left by the previous case, so the "missing file" case really has none.
        fs::remove(path);
        if (!c.text.empty())
            writeBytes(path, c.text);
        // Every rejected case must leave the axis at 100: a part that is not whole changes
        // nothing.
        EXPECT_EQ(ReadAdjustmentOutput(*adjuster, path), c.complete) << c.what;
        EXPECT_EQ(adjuster->axisCurve()[0].Value, c.axisFirst) << c.what;
        if (c.complete) {
            EXPECT_EQ(adjuster->flowCurveA()[2].Value, 3) << "0x4000 returns into flow curve A";
            EXPECT_EQ(adjuster->flowCurveB()[0].Value, 4) << "0xC000 returns into flow curve B";
        }
    }
}

// Each case gets a fresh engine with curve B at 10, 11, 12, 13. Points the list does not reach
// keep those values. In "1;2,5;3;", only 1 is stored before the comma stops parsing.
TEST_F(Adjustment, AValueListReplacesOnlyThePointsItHolds) {
    struct Case {
        std::string list;
        std::vector<double> expected; // points 0 to 3 after parsing
    };
    const Case cases[] = {
        {"1;2,5;3;", {1, 11, 12, 13}}, // "," ends the list, the value before it stays
        {"1;\n\t2;", {1, 2, 12, 13}},  // a shorter list; TAB and LF skipped
        {"1;2;3;4;", {1, 2, 3, 4}},    // the final ";" stores the last value
        {"1;2;3;4", {1, 2, 3, 13}},    // a token without ";" is not stored
    };
    for (const Case& c : cases) {
        auto adjuster = engine();
        adjuster->flowCurveB() = line(4, 10, 1);
        ParseAdjustmentCurve(*adjuster, c.list, "FlowTicks_0xC000");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(adjuster->flowCurveB()[i].Value, c.expected[static_cast<std::size_t>(i)])
                << c.list << " #" << i;
    }
}

// An absent text and an empty text are not equal; two absent texts are. This separates a missing
// attribute from an empty one.
TEST(VariantEqualsTextTest, AnAbsentTextEqualsOnlyAnAbsentOne) {
    EXPECT_FALSE(VariantEqualsText(std::nullopt, std::string()));
    EXPECT_TRUE(VariantEqualsText(std::string(), std::string()));
    EXPECT_TRUE(VariantEqualsText(std::nullopt, std::nullopt));
    EXPECT_FALSE(VariantEqualsText(std::string("a"), std::string()));
}

// ------------------------------------------------------------------ engine

TEST_F(Adjustment, TheCalibrationPressureIsTheMeanOfThePositivePressures) {
    // In the first case, 0 is not positive, so the mean is (1000 + 1020) / 2 = 1010. With no
    // positive pressure the parameter is "0".
    select(5);
    const struct {
        std::vector<float> pressures;
        const char* expected;
    } cases[] = {{{1000, 0, 1020}, "1010"}, {{0, -3}, "0"}};
    for (const auto& c : cases) {
        // Clears the previous case's points, so each mean uses only this case's pressures.
        doc.GetElementList().clear();
        for (float p : c.pressures)
            addPoint(50, 50, 50, p);
        fillTable(doc.GetLutAfter());
        auto library = std::make_shared<RecordingLibrary>(kLibraryPassword);
        // Code 9 makes Adjust throw after the parameters are already set. So CalibPressure,
        // DataSource, and the emptied User and Comment can still be read from the table.
        library->adjustAnswer = 9;
        auto adjuster = engine(library);
        EXPECT_THROW(adjuster->Adjust(doc.GetLutAfter(), input("p_toDLL.xml")), CExceptions);
        LUT& table = doc.GetLutAfter();
        EXPECT_EQ(table.getParameter("CalibPressure"), c.expected);
        EXPECT_EQ(table.getParameter("DataSource"), "0;3");
        EXPECT_EQ(table.getParameter("User"), "0") << "emptied";
        EXPECT_EQ(table.getParameter("Comment"), "0");
    }
}

// Type 0 means no device is selected at all. Types 1 and 7 are selected but not adjusted. All
// three return without throwing and leave no input file.
TEST_F(Adjustment, OtherInstrumentsAndAMissingTargetWriteNoFile) {
    for (int type : {0, 1, 7}) {
        CDeviceContainer::deleteInstance();
        if (type != 0)
            select(type);
        auto adjuster = engine();
        adjuster->Adjust(doc.GetLutAfter(), input("t_toDLL.xml"));
        EXPECT_FALSE(fs::exists(input("t_toDLL.xml"))) << type;
    }
    CDeviceContainer::deleteInstance();
    select(5);
    try {
        // A null target must fail before anything is written: exactly one record, with text 487,
        // and no input file.
        engine()->AdjustTable(nullptr, input("t_toDLL.xml"));
        FAIL() << "no target must throw";
    } catch (const CExceptions& chain) {
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ(chain.getFirst().getMessage(), GetText(487));
    }
    EXPECT_FALSE(fs::exists(input("t_toDLL.xml")));
}

// Only the last component's extension is replaced. "x.y/name" has none, so "fromDLL.xml" is
// appended and the dot in the folder stays.
TEST(CJustierungPaths, TheOutputFileReplacesTheExtension) {
    EXPECT_EQ(CJustierung::OutputPath("x/12_backup_toDLL.xml"), "x/12_backup_toDLLfromDLL.xml");
    EXPECT_EQ(CJustierung::OutputPath("x.y/name"), "x.y/namefromDLL.xml");
}

TEST_F(Adjustment, APathBeyondEightBitsReachesTheLibraryWholeAndItsOutputIsRead) {
    select(5);
    addPoint(50, 50, 51, 1000);
    fillTable(doc.GetLutAfter());
    // The folder name has characters beyond eight bits. The library must receive the same string
    // it was given, and the engine must find the output beside it.
    const fs::path sub = folder / "Prüfstand-試験";
    fs::create_directories(sub);
    const std::string path = fs::absolute(sub / "1001_toDLL.xml").string();
    auto library = std::make_shared<RecordingLibrary>(kLibraryPassword);
    // Kept to show that a successful adjustment gives the table a new ident and sets its number to
    // 1.
    const std::uint32_t ident = doc.GetLutAfter().getIdent();
    engine(library)->Adjust(doc.GetLutAfter(), path);
    ASSERT_EQ(library->paths.size(), 1u);
    EXPECT_EQ(library->paths[0], path);
    EXPECT_TRUE(fs::exists(CJustierung::OutputPath(path)));
    EXPECT_NE(doc.GetLutAfter().getIdent(), ident);
    EXPECT_EQ(doc.GetLutAfter().getNumber(), 1);
    EXPECT_NE(doc.GetLutAfter().getCurveByTableId(56)[100].Value, 12000) << "adjusted";
}

TEST_F(Adjustment, NoOutputFromTheLibraryLeavesTheCurvesAsSentAndAnOldFileIsNotTaken) {
    select(5);
    addPoint(50, 50, 51, 1000);
    fillTable(doc.GetLutAfter());
    const std::string path = input("1001_toDLL.xml");
    // A complete output file is planted before the run. The library then answers 0 without
    // writing, so only this old file exists at the output path.
    writeBytes(
        CJustierung::OutputPath(path),
        "<Adjustment_Output><ZELK_PART><General DeviceType=\"X\"/><FlowTicks_0x4000>1;</FlowTicks_0x4000>"
        "<FlowTicks_0xC000>1;</FlowTicks_0xC000><LookupTicks>1;</LookupTicks></ZELK_PART></"
        "Adjustment_Output>");
    auto library = std::make_shared<RecordingLibrary>(kLibraryPassword);
    library->adjustAnswer = 0;
    const LUT before = doc.GetLutAfter();
    // The engine must throw and leave every curve's point 0 and the ident as they were, not take
    // the planted values of 1.
    EXPECT_THROW(engine(library)->Adjust(doc.GetLutAfter(), path), CExceptions);
    LUT& after = doc.GetLutAfter();
    for (int id : {55, 56, 57})
        EXPECT_EQ(after.getCurveByTableId(id)[0].Value, LUT(before).getCurveByTableId(id)[0].Value) << id;
    EXPECT_EQ(after.getIdent(), before.getIdent());
}

// The inner library holds another password, so setPassword with the settings password returns code
// 1. The chain must name that code in its first record and have three records.
TEST_F(Adjustment, ARefusingLibraryIsAChainNamingItsCodeAndChangesNoCurve) {
    select(5);
    addPoint(50, 50, 51, 1000);
    fillTable(doc.GetLutAfter());
    doc.GetLutAfter().setNumber(4);
    const LUT before = doc.GetLutAfter();
    auto library = std::make_shared<RecordingLibrary>("other123");
    try {
        engine(library)->Adjust(doc.GetLutAfter(), input("1001_toDLL.xml"));
        FAIL() << "a refused password must throw";
    } catch (const CExceptions& chain) {
        EXPECT_EQ(chain.getFirst().getMessage(), GetText(504) + ": 1");
        ASSERT_EQ(chain.size(), 3u);
        EXPECT_EQ(chain[1].getMessage(), GetText(505));
        // No record may contain the password from the settings.
        for (const CException& record : chain)
            EXPECT_EQ(record.getMessage().find(kLibraryPassword), std::string::npos);
    }
    // After the refusal, adjust is never called. The table keeps number 4, its ident and its
    // curves, and no output file appears.
    EXPECT_TRUE(library->paths.empty()) << "no adjust after a refusal";
    LUT& after = doc.GetLutAfter();
    EXPECT_EQ(after.getNumber(), 4);
    EXPECT_EQ(after.getIdent(), before.getIdent());
    EXPECT_EQ(after.getCurveByTableId(56)[100].Value, LUT(before).getCurveByTableId(56)[100].Value);
    EXPECT_FALSE(fs::exists(CJustierung::OutputPath(input("1001_toDLL.xml"))));
}

// ------------------------------------------------------------------ the program's library

// An input file as the engine writes it, reduced to what the library reads.
std::string libraryInput(const std::string& range, const std::vector<std::pair<double, double>>& dutRef,
                         const TCurve& flow) {
    // Both flow curves get the same list, each value cast to an integer. The lookup ticks are a
    // fixed two-point list.
    std::string list;
    // Only the values matter; the index is discarded.
    for (const auto& [i, v] : flow) {
        (void)i;
        list += std::to_string(static_cast<long long>(v.Value)) + ';';
    }
    std::string text = "<Adjustment_Input><General DeviceType=\"Dravo5\"/><LUT_FROM_DEVICE>"
                       "<FlowTicks_0x4000>" +
                       list + "</FlowTicks_0x4000><FlowTicks_0xC000>" + list +
                       "</FlowTicks_0xC000><LookupTicks>1;2;</LookupTicks></LUT_FROM_DEVICE><Operator_Part>"
                       "<General Range=\"" +
                       range + "\"/><Entries>";
    // std::to_string writes six decimals, for example "10.200000" for 10.2.
    for (const auto& [dut, ref] : dutRef)
        text += "<Line DUT=\"" + std::to_string(dut) + "\" Reference=\"" + std::to_string(ref) + "\"/>";
    return text + "</Entries></Operator_Part></Adjustment_Input>";
}

// Inherits the work folder, settings and device fixture, so the library reads its files where the
// engine writes them.
class Library : public Adjustment {
protected:
    // The code and, on success, the returned 0x4000 curve.
    std::pair<int, TCurve> run(const std::string& text, const char* password = kLibraryPassword) {
        // Any old output is removed first, so after a failing code its absence shows that nothing
        // was written. The library always holds the fixture password, and the case's password is
        // what gets checked. On failure the returned curve is just a fresh engine's curve A.
        const std::string path = input("lib_toDLL.xml");
        writeBytes(path, text);
        fs::remove(CJustierung::OutputPath(path));
        AdjustmentLibrary library(kLibraryPassword);
        library.setPassword(password);
        const int code = library.adjust(path.c_str());
        auto adjuster = engine();
        if (code == 0) {
            EXPECT_TRUE(ReadAdjustmentOutput(*adjuster, CJustierung::OutputPath(path)));
        }
        return {code, adjuster->flowCurveA()};
    }
};

// The same input as the first golden test goes through the real library. Its output must match the
// golden output and read back with all 257 flow points.
TEST_F(Library, TheGoldenInputGivesTheGoldenOutputWhichReadsBackWhole) {
    select(5);
    doc.SetProperty(TDocLookup::PropRange, 100.0);
    addPoint(50, 49.5f, 50.2f, 1013.25f, "x \"<&\xE2\x82\xAC");
    addPoint(100, 100, 101, 1000);
    fillTable(doc.GetLutAfter());
    auto adjuster = loadedEngine();
    const std::string path = input("1001_backup_toDLL.xml");
    ASSERT_TRUE(WriteAdjustmentInput(*adjuster, path));
    AdjustmentLibrary library(kLibraryPassword);
    ASSERT_EQ(library.setPassword(kLibraryPassword), 0);
    ASSERT_EQ(library.adjust(path.c_str()), 0);
    const std::string output = CJustierung::OutputPath(path);
    expectGolden("adjustment_output_type5.xml", readBytes(output));
    auto reader = engine();
    EXPECT_TRUE(ReadAdjustmentOutput(*reader, output));
    EXPECT_EQ(reader->flowCurveA().size(), 257u);
    EXPECT_EQ(reader->axisCurve()[255].Value, 255 * 128) << "the axis is returned unchanged";
}

// Each pair is 2 % high (10.2/10, 51/50, 102/100), so the factor is 1.02 everywhere. For example,
// point 0 becomes round(-1000 / 1.02) = -980, while point 254 keeps 32020.
TEST_F(Library, APointTwoPercentHighScalesEveryFlowValueDown) {
    const TCurve flow = line(256, -1000, 130);
    const auto [code, result] = run(libraryInput("100", {{10.2, 10}, {51, 50}, {102, 100}}, flow));
    ASSERT_EQ(code, 0);
    for (int i = 0; i < 254; ++i)
        EXPECT_EQ(result.at(i).Value, std::round(flow.at(i).Value / 1.02)) << i;
    EXPECT_EQ(result.at(254).Value, flow.at(254).Value) << "later points stay as sent";
}

TEST_F(Library, TheFactorIsLinearBetweenThePoints) {
    // The line gives point 10 the value 1000. It is overwritten so point 10 falls where the factor
    // lies between the two points' factors.
    TCurve flow = line(256, 0, 100);
    flow[10] = 16256;
    flow[11] = 16300;
    // u 0.2 with c 0.98 and u 0.8 with c 1.01
    const auto [code, result] = run(libraryInput("100", {{20, 19.6}, {80, 80.8}}, flow));
    ASSERT_EQ(code, 0);
    EXPECT_EQ(result.at(10).Value, 16175);
}

TEST_F(Library, WhatItWritesAlwaysReadsBackWhole) {
    // Found by fuzzing: no device type in the input, and a point it leaves as sent beyond any integer.
    std::string text = libraryInput("100", {{51, 50}}, line(256, 0, 100));
    // The 19 characters replaced are exactly DeviceType="Dravo5", so the input names no device
    // type.
    text.replace(text.find("DeviceType=\"Dravo5\""), 19, "Other=\"x\"");
    // "25500;" is point 255 of line(256, 0, 100). It becomes a value far beyond any integer, which
    // the library must write so that the reader still takes it.
    text.replace(text.find("25500;"), 6, "8e76;");
    const auto [code, result] = run(text);
    ASSERT_EQ(code, 0);
    // A single pair 51/50 gives factor 1.02, so point 100 becomes round(10000 / 1.02) = 9804.
    EXPECT_EQ(result.at(100).Value, std::round(10000 / 1.02));
}

TEST_F(Library, ItsCodesNameWhatIsWrong) {
    const TCurve rising = line(256, 0, 128);
    struct Case {
        const char* what;
        std::string text;
        const char* password;
        int code;
    };
    // "no usable point" pairs a zero device reading with a negative reference. "c 2.5" is 50/20.
    // In "monotonicity lost", 80/40 = 2.0 and 30/60 = 0.5: neither pair fails the factor limit,
    // but the curve would stop rising.
    const Case cases[] = {
        {"wrong password", libraryInput("100", {{50, 50}}, rising), "nope", AdjustmentLibrary::BadPassword},
        {"range 0", libraryInput("0", {{50, 50}}, rising), kLibraryPassword, AdjustmentLibrary::BadRange},
        {"no usable point", libraryInput("100", {{0, 50}, {50, -1}}, rising), kLibraryPassword,
         AdjustmentLibrary::NoPoint},
        {"c 2.5", libraryInput("100", {{20, 50}}, rising), kLibraryPassword,
         AdjustmentLibrary::FactorOutOfBounds},
        {"monotonicity lost", libraryInput("100", {{40, 80}, {60, 30}}, rising), kLibraryPassword,
         AdjustmentLibrary::LostMonotonicity},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text, c.password).first, c.code) << c.what;
        // Checks that every refused run leaves no output file; run removed any earlier one first.
        EXPECT_FALSE(fs::exists(CJustierung::OutputPath(input("lib_toDLL.xml")))) << c.what;
    }
}

} // namespace

} // namespace Justierung_CJustierung_test
