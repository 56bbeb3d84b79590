/*
 * Tests the logic behind a zoom window for one grid row. The logic finds the row by serial number,
 * reads its flow and builds a frame with the title, the value line, colours, limit and deviation
 * marks, a font size and a window height, beeping when the watch settings call for it. Apply
 * checks the field texts, reports a bad one with a balloon, and toggles between watching with
 * locked fields and editing. The fixture loads the text table, English and the '.' separator. It
 * builds a grid where row 2 holds serial 123456 in column 2 and 50 in column 6, the centre of the
 * deviation band. Each tick first writes the flow into column 5.
 */
#include "shell/CFormZoomLogic.h"

#include "ShellTestTexts.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "shell/CDeviceGridModel.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shell_CFormZoomLogic_test {

namespace {

// The client size handed to each Tick; marks span from x = 10 to kWidth - 10.
constexpr int kWidth = 497;
constexpr int kHeight = 265;

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.writeSettings("[LanguageSelected]\nLanguage=EN\n");
        SetDecimalSeparator('.');
        // Row 1 holds a different serial, so the zoom has to pick row 2 by its serial 123456.
        grid.SetRowCount(3);
        grid.SetCell(2, 1, "100001");
        grid.SetCell(2, 2, "123456");
        grid.SetCell(6, 2, "50");
    }
    void TearDown() override { SLanguageManager::DeleteInstance(); }

    // Builds the zoom with a fixed-pitch metric, where height equals size. It counts each width
    // call so a test can tell whether layout ran at all.
    std::unique_ptr<CFormZoomLogic> make(const std::string& tag = "FIC-7", bool controller = true) {
        CFormZoomLogic::Metrics metrics;
        // Half the size per character: a fixed-pitch stand-in for the form's font.
        metrics.width = [this](const std::string& text, int size) {
            ++widthCalls;
            return static_cast<int>(text.size()) * size / 2;
        };
        metrics.height = [](const std::string&, int size) { return size; };
        return std::make_unique<CFormZoomLogic>(grid, controller, "ln/min", "123456", tag, metrics);
    }
    // Puts the flow into row 2, column 5, then ticks at the fixed size.
    TZoomFrame tickWith(CFormZoomLogic& zoom, const std::string& flow) {
        grid.SetCell(5, 2, flow);
        return zoom.Tick(kWidth, kHeight);
    }

    std::string table = ProgramTextTable();
    TempProgramFolder program;
    FakeScreenServices screen;
    CDeviceGridModel grid;
    int widthCalls = 0;
};

TEST_F(ZoomTest, TheDeviationWatchMarksValuesOutsideTheBandButNotItsEdges) {
    auto zoom = make();
    zoom->deviationText = "10";
    zoom->signalChecked = true;
    zoom->ButtonApplyClick();
    ASSERT_TRUE(zoom->DeviationWatch());
    struct Case {
        const char* flow;
        EZoomColour colour;
        int markY; // 0: no mark
    };
    // Set-point 50 with deviation 10 gives a band of 45 to 55. The edges stay normal, while 44.9
    // and 55.1 turn red and get a mark, below and above respectively.
    const Case cases[] = {{"44.9", EZoomColour::Red, -1},
                          {"45", EZoomColour::Normal, 0},
                          {"55", EZoomColour::Normal, 0},
                          {"55.1", EZoomColour::Red, 1}};
    for (const Case& c : cases) {
        const TZoomFrame frame = tickWith(*zoom, c.flow);
        EXPECT_EQ(frame.valueColour, c.colour) << c.flow;
        if (c.markY == 0) {
            EXPECT_TRUE(frame.marks.empty()) << c.flow;
            continue;
        }
        ASSERT_EQ(frame.marks.size(), 1u) << c.flow;
        EXPECT_EQ(frame.marks[0].colour, EZoomColour::Red);
        // Above the band the mark sits 10 below the title; below the band it sits 35 above the
        // panel.
        const int expectedY =
            c.markY > 0 ? frame.titleHeight + 10 : frame.windowHeight - CFormZoomLogic::kPanelHeight - 35;
        EXPECT_EQ(frame.marks[0].y, expectedY) << c.flow;
        EXPECT_EQ(frame.marks[0].x1, 10);
        EXPECT_EQ(frame.marks[0].x2, kWidth - 10);
    }
    // Only the two values outside the band beep, each with the exclamation sound.
    EXPECT_EQ(screen.beepCount(CFormZoomLogic::kBeepExclamation), 2);
    EXPECT_EQ(screen.beepCount(), 2);
}

TEST_F(ZoomTest, AnUpperLimitDrawsAPurpleLineAndBeepsOncePerTickWhenTicked) {
    auto zoom = make();
    zoom->upperText = "100";
    zoom->signalChecked = true;
    zoom->ButtonApplyClick();
    // Every tick over the limit beeps again, three beeps for three ticks; 100 itself is not over
    // the limit and gets no mark.
    for (int tick = 0; tick < 3; ++tick) {
        const TZoomFrame frame = tickWith(*zoom, "101");
        ASSERT_EQ(frame.marks.size(), 1u);
        EXPECT_EQ(frame.marks[0].colour, EZoomColour::Purple);
        EXPECT_EQ(frame.marks[0].y, frame.titleHeight + 25);
        EXPECT_EQ(frame.valueColour, EZoomColour::Normal);
    }
    EXPECT_EQ(screen.beepCount(CFormZoomLogic::kBeepDefault), 3);
    EXPECT_TRUE(tickWith(*zoom, "100").marks.empty());

    // With signalChecked cleared, a value over the limit no longer beeps: the count stays at 3.
    zoom->signalChecked = false;
    tickWith(*zoom, "101");
    EXPECT_EQ(screen.beepCount(), 3);
}

TEST_F(ZoomTest, ALowerLimitDrawsItsLineAboveThePanel) {
    auto zoom = make();
    zoom->lowerText = "10";
    zoom->ButtonApplyClick();
    // The lower limit's line sits 37 above the panel. Without signalChecked, no beep is made.
    const TZoomFrame frame = tickWith(*zoom, "9.5");
    ASSERT_EQ(frame.marks.size(), 1u);
    EXPECT_EQ(frame.marks[0].colour, EZoomColour::Purple);
    EXPECT_EQ(frame.marks[0].y, frame.windowHeight - CFormZoomLogic::kPanelHeight - 37);
    EXPECT_EQ(screen.beepCount(), 0);
}

TEST_F(ZoomTest, ADeviationOfZeroIsRefusedWhileTheLimitsAreStillWatched) {
    auto zoom = make();
    zoom->upperText = "100";
    zoom->lowerText = "10";
    zoom->deviationText = "0";
    // A deviation of 0 is refused. The balloon points at the set-point field, whose text is
    // emptied and which gets the focus. The valid limits still start watching, and the caption
    // becomes text 938.
    zoom->ButtonApplyClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "EditSollwert");
    EXPECT_EQ(screen.balloons()[0].heading, GetText(620));
    EXPECT_EQ(screen.balloons()[0].text, GetText(619) + "0");
    EXPECT_EQ(screen.balloons()[0].showMs, 5000);
    EXPECT_EQ(zoom->deviationText, "");
    EXPECT_EQ(zoom->focusField, "EditSollwert");
    EXPECT_FALSE(zoom->DeviationWatch());
    EXPECT_TRUE(zoom->UpperWatch());
    EXPECT_TRUE(zoom->LowerWatch());
    EXPECT_EQ(zoom->ApplyCaption(), 938);
}

TEST_F(ZoomTest, AFieldThatIsNoNumberEndsAllWatchingAndApplyStops) {
    auto zoom = make();
    zoom->upperText = "100";
    zoom->lowerText = "abc";
    zoom->deviationText = "10";
    // "abc" in the lower field stops the whole apply: no watch starts, even for the valid upper
    // limit and deviation, the fields stay editable and the caption stays 937.
    zoom->ButtonApplyClick();
    ASSERT_EQ(screen.balloons().size(), 1u);
    EXPECT_EQ(screen.balloons()[0].anchor, "EditGrenzwertTief");
    EXPECT_EQ(screen.balloons()[0].text, GetText(619) + "abc");
    EXPECT_EQ(zoom->lowerText, "");
    EXPECT_FALSE(zoom->UpperWatch());
    EXPECT_FALSE(zoom->LowerWatch());
    EXPECT_FALSE(zoom->DeviationWatch());
    EXPECT_TRUE(zoom->fieldsEnabled);
    EXPECT_EQ(zoom->ApplyCaption(), 937);
}

// Each click flips the state: the first locks the fields and starts watching, the second unlocks
// them and stops.
TEST_F(ZoomTest, ApplyAlternatesBetweenWatchingWithLockedFieldsAndEditing) {
    auto zoom = make();
    EXPECT_EQ(zoom->ApplyCaption(), 937);
    zoom->upperText = "100";
    zoom->ButtonApplyClick();
    EXPECT_FALSE(zoom->fieldsEnabled);
    EXPECT_TRUE(zoom->UpperWatch());
    EXPECT_EQ(zoom->ApplyCaption(), 938);
    zoom->ButtonApplyClick();
    EXPECT_TRUE(zoom->fieldsEnabled);
    EXPECT_FALSE(zoom->UpperWatch());
    EXPECT_EQ(zoom->ApplyCaption(), 937);
}

TEST_F(ZoomTest, AMeterNeverWatchesTheDeviation) {
    // For a meter, the deviation field is hidden and its text ignored, so 80, far outside 45 to
    // 55, stays normal.
    auto zoom = make("FIC-7", false);
    EXPECT_FALSE(zoom->DeviationFieldVisible());
    zoom->deviationText = "10";
    zoom->ButtonApplyClick();
    EXPECT_FALSE(zoom->DeviationWatch());
    EXPECT_EQ(tickWith(*zoom, "80").valueColour, EZoomColour::Normal);
}

TEST_F(ZoomTest, TheTitleIsTheTagOrTheSerialNumber) {
    // An empty tag falls back to the serial number given at construction.
    EXPECT_EQ(make("")->Title(), "123456");
    EXPECT_EQ(make("FIC-7")->Title(), "FIC-7");
    const TZoomFrame frame = tickWith(*make(""), "12.5");
    EXPECT_EQ(frame.title, "123456");
    EXPECT_EQ(frame.valueLine, "12.5 ln/min");
}

TEST_F(ZoomTest, TheFontFitsTheLongerLineAndSmallChangesKeepIt) {
    // The one-letter tag keeps the title shorter than the value line, so the value line decides
    // the font size.
    auto zoom = make("T");
    // "12.5 ln/min" is 11 characters: 11 * size / 2 < 0.9 * 497 up to size 81, so 83 no longer fits.
    TZoomFrame frame = tickWith(*zoom, "12.5");
    EXPECT_EQ(frame.fontSize, 83);
    EXPECT_EQ(frame.penWidth, 5);
    // One character more: the best size (75) is within 8 of the last, which stays.
    frame = tickWith(*zoom, "12.55");
    EXPECT_EQ(frame.fontSize, 83);
    // Two more: 65 is more than 8 away.
    frame = tickWith(*zoom, "12.5555");
    EXPECT_EQ(frame.fontSize, 65);
}

TEST_F(ZoomTest, TheWindowFollowsTheTextHeightAndEveryFourthTickErases) {
    auto zoom = make("T");
    grid.SetCell(5, 2, "12.5");
    const TZoomFrame first = zoom->Tick(kWidth, kHeight);
    // The needed height is two text lines, the panel and 10 more. If 85% of 265 (225) is below
    // that, the window gets needed + 10; otherwise it gets needed - 5.
    const int needed = 2 * first.fontSize + CFormZoomLogic::kPanelHeight + 10;
    EXPECT_EQ(first.windowHeight, static_cast<int>(kHeight * 0.85) < needed ? needed + 10 : needed - 5);
    int repaints = first.repaint ? 1 : 0;
    // Eight ticks in all, counting the first; two of them repaint.
    for (int tick = 0; tick < 7; ++tick)
        repaints += zoom->Tick(kWidth, first.windowHeight).repaint ? 1 : 0;
    EXPECT_EQ(repaints, 2);
}

TEST_F(ZoomTest, ARowThatNoLongerHoldsTheSerialDrawsNothing) {
    auto zoom = make();
    grid.SetCell(2, 2, "999999");
    // With row 2's serial changed to 999999, no row holds 123456. Nothing is drawn and the width
    // metric is never called.
    EXPECT_FALSE(zoom->Tick(kWidth, kHeight).drawn);
    EXPECT_EQ(widthCalls, 0);
}

} // namespace

} // namespace shell_CFormZoomLogic_test
