// A by-hand table made while the instrument reported SLPM and a range of 101.7, opened again after
// the instrument was set to ln/min and 100 (or only one of them changed): the user is told that the
// table no longer fits and gets a fresh one in the instrument's unit; a table that fits opens as it
// was.

#include "correction/CStoredTableFit.h"

#include "Justierung/TDocLookupVonHand.h"
#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "platform/ProfileFile.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace correction_CStoredTableFit_test {

namespace {

class StoredTable : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        makeTable();
    }
    // The instrument as it was and the table made then.
    void makeTable() {
        CDeviceContainer::deleteInstance();
        std::filesystem::remove_all(TDocLookupVonHand::LookupFolder);
        auto owned = std::make_unique<ScriptedDevice>("500415", 1, 5);
        device = owned.get();
        device->values = {{17, "500415"}, {34, "N2"}, {29, "101.7"}, {72, "50"}, {21, "SLPM"}};
        CDeviceContainer::getInstance()->appendDevice("500415", 1, 5, std::move(owned));
        CDeviceContainer::getInstance()->setSelectedDevice("500415");
        // The table made then, with its points measured and the tables of an adjustment behind them.
        TDocLookupVonHand made;
        made.LocateFile();
        made.OpenFile(made.GetPropertyText("File"));
        made.GetElementList()[6].SetReference(50.5f); // the 50 SLPM point
        made.GetElementList()[6].SetDUT(50.0f);
        made.SetModified(true);
        made.Commit();
        file = made.GetPropertyText("File");
        std::ofstream(file, std::ios::app) << "[LOOKUP00]\nIdent=7\n";
        screen.clear();
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    std::vector<std::string> units(TDocLookupVonHand& doc) {
        return {doc.GetColumnByName("DUT")->GetUnit(), doc.GetColumnByName("Reference")->GetUnit()};
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    ScriptedDevice* device = nullptr;
    std::string file;
};

TEST_F(StoredTable, ATableOfAnotherUnitOrRangeIsReplacedByAFreshOneAfterANotice) {
    struct Case {
        const char* unit;
        const char* range;
    };
    for (const Case& c : {Case{"ln/min", "100"}, Case{"ln/min", "101.7"}, Case{"SLPM", "100"}}) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.range);
        makeTable();
        device->values[21] = c.unit;
        device->values[29] = c.range;
        TDocLookupVonHand doc;
        doc.LocateFile();
        EXPECT_FALSE(CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File")));

        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(194));
        EXPECT_NE(screen.boxes()[0].text.find("SLPM"), std::string::npos);
        EXPECT_NE(screen.boxes()[0].text.find(c.unit), std::string::npos);
        // Every flow column in the instrument's unit, every point in its range, no old numbers.
        EXPECT_EQ(units(doc), (std::vector<std::string>{c.unit, c.unit}));
        EXPECT_EQ(doc.GetPropertyText("Unit"), c.unit);
        ASSERT_EQ(doc.GetElementList().size(), 10u);
        const float range = static_cast<float>(doc.GetPropertyDouble("Range"));
        for (const TListElement& point : doc.GetElementList()) {
            EXPECT_FLOAT_EQ(point.GetDUT(), static_cast<float>(point.GetNominal() * range * 0.01));
            EXPECT_EQ(point.GetReference(), point.GetDUT());
        }
        // Saved at once, the adjustment's tables kept behind the points; opened again it fits.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(platform::ProfileFile::read(file).sectionExists("LOOKUP00"));
        screen.clear();
        TDocLookupVonHand again;
        again.LocateFile();
        EXPECT_TRUE(CStoredTableFit::OpenFile(again, again.GetPropertyText("File")));
        EXPECT_TRUE(screen.boxes().empty());
    }
}

TEST_F(StoredTable, ATableThatFitsOpensAsItWasWithoutANotice) {
    TDocLookupVonHand doc;
    doc.LocateFile();
    EXPECT_TRUE(CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File")));
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(units(doc), (std::vector<std::string>{"SLPM", "SLPM"}));
    EXPECT_FLOAT_EQ(doc.GetElementList()[6].GetReference(), 50.5f);

    EXPECT_TRUE(CStoredTableFit::Fits("SLPM", 101.699997, "SLPM", 101.7));
    EXPECT_FALSE(CStoredTableFit::Fits("SLPM", 101.7, "slpm", 101.7));
    EXPECT_FALSE(CStoredTableFit::Fits("SLPM", 101.7, "SLPM", 101.71));
}

} // namespace

} // namespace correction_CStoredTableFit_test
