// The lookup export without an instrument line: the table as text (file and clipboard), a data set
// in a production data file below a test folder (scripted instrument), the free data set number and
// the import of one column from the clipboard.

#include "correction/TExportData.h"

#include "Justierung/TDocLookup.h"
#include "devices/CDeviceContainer.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace correction_TExportData_test {

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes with CRLF kept; a missing file gives an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, so fixtures can be placed in production folders that do not
// exist yet; the bytes are written unchanged, CRLF included.
void writeBytes(const fs::path& file, const std::string& bytes) {
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Text and caption joined by " | ", so one message box compares as one string.
std::string boxOf(const FakeScreenServices::Box& box) {
    return box.text + " | " + box.caption;
}

// A working folder with the build's texts, "prod/" as DeviceDatPath, and a lookup document with the
// grid columns Nominal and DUT (Reference is kept but not shown) and two points.
class LookupExport : public ::testing::Test {
protected:
    // Fixes the separator, the date and time formats and the current moment, so the header and the
    // Date and Time keys of a data set can be compared as exact text.
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
        base = fs::current_path() / "prod";
        // Only the setting is made here: the "prod" folder does not exist until a test creates it,
        // which the dialog test depends on.
        window.settings.writeString("Produktion", "DeviceDatPath", base.string());

        doc.SetPropertyByName("SerialNumber", std::int32_t{123456});
        doc.SetPropertyByName("Media", std::string("N2"));
        doc.SetPropertyByName("Range", 100.0);
        // Stored with single precision: the text shows it as 0.989000022411346, the float nearest
        // 0.989.
        doc.SetPropertyByName("Dynamic", 0.989);
        doc.SetPropertyByName("EndValue", 2.5);
        doc.SetPropertyByName("Unit", std::string("ln/min"));
        doc.SetPropertyByName("OperatorsName", std::string("Meier"));
        doc.SetPropertyByName("CreationDate", std::string("17.05.2024"));
        auto& columns = doc.GetColumns();
        // Nominal and DUT are the only shown columns and make up the text export's table;
        // Reference at index 3 is kept but left out of the text.
        columns[1] = TListRowElement("Nominal", 534, 535, false, true, false, true, {}, 2, "%", 0);
        columns[2] = TListRowElement("DUT", 536, 537, false, true, false, true, {}, 2, "ln/min", 0);
        columns[3] = TListRowElement("Reference", 538, 539, false, false, false, true, {}, 2, "ln/min", 0);
        // Pressure at index 5 lies before PressureOut at index 6; the import picks the first
        // column whose header the clipboard header contains, so this order decides which one gets
        // the values.
        columns[5] = TListRowElement("Pressure", 542, 543, true, false, false, true, {}, 2, "bar", 0);
        columns[6] = TListRowElement("PressureOut", 546, 547, true, false, false, true, {}, 2, "bar", 0);
        // The numbers are nominal, reference, DUT: the DUT values 50.5 and 99 become FlowDevice
        // "50.5;99", and the references 51 and 99.5 become FlowRef "51;99.5".
        doc.GetElementList() = {TListElement(&doc, 50, 51, 50.5f), TListElement(&doc, 100, 99.5f, 99)};
        // Starts unmodified, so the IsModified checks show only what an import did.
        doc.SetModified(false);
        exporter.SetDocument(&doc);
        screen.clear();
    }
    void TearDown() override {
        SetDecimalSeparator('.');
        SetNowForTesting({});
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // Adds a scripted device with preset answers for parameters 34, 70 and 71 and selects it; the
    // returned reference stays valid until TearDown deletes the container that owns the device.
    ScriptedDevice& select(const std::string& serial, int type) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, type);
        // Taken before the move, because the unique_ptr is empty once the container has it.
        ScriptedDevice& scripted = *device;
        scripted.values[34] = "N2";
        scripted.values[70] = "7";
        scripted.values[71] = "8";
        CDeviceContainer* container = CDeviceContainer::getInstance();
        EXPECT_TRUE(container->appendDevice(serial, 1, type, std::move(device)));
        container->setSelectedDevice(serial);
        return scripted;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> result;
        for (const auto& box : screen.boxes())
            result.push_back(boxOf(box));
        return result;
    }
    // "(none)" marks an absent key, so it can't be confused with a key written with an empty
    // value.
    static std::string key(const fs::path& file, int set, const char* name) {
        return platform::readProfileString(file, "DATA" + std::to_string(set), name, "(none)");
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    fs::path base;
    TDocLookup doc;
    TExportData exporter;
};

// The expected text export: eight header lines padded to one width, a blank line, the heading with
// "pos." and the shown columns, then one row per point, each ending in a tab; nominal is written
// as an integer and DUT with three decimals.
std::string exportText(char separator) {
    // The separator appears only in numbers with a fraction: Dynamic, EndValue and the two DUT
    // values.
    const std::string s(1, separator);
    return "SerialNumber  :\t123456\r\n"
           "Media         :\tN2\r\n"
           "Range         :\t100\r\n"
           "Dynamic       :\t0" +
           s +
           "989000022411346\r\n"
           "EndValue      :\t2" +
           s +
           "5\r\n"
           "Unit          :\tln/min\r\n"
           "OperatorsName :\tMeier\r\n"
           "CreationDate  :\t17.05.2024\r\n"
           "\r\n"
           "pos.\t" +
           GetText(534) + "\t" + GetText(536) +
           "\t\r\n"
           "1\t50\t50" +
           s +
           "500\t\r\n"
           "2\t100\t99" +
           s + "000\t\r\n";
}

} // namespace

TEST_F(LookupExport, TheTextHoldsTheHeaderAndTheShownColumnsInEitherSeparator) {
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        // TearDown sets '.' again, so a ',' left by the last pass doesn't reach other tests.
        SetDecimalSeparator(separator);
        EXPECT_EQ(exporter.BuildExportText(), exportText(separator));
        EXPECT_TRUE(exporter.ExportToClipboard());
        EXPECT_EQ(screen.clipboardText(), exportText(separator));
    }
}

// The text file is CP1252 like every file the program writes: "Prüfling" in the heading is one byte
// 0xFC; the clipboard keeps the text in Unicode.
TEST_F(LookupExport, TheTextFileIsWrittenInCp1252) {
    ASSERT_EQ(GetText(536), "Pr\xC3\xBC" "fling");
    const fs::path file = fs::current_path() / "umlaut.txt";
    // The next file dialog returns this path; passing std::nullopt stands for Cancel.
    screen.answerDialog(file.string());
    ASSERT_TRUE(exporter.ExportToTextFile());
    const std::string golden = "SerialNumber  :\t123456\r\n"
                               "Media         :\tN2\r\n"
                               "Range         :\t100\r\n"
                               "Dynamic       :\t0.989000022411346\r\n"
                               "EndValue      :\t2.5\r\n"
                               "Unit          :\tln/min\r\n"
                               "OperatorsName :\tMeier\r\n"
                               "CreationDate  :\t17.05.2024\r\n"
                               "\r\n"
                               "pos.\tNennwert\tPr\xFC" "fling\t\r\n"
                               "1\t50\t50.500\t\r\n"
                               "2\t100\t99.000\t\r\n";
    EXPECT_EQ(readBytes(file), golden);
    EXPECT_TRUE(exporter.ExportToClipboard());
    EXPECT_NE(screen.clipboardText().find("Pr\xC3\xBC" "fling"), std::string::npos);
}

TEST_F(LookupExport, TheSameTextFileTwiceAsksBeforeTheSecondWrite) {
    const fs::path file = fs::current_path() / "table.txt";
    screen.answerDialog(file.string());
    ASSERT_TRUE(exporter.ExportToTextFile());
    // The file holds the same text as the clipboard, converted to CP1252; no box appears because
    // the file did not exist before.
    EXPECT_EQ(readBytes(file), platform::utf8ToCp1252(exportText('.')));
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(exporter.GetLastFile(), file.string());

    // Cancelled after an export: nothing is asked and the file stays; the dialog still proposes the name.
    doc.GetElementList().pop_back();
    screen.answerDialog(std::nullopt);
    EXPECT_FALSE(exporter.ExportToTextFile());
    EXPECT_TRUE(exporter.WasCancelled());
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(readBytes(file), platform::utf8ToCp1252(exportText('.')));
    // Even after a cancel, the dialog proposes the file of the last successful export.
    EXPECT_EQ(screen.dialogs().back().fileName, file.string());

    screen.answerDialog(file.string());
    // The reply to the overwrite question; No keeps the old file and counts as a cancel, not as a
    // failure.
    screen.answer(MsgResult::No);
    EXPECT_FALSE(exporter.ExportToTextFile());
    EXPECT_TRUE(exporter.WasCancelled()) << "a No is the user's choice, no failure";
    // One box: two texts joined by a newline form the message, the third is the caption.
    EXPECT_EQ(boxes(), std::vector<std::string>{GetText(198) + "\n" + GetText(199) + " | " + GetText(200)});
    EXPECT_EQ(readBytes(file), platform::utf8ToCp1252(exportText('.')));

    screen.clear();
    screen.answerDialog(file.string());
    screen.answer(MsgResult::Yes);
    EXPECT_TRUE(exporter.ExportToTextFile());
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(readBytes(file).find("2\t100"), std::string::npos);

    screen.clear();
    // The question is asked only when the chosen file is the same as the last export's.
    screen.answerDialog((fs::current_path() / "other.txt").string());
    EXPECT_TRUE(exporter.ExportToTextFile());
    EXPECT_TRUE(screen.boxes().empty()) << "another file asks nothing";
}

TEST_F(LookupExport, ACancelledFirstDialogOrAnUnwritableFileGivesFalse) {
    // Three ways to fail: a cancelled dialog, a folder as the target, and a file in a folder that
    // does not exist.
    screen.answerDialog(std::nullopt);
    EXPECT_FALSE(exporter.ExportToTextFile());
    fs::create_directory("folder");
    screen.answerDialog((fs::current_path() / "folder").string());
    EXPECT_FALSE(exporter.ExportToTextFile());
    screen.answerDialog((fs::current_path() / "missing" / "t.txt").string());
    EXPECT_FALSE(exporter.ExportToTextFile());
    // No failed attempt is recorded as the last file.
    EXPECT_TRUE(exporter.GetLastFile().empty());
    // The text export does not create missing folders.
    EXPECT_FALSE(fs::exists("missing"));
}

TEST_F(LookupExport, TheFreeDataNumberIsTheLowestFreeOne) {
    struct Case {
        const char* sections;
        int expected;
    };
    // Traced: an empty file gives 0; DATA0 and DATA2 give 1; DATA0, 1 and 3 give 2; DATA00 and
    // DATA01 count as 0 and 1, so 2; LOOKUP00 doesn't count, so 0 is free next to DATA1; 0 to 8
    // plus 09 and 10 give 11.
    const Case cases[] = {
        {"", 0},
        {"[DATA0]\r\n[DATA2]\r\n", 1},
        {"[DATA0]\r\n[DATA1]\r\n[DATA3]\r\n", 2},
        {"[DATA00]\r\n[DATA01]\r\n", 2},
        {"[LOOKUP00]\r\n[DATA1]\r\n", 0},
        {"[DATA0]\r\n[DATA1]\r\n[DATA2]\r\n[DATA3]\r\n[DATA4]\r\n[DATA5]\r\n[DATA6]\r\n[DATA7]\r\n[DATA8]\r\n"
         "[DATA09]\r\n[DATA10]\r\n",
         11},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, so no case sees an earlier one's sections.
        writeBytes("sets.dat", c.sections);
        EXPECT_EQ(TExportData::GetFreeDataNumber("sets.dat"), c.expected) << c.sections;
    }
    // A file that does not exist gives 0.
    EXPECT_EQ(TExportData::GetFreeDataNumber("absent.dat"), 0);
}

TEST_F(LookupExport, AnExistingProductionFileIsUsedWithoutADialog) {
    // For serial 123456 and type 4 the production file is Dravo Typ04/123/123456D04.dat.
    const fs::path file = base / "Dravo Typ04" / "123" / "123456D04.dat";
    writeBytes(file, "[DATA0]\r\nMode=Flow\r\n[DATA2]\r\nMode=Flow\r\n");
    select("123456", 4);
    EXPECT_EQ(exporter.GetDatFilePath(), file.string());
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_TRUE(screen.dialogs().empty());
    // The new set is added after the existing ones as DATA1, the lowest free number, even though
    // DATA2 already exists.
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"DATA0", "DATA2", "DATA1"}));
    EXPECT_EQ(exporter.GetLastDataNumber(), 1);
    EXPECT_EQ(exporter.GetLastFile(), file.string());
}

TEST_F(LookupExport, WithoutAProductionFileTheDialogGivesTheFileAndACancelWritesNothing) {
    ScriptedDevice& device = select("123456", 4);
    screen.answerDialog(std::nullopt);
    EXPECT_FALSE(exporter.ExportToDatFile());
    EXPECT_TRUE(exporter.WasCancelled());
    ASSERT_EQ(screen.dialogs().size(), 1u);
    // The production folder itself is missing (a drive not there): it is not made, the dialog opens
    // on it with the file's own name, for ".dat" files.
    EXPECT_EQ(screen.dialogs()[0].initialDir, base.string());
    EXPECT_EQ(screen.dialogs()[0].fileName, "123456D04.dat");
    EXPECT_EQ(screen.dialogs()[0].filter, "Dat File (*.dat)|*.dat");
    EXPECT_FALSE(fs::exists(base));
    // The instrument is read only after a file is settled, so a cancelled dialog leaves the device
    // unasked.
    EXPECT_TRUE(device.callsStartingWith("get").empty());
    // Below an existing production folder the file's folder is made, so Enter stores it where it is
    // read.
    fs::create_directories(base);
    screen.answerDialog(std::nullopt);
    EXPECT_FALSE(exporter.ExportToDatFile());
    // Once "prod" exists, the dialog opens in the file's own folder, which the export creates.
    EXPECT_EQ(screen.dialogs().back().initialDir, (base / "Dravo Typ04" / "123").string());
    EXPECT_TRUE(fs::is_directory(base / "Dravo Typ04" / "123"));

    // A cancel after a text export does not put the data set into that text file.
    const fs::path text = fs::current_path() / "table.txt";
    screen.answerDialog(text.string());
    ASSERT_TRUE(exporter.ExportToTextFile());
    screen.answerDialog(std::nullopt);
    EXPECT_FALSE(exporter.ExportToDatFile());
    // The text export sets the last file, but the data file dialog still proposes the production
    // name.
    EXPECT_EQ(screen.dialogs().back().fileName, "123456D04.dat") << "not the text export's name";
    EXPECT_EQ(readBytes(text), platform::utf8ToCp1252(exportText('.')));

    const fs::path chosen = fs::current_path() / "chosen.dat";
    screen.answerDialog(chosen.string());
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_FALSE(exporter.WasCancelled());
    // The chosen file is new, so its first set is DATA0.
    EXPECT_EQ(platform::profileSections(chosen), std::vector<std::string>{"DATA0"});
}

// The LUT data page kept its files as "Dravo typ04" with the serial's first three characters: for a
// five-digit serial both differ from the export's own rule, and the export still finds that folder.
TEST_F(LookupExport, TheFolderOfTheLutPagesSpellingIsFoundAndTheDialogOpensInIt) {
    fs::create_directories(base / "Dravo typ04" / "123");
    writeBytes(base / "Dravo typ04" / "123" / "12345s04.dat", "[LOOKUP01]\r\n");
    select("12345", 4);
    screen.answerDialog(std::nullopt);
    // The folder only holds the LUT page's "s04" file and no "D04" file, so no path is found and
    // the dialog opens.
    EXPECT_EQ(exporter.GetDatFilePath(), "");
    ASSERT_EQ(screen.dialogs().size(), 1u);
    EXPECT_EQ(screen.dialogs()[0].initialDir, (base / "Dravo typ04" / "123").string());
    EXPECT_EQ(screen.dialogs()[0].fileName, "12345D04.dat");
    EXPECT_FALSE(fs::exists(base / "Dravo Typ04")) << "no second spelling is made";

    const fs::path file = base / "Dravo typ04" / "123" / "12345D04.dat";
    writeBytes(file, "[DATA0]\r\n");
    // Once a D04 file exists in the lower-case folder, that file is used without a dialog.
    EXPECT_EQ(exporter.GetDatFilePath(), file.string());
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"DATA0", "DATA1"}));
}

TEST_F(LookupExport, ASerialTextThatIsNoNumberFormsNoPath) {
    writeBytes(base / "Dravo Typ04" / "0" / "12D04.dat", "[DATA0]\r\n");
    // The serial starts with 12 and holds path parts; the file placed where a plain 12 would lead
    // must not be found.
    select("12/../3", 4);
    screen.answerDialog(std::nullopt);
    EXPECT_EQ(exporter.GetDatFilePath(), "");
    EXPECT_EQ(screen.dialogs().size(), 1u);
}

TEST_F(LookupExport, WithoutAnInstrumentOrAPointNothingIsWritten) {
    // No selected device: false, with no dialog.
    EXPECT_FALSE(exporter.ExportToDatFile());
    EXPECT_TRUE(screen.dialogs().empty());

    select("123456", 4);
    doc.GetElementList().clear();
    // With a device but no points, the export throws before any dialog opens.
    EXPECT_THROW(exporter.ExportToDatFile(), std::out_of_range);
    EXPECT_TRUE(screen.dialogs().empty());

    TExportData none;
    // An exporter that has no document also returns false.
    EXPECT_FALSE(none.ExportToDatFile());
}

TEST_F(LookupExport, TheDataSetHoldsThePointsAndTheKeysInOrder) {
    ScriptedDevice& device = select("123456", 4);
    auto& points = doc.GetElementList();
    // Columns 5, 8 and 10 of the first point end up in the keys CalibPressure, SetTemp and RefUsed
    // below.
    points[0].SetValueFromString(5, "0.989");
    points[0].SetValueFromString(8, "21.5");
    points[0].SetValueFromString(10, "123456");
    points[1].SetValueFromString(5, "0");
    const fs::path file = base / "Dravo Typ04" / "123" / "123456D04.dat";
    // The file holds only LOOKUP00, so the new set is DATA0, and the Gas key already in the file
    // sits in another section.
    writeBytes(file, "[LOOKUP00]\r\nGas=N2\r\n");
    ASSERT_TRUE(exporter.ExportToDatFile());

    // SetFlow and FlowDevice both list the DUT values in point order, and FlowRef lists the
    // references, each joined by ';'.
    EXPECT_EQ(key(file, 0, "SetFlow"), "50.5;99");
    EXPECT_EQ(key(file, 0, "FlowDevice"), "50.5;99");
    EXPECT_EQ(key(file, 0, "FlowRef"), "51;99.5");
    // The second point has no value in column 10, so the list ends with an empty item after the
    // ';'.
    EXPECT_EQ(key(file, 0, "RefUsed"), "123456;");
    // These take one value, from the first point, rather than a list; Range equals the first
    // point's reference of 51, not the document's Range of 100.
    EXPECT_EQ(key(file, 0, "CalibPressure"), "0.989000022411346");
    EXPECT_EQ(key(file, 0, "SetTemp"), "21.5");
    EXPECT_EQ(key(file, 0, "Range"), "51");
    EXPECT_EQ(key(file, 0, "Gas"), "N2");
    EXPECT_EQ(key(file, 0, "Gain"), "7");
    EXPECT_EQ(key(file, 0, "HeatPower"), "8");
    const std::vector<std::string> gets = device.callsStartingWith("get");
    // One read for each instrument key, Gas first; the order of the other two is not checked.
    ASSERT_EQ(gets.size(), 3u);
    EXPECT_EQ(gets[0], "get 34");

    // The keys after the columns, in the order the set makes them.
    std::vector<std::string> further;
    // The filter keeps the file's own key order; the expected list checks both values and order.
    for (const std::string& name : platform::ProfileFile::read(file).keys("DATA0"))
        if (name == "Date" || name == "Time" || name == "Mode" || name == "OperatorName" || name == "Unit")
            further.push_back(name + "=" + key(file, 0, name.c_str()));
    EXPECT_EQ(further, (std::vector<std::string>{"Date=17.05.2024", "Mode=Flow", "OperatorName=Meier",
                                                 "Time=10:30:00", "Unit=ln/min"}));

    // The next set, DATA1, shows that a temperature of 0 is written as "0", not as an empty value.
    for (auto& point : points)
        point.SetValueFromString(8, "0");
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_EQ(key(file, 1, "SetTemp"), "0");
}

TEST_F(LookupExport, ASecondExportRightAfterAsksWhetherToWriteTheSameSetAgain) {
    select("123456", 4);
    const fs::path file = base / "Dravo Typ04" / "123" / "123456D04.dat";
    writeBytes(file, "[LOOKUP00]\r\n");
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_TRUE(screen.boxes().empty());

    // Column 2 is DUT, which feeds SetFlow: the first point's 50.5 becomes 60.
    doc.GetElementList()[0].SetValueFromString(2, "60");
    // Yes writes the same set again: DATA0 is replaced in place and no new section appears.
    screen.answer(MsgResult::Yes);
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_EQ(boxes(), std::vector<std::string>{GetText(201) + " | " + GetText(202)});
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"LOOKUP00", "DATA0"}));
    EXPECT_EQ(key(file, 0, "SetFlow"), "60;99");

    // No adds a new set, DATA1.
    screen.answer(MsgResult::No);
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"LOOKUP00", "DATA0", "DATA1"}));
    EXPECT_EQ(exporter.GetLastDataNumber(), 1);
}

// The clipboard's lines are judged whole before the column changes: one number per point, or nothing
// is imported and one box says why.
TEST_F(LookupExport, ImportTakesOneNumberPerPointOrChangesNothing) {
    std::vector<TListElement> eleven;
    // Eleven points with nominal 100 down to 0, each with a DUT and a reference of 7.
    for (int i = 0; i < 11; ++i)
        eleven.push_back(TListElement(&doc, static_cast<float>(100 - 10 * i), 7.0f, 7.0f));
    doc.GetElementList() = eleven;
    doc.SetModified(false);
    const std::string ownExport = exporter.BuildExportText();
    const int exportLines = static_cast<int>(std::count(ownExport.begin(), ownExport.end(), '\n'));
    // 21 = 8 header lines + 1 blank + 1 heading + 11 rows, so the own export can't pass as one
    // number per point.
    ASSERT_EQ(exportLines, 21);

    std::string elevenNumbers;
    for (int i = 0; i < 11; ++i)
        elevenNumbers += std::to_string(i) + (i % 2 ? ",5" : ".25") + "\r\n";
    const auto withLine4 = [&elevenNumbers](const char* text) {
        std::string numbers = elevenNumbers;
        return numbers.replace(numbers.find("3,5"), 3, text);
    };

    struct Case {
        const char* name;
        std::string clipboard;
        bool imported;
        std::string box;
    };
    const Case cases[] = {
        {"eleven numbers, either separator", elevenNumbers, true, ""},
        {"one line is no number", withLine4("abc"), false,
         FormatIntegers(GetText(1620), {4}) + " | " + GetText(91)},
        {"one line is nan", withLine4("nan"), false,
         FormatIntegers(GetText(1620), {4}) + " | " + GetText(91)},
        // Numbers the point refuses: none it holds, and one that leaves it without a finite deviation
        // from its reference of 7.
        {"one number beyond single", withLine4("1e40"), false,
         FormatIntegers(GetText(1620), {4}) + " | " + GetText(91)},
        {"one DUT too small for a deviation", withLine4("1e-38"), false,
         FormatIntegers(GetText(1620), {4}) + " | " + GetText(91)},
        {"the editor's own export", ownExport, false,
         FormatIntegers(GetText(1621), {exportLines, 11}) + " | " + GetText(91)},
        {"three lines", "1.5\n2.5\n3.5\n", false,
         FormatIntegers(GetText(1621), {3, 11}) + " | " + GetText(91)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.GetElementList() = eleven;
        screen.clear();
        screen.setClipboardText(c.clipboard);
        // The header with a unit in brackets still selects the DUT column at index 2.
        EXPECT_EQ(exporter.ImportColumn(GetText(537) + " [ln/min]", 2), c.imported);
        // A box is shown exactly when the import fails.
        EXPECT_EQ(exporter.ImportExplained(), !c.imported);
        ASSERT_EQ(doc.GetElementList().size(), 11u);
        if (c.imported) {
            EXPECT_TRUE(screen.boxes().empty());
            EXPECT_FLOAT_EQ(doc.GetElementList()[0].GetDUT(), 0.25f);
            EXPECT_FLOAT_EQ(doc.GetElementList()[3].GetDUT(), 3.5f);
            EXPECT_FLOAT_EQ(doc.GetElementList()[10].GetDUT(), 10.25f);
        } else {
            EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
            for (const TListElement& point : doc.GetElementList())
                EXPECT_FLOAT_EQ(point.GetDUT(), 7.0f);
        }
        // Only the DUT column is touched: the last point's nominal stays 0.
        EXPECT_FLOAT_EQ(doc.GetElementList()[10].GetNominal(), 0.0f);
        // The modified flag stays false, whether the import succeeds or fails.
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(LookupExport, AnEmptyClipboardOrAHeaderOfNoColumnImportsNothing) {
    screen.setClipboardText("");
    // An empty clipboard shows one box and imports nothing.
    EXPECT_FALSE(exporter.ImportColumn(GetText(537), 2));
    EXPECT_EQ(boxes(), std::vector<std::string>{GetText(758) + " | " + GetText(91)});

    screen.clear();
    screen.setClipboardText("5\n6\n7");
    // A header that matches no column gives false without a box, and the points keep their values.
    EXPECT_FALSE(exporter.ImportColumn("no such column", 2));
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(doc.GetElementList().size(), 2u);
    EXPECT_EQ(doc.GetElementList()[0].GetDUT(), 50.5f);
}

TEST_F(LookupExport, AHeaderHoldingAnEarlierColumnsHeaderTakesThatColumn) {
    // "Druck aus" holds "Druck": the pressure column comes first in the map.
    screen.setClipboardText("1.2\n1.3");
    // The index 6 passed here does not decide the column: the header match does, so the values go
    // to Pressure and PressureOut stays 0.
    ASSERT_TRUE(exporter.ImportColumn(GetText(547), 6));
    EXPECT_EQ(doc.GetElementList()[0].GetPressure(), 1.2f);
    EXPECT_EQ(doc.GetElementList()[0].GetPressureOut(), 0.0f);
}

} // namespace correction_TExportData_test
