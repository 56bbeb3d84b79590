// Lookup tables in ini files and the adjustment report: the sections each device type writes (golden
// files), what comes back when they are read, the number forms of the lists and what the readers make
// of short, odd or missing entries. Tables come from instruments without a line, one per series.
//
// Golden files are in golden/; TARVO_UPDATE_GOLDEN=1 rewrites them from what the code writes now.

#include "support/SourceFile.h"
#include "Justierung/LUT.h"

#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"
#include "support/FakeDevice.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace Justierung_LutFiles_test {

namespace fs = std::filesystem;

namespace {

// Tests how lookup tables from fake instruments of series 2, 3 and 5 are written to ini sections,
// the adjustment report and read back. Tables flow from TableInstrument through
// LUT::loadFromDevice into writeToIni, and the written bytes are compared with golden files or
// read again with readFromIni. The fixture pins the date and time formats, the clock and the
// decimal separator, and gives each test its own temporary folder; TearDown restores all of them.
// FakeScreenServices records message boxes, so most tests expect none.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode and truncation keep the CRLF line ends exactly as given and leave nothing from an
// earlier write.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The golden file lies beside this source file; with the variable set to "1" it is rewritten
// first, so the comparison then passes and only the file changes. The comparison is byte for byte.
void expectGolden(const std::string& name, const std::string& written) {
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / name;
    if (const char* update = std::getenv("TARVO_UPDATE_GOLDEN"); update && std::string(update) == "1")
        writeBytes(golden, written);
    EXPECT_EQ(written, readBytes(golden)) << name;
}

// An instrument of either series without a line. Texts are the parameter id's number unless set;
// each table's cells tell table and point apart and include halves, fractions and values beyond
// full scale; PID values tell set and selector apart.
class TableInstrument : public FakeDevice {
public:
    // Any id not in texts returns its own number as text, so most parameters are easy to trace in
    // the written section.
    explicit TableInstrument(int type) {
        setType(type);
        texts = {{34, "N2"}, {21, "ln/min"}, {29, "50"}, {53, "618587748"}, {54, "1234"}, {63, "1000"}};
    }

    // Ids 79 to 82 depend on the selector stored for 78, e.g. with 78 set to 2, id 80 gives "802";
    // ids 196 to 199 use 195 negatively, e.g. 195 set to 1 and id 197 gives "-198".
    std::string getValueAsString(int orderId, bool) override {
        if (orderId >= 79 && orderId <= 82)
            return std::to_string(orderId * 10 + selected[78]);
        if (orderId >= 196 && orderId <= 199)
            return std::to_string(-orderId - selected[195]);
        const auto it = texts.find(orderId);
        return it == texts.end() ? std::to_string(orderId) : it->second;
    }
    // A selector never set reads 0, because map::operator[] inserts a zero.
    int getValueAsInt(int orderId, bool) override {
        if (orderId == 78 || orderId == 195)
            return selected[orderId];
        return TextToInt(getValueAsString(orderId, true));
    }
    // Every set value is truncated and kept, which is how the code under test picks a set through
    // 78 or 195.
    bool setValueAsFloat(int orderId, double value, bool) override {
        selected[orderId] = static_cast<int>(value);
        return true;
    }
    // Cell i gets side i - 127, so cell 127 is zero. Table 55 has quarters (cell 0 = -25399.75);
    // table 56 reaches 127 * 260.5 = 33083.5 at cell 254, beyond 32512; other tables add their
    // number.
    TLutRecord readLUT(int table, int) override {
        TLutRecord record;
        record.layout = 4;
        for (int i = 0; i < TLutRecord::kValueCount; ++i) {
            const auto cell = static_cast<std::size_t>(i);
            const float side = static_cast<float>(i - 127);
            if (table == 55)
                record.values[cell] = side * 200.0f + 0.25f;
            else if (table == 56)
                record.values[cell] = side * 260.5f; // halves, and beyond full scale at the top
            else
                record.values[cell] = side * 130.25f + static_cast<float>(table);
        }
        // Cells 129 and up stay zero; the last fraction, at k = 128, is 0.876.
        if (getType() == 3 && table == 57) {
            // Generation 3 sends fractions of full scale, 129 cells.
            record.values.fill(0.0f);
            for (int k = 0; k <= 128; ++k)
                record.values[static_cast<std::size_t>(k)] = static_cast<float>(k) / 128.0f * 0.875f + 0.001f;
            record.layout = 3;
        }
        // Series 2 replaces every table but 55 with falling integers, e.g. table 229 cell 1 =
        // 22899, layout 2.
        if (getType() == 2 && table != 55) {
            for (int i = 0; i < TLutRecord::kValueCount; ++i)
                record.values[static_cast<std::size_t>(i)] = static_cast<float>(table * 100 - i);
            record.layout = 2;
        }
        return record;
    }

    std::map<int, std::string> texts;
    std::map<int, int> selected;
};

// A fixed clock makes every stamped table read "01.01.2032" and "00:00:00" under the formats set
// in SetUp.
TDateTime newYear2032() {
    return EncodeDateTime({2032, 1, 1, 0, 0, 0, 0});
}

class LutFiles : public ::testing::Test {
protected:
    void SetUp() override {
        savedDate_ = ShortDateFormat();
        savedTime_ = LongTimeFormat();
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
        SetNowForTesting(newYear2032);
        SetDecimalSeparator('.');
        // Process id and test name keep concurrent runs and separate tests from sharing files.
        folder_ =
            fs::temp_directory_path() / ("lut-files-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    // The clock goes back to the real one and the separator back to '.', since
    // ASectionWrittenUnderACommaReadsUnderAPoint changes it.
    void TearDown() override {
        SetNowForTesting({});
        SetShortDateFormat(savedDate_);
        SetLongTimeFormat(savedTime_);
        SetDecimalSeparator('.');
        fs::remove_all(folder_);
    }

    // A table read from an instrument of the type, stamped now (ident 2151809024), in section n.
    static LUT fixtureTable(int type, int section) {
        TableInstrument instrument(type);
        LUT lut;
        lut.loadFromDevice(instrument, 1);
        lut.newId();
        // The section number decides which section writeToIni and readFromIni use.
        lut.setNumber(section);
        lut.setParameter("User", "Tester");
        return lut;
    }

    std::string file(const std::string& name) const { return (folder_ / name).string(); }

    // Each test checks boxes() to prove that writing or reading raised no message.
    FakeScreenServices screen;
    fs::path folder_;

private:
    std::string savedDate_;
    std::string savedTime_;
};

std::vector<float> values(const TLutRecord& record) {
    return {record.values.begin(), record.values.end()};
}

// What a record holds after its values went through the integer form.
std::vector<float> integerForm(const TLutRecord& record) {
    std::vector<float> result;
    for (float v : record.values)
        result.push_back(std::clamp(std::round(v), -32512.0f, 32512.0f));
    return result;
}

// Cell i becomes point i, so the curve has exactly as many points as cells.
TCurve fileCurveOf(const std::vector<float>& cells) {
    TCurve curve;
    for (std::size_t i = 0; i < cells.size(); ++i)
        curve[static_cast<int>(i)] = cells[i];
    return curve;
}

} // namespace

TEST_F(LutFiles, EachDeviceTypeWritesItsSectionAsTheGoldenFileHasIt) {
    struct Case {
        int type;
        int section;
        const char* golden;
    };
    const Case cases[] = {
        {2, 7, "LOOKUP07_type2.lookup"}, {3, 3, "LOOKUP03_type3.lookup"}, {5, 12, "LOOKUP12_type5.lookup"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        LUT lut = fixtureTable(c.type, c.section);
        // The expectation after writing shows that writing changes this word, and pins the value
        // it ends with.
        lut.setInfoWord(0xC234);
        const std::string path = file(c.golden);

        lut.writeToIni(path, c.type);

        expectGolden(c.golden, readBytes(path));
        EXPECT_EQ(lut.getInfoWord(), 0x3E34) << "the table keeps the marked word";
    }
    // Checked after all three writes, so no case may raise a message.
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(LutFiles, TheReportOfATableHoldsItsParametersRecordsAndGains) {
    const LUT lut = fixtureTable(5, 0);
    const std::string path = file("LUTAdjustment.txt");

    lut.writeAdjustmentReport(path);

    expectGolden("LUTAdjustment_type5.txt", readBytes(path));
}

// A default table gives one header line, 256 rows of three zeros and 2 kinds × 5 sets × 4 gains =
// 40 gain lines, all ending in CRLF.
TEST_F(LutFiles, TheReportOfATableNeverReadFromAnInstrumentShowsZeroGains) {
    const std::string path = file("report.txt");
    LUT().writeAdjustmentReport(path);

    const std::string report = readBytes(path);
    std::string expected = "Ticks    \tC000    \t4000    \r\n";
    for (int i = 0; i < 256; ++i)
        expected += "0\t0\t0\r\n";
    for (const char* kind : {"Flow", "Pres"})
        for (int j = 0; j < 5; ++j)
            for (const char* gain : {"kp", "ki", "kd", "kn"})
                expected += std::to_string(j) + kind + " " + gain + ": 0\r\n";
    EXPECT_EQ(report, expected);
}

TEST_F(LutFiles, AGeneration5TableComesBackFromItsSection) {
    LUT written = fixtureTable(5, 12);
    const std::string path = file("gen5.lookup");
    written.writeToIni(path, 5);
    const std::string once = readBytes(path);
    // An identical second result shows that writing replaces the section rather than adding
    // another copy.
    written.writeToIni(path, 5);
    EXPECT_EQ(readBytes(path), once) << "a second write gives the same section";

    LUT read;
    read.setNumber(12);
    read.readFromIni(path, 5);

    // Records 0, 1 and 5 hold tables 55, 57 and 56, as the file-curve checks below pair them; only
    // record 0 keeps its quarters.
    EXPECT_EQ(values(read.getRecord(0)), values(written.getRecord(0))) << "the general form keeps the ticks";
    EXPECT_EQ(values(read.getRecord(1)), integerForm(written.getRecord(1)));
    EXPECT_EQ(values(read.getRecord(5)), integerForm(written.getRecord(5)));
    // The file curves hold the same values, as many points as the written curves had.
    EXPECT_EQ(read.getFileCurve(55), fileCurveOf(values(written.getRecord(0))));
    EXPECT_EQ(read.getFileCurve(57), fileCurveOf(integerForm(written.getRecord(1))));
    EXPECT_EQ(read.getFileCurve(56), fileCurveOf(integerForm(written.getRecord(5))));
    EXPECT_EQ(read.getDate(), "01.01.2032");
    EXPECT_EQ(read.getTime(), "00:00:00");
    EXPECT_EQ(read.getInfoWord(), written.getInfoWord());
    // 2151809024 is above the signed 32-bit range, so this catches a sign lost on the way.
    EXPECT_EQ(read.getIdent(), 2151809024u) << "the ident is kept whole";
    EXPECT_EQ(read.getParameters().at("Gas"), "N2");
    EXPECT_EQ(read.getParameters().at("LookupIdent"), "2151809024");
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(LutFiles, AGeneration3FlowCurveComesBackWithinFloatRounding) {
    LUT written = fixtureTable(3, 3);
    const std::string path = file("gen3.lookup");
    written.writeToIni(path, 3);

    LUT read;
    read.setNumber(3);
    read.readFromIni(path, 3);

    const TCurve original = written.getCurveByTableId(56);
    const TCurve back = read.getCurveByTableId(56);
    for (int point = 128; point <= 254; ++point) {
        SCOPED_TRACE(point);
        // A nonzero original keeps the relative tolerance from shrinking to zero.
        EXPECT_NE(original.at(point).Value, 0.0);
        EXPECT_NEAR(back.at(point).Value, original.at(point).Value,
                    std::abs(original.at(point).Value) * 1e-6);
    }
    EXPECT_EQ(read.getRecord(5).layout, 4);
    // -127 * 256 = -32512, whatever the instrument sent for table 55.
    EXPECT_EQ(read.getRecord(0).values[0], -127.0f * 256.0f) << "generation 3's fixed tick axis";
    // The 1000 comes from text id 63 of the instrument.
    EXPECT_NE(readBytes(path).find("\r\nkn_sccm=1000\r\n"), std::string::npos)
        << "times full scale in the file";
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(LutFiles, ASecondSeriesTableGivesBackItsEightRecordsAtPoints1To255) {
    LUT written = fixtureTable(2, 7);
    const std::string path = file("gen2.lookup");
    written.writeToIni(path, 2);

    // Read into a table whose records hold something else at point 255 before.
    LUT read = written;
    for (int table = 229; table <= 236; ++table)
        read.setCurveByTableId({{255, static_cast<double>(table)}}, table);
    read.readFromIni(path, 2);

    for (int table = 229; table <= 236; ++table) {
        SCOPED_TRACE(table);
        const TLutRecord& before = written.getRecord(LUT::recordIndexOf(table));
        const TLutRecord& after = read.getRecord(LUT::recordIndexOf(table));
        for (std::size_t point = 1; point <= 255; ++point)
            ASSERT_EQ(after.values[point], std::round(before.values[point])) << point;
        EXPECT_EQ(after.values[0], static_cast<float>(table)) << "point 0 takes the former point 255";
    }
    EXPECT_EQ(read.getDate(), "01.01.2032");
    EXPECT_EQ(read.getIdent(), 2151809024u);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(LutFiles, A257PointCurveLeavesTheLayoutWord) {
    LUT lut = fixtureTable(5, 0);
    for (int table : {55, 56, 57})
        ASSERT_EQ(lut.getCurveByTableId(table).size(), 257u);
    const std::string path = file("257.lookup");

    lut.writeToIni(path, 5);
    // The layout word 4 read as float bits is the denormal 4 × 2^-149, about 5.6E-45.
    EXPECT_NE(readBytes(path).find(";5.60519385729927E-45;\r\n"), std::string::npos)
        << "point 256 is the layout word's bits as a float";
    // Reading into the same table must take that tiny value back as layout 4 for each of the three
    // records.
    lut.readFromIni(path, 5);

    for (int record : {0, 1, 5})
        EXPECT_EQ(lut.getRecord(record).layout, 4) << record;
    EXPECT_TRUE(screen.boxes().empty()) << "the layout cell reads as a number";
}

TEST_F(LutFiles, ASectionWrittenUnderACommaReadsUnderAPoint) {
    for (int type : {3, 5}) {
        SCOPED_TRACE(type);
        SetDecimalSeparator(',');
        LUT written = fixtureTable(type, 0);
        const std::string path = file("comma" + std::to_string(type) + ".lookup");
        written.writeToIni(path, type);
        // A comma in the file shows that the numbers were written with the comma as separator.
        ASSERT_NE(readBytes(path).find(','), std::string::npos);

        SetDecimalSeparator('.');
        LUT read;
        read.readFromIni(path, type);

        if (type == 5) {
            EXPECT_EQ(values(read.getRecord(0)), values(written.getRecord(0)));
        }
        // Record 5 went through the integer form, e.g. cell 200 = 73 × 260.5 = 19016.5 comes back
        // as 19017, a difference of exactly 0.5.
        EXPECT_NEAR(read.getRecord(5).values[200], written.getRecord(5).values[200], 0.5);
        EXPECT_TRUE(screen.boxes().empty());
    }
}

TEST_F(LutFiles, TheIntegerFormRoundsHalvesAwayFromZeroAndHoldsFullScale) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{100.5, "101"},     {-100.5, "-101"}, {99.4, "99"}, {40000, "32512"},
                          {-40000, "-32512"}, {0, "0"},         {-0.4, "0"}};
    TCurve curve;
    std::string expected;
    // Values go in from point 255 downward, matching the order getCurveText lists them.
    int point = 255;
    for (const Case& c : cases) {
        curve[point--] = c.value;
        expected += std::string(c.text) + ";";
    }
    LUT lut;
    lut.setCurveByTableId(curve, 229);

    EXPECT_EQ(lut.getCurveText(229), expected) << "from point 255 down";
    EXPECT_EQ(lut.getCurveByTableId(229).at(255).Value, 100.5) << "the table keeps its own values";
    // Setting table 56 makes text id 231 return the same list, so both reach the same record.
    lut.setCurveByTableId(curve, 56);
    EXPECT_EQ(lut.getCurveText(231), expected);
    // Table 55 and the unknown id 100 have no integer list and give empty text.
    EXPECT_EQ(lut.getCurveText(55), "");
    EXPECT_EQ(lut.getCurveText(100), "");
}

TEST_F(LutFiles, ReadersTakeItemsUpToTheFirstEmptyOneAndDefaultsForWhatIsAbsent) {
    struct Case {
        const char* list;
        std::size_t items;
    };
    // An item counts only when a ';' ends it: "5;6;7" drops the trailing 7, "5;;7;" stops at the
    // empty item, and "1,5" reads as 1.5 under the point.
    const Case cases[] = {{"5;6;7", 2}, {"5;;7;", 1}, {"", 0}, {"1,5;2.5;", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string path = file("lists.lookup");
        writeBytes(path, std::string("[LOOKUP00]\r\nFlowTicks_0x4000=") + c.list +
                             "\r\nLookupIdent=4294967295\r\nLookupInfo=70000\r\nDate=d\r\n");
        LUT lut;
        lut.readFromIni(path, 5);
        EXPECT_EQ(lut.getFileCurve(56).size(), c.items);
        EXPECT_EQ(lut.getRecord(5).values[0], c.items ? (c.list[1] == ',' ? 1.5f : 5.0f) : 0.0f);
        // Cell 2 stays zero in every case, as no list has a third counted item.
        EXPECT_EQ(lut.getRecord(5).values[2], 0.0f);
        EXPECT_EQ(lut.getIdent(), 4294967295u);
        // 70000 keeps only its low 16 bits, 4464.
        EXPECT_EQ(lut.getInfoWord(), 70000 & 0xFFFF);
    }
    EXPECT_TRUE(screen.boxes().empty());

    const std::string path = file("absent.lookup");
    writeBytes(path, "[LOOKUP00]\r\nLookupInfo=5\r\n");
    LUT lut;
    lut.setParameter("Comment", "from before");
    // The Comment set before reading is gone afterwards, so reading replaces the whole parameter
    // set rather than merging.
    lut.readFromIni(path, 5);
    EXPECT_EQ(lut.getParameters().at("Gas"), "-1") << "a declared key that is absent";
    EXPECT_EQ(lut.getParameters().count("Comment"), 0u);
    EXPECT_EQ(lut.getDate(), "");
    EXPECT_EQ(lut.getInfoWord(), 5);
    EXPECT_EQ(lut.getIdent(), 0u);
    // The missing LookupIdent alone raises a box; the missing date and list raise none.
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << "the absent ident's conversion";
    EXPECT_EQ(boxes[0].caption, GetText(981));
}

} // namespace Justierung_LutFiles_test
