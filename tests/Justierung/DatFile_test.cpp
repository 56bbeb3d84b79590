// The production data file: which sections the reader takes and the next section numbers it gives,
// its boxes and its exception, the list of flow data sets, and the data set section as DATA writes
// it (golden) and reads it back under either decimal separator.

#include "support/SourceFile.h"
#include "Justierung/DATA.h"
#include "Justierung/DatFile.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "platform/ProfileFile.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Justierung_DatFile_test {

namespace {

namespace fs = std::filesystem;

// Opens in binary mode so the "\r\n" line ends in the fixtures reach the file exactly as written.
// The file is truncated first, so each call replaces what an earlier test left under the same
// name.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Returns the whole file byte for byte, with no line-end translation. A file that cannot be opened
// gives an empty string, not an error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lets gtest print the recorded boxes in failure messages through PrintToString. Only text and
// caption are shown; the buttons and icon are left out.
inline std::ostream& operator<<(std::ostream& out, const FakeScreenServices::Box& box) {
    return out << "{" << box.text << " | " << box.caption << "}";
}

class ProductionDataFile : public ::testing::Test {
protected:
    // The program folder is entered before anything else runs. The decimal separator is fixed to
    // '.', so every test starts from the same number format.
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator('.');
    }
    void TearDown() override {
        // The separator is reset before leaving the folder, because one test switches it to ','
        // and would otherwise leak it into the tests that follow.
        SetDecimalSeparator('.');
        program.leave();
    }

    // A file of the given sections, each "[name]" followed by its lines.
    std::string fixture(const std::string& text, const std::string& name = "fixture.dat") {
        // The name is a relative path and is returned unchanged, so it can go straight into
        // DatFile. A second call with the same name overwrites the first file.
        writeBytes(name, text);
        return name;
    }

    // Declared first, so the folder is set up before the window and screen fakes and torn down
    // after them.
    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
};

// Each next number is one above the highest section number of its kind, or -1 when the file has no
// section of that kind. For example, DATA7 gives 8 and LOOKUP03 gives 4, while an [Info] section
// counts for neither.
TEST_F(ProductionDataFile, TheNextNumbersFollowTheHighestSectionOfEachKind) {
    struct Case {
        const char* sections;
        int nextData;
        int nextLut;
    };
    const Case cases[] = {
        {"[DATA7]\r\nMode=Flow\r\n[LOOKUP03]\r\nGas=N2\r\n", 8, 4},
        {"[DATA1]\r\nMode=Flow\r\n[DATA2]\r\nMode=Flow\r\n", 3, -1},
        {"[LOOKUP00]\r\nGas=N2\r\n[Info]\r\nx=1\r\n", -1, 1},
        // Letter case does not tell sections apart: "data5" is data set 5.
        {"[data5]\r\nMode=Flow\r\n[Lookup01]\r\nGas=N2\r\n", 6, 2},
    };
    // All cases reuse the default file name, so each case overwrites the previous file before a
    // fresh DatFile reads it.
    for (const Case& c : cases) {
        DatFile file(fixture(c.sections));
        EXPECT_EQ(file.GetNextDataNumber(), c.nextData) << c.sections;
        EXPECT_EQ(file.GetNextLutNumber(), c.nextLut) << c.sections;
        // Asking for a next number reads the file on its own, so no Read call is needed before it
        // and the file no longer needs reading afterwards.
        EXPECT_FALSE(file.NeedsReading());
    }
    // None of these readable files brings up a box.
    EXPECT_TRUE(screen.boxes().empty());
}

// DATA100 counts like any other data set, so the next number is 101 and a new set cannot land on
// it. DATA12x and DATA-1 are not data sets at all.
TEST_F(ProductionDataFile, ASetBeyondNinetyNineIsReadListedAndCountedSoItIsNeverOverwritten) {
    const std::string name = fixture("[DATA99]\r\nMode=Flow\r\nDate=a\r\nFlowDevice=1;2\r\n"
                                     "[DATA100]\r\nMode=Flow\r\nDate=b\r\nFlowDevice=3;4\r\n"
                                     "[DATA12x]\r\nMode=Flow\r\n[DATA-1]\r\nMode=Flow\r\n");
    DatFile file(name);
    EXPECT_EQ(file.GetNextDataNumber(), 101);
    ASSERT_NE(file.GetDataSet(100), nullptr);
    EXPECT_EQ(file.GetDataSet(100)->GetParameter("Date"), "b");
    EXPECT_EQ(file.GetDataSet(100)->GetNumber(), 100);
    EXPECT_EQ(file.GetDataSet(12), nullptr) << "DATA followed by anything but digits is no data set";
    // Only DATA99 and DATA100 are held as sets.
    EXPECT_EQ(file.GetDataSets().size(), 2u);
    // Each entry is the section name, its Date and its flow, joined by two spaces and followed by
    // the unit. "FlowDevice=1;2" contributes "1".
    EXPECT_EQ(file.GetDataSetList(),
              (std::vector<std::string>{"DATA99  a  1 ln/min", "DATA100  b  3 ln/min"}));
}

// A bare [DATA] becomes set 0 and brings up a single box. [DATA00] is also set 0, and because it
// comes later it replaces the first one. [DATA3] is the only other set, which gives two sets in
// all.
TEST_F(ProductionDataFile, DataAloneIsSetZeroAfterOneConversionBoxAndALaterSectionReplacesAnEarlierOne) {
    DatFile file(fixture("[DATA]\r\nDate=first\r\n[DATA00]\r\nDate=second\r\n[DATA3]\r\nDate=x\r\n"));
    file.Read();
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    // The conversion box is recognised by its caption text alone.
    EXPECT_EQ(boxes[0].caption, GetText(981));
    ASSERT_NE(file.GetDataSet(0), nullptr);
    EXPECT_EQ(file.GetDataSet(0)->GetParameter("Date"), "second");
    EXPECT_EQ(file.GetDataSets().size(), 2u);
}

TEST_F(ProductionDataFile, AMissingFileShowsItsBoxLeavesTheMapsEmptyAndIsTriedAgain) {
    DatFile file("missing.dat");
    // Building the list reads the file without a box, so a missing file just gives an empty list.
    EXPECT_TRUE(file.GetDataSetList().empty());
    EXPECT_TRUE(screen.boxes().empty()) << "the list reads quietly";

    // A next-number call is the one that shows the box and returns -1. The file still needs
    // reading afterwards, and both maps stay empty.
    EXPECT_EQ(file.GetNextDataNumber(), -1);
    auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].text, GetText(479));
    EXPECT_EQ(boxes[0].caption, GetText(518));
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(file.NeedsReading());
    EXPECT_TRUE(file.GetDataSets().empty());
    EXPECT_TRUE(file.GetLuts().empty());

    // Because the failed read left NeedsReading set, this call tries the file again and shows a
    // second box.
    EXPECT_EQ(file.GetNextLutNumber(), -1);
    EXPECT_EQ(screen.boxes().size(), 2u) << "the next call tries again";

    // The file now exists under the same name. The next calls read it without a box: LOOKUP02
    // gives 3 and DATA4 gives 5, and the box count stays at two.
    fixture("[DATA4]\r\n[LOOKUP02]\r\n", "missing.dat");
    EXPECT_EQ(file.GetNextLutNumber(), 3);
    EXPECT_EQ(file.GetNextDataNumber(), 5);
    EXPECT_EQ(screen.boxes().size(), 2u);
}

// Key lines and comments with no "[...]" header count as no sections. The read throws a single
// CExceptions entry whose message is text 490 followed by the file name, with class "DatFile" and
// code 0.
TEST_F(ProductionDataFile, AFileWithoutSectionsThrowsText490WithItsName) {
    const std::string name = fixture("Mode=Flow\r\n; nothing but a comment\r\n");
    DatFile file(name);
    try {
        file.Read();
        FAIL() << "no exception";
    } catch (const CExceptions& e) {
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e.getFirst().getMessage(), GetText(490) + name);
        EXPECT_EQ(e.getFirst().getClassName(), "DatFile");
        EXPECT_EQ(e.getFirst().getCode(), 0);
    }
    // A failed read still leaves the file needing reading, so the next-number call reads it again
    // and throws again.
    EXPECT_TRUE(file.NeedsReading());
    EXPECT_THROW(file.GetNextDataNumber(), CExceptions);
}

// The table number comes from the section name, so LOOKUP03 gives 3. Values are kept as their
// texts, so "100" is not turned into a number.
TEST_F(ProductionDataFile, TheTablesKeepTheirKeysAsTextsUnderTheirNumbers) {
    DatFile file(fixture("[LOOKUP03]\r\nGas=N2\r\nFlowRange=100\r\n[DATA1]\r\nMode=Flow\r\n"));
    file.Read();
    ASSERT_EQ(file.GetLuts().count(3), 1u);
    // at() would throw for a missing key, which is why the count is asserted first.
    LUT& table = file.GetLuts().at(3);
    EXPECT_EQ(table.getTableNumber(), 3);
    EXPECT_EQ(table.getParameter("Gas"), "N2");
    EXPECT_EQ(table.getParameter("FlowRange"), "100");
}

// The flow shown is the first three characters of the first ';'-separated FlowDevice item.
// "102.5;103" shows "102" and "5.2371;5" shows "5.2". A value with no ';' shows nothing, and a set
// without a Date keeps an empty date field. A set is listed only when Mode is exactly "Flow".
TEST_F(ProductionDataFile, TheListShowsEachFlowSetWithItsDateAndTheFirstThreeCharactersOfItsFlow) {
    struct Case {
        const char* lines;
        const char* entry; // "" for none
    };
    const Case cases[] = {
        {"Mode=Flow\r\nDate=2009-03-15\r\nFlowDevice=102.5;103\r\n", "DATA3  2009-03-15  102 ln/min"},
        {"Mode=Flow\r\nDate=2009-03-15\r\nFlowDevice=5.2371;5\r\n", "DATA3  2009-03-15  5.2 ln/min"},
        {"Mode=Flow\r\nDate=2009-03-15\r\nFlowDevice=102.5\r\n", "DATA3  2009-03-15   ln/min"},
        {"Mode=Flow\r\nFlowDevice=\xb5\xb5\xb5\xb5;1\r\n", "DATA3    \u00b5\u00b5\u00b5 ln/min"},
        {"Mode=flow\r\nDate=2009-03-15\r\nFlowDevice=102.5;103\r\n", ""},
        {"Date=2009-03-15\r\nFlowDevice=102.5;103\r\n", ""},
    };
    for (const Case& c : cases) {
        DatFile file(fixture(std::string("[DATA3]\r\n") + c.lines));
        const std::vector<std::string> list = file.GetDataSetList();
        // An empty expected entry means the set must not be listed at all.
        if (*c.entry) {
            EXPECT_EQ(list, std::vector<std::string>{c.entry}) << c.lines;
        } else {
            EXPECT_TRUE(list.empty()) << c.lines;
        }
        // The list was built from a quiet pass over the file. Read then lets each set be checked:
        // it is listed exactly when its flow flag is set.
        file.Read();
        // GetDataSet(3) is never null here, since every case writes a [DATA3] section.
        EXPECT_EQ(file.GetDataSet(3)->IsFlowMode(), *c.entry != '\0') << c.lines;
    }
}

// ---------------------------------------------------------------- the data set section

// Three points with everything DATA writes; TempIn and Humidity have no points.
DATA threePoints() {
    DATA data;
    // Number 5 means WriteIni writes the section [DATA5].
    data.SetNumber(5);
    // The third flow is tiny on purpose: it must be written as "1E-6" and read back as a value
    // other than 0.
    const double flows[] = {100.25, 50.5, 0.000001};
    for (int i = 0; i < 3; ++i) {
        data.SetSetFlow(i, flows[i]);
        data.SetFlowRef(i, flows[i] * 1.01);
        data.SetFlowDevice(i, flows[i]);
        data.SetTempDevice(i, 21.5 + i);
        data.SetPressureIn(i, 0.35 + i);
        // 0.126 for each point is read back as 0.13, which shows how many decimals this column
        // keeps.
        data.SetPressureOut(i, 0.126);
        data.SetPressureAmb(i, 989.5);
        // Point 1 gets an empty RefUsed, so an empty item has to survive the write and the read
        // back.
        data.SetRefUsed(i, i == 1 ? "" : "REF" + std::to_string(i));
    }
    data.SetParameter("Mode", "Flow");
    data.SetParameter("Gas", "N2");
    data.SetParameter("Date", "17.05.2024");
    return data;
}

TEST_F(ProductionDataFile, ADataSetIsWrittenInTheKeyOrderAndFormsOfTheGoldenFile) {
    // A section being replaced loses the optional column it no longer has.
    fixture("[DATA5]\r\nTempIn=1;2;3\r\nHumidity=4\r\n[LOOKUP00]\r\nGas=N2\r\n", "golden.dat");
    DATA data = threePoints();
    // Two further keys are added after the standard ones and out of alphabetical order, so the
    // golden file pins where such keys are written.
    data.SetParameter("Zeta", "last");
    data.SetParameter("Alpha", "first");
    data.WriteIni("golden.dat");
    DATA empty;
    // An empty set numbered 6 adds a second section. Per the checks below, its SetFlow reads "0"
    // and its RefUsed reads empty.
    empty.SetNumber(6);
    empty.WriteIni("golden.dat");

    const std::string written = readBytes("golden.dat");
    // The golden file sits next to this source file, in a "golden" folder. When
    // TARVO_UPDATE_GOLDEN is set, this run's output is written over it before the compare.
    const fs::path golden = testsupport::SourceFile(__FILE__).parent_path() / "golden" / "ProductionDataSets.dat";
    if (std::getenv("TARVO_UPDATE_GOLDEN"))
        writeBytes(golden, written);
    EXPECT_EQ(written, readBytes(golden));
    // TempIn from the old DATA5 is no longer there after the section was replaced.
    EXPECT_FALSE(platform::ProfileFile::read("golden.dat").valueExists("DATA5", "TempIn"));
    // The items are joined by ';', and the tiny flow is written in exponent form.
    EXPECT_EQ(platform::readProfileString("golden.dat", "DATA5", "SetFlow", ""), "100.25;50.5;1E-6");
    EXPECT_EQ(platform::readProfileString("golden.dat", "DATA5", "PressureIn", ""), "0.35;1.35;2.35");
    // The "-" default tells an absent key apart from one that is present with a value of 0 or an
    // empty value.
    EXPECT_EQ(platform::readProfileString("golden.dat", "DATA6", "SetFlow", "-"), "0");
    EXPECT_EQ(platform::readProfileString("golden.dat", "DATA6", "RefUsed", "-"), "");
}

TEST_F(ProductionDataFile, AFurtherKeyThatWouldBreakTheSectionIsNotWritten) {
    DATA data = threePoints();
    // Keys that look like a section header, a comment, or that contain '=', and the empty key,
    // must not be written. Otherwise reading the file back would give a different layout.
    data.SetParameter("[DATA9]", "x");
    data.SetParameter("; note", "x");
    data.SetParameter("a=b", "x");
    data.SetParameter("", "x");
    data.SetParameter("Ok", "a\nb");
    data.WriteIni("keys.dat");
    // Only DATA5 is present, so the "[DATA9]" key did not open a section of its own.
    EXPECT_EQ(platform::profileSections("keys.dat"), std::vector<std::string>{"DATA5"});
    // The newline inside the value is written as a space, which keeps the value on one line.
    EXPECT_EQ(platform::readProfileString("keys.dat", "DATA5", "Ok", ""), "a b");
    // Samples holds the point count, which is 3 for threePoints.
    EXPECT_EQ(platform::readProfileString("keys.dat", "DATA5", "Samples", ""), "3");
}

TEST_F(ProductionDataFile, EveryValueReadsBackUnderEitherSeparator) {
    // Each pass writes with one separator and reads back with the other.
    for (char writtenWith : {'.', ','}) {
        SetDecimalSeparator(writtenWith);
        const std::string name = std::string("sep") + writtenWith + ".dat";
        threePoints().WriteIni(name);
        // The first PressureIn item is "0.35", so its second character is the separator. The first
        // SetFlow item is "100.25", so its fourth character is the separator.
        EXPECT_EQ(platform::readProfileString(name, "DATA5", "PressureIn", "").substr(1, 1),
                  std::string(1, writtenWith));
        EXPECT_EQ(platform::readProfileString(name, "DATA5", "SetFlow", "").substr(3, 1),
                  std::string(1, writtenWith));
        // Switching the separator before reading means the parser has to accept the one it was not
        // written with.
        SetDecimalSeparator(writtenWith == '.' ? ',' : '.');

        DatFile file(name);
        file.Read();
        DATA* data = file.GetDataSet(5);
        ASSERT_NE(data, nullptr);
        // A TCurve maps each point index, starting at 0, to its value.
        EXPECT_EQ(data->GetSetFlow(), (TCurve{{0, 100.25}, {1, 50.5}, {2, 0.000001}})) << writtenWith;
        EXPECT_EQ(data->GetPointCount(), 3);
        // DOUBLE_EQ is used because 100.25 * 1.01 need not come back exactly equal after the text
        // round trip.
        EXPECT_DOUBLE_EQ(data->GetFlowRef()[0].Value, 100.25 * 1.01);
        EXPECT_EQ(data->GetFlowDevice()[2].Value, 0.000001) << "a sigma-sized value is no 0";
        EXPECT_EQ(data->GetTempDevice(), (TCurve{{0, 21.5}, {1, 22.5}, {2, 23.5}}));
        EXPECT_EQ(data->GetPressureIn(), (TCurve{{0, 0.35}, {1, 1.35}, {2, 2.35}}));
        EXPECT_EQ(data->GetPressureOut(), (TCurve{{0, 0.13}, {1, 0.13}, {2, 0.13}})) << "two decimals";
        EXPECT_EQ(data->GetPressureAmb()[1].Value, 989.5);
        // Asking for a column sets the point count to that column's item count. After the empty
        // Humidity the count is 0, so the earlier check of 3 has to come before this call.
        EXPECT_TRUE(data->GetHumidity().empty());
        EXPECT_EQ(data->GetPointCount(), 0) << "a column's items set the point count";
        EXPECT_EQ(data->GetColumn("SigmaFlowRef").size(), 0u) << "no column of that name";
        // The empty reference name of point 1 is kept as an entry of its own, not dropped.
        EXPECT_EQ(data->GetRefUsed(), (std::map<int, std::string>{{0, "REF0"}, {1, ""}, {2, "REF2"}}));
        EXPECT_EQ(data->GetParameter("Samples"), "3");
        EXPECT_EQ(data->GetParameter("Gas"), "N2");
        EXPECT_TRUE(data->IsFlowMode());
        EXPECT_EQ(data->GetNumber(), 5);
    }
}

// A trailing ';' adds no item, but an empty item between two ';' reads 0, so a lone ";" gives one
// 0. A comma decimal is read even though the separator is '.', and "abc" reads 0.
TEST_F(ProductionDataFile, ListItemsFollowTheirOwnRules) {
    struct Case {
        const char* text;
        TCurve values;
    };
    const Case cases[] = {
        {"", {}},
        {"1;2;", {{0, 1}, {1, 2}}},
        {"1;;3", {{0, 1}, {1, 0}, {2, 3}}},
        {";", {{0, 0}}},
        {"1,5;2.5;1E-6;abc", {{0, 1.5}, {1, 2.5}, {2, 0.000001}, {3, 0}}},
    };
    for (const Case& c : cases) {
        DATA data;
        // ReadLine takes a whole "key=value" line, just as it appears in the file.
        data.ReadLine(std::string("FlowRef=") + c.text);
        EXPECT_EQ(data.GetFlowRef(), c.values) << c.text;
        // Reading a column line sets the point count to its number of items.
        EXPECT_EQ(data.GetPointCount(), static_cast<int>(c.values.size())) << c.text;
    }
    EXPECT_TRUE(screen.boxes().empty()) << "items are read without a box";
}

TEST_F(ProductionDataFile, ModeSetsTheFlowFlagOnlyWhenItIsFlowExactly) {
    struct Case {
        const char* line;
        bool flow;
    };
    // Spaces around the key and the value are dropped, but both are compared case-sensitively, and
    // "Flow2" does not count as "Flow".
    for (const Case& c : {Case{"Mode=Flow", true}, Case{"Mode = Flow ", true}, Case{"Mode=flow", false},
                          Case{"Mode=Flow2", false}, Case{"mode=Flow", false}}) {
        DATA data;
        data.ReadLine(c.line);
        EXPECT_EQ(data.IsFlowMode(), c.flow) << c.line;
    }
    DATA data;
    // The value keeps every '=' after the first one.
    data.ReadLine("Note=a=b");
    // A line with no '=' becomes a key with an empty value.
    data.ReadLine("lonely");
    EXPECT_EQ(data.GetParameters(), (std::map<std::string, std::string>{{"Note", "a=b"}, {"lonely", ""}}));
}

} // namespace

} // namespace Justierung_DatFile_test
