// The lookup document without an instrument: its properties and what marks it modified, the file
// names it derives from the serial number, inserting, deleting and resetting points, the column
// lookup, copying points to another document, and the operations doing nothing without an instrument.

#include "LookupDocTestSupport.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TDocLookupVonHand.h"
#include "devices/CDeviceContainer.h"
#include "foundation/NumberRoutines.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Justierung_TDocLookup_test {

namespace {

using lookupdoc::MessageView;

// SetUp enters the built program folder with the fake window's settings and fixes '.' as the
// decimal separator. TearDown releases the CDeviceContainer instance before leaving the folder.
class LookupDocument : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        SetDecimalSeparator('.');
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    // Collects the Nominals in list order, so one vector comparison checks both which points
    // remain and their order after an insert, delete or copy.
    static std::vector<float> nominals(TDocLookup& doc) {
        std::vector<float> result;
        for (const TListElement& point : doc.GetElementList())
            result.push_back(point.GetNominal());
        return result;
    }

    // Points are appended straight to the list rather than through InsertElement, so filling
    // neither marks the document modified nor reaches a view. The refused -1 insert relies on this
    // when it expects IsModified to stay false.
    static void fill(TDocLookup& doc, std::vector<float> values) {
        for (float value : values)
            doc.GetElementList().emplace_back(&doc, value);
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
};

TEST_F(LookupDocument, TheLastAndBackupFilesFollowTheSerialNumberAndCannotBeSet) {
    TDocLookupVonHand doc;
    // The by-hand document needs only the serial number. LastFile and BackupFile come out as
    // "lookup/" + "123456" + "_last" or "_backup" + ".lookup".
    ASSERT_TRUE(doc.SetPropertyByName("SerialNumber", std::int32_t{123456}));
    EXPECT_EQ(doc.GetPropertyText("LastFile"), "lookup/123456_last.lookup");
    EXPECT_EQ(doc.GetPropertyText("BackupFile"), "lookup/123456_backup.lookup");

    // Each derived-file property is paired with the exact runtime_error text its setter throws. A
    // set that returns instead of throwing is recorded by ADD_FAILURE.
    const struct {
        const char* name;
        const char* text;
    } refused[] = {{"LastFile", "Not allowed to set Last File Name!"},
                   {"BackupFile", "Not allowed to set Backup File Name!"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        try {
            doc.SetPropertyByName(r.name, std::string("elsewhere.lookup"));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.text);
        }
    }
    EXPECT_EQ(doc.GetPropertyText("LastFile"), "lookup/123456_last.lookup");
}

TEST_F(LookupDocument, ThePlainDocumentNamesItsFilesTheSameWay) {
    TDocLookup doc;
    // The plain document is given a path and an extension first. With them it derives the same
    // pattern, path + serial + "_last." + extension, and its Description reads "Adjustment"
    // without being set.
    doc.SetPropertyByName("DefaultFilePath", std::string("lookup/"));
    doc.SetPropertyByName("DefaultFileExt", std::string("lookup"));
    doc.SetPropertyByName("SerialNumber", std::int32_t{654321});
    EXPECT_EQ(doc.GetPropertyText("LastFile"), "lookup/654321_last.lookup");
    EXPECT_EQ(doc.GetPropertyText("BackupFile"), "lookup/654321_backup.lookup");
    EXPECT_EQ(doc.GetPropertyText("Description"), "Adjustment");
}

TEST_F(LookupDocument, OnlyAChangedValueOfAnAdjustmentFieldMarksTheDocumentModified) {
    struct Case {
        const char* name;
        TPropertyValue value;
        bool modified;
    };
    // ShowRangeAs and CalibrationMode are stored without a modified mark, and Media "" equals a
    // new document's value, so it changes nothing. Every other case sends exactly one
    // WM_DOC_MODIFIED. Every value reads back equal, and 12.5, 50 and 0.25 are exact in float,
    // which keeps that comparison exact.
    const Case cases[] = {
        {"ShowRangeAs", std::int32_t{0}, false},
        {"CalibrationMode", std::int32_t{3}, false},
        {"Media", std::string("Ar"), true},
        {"Media", std::string(""), false}, // the value it has
        {"SerialNumber", std::int32_t{5}, true},
        {"Range", 12.5, true},
        {"Dynamic", 50.0, true},
        {"EndValue", 0.25, true},
        {"Unit", std::string("ln/min"), true},
        {"OperatorsName", std::string("Hanna"), true},
        {"CreationDate", std::string("01.02.2024"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocLookup doc;
        MessageView view;
        doc.AddView(&view);
        EXPECT_TRUE(doc.SetPropertyByName(c.name, c.value));
        EXPECT_EQ(doc.IsModified(), c.modified);
        EXPECT_EQ(view.count(WM_DOC_MODIFIED), c.modified ? 1 : 0);
        TPropertyValue back;
        doc.GetProperty(doc.FindProperty(c.name), back);
        EXPECT_EQ(back, c.value);
    }
}

TEST_F(LookupDocument, NumbersTravelAsDoubleAreKeptAsFloatAndOtherTypesAreRefused) {
    TDocLookup doc;
    // Range 0.1 reads back as the double of 0.1f, not 0.1, so it is held as float. A text for a
    // number, a number for a text, or a double for the int ShowRangeAs returns false, and an
    // unknown name has the number -1.
    EXPECT_TRUE(doc.SetPropertyByName("Range", 0.1));
    TPropertyValue range;
    doc.GetProperty(TDocLookup::PropRange, range);
    EXPECT_EQ(std::get<double>(range), static_cast<double>(0.1f));
    EXPECT_FALSE(doc.SetPropertyByName("Range", std::string("7")));
    EXPECT_FALSE(doc.SetPropertyByName("Media", std::int32_t{7}));
    EXPECT_FALSE(doc.SetPropertyByName("ShowRangeAs", 1.0));
    EXPECT_EQ(doc.FindProperty("NoSuchProperty"), -1);
}

TEST_F(LookupDocument, TheByHandSerialNumberIsStoredWithoutMarkingTheDocumentModified) {
    TDocLookupVonHand doc;
    // The by-hand document maps "SerialNumber" to its own property number. The value lands where
    // the base PropSerialNumber reads it, yet, unlike the plain document's serial case, the
    // document stays unmodified.
    EXPECT_EQ(doc.FindProperty("SerialNumber"), TDocLookupVonHand::PropHandSerialNumber);
    EXPECT_TRUE(doc.SetPropertyByName("SerialNumber", std::int32_t{200001}));
    EXPECT_FALSE(doc.IsModified());
    TPropertyValue ten;
    doc.GetProperty(TDocLookup::PropSerialNumber, ten);
    EXPECT_EQ(std::get<std::int32_t>(ten), 200001);
}

TEST_F(LookupDocument, InsertKeepsTheOrderAndAppendsBeyondTheEnd) {
    struct Case {
        int position;
        std::vector<float> expected;
        bool stored;
    };
    // Positions count from 0 and name the slot 99 goes before: 3 puts it after the third point and
    // 0 in front. 5 (the size) and 9 both append, while -1 is refused and leaves the list, the
    // flag and the view untouched.
    const Case cases[] = {
        {3, {1, 2, 3, 99, 4, 5}, true}, {9, {1, 2, 3, 4, 5, 99}, true}, {5, {1, 2, 3, 4, 5, 99}, true},
        {0, {99, 1, 2, 3, 4, 5}, true}, {-1, {1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TDocLookup doc;
        fill(doc, {1, 2, 3, 4, 5});
        MessageView view;
        doc.AddView(&view);
        EXPECT_EQ(doc.InsertElement(c.position, TListElement(&doc, 99), true), c.stored);
        EXPECT_EQ(nominals(doc), c.expected);
        EXPECT_EQ(doc.IsModified(), c.stored);
        EXPECT_EQ(view.count(WM_DOC_UPDATE), c.stored ? 1 : 0);
    }
}

TEST_F(LookupDocument, DeleteCountsFromOneAndRemovesNothingOutsideTheList) {
    struct Case {
        int position;
        std::vector<float> expected;
        bool removed;
    };
    // Positions count from 1: 1 removes the first point and 3 the last of three, while 0, 4 and -2
    // remove nothing and return false. With notice false no update is sent, yet the modified mark
    // still follows a removal.
    const Case cases[] = {
        {0, {1, 2, 3}, false}, {1, {2, 3}, true},      {3, {1, 2}, true},
        {4, {1, 2, 3}, false}, {-2, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        TDocLookup doc;
        fill(doc, {1, 2, 3});
        MessageView view;
        doc.AddView(&view);
        EXPECT_EQ(doc.DeleteElement(c.position, false), c.removed);
        EXPECT_EQ(nominals(doc), c.expected);
        EXPECT_EQ(doc.IsModified(), c.removed);
        EXPECT_EQ(view.count(WM_DOC_UPDATE), 0) << "no notice asked for";
    }
}

TEST_F(LookupDocument, ResetSetsReferenceAndDutToTheNominalFlow) {
    TDocLookup doc;
    // With Range 250, Reference and DUT become nominal / 100 × Range, so 100, 40 and 0 give 250,
    // 100 and 0, and the Error from the typed Reference is cleared. SetModified(false) beforehand
    // shows that the reset itself marks the document.
    doc.SetPropertyByName("Range", 250.0);
    doc.SetModified(false);
    fill(doc, {100, 40, 0});
    doc.GetElementList()[1].SetValueFromString(3, "7"); // an error appears
    MessageView view;
    doc.AddView(&view);

    doc.ResetElements();

    const float expected[] = {250, 100, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.GetElementList()[i].GetReference(), expected[i]);
        EXPECT_EQ(doc.GetElementList()[i].GetDUT(), expected[i]);
        EXPECT_EQ(doc.GetElementList()[i].GetValue(4), 0.0f);
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.messages().back(), WM_DOC_UPDATE);
}

TEST_F(LookupDocument, AColumnIsFoundByItsExactNameInKeyOrder) {
    TDocLookup doc;
    // Two columns are named "DUT", under keys 5 and 2. The one under key 2 (unit "a") is returned
    // although it was set second, and the name must match exactly: "dut" and the absent "Nominal"
    // give nullptr.
    doc.GetColumns()[5] = TListRowElement("DUT", 1, 2, true, true, false, false, {}, 2, "b", 0);
    doc.GetColumns()[2] = TListRowElement("DUT", 1, 2, true, true, false, false, {}, 2, "a", 0);
    ASSERT_NE(doc.GetColumnByName("DUT"), nullptr);
    EXPECT_EQ(doc.GetColumnByName("DUT")->GetUnit(), "a");
    EXPECT_EQ(doc.GetColumnByName("dut"), nullptr);
    EXPECT_EQ(doc.GetColumnByName("Nominal"), nullptr);
    doc.ClearTable();
    EXPECT_TRUE(doc.GetColumns().empty());
}

TEST_F(LookupDocument, CopiedPointsReplaceTheTargetsAndReferToIt) {
    TDocLookup source;
    // The target's three points are replaced by the source's two, with DUT 40 carried over. The
    // Nominal of 50 percent, shown through the target's absolute display and range, reads 50 / 100
    // × 200 = 100.000, and the target is marked modified.
    source.SetPropertyByName("Range", 100.0);
    fill(source, {50, 10});
    source.GetElementList()[0].SetValueFromString(2, "40");
    TDocLookup target;
    target.SetPropertyByName("Range", 200.0);
    target.SetPropertyByName("ShowRangeAs", std::int32_t{0});
    target.SetModified(false);
    fill(target, {1, 2, 3});

    EXPECT_TRUE(source.CopyElementsTo(target));

    ASSERT_EQ(nominals(target), (std::vector<float>{50, 10}));
    EXPECT_EQ(target.GetElementList()[0].GetDUT(), 40.0f);
    // Shown as absolute flow through the target's range and display choice.
    EXPECT_EQ(target.GetElementList()[0].GetValueAsString(1), "100.000");
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(nominals(source), (std::vector<float>{50, 10}));
}

TEST_F(LookupDocument, WithoutAnInstrumentTheOperationsDoNothingAndReportNoSuccess) {
    TDocLookupVonHand doc;
    // Each operation returns false, LocateFile leaves File empty, and no box appears.
    doc.SetAdjustmentEngineFactory(lookupdoc::throwing());
    EXPECT_FALSE(doc.Process());
    EXPECT_FALSE(doc.PreViewLookup());
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.ReturnToBackup());
    doc.LocateFile();
    EXPECT_EQ(doc.GetPropertyText("File"), "");
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace Justierung_TDocLookup_test
