// The lookup document from production data without a simulator: where it finds the instrument's
// production data file (and that a serial text from the instrument never leads the path elsewhere),
// its properties, the definitions and their reference-instrument choices, saving a data set into the
// file without touching its other sections, and the backup's name check.

#include "Justierung/ProductionDataPath.h"
#include "Justierung/TDocLookupVonDat.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "platform/ProfileFile.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Justierung_TDocLookupVonDat_test {

namespace {

namespace fs = std::filesystem;

// Tests how TDocLookupVonDat finds, reads and writes an instrument's production data file, with a
// fixture that points the Produktion/DeviceDatPath setting at a "prod/" folder and selects a
// ScriptedDevice in the CDeviceContainer singleton. The tests call in the order the document
// needs: LocateFile, then OpenFile on the "File" property, then DataIndex set before WriteData,
// Commit or ReadData. readBytes and writeBytes plant and compare raw bytes, so a section the
// document must leave alone can be checked byte for byte. BackupWriteStops wraps a document type
// so its backup SaveAs throws after writing, and reports through a shared BackupFault record.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The production paths are nested type and thousands folders that do not exist yet, so they are
// created first; binary mode keeps the "\r\n" line ends exactly as given.
void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Lets gtest print the recorded boxes when an assertion fails, as the PrintToString call in the
// negative-DataIndex test does.
inline std::ostream& operator<<(std::ostream& out, const FakeScreenServices::Box& box) {
    return out << "{" << box.text << " | " << box.caption << "}";
}

// A folder "prod/" below the working folder as DeviceDatPath, and a scripted instrument selected.
class ProductionDataDocument : public ::testing::Test {
protected:
    // A fixed '.' separator, fixed date and time formats and a frozen clock make every written
    // number and date predictable; base keeps its trailing slash when stored as DeviceDatPath.
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
        base = fs::current_path() / "prod/";
        fs::create_directories(base);
        window.settings.writeString("Produktion", "DeviceDatPath", base.string());
    }
    // Clearing the clock and deleting the container singleton keeps one test's time and instrument
    // out of the next test.
    void TearDown() override {
        SetNowForTesting({});
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // The instrument of that stored serial text and type, listed and selected; its serial number
    // register answers number.
    ScriptedDevice& select(const std::string& serial, int type, const std::string& number) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, type);
        ScriptedDevice& scripted = *device;
        // The number the serial register answers may differ from the stored serial text; the path
        // test below gives them different values to show which one names the fallback file.
        scripted.values[17] = number;
        scripted.values[21] = "ln/min";
        scripted.values[29] = "100";
        scripted.values[34] = "N2";
        scripted.values[70] = "7";
        scripted.values[71] = "8";
        scripted.values[72] = "50";
        CDeviceContainer* container = CDeviceContainer::getInstance();
        // The container takes ownership of the device; the returned reference stays usable until
        // deleteInstance, which lets a test change register values after selecting.
        EXPECT_TRUE(container->appendDevice(serial, 1, type, std::move(device)));
        container->setSelectedDevice(serial);
        return scripted;
    }

    // DataIndex is set to 7 first so the check shows that LocateFile resets it to 0 whenever an
    // instrument is selected, whether a production file is found or not.
    std::string located() {
        TDocLookupVonDat doc;
        doc.SetPropertyByName("DataIndex", std::int32_t{7});
        doc.LocateFile();
        EXPECT_EQ(doc.GetDataIndex(), 0);
        return doc.GetPropertyText("File");
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    fs::path base;
};

// Worked case: serial 12345 of type 3 gives the folder "Dravo Typ03", then 12345 / 1000 = 12 as
// the thousands folder, then the name 12345 + "D" + "03" + ".dat". Serial 999 lands in folder 0,
// 500415 in 500, and type 2 takes the "Trelvan" folder and the letter T.
TEST_F(ProductionDataDocument, TheProductionFileIsFoundBelowDeviceDatPathBySeriesThousandsAndName) {
    struct Case {
        const char* serial;
        int type;
        const char* relative;
    };
    const Case cases[] = {
        {"12345", 3, "Dravo Typ03/12/12345D03.dat"},
        {"7777", 2, "Trelvan Typ02/7/7777T02.dat"},
        {"500415", 5, "Dravo Typ05/500/500415D05.dat"},
        {"999", 6, "Dravo Typ06/0/999D06.dat"},
    };
    for (const Case& c : cases) {
        writeBytes(base / c.relative, "[DATA1]\r\nMode=Flow\r\n");
        select(c.serial, c.type, c.serial);
        EXPECT_EQ(located(), (base / c.relative).string()) << c.serial;
        // Each case selects into a fresh container, so the next append never meets the previous
        // instrument.
        CDeviceContainer::deleteInstance();
    }
}

// When no production file is found, the document keeps "lookup/<number>_last.dat", named after the
// serial register's number: with DeviceDatPath at "0", with no Produktion section, for a type-7
// instrument, when the file is absent, and without a main window.
TEST_F(ProductionDataDocument, WithoutAProductionFileTheDocumentKeepsItsLastFile) {
    writeBytes(base / "Dravo Typ03/12/12345D03.dat", "[DATA1]\r\n");
    writeBytes(base / "Dravo Typ04/12/12345D04.dat", "[DATA1]\r\n");

    select("12345", 4, "12345");
    // Written after selecting, which shows the setting is read when LocateFile runs, not when the
    // instrument is selected.
    window.settings.writeString("Produktion", "DeviceDatPath", "0");
    EXPECT_EQ(located(), "lookup/12345_last.dat") << "the key at 0";
    window.settings.eraseSection("Produktion");
    EXPECT_EQ(located(), "lookup/12345_last.dat") << "no section";
    CDeviceContainer::deleteInstance();

    window.settings.writeString("Produktion", "DeviceDatPath", base.string());
    select("12345", 7, "12345");
    EXPECT_EQ(located(), "lookup/12345_last.dat") << "an external instrument";
    CDeviceContainer::deleteInstance();
    select("12346", 3, "12346");
    EXPECT_EQ(located(), "lookup/12346_last.dat") << "no file";
    CDeviceContainer::deleteInstance();

    // Without a main window there is no settings store to ask.
    InstallMainWindow(nullptr);
    select("12345", 3, "12345");
    EXPECT_EQ(located(), "lookup/12345_last.dat");
    // The fake window is put back, so the rest of the test runs with a settings store again.
    InstallMainWindow(&window);
}

// The stored text "../../../x" would climb out of base through the type and thousands folders;
// because it is not all digits, no production path is formed, and the file is named after the
// register's 4711 instead. WriteData with DataIndex 1 then only touches that fallback file.
TEST_F(ProductionDataDocument, ASerialTextThatIsNotAllDigitsFormsNoPathAndNothingOutsideIsTouched) {
    // What a path built from the text would reach, outside the base folder.
    const fs::path outside = fs::current_path() / "xD03.dat";
    writeBytes(outside, "[DATA1]\r\nMode=Flow\r\n");
    // The folder a path built from the text would pass through exists, so the fallback cannot be
    // put down to a missing directory.
    fs::create_directories(base / "Dravo Typ03/0");
    const std::string before = readBytes(outside);

    select("../../../x", 3, "4711");
    TDocLookupVonDat doc;
    doc.LocateFile();
    EXPECT_EQ(doc.GetPropertyText("File"), "lookup/4711_last.dat");
    doc.OpenFile(doc.GetPropertyText("File"));
    doc.SetPropertyByName("DataIndex", std::int32_t{1});
    doc.WriteData();
    EXPECT_EQ(readBytes(outside), before);
    // The fallback file holds only DATA1, the section of DataIndex 1.
    EXPECT_EQ(platform::profileSections("lookup/4711_last.dat"), std::vector<std::string>{"DATA1"});

    // Rejected texts: parent steps, empty, a letter, a leading space, a sign, a decimal point and
    // digits outside ASCII.
    for (const char* text : {"../x", "12/../3", "", "12a", " 123", "-5", "1.5", "\u0661\u0662"})
        EXPECT_FALSE(justierung::ProductionDataRelativePath(3, text)) << text;
    // The thousands folder is the text without its last three digits and without leading zeros:
    // "0012345" gives "12", while the name keeps "0012345" as it stands.
    EXPECT_EQ(*justierung::ProductionDataRelativePath(3, "0012345"),
              fs::path("Dravo Typ03/12/0012345D03.dat"));
    // A 20-digit text, beyond any 64-bit integer, is still accepted: cutting the last three digits
    // gives a folder of 17 nines, taken from the text rather than from a number.
    EXPECT_EQ(*justierung::ProductionDataRelativePath(3, "99999999999999999999"),
              fs::path("Dravo Typ03/99999999999999999/99999999999999999999D03.dat"));
}

// With no selected instrument, LocateFile changes neither File nor DataIndex.
TEST_F(ProductionDataDocument, NothingIsLocatedWithoutASelectedInstrument) {
    TDocLookupVonDat doc;
    doc.SetPropertyByName("File", std::string("kept.dat"));
    doc.SetPropertyByName("DataIndex", std::int32_t{4});
    doc.LocateFile();
    EXPECT_EQ(doc.GetPropertyText("File"), "kept.dat");
    EXPECT_EQ(doc.GetDataIndex(), 4);
}

// The four properties sit at indices 23 to 26 in this order, and setting them never marks the
// document modified. SerialNumber is the same value as TDocLookup::PropSerialNumber, and LastFile
// follows from it: 100 gives "lookup/100_last.dat". Neither the last nor the backup file exists
// yet, and constructing the document creates the relative "lookup" folder.
TEST_F(ProductionDataDocument, ItsFourPropertiesComeFirstAndNeverMarkItModified) {
    TDocLookupVonDat doc;
    EXPECT_EQ(doc.GetPropertyText("DefaultFileExt"), "dat");
    EXPECT_EQ(doc.GetPropertyText("DefaultFilePath"), "lookup/");
    EXPECT_TRUE(fs::is_directory("lookup"));
    const char* names[] = {"SerialNumber", "DataIndex", "NextDataIndex", "NextLutIndex"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.FindProperty(names[i]), 23 + i);
        EXPECT_TRUE(doc.SetPropertyByName(names[i], std::int32_t{100 + i}));
        TPropertyValue value;
        EXPECT_EQ(doc.GetProperty(23 + i, value), 23 + i);
        EXPECT_EQ(std::get<std::int32_t>(value), 100 + i);
    }
    EXPECT_FALSE(doc.IsModified());
    TPropertyValue serial;
    doc.GetProperty(TDocLookup::PropSerialNumber, serial);
    EXPECT_EQ(std::get<std::int32_t>(serial), 100) << "property 10 holds the same value";
    EXPECT_EQ(doc.GetPropertyText("LastFile"), "lookup/100_last.dat");
    EXPECT_FALSE(doc.HasLastFile());
    EXPECT_FALSE(doc.HasBackupFile());
}

// RefInstr offers the single "Keine Referenzgeräte" choice when the main window has no reference
// list or an empty one; otherwise it offers each device's second field ("123456", "Ext 1"),
// whatever the entry's last flag. BuildColumns(true) leaves the element list empty.
TEST_F(ProductionDataDocument, TheDefinitionsOfferTheMainWindowsReferenceDevices) {
    TDocLookupVonDat doc;
    doc.BuildColumns(true);
    ASSERT_EQ(doc.GetColumns().size(), 11u);
    EXPECT_TRUE(doc.GetElementList().empty());
    EXPECT_EQ(doc.GetColumnByName("RefInstr")->GetChoices(),
              std::vector<std::string>{"Keine Referenzger\u00e4te"});

    TDocRefDeviceList list;
    window.refDeviceList = &list;
    doc.BuildColumns(true);
    EXPECT_EQ(doc.GetColumnByName("RefInstr")->GetChoices(),
              std::vector<std::string>{"Keine Referenzger\u00e4te"})
        << "an empty list";
    list.GetDevices().push_back({"bench", "123456", "", false});
    list.GetDevices().push_back({"", "Ext 1", "", true});
    doc.BuildColumns(true);
    EXPECT_EQ(doc.GetColumnByName("RefInstr")->GetChoices(), (std::vector<std::string>{"123456", "Ext 1"}));
    // The window keeps only a pointer to the local list, so it is cleared before the list goes out
    // of scope.
    window.refDeviceList = nullptr;
}

// BuildColumns(false) also fills ten default points without marking the document modified. With
// ',' as separator the first choices read "0,0", "0,989" and "24,0", while Humidity's "10" has no
// decimal part.
TEST_F(ProductionDataDocument, TheDecimalChoicesTakeTheUsersSeparatorButHumidityDoesNot) {
    SetDecimalSeparator(',');
    TDocLookupVonDat doc;
    doc.BuildColumns(false);
    EXPECT_EQ(doc.GetColumnByName("Error")->GetChoices()[0], "0,0");
    EXPECT_EQ(doc.GetColumnByName("Pressure")->GetChoices()[0], "0,989");
    EXPECT_EQ(doc.GetColumnByName("Temperature")->GetChoices()[0], "24,0");
    EXPECT_EQ(doc.GetColumnByName("Humidity")->GetChoices()[0], "10");
    EXPECT_EQ(doc.GetElementList().size(), 10u);
    EXPECT_FALSE(doc.IsModified());
}

// With DataIndex -1, neither WriteData nor Commit writes to the production file; exactly two boxes
// are shown, the first with language texts 92 and 93, and the document stays modified.
TEST_F(ProductionDataDocument, ANegativeDataIndexShowsItsBoxWritesNothingAndStaysModified) {
    select("12345", 3, "12345");
    writeBytes(base / "Dravo Typ03/12/12345D03.dat", "[DATA1]\r\nMode=Flow\r\n");
    TDocLookupVonDat doc;
    doc.LocateFile();
    doc.OpenFile(doc.GetPropertyText("File"));
    const std::string file = doc.GetPropertyText("File");
    const std::string before = readBytes(file);
    doc.SetPropertyByName("DataIndex", std::int32_t{-1});
    // Cleared so only the boxes raised by writing and committing are counted.
    screen.clear();

    doc.WriteData();
    doc.SetModified(true);
    doc.Commit();

    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].text, GetText(92));
    EXPECT_EQ(boxes[0].caption, GetText(93));
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(doc.IsModified()) << "nothing was saved";
}

// Committing with DataIndex 2 adds DATA2 after the existing sections in file order, and DATA1
// keeps its own Samples of 9 while DATA2 gets 10.
TEST_F(ProductionDataDocument, SavingWritesOnlyItsOwnSectionAndKeepsEveryOtherOne) {
    select("12345", 3, "12345");
    const fs::path file = base / "Dravo Typ03/12/12345D03.dat";
    writeBytes(file, "[DATA1]\r\nMode=Flow\r\nSamples=9\r\n[LOOKUP00]\r\nGas=N2\r\n");
    TDocLookupVonDat doc;
    doc.LocateFile();
    doc.OpenFile(doc.GetPropertyText("File"));
    doc.SetPropertyByName("DataIndex", std::int32_t{2});

    doc.SetModified(true);
    doc.Commit();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"DATA1", "LOOKUP00", "DATA2"}));
    EXPECT_EQ(platform::readProfileString(file, "DATA2", "Samples", ""), "10");
    EXPECT_EQ(platform::readProfileString(file, "DATA1", "Samples", ""), "9");

    // A name given through the views goes the same way: the file named keeps its sections.
    const fs::path other = fs::current_path() / "other.dat";
    writeBytes(other, "[LOOKUP04]\r\nGas=Ar\r\n");
    // Saving under another name behaves alike: LOOKUP04 stays and only DATA2 is added.
    EXPECT_TRUE(doc.SaveAs(other.string()));
    EXPECT_EQ(platform::profileSections(other), (std::vector<std::string>{"LOOKUP04", "DATA2"}));
}

// SaveBackup refuses a name that is not all digits, such as "../12345" or an empty one, before
// anything is created, not even the program folder's lookup folder. A digit name gives "<program
// folder>/lookup/12345.lookup" with DATA0 and LOOKUP00, and File points at the document's own file
// again afterwards.
TEST_F(ProductionDataDocument, TheBackupTakesOnlyADigitNameAndIsWrittenOnce) {
    select("12345", 3, "12345");
    TDocLookupVonDat doc;
    doc.LocateFile();
    doc.OpenFile(doc.GetPropertyText("File"));
    const fs::path folder = program.folder.folder() / "lookup";

    EXPECT_FALSE(doc.SaveBackup("../12345"));
    EXPECT_FALSE(doc.SaveBackup(""));
    EXPECT_FALSE(fs::exists(folder));

    EXPECT_TRUE(doc.SaveBackup("12345"));
    const fs::path backup = folder / "12345.lookup";
    EXPECT_EQ(platform::profileSections(backup), (std::vector<std::string>{"DATA0", "LOOKUP00"}));
    EXPECT_EQ(doc.GetPropertyText("File"), "lookup/12345_last.dat") << "the document's file is its own again";
    const std::string first = readBytes(backup);
    // With a later clock, bytes equal to the first backup's show that an existing backup is left
    // as it is.
    SetNowForTesting([] { return EncodeDateTime({2024, 6, 1, 8, 0, 0, 0}); });
    EXPECT_TRUE(doc.SaveBackup("12345"));
    EXPECT_EQ(readBytes(backup), first);
}

// Where the backup is to go, and whether its write stops with an error record (no std::exception)
// once the document's bytes are on disk, before its table is in: the way a failing table write
// leaves it.
struct BackupFault {
    // Full path of the backup whose write is made to fail.
    std::string backup;
    // While true, the wrapper throws after writing the backup; cleared to let the next backup
    // through.
    bool stops = true;
    // Set by the wrapper: true when the base SaveAs reported success and the file existed at the
    // moment of the throw.
    bool halfWritten = false;
};

// Derives from the document type and overrides SaveAs: the base write always runs, then only a
// write to fault_.backup while stops is set records halfWritten and throws a CExceptions record
// rather than a std::exception. Every other path returns the base result unchanged.
template <class Document> class BackupWriteStops : public Document {
public:
    // Holds a reference, so the BackupFault must outlive the document; in the test it is declared
    // before the document and is destroyed after it.
    explicit BackupWriteStops(BackupFault& fault) : fault_(fault) {}
    bool SaveAs(const std::string& path) override {
        const bool written = Document::SaveAs(path);
        if (!fault_.stops || path != fault_.backup)
            return written;
        fault_.halfWritten = written && fs::exists(path);
        throw CExceptions("the table could not be written", "LUT", "LUT", 1, 0);
    }

private:
    BackupFault& fault_;
};

// For both the base TDocLookup and TDocLookupVonDat, SaveBackup turns the thrown record into
// false, removes the half-written backup and restores File to the document's own file; once the
// fault is cleared, the next backup succeeds and holds LOOKUP00.
TEST_F(ProductionDataDocument, ABackupStoppedByAnErrorRecordLeavesNoHalfFileAndTheDocumentsOwnFile) {
    select("12345", 3, "12345");
    fs::create_directories("lookup");
    // Each twin set up the way its page uses it; the backup step is the base's for both.
    const struct {
        const char* document;
        std::function<std::unique_ptr<TDocLookup>(BackupFault&)> make;
    } twins[] = {
        {"TDocLookup",
         [](BackupFault& fault) {
             auto doc = std::make_unique<BackupWriteStops<TDocLookup>>(fault);
             doc->SetPropertyByName("DefaultFilePath", std::string("lookup/"));
             doc->SetPropertyByName("DefaultFileExt", std::string("lookup"));
             doc->SetPropertyByName("SerialNumber", std::int32_t{12345});
             doc->SetPropertyByName("File", std::string("lookup/12345_last.lookup"));
             // The TDocLookup twin's backup path comes from its BackupFile property, which follows
             // from the folder, extension and serial set above.
             fault.backup = doc->GetPropertyText("BackupFile");
             return doc;
         }},
        {"TDocLookupVonDat",
         [this](BackupFault& fault) {
             auto doc = std::make_unique<BackupWriteStops<TDocLookupVonDat>>(fault);
             doc->LocateFile();
             doc->OpenFile(doc->GetPropertyText("File"));
             // The TDocLookupVonDat twin backs up into the program folder's lookup folder, as in
             // the backup-name test.
             fault.backup = (program.folder.folder() / "lookup" / "12345.lookup").string();
             return doc;
         }},
    };
    for (const auto& twin : twins) {
        SCOPED_TRACE(twin.document);
        BackupFault fault;
        const std::unique_ptr<TDocLookup> doc = twin.make(fault);
        const std::string own = doc->GetPropertyText("File");
        ASSERT_FALSE(own.empty());
        // The backup must not exist beforehand, since an existing backup is not written again and
        // SaveAs would never run.
        ASSERT_FALSE(fs::exists(fault.backup));

        EXPECT_FALSE(doc->SaveBackup("12345"));
        EXPECT_TRUE(fault.halfWritten) << "the write stopped with the document's bytes on disk";
        EXPECT_FALSE(fs::exists(fault.backup)) << "a backup without its table stays behind";
        EXPECT_EQ(doc->GetPropertyText("File"), own) << "the next save would go into the backup";

        // Nothing in the way of the next backup once the disk takes it again.
        fault.stops = false;
        EXPECT_TRUE(doc->SaveBackup("12345"));
        const std::vector<std::string> sections = platform::profileSections(fault.backup);
        EXPECT_NE(std::find(sections.begin(), sections.end(), "LOOKUP00"), sections.end());
        EXPECT_EQ(doc->GetPropertyText("File"), own);
    }
}

} // namespace

namespace {

// The device reference lets register 29 answer "0" after selecting. DATA2 holds two points,
// "50;25": every nominal then reads 0, while the second point's reference keeps its 25.
TEST_F(ProductionDataDocument, ARangeOfZeroReadsEveryNominalAsZero) {
    ScriptedDevice& device = select("12345", 3, "12345");
    device.values[29] = "0";
    writeBytes(base / "Dravo Typ03/12/12345D03.dat",
               "[DATA2]\r\nSetFlow=50;25\r\nFlowRef=50;25\r\nMode=Flow\r\n");
    TDocLookupVonDat doc;
    doc.LocateFile();
    doc.SetPropertyByName("DataIndex", std::int32_t{2});
    EXPECT_TRUE(doc.OpenFile(doc.GetPropertyText("File")));
    ASSERT_EQ(doc.GetElementList().size(), 2u);
    EXPECT_EQ(doc.GetElementList()[0].GetNominal(), 0.0f);
    EXPECT_EQ(doc.GetElementList()[1].GetReference(), 25.0f);
}

// LocateFile leaves DataIndex at 0, which OpenFile takes as no set chosen: it returns false and
// the document holds ten default points. ReadData itself reads DATA0 like any set, giving three
// points, reference 41 for the second, and OperatorName "Export" as OperatorsName.
TEST_F(ProductionDataDocument, DataSetZeroIsReadLikeAnyOtherWhileOpeningTakesZeroAsNone) {
    select("12345", 3, "12345");
    writeBytes(base / "Dravo Typ03/12/12345D03.dat",
               "[DATA0]\r\nSetFlow=80;40;20\r\nFlowRef=81;41;21\r\nFlowDevice=80;40;20\r\nMode=Flow\r\n"
               "OperatorName=Export\r\n[DATA2]\r\nSetFlow=50\r\nFlowRef=50\r\nMode=Flow\r\n");
    TDocLookupVonDat doc;
    doc.LocateFile();
    EXPECT_FALSE(doc.OpenFile(doc.GetPropertyText("File"))) << "0 is LocateFile's start: no set chosen";
    EXPECT_EQ(doc.GetElementList().size(), 10u);

    doc.SetPropertyByName("DataIndex", std::int32_t{2});
    doc.ReadData();
    ASSERT_EQ(doc.GetElementList().size(), 1u);
    doc.SetPropertyByName("DataIndex", std::int32_t{0});
    doc.ReadData();
    ASSERT_EQ(doc.GetElementList().size(), 3u) << "the points of DATA0, not those shown before";
    EXPECT_EQ(doc.GetElementList()[1].GetReference(), 41.0f);
    EXPECT_EQ(doc.GetPropertyText("OperatorsName"), "Export");

    // A new verification has nothing to read: the points stay.
    doc.SetPropertyByName("DataIndex", std::int32_t{-1});
    doc.ReadData();
    EXPECT_EQ(doc.GetElementList().size(), 3u);
}

} // namespace

} // namespace Justierung_TDocLookupVonDat_test
