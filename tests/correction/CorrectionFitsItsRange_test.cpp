// A correction is never made at another range's points. A by-hand table opened from a file made for
// another range or unit than the instrument's is refused with a notice, and the open document stays as
// it was; a preview enables the adjust button only when it read its table and computed its curves.

#include "Justierung/TDocLookupVonHand.h"
#include "correction/CLookupEditorLogic.h"
#include "correction/CLutKorrekturLogic.h"
#include "correction/CStoredTableFit.h"
#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace correction_CorrectionFitsItsRange_test {

namespace {

namespace fs = std::filesystem;

class CorrectionFitsItsRange : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        fs::remove_all(TDocLookupVonHand::LookupFolder);
        auto owned = std::make_unique<ScriptedDevice>("400412", 1, 5);
        device = owned.get();
        CDeviceContainer::getInstance()->appendDevice("400412", 1, 5, std::move(owned));
        CDeviceContainer::getInstance()->setSelectedDevice("400412");
    }
    void TearDown() override {
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    void instrument(const std::string& unit, const std::string& range) {
        device->values = {{17, "400412"}, {34, "N2"}, {29, range}, {72, "50"}, {21, unit}};
    }

    // A by-hand table made while the instrument had that unit and range, copied to a name of its own
    // (as the program keeps one when the range changes).
    std::string madeFor(const std::string& unit, const std::string& range) {
        instrument(unit, range);
        TDocLookupVonHand made;
        made.LocateFile();
        made.OpenFile(made.GetPropertyText("File"));
        made.GetElementList()[3].SetReference(41.0f);
        made.GetElementList()[3].SetDUT(40.0f);
        made.SetModified(true);
        made.Commit();
        const std::string kept = CStoredTableFit::KeptName(made.GetPropertyText("File"), std::stod(range), unit, 1);
        fs::copy_file(made.GetPropertyText("File"), kept, fs::copy_options::overwrite_existing);
        fs::remove(made.GetPropertyText("File"));
        return kept;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    ScriptedDevice* device = nullptr;
};

std::vector<float> references(TDocLookupVonHand& doc) {
    std::vector<float> values;
    for (const TListElement& point : doc.GetElementList())
        values.push_back(point.GetReference());
    return values;
}

TEST_F(CorrectionFitsItsRange, AFileOfAnotherRangeOrUnitIsRefusedAndTheDocumentStaysAsItWas) {
    struct Case {
        const char* fileUnit;
        const char* fileRange;
        const char* unit;
        const char* range;
        bool opens;
    };
    const Case cases[] = {
        {"ln/min", "100", "ln/min", "90", false},  {"ln/min", "100", "l/h", "100", false},
        {"SLPM", "101.7", "ln/min", "100", false}, {"ln/min", "100", "ln/min", "100", true},
        {"ln/min", "90", "ln/min", "90", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileRange) + " " + c.fileUnit + " on " + c.range + " " + c.unit);
        fs::remove_all(TDocLookupVonHand::LookupFolder);
        const std::string file = madeFor(c.fileUnit, c.fileRange);
        instrument(c.unit, c.range);
        TDocLookupVonHand doc;
        doc.LocateFile();
        CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File"));
        const std::string before = doc.GetPropertyText("File");
        const std::vector<float> held = references(doc);
        CLookupEditorLogic editor;
        editor.SetDocument(&doc);
        screen.clear();
        screen.answerDialog(file);
        editor.HandleOpen();

        if (c.opens) {
            EXPECT_EQ(doc.GetPropertyText("File"), file);
            EXPECT_TRUE(screen.boxes().empty());
            EXPECT_FLOAT_EQ(references(doc).at(3), 41.0f);
            continue;
        }
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_NE(screen.boxes()[0].text.find(c.fileUnit), std::string::npos);
        EXPECT_NE(screen.boxes()[0].text.find(c.unit), std::string::npos);
        EXPECT_NE(screen.boxes()[0].text.find(fs::path(file).filename().string()), std::string::npos);
        EXPECT_EQ(doc.GetPropertyText("File"), before);
        EXPECT_EQ(references(doc), held);
        EXPECT_EQ(doc.GetPropertyText("Unit"), c.unit);
        // Nothing of it can be previewed or written: the document never held it.
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(CorrectionFitsItsRange, OnlyAPreviewThatReadItsTableEnablesAdjust) {
    instrument("ln/min", "100");
    TDocLookupVonHand doc;
    doc.LocateFile();
    CStoredTableFit::OpenFile(doc, doc.GetPropertyText("File"));
    // The line goes while the preview reads the instrument's table.
    device->hook = [](const std::string& call) {
        if (call.rfind("lut ", 0) == 0)
            throw std::runtime_error("no reply");
    };
    const bool previewed = doc.PreViewLookup();
    EXPECT_FALSE(previewed);

    CLutKorrekturLogic logic;
    logic.AfterAction(CLutKorrekturLogic::EAction::Preview, true);
    ASSERT_TRUE(logic.IsEnabled(CLutKorrekturLogic::BitProcess));
    logic.TableReplaced();
    logic.AfterAction(CLutKorrekturLogic::EAction::Preview, previewed);
    EXPECT_FALSE(logic.IsEnabled(CLutKorrekturLogic::BitProcess));
    EXPECT_TRUE(logic.IsEnabled(CLutKorrekturLogic::BitPreview));
    // A failed preview also takes back what an earlier good one enabled.
    logic.AfterAction(CLutKorrekturLogic::EAction::Preview, true);
    logic.AfterAction(CLutKorrekturLogic::EAction::Preview, false);
    EXPECT_FALSE(logic.IsEnabled(CLutKorrekturLogic::BitProcess));
}

} // namespace

} // namespace correction_CorrectionFitsItsRange_test
