// The by-hand lookup file without an instrument: what is written reads back the same (definitions
// renumbered from 0), header values with a TAB or a line break, the two checked marks and the
// exception they raise, the LOOKUP sections behind the points (never read as points, kept when the
// file is saved again) and the questions HasLastFile and HasBackupFile.

#include "LookupDocTestSupport.h"

#include "Justierung/TDocLookupVonHand.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "platform/ProfileFile.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Justierung_TDocLookupVonHand_test {

namespace {

namespace fs = std::filesystem;

// Tests TDocLookupVonHand's text format through WriteData and ReadData on string streams, and
// through OpenFile and Commit on files in the working folder's lookup folder. The fixture fixes
// the separator, the date format and the clock; prepare gives a document the header values and
// default columns a new instrument gets, plus one edited point. definitionLine and pointLine
// render a column or a point with its own WriteLine, so two documents can be compared line by line
// without naming each field.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string definitionLine(const TListRowElement& column) {
    std::ostringstream out;
    column.WriteLine(out);
    return out.str();
}

std::string pointLine(const TListElement& point) {
    std::ostringstream out;
    point.WriteLine(out);
    return out.str();
}

class ByHandFile : public ::testing::Test {
protected:
    // The frozen clock and "%d.%m.%Y" format make a new document's CreationDate "17.05.2024".
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
    }
    void TearDown() override {
        SetNowForTesting({});
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // A document as a new instrument gets it, with a few values of its own.
    static void prepare(TDocLookupVonHand& doc) {
        doc.SetPropertyByName("SerialNumber", std::int32_t{200001});
        doc.SetPropertyByName("Media", std::string("N2"));
        doc.SetPropertyByName("Range", 100.0);
        doc.SetPropertyByName("Dynamic", 50.0);
        doc.SetPropertyByName("EndValue", 2.0);
        doc.SetPropertyByName("Unit", std::string("ml/min"));
        doc.SetPropertyByName("ShowRangeAs", std::int32_t{0});
        doc.SetPropertyByName("OperatorsName", std::string("your name"));
        doc.SetPropertyByName("CreationDate", std::string("17.05.2024"));
        doc.BuildColumnsByHand();
        // One point gets a changed number and a text, so the round trip carries more than
        // defaults.
        doc.GetElementList()[2].SetValueFromString(2, "61.5");
        doc.GetElementList()[2].SetValueFromString(11, "a note");
    }

    static std::string written(TDocLookupVonHand& doc) {
        std::ostringstream out;
        doc.WriteData(out);
        return out.str();
    }

    static void read(TDocLookupVonHand& doc, const std::string& text) {
        std::istringstream in(text);
        doc.ReadData(in);
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
};

// All nine header properties compare equal after writing and reading, all ten points render alike,
// and column 1 takes "ml/min" from Unit.
TEST_F(ByHandFile, WhatIsWrittenReadsBackWithTheSameDefinitionsPointsAndHeader) {
    TDocLookupVonHand doc;
    prepare(doc);
    TDocLookupVonHand again;
    read(again, written(doc));

    for (const char* name : {"SerialNumber", "Media", "Range", "Dynamic", "EndValue", "Unit", "ShowRangeAs",
                             "OperatorsName", "CreationDate"}) {
        SCOPED_TRACE(name);
        TPropertyValue a, b;
        doc.GetProperty(doc.FindProperty(name), a);
        again.GetProperty(again.FindProperty(name), b);
        EXPECT_EQ(a, b);
    }
    ASSERT_EQ(again.GetColumns().size(), 11u);
    for (const auto& [key, column] : doc.GetColumns()) {
        SCOPED_TRACE(column.GetName());
        const TListRowElement& back = again.GetColumns().at(key);
        // A reference-instrument column takes its choices from the reference-device list when read.
        if (column.GetName() == "RefInstr") {
            EXPECT_EQ(back.GetChoices(), std::vector<std::string>{TListRowElement::NoReferenceDevice});
            continue;
        }
        EXPECT_EQ(definitionLine(back), definitionLine(column));
    }
    ASSERT_EQ(again.GetElementList().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(pointLine(again.GetElementList()[i]), pointLine(doc.GetElementList()[i])) << i;
    EXPECT_EQ(again.GetColumns().at(1).GetUnit(), "ml/min");
}

// Columns keyed 0, 2 and 5 are written under their own keys but read back keyed 0, 1 and 2 in key
// order, so gaps in the keys do not survive a read.
TEST_F(ByHandFile, DefinitionsAreNumberedAfreshFromZero) {
    TDocLookupVonHand doc;
    doc.GetColumns()[0] = TListRowElement("Nominal", 534, 535, false, true, false, false, {""}, 2, "[%]", 0);
    doc.GetColumns()[2] = TListRowElement("DUT", 536, 537, true, true, false, false, {""}, 2, "l/h", 0);
    doc.GetColumns()[5] = TListRowElement("Note", 554, 555, true, true, true, true, {"x"}, 2, "", 0);
    const std::string text = written(doc);
    EXPECT_NE(text.find("\n5\tNote\t"), std::string::npos) << "written with its own key";

    TDocLookupVonHand again;
    read(again, text);
    std::vector<std::pair<std::int32_t, std::string>> keys;
    for (const auto& [key, column] : again.GetColumns())
        keys.emplace_back(key, column.GetName());
    EXPECT_EQ(keys,
              (std::vector<std::pair<std::int32_t, std::string>>{{0, "Nominal"}, {1, "DUT"}, {2, "Note"}}));
}

// Worked cases: "Ar\tHe" reads back as "He", since the part before the TAB is lost; "\n" becomes
// one space and "\r\n" two. Ten points still come back, so no header value spilled onto a
// following line.
TEST_F(ByHandFile, HeaderValuesStayOnTheirLineAndLoseWhatPrecedesATab) {
    struct Case {
        std::string media;
        std::string readBack;
    };
    const Case cases[] = {
        {"Ar\tHe", "He"},
        {"Ar\nHe", "Ar He"},
        {"Ar\r\nHe", "Ar  He"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readBack);
        TDocLookupVonHand doc;
        prepare(doc);
        doc.SetPropertyByName("Media", c.media);
        TDocLookupVonHand again;
        read(again, written(doc));
        EXPECT_EQ(again.GetPropertyText("Media"), c.readBack);
        EXPECT_EQ(again.GetElementList().size(), 10u);
    }
}

TEST_F(ByHandFile, ALineThatIsNotItsMarkThrowsAndTheHourglassGoesOff) {
    TDocLookupVonHand doc;
    prepare(doc);
    const std::string good = written(doc);
    struct Case {
        const char* mark;
        const char* replacement;
        int line;
    };
    const Case cases[] = {{"ColumnElementList", "ColumnElementlist", 275},
                          {"\nElementList", "\nElements", 294}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        std::string text = good;
        // Only the first occurrence is replaced; the leading "\n" makes the second case hit the
        // line that starts with ElementList, not the end of "ColumnElementList".
        text.replace(text.find(c.mark), std::string(c.mark).size(), c.replacement);
        std::string bytes;
        // Line ends become "\r\n" before the text goes to disk.
        for (char ch : text)
            bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        writeBytes("lookup/broken.lookup", bytes);

        TDocLookupVonHand reader;
        try {
            reader.OpenFile("lookup/broken.lookup");
            ADD_FAILURE() << "no exception";
        } catch (const CExceptions& e) {
            ASSERT_EQ(e.size(), 1u);
            // The expected word drops the leading "\n" of the second mark.
            const std::string word = std::string(c.mark).substr(c.mark[0] == '\n' ? 1 : 0);
            EXPECT_EQ(e.front().getMessage(), GetText(597) + GetText(597) + word);
            EXPECT_EQ(e.front().getClassName(), "TDocLookupVonHand");
            EXPECT_EQ(e.front().getFile(), "TDocLookupVonHand.cpp") << "the file, not the class again";
            EXPECT_EQ(e.front().getLine(), c.line);
        }
        EXPECT_GE(screen.hourglassOnCount(), 1);
        EXPECT_FALSE(screen.hourglassShown());
    }
}

// The document is saved to its last file, then LUT tables 0 and 1 are written into it, which makes
// HasLastFile true. Committing an edited point rewrites the file, yet LOOKUP00 and LOOKUP01 come
// back line for line, and reopening gives ten points with DUT 99 and no table read as a point.
TEST_F(ByHandFile, TheTableSectionsBehindThePointsAreNotReadAndSurviveSaving) {
    TDocLookupVonHand doc;
    prepare(doc);
    // File is pointed at LastFile so Commit writes where HasLastFile looks.
    doc.SetPropertyByName("File", doc.GetPropertyText("LastFile"));
    doc.SetModified(true);
    doc.Commit();
    const std::string lastFile = doc.GetPropertyText("LastFile");
    EXPECT_FALSE(doc.HasLastFile());

    // What an adjustment leaves behind the document: the tables before and after it.
    LUT before;
    before.initParameters(5);
    before.setParameter("Gas", "N2");
    before.setNumber(0);
    before.writeToIni(lastFile, 5);
    // The copy differs only in its number, so the second write adds LOOKUP01 beside LOOKUP00.
    LUT after = before;
    after.setNumber(1);
    after.writeToIni(lastFile, 5);
    const auto sectionsBefore = platform::ProfileFile::read(lastFile);
    EXPECT_TRUE(doc.HasLastFile());

    // An edited point is committed: the file is written anew from its start.
    doc.GetElementList()[0].SetValueFromString(2, "99");
    doc.SetModified(true);
    doc.Commit();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.HasLastFile());
    const auto sectionsAfter = platform::ProfileFile::read(lastFile);
    EXPECT_EQ(sectionsAfter.sections(), (std::vector<std::string>{"LOOKUP00", "LOOKUP01"}));
    for (const char* section : {"LOOKUP00", "LOOKUP01"})
        EXPECT_EQ(sectionsAfter.sectionLines(section), sectionsBefore.sectionLines(section)) << section;

    TDocLookupVonHand again;
    ASSERT_TRUE(again.OpenFile(lastFile));
    ASSERT_EQ(again.GetElementList().size(), 10u);
    EXPECT_EQ(again.GetElementList()[0].GetDUT(), 99.0f);
    EXPECT_EQ(again.GetElementList()[9].GetNominal(), 0.0f);
}

// HasLastFile asks for LOOKUP00 itself, so a file holding only LOOKUP01 answers false; the
// backup's "lookup00" counts because section names compare without regard to case.
TEST_F(ByHandFile, TheFilesAnswerWhetherTheyHoldSectionLookup00) {
    TDocLookupVonHand doc;
    doc.SetPropertyByName("SerialNumber", std::int32_t{4711});
    EXPECT_FALSE(doc.HasLastFile()) << "no file";
    EXPECT_FALSE(doc.HasBackupFile());
    platform::writeProfileString(doc.GetPropertyText("LastFile"), "LOOKUP01", "Gas", "N2");
    platform::writeProfileString(doc.GetPropertyText("BackupFile"), "lookup00", "Gas", "N2");
    EXPECT_FALSE(doc.HasLastFile()) << "only the table after";
    EXPECT_TRUE(doc.HasBackupFile()) << "names compare without regard to case";
}

// Opening a file that does not exist returns false but builds eleven columns, ten points and the
// defaults "your name" and today's date, and saves at once: the file exists, the document is not
// modified and the hourglass is off.
TEST_F(ByHandFile, ANewDocumentWithoutAnInstrumentIsMadeAndSavedAtOnce) {
    TDocLookupVonHand doc;
    doc.SetPropertyByName("SerialNumber", std::int32_t{4711});
    doc.SetFile(doc.GetPropertyText("LastFile"));
    EXPECT_FALSE(doc.OpenFile(doc.GetPropertyText("File")));
    EXPECT_EQ(doc.GetColumns().size(), 11u);
    EXPECT_EQ(doc.GetElementList().size(), 10u);
    EXPECT_EQ(doc.GetPropertyText("OperatorsName"), "your name");
    EXPECT_EQ(doc.GetPropertyText("CreationDate"), "17.05.2024");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(fs::exists("lookup/4711_last.lookup"));
    EXPECT_FALSE(screen.hourglassShown());
}

} // namespace

} // namespace Justierung_TDocLookupVonHand_test
