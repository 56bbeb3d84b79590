// The adjust tab's logic against fake frames with lookup documents of their own: the mode buttons
// each instrument gets and their markers, the production-file button and its fall-back, which frame,
// calibration mode and scheme picture each mode gives, the carry-over of unsaved points, a failing
// mode change, the close question and the stored mode.

#include "correction/CAdjustTabLogic.h"

#include "Justierung/TDocLookup.h"
#include "correction/IAdjustFrame.h"
#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace correction_CAdjustTabLogic_test {

namespace {

using Logic = CAdjustTabLogic;
using EFrame = IAdjustTabView::EFrame;

// A lookup document that records its file work: a commit writes only while commitWrites holds (else
// it stays modified, as an unnamed document whose save dialog was cancelled).
class RecordingDocument : public TDocLookup {
public:
    void Commit() override {
        if (!IsModified())
            return;
        if (!commitWrites)
            return;
        // committedPoints lets a test see each write and how many points it carried, for example
        // {4} for one write of four points.
        committedPoints.push_back(GetElementList().size());
        SetModified(false);
    }
    // Whatever locatedFile holds becomes the document's File property, so a test chooses the file
    // found for the instrument.
    void LocateFile() override { SetPropertyByName("File", locatedFile); }
    // Only records the path and claims success, so a test can count how often the reference
    // document was opened.
    bool OpenFile(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    // Puts count points at positions 0 to count-1 with nominals 0, 10, 20 and so on; the tests
    // rely on this leaving the document modified.
    void addPoints(int count) {
        for (int i = 0; i < count; ++i)
            InsertElement(i, TListElement(this, 10.0f * static_cast<float>(i)), false);
    }
    // std::get throws std::bad_variant_access if the property holds a type other than int32.
    int calibrationMode() const {
        TPropertyValue value = std::int32_t{-1};
        GetProperty(FindProperty("CalibrationMode"), value);
        return std::get<std::int32_t>(value);
    }

    bool commitWrites = true;
    std::string locatedFile = "a.lookup";
    std::vector<std::string> opened;
    std::vector<std::size_t> committedPoints;
};

// A frame that writes what happens to it into the shared log ("show hand", "hide reference", ...).
class FakeFrame : public IAdjustFrame {
public:
    // The log is held by reference, so it must outlive every frame; in the fixture it is declared
    // before the view that owns the frames.
    FakeFrame(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void ShowFrame() override {
        log_.push_back("show " + name_);
        visible = true;
    }
    // The hide is logged before the throw, so a failing frame still shows in the log; a frame that
    // is not visible is not committed again.
    void HideFrame() override {
        log_.push_back("hide " + name_);
        if (hideThrows)
            throw std::runtime_error("commit failed");
        if (!visible)
            return;
        visible = false;
        document.Commit();
    }
    // Logs the question, then leaves the answer to the document's save query for its current
    // modified flag.
    bool CanClose() override {
        log_.push_back("ask " + name_);
        return document.QuerySave(document.IsModified());
    }
    TDocLookup* GetDocument() override { return &document; }
    void UpdateLanguage() override { log_.push_back("lang " + name_); }

    RecordingDocument document;
    bool visible = false;
    bool hideThrows = false;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Tab view that makes FakeFrames on demand, keyed by kind and owned by the frames map, and keeps
// the tab's visibility and scheme picture for the tests to read.
class TabView : public IAdjustTabView {
public:
    explicit TabView(std::vector<std::string>& log) : log_(log) {}
    // A second create of the same kind replaces, and so destroys, the earlier frame.
    IAdjustFrame* CreateFrame(EFrame frame) override {
        log_.push_back("create " + nameOf(frame));
        frames[frame] = std::make_unique<FakeFrame>(nameOf(frame), log_);
        return frames[frame].get();
    }
    // Erasing destroys the frame together with its document.
    void DeleteFrame(EFrame frame) override {
        log_.push_back("delete " + nameOf(frame));
        frames.erase(frame);
    }
    // Only HideFrameBase writes to the log, as "hide tab"; showing the tab base leaves no entry.
    bool FrameVisible() const override { return visible; }
    void ShowFrameBase() override { visible = true; }
    void HideFrameBase() override {
        log_.push_back("hide tab");
        visible = false;
    }
    void ModelChanged() override {}
    void showSchemePicture(const std::string& relativePath) override { picture = relativePath; }
    // A cleared picture reads "(none)", which tells it apart from the empty string of a picture
    // never set.
    void ClearSchemePicture() override { picture = "(none)"; }

    static std::string nameOf(EFrame frame) {
        // Every kind other than Reference and Hand is named production.
        return frame == EFrame::Reference ? "reference" : frame == EFrame::Hand ? "hand" : "production";
    }
    // at throws std::out_of_range for a frame not yet made.
    FakeFrame& frame(EFrame which) { return *frames.at(which); }

    std::map<EFrame, std::unique_ptr<FakeFrame>> frames;
    bool visible = false;
    std::string picture;

private:
    std::vector<std::string>& log_;
};

class AdjustTab : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // A non-empty production folder is set, so the production-file mode is offered unless a
        // test clears it.
        window.settings.writeString("Produktion", "DeviceDatPath", "/data/production");
    }
    void TearDown() override {
        // Destroy runs only after a Create the test did not undo itself; tests that destroy on
        // their own reset created.
        if (created)
            logic.Destroy();
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // Adds one scripted instrument of the given type under serial 500415, with its controller flag
    // as given, and selects it.
    void select(int type, bool controller) {
        auto device = std::make_unique<ScriptedDevice>("500415", 1, type);
        device->controller = controller;
        CDeviceContainer::getInstance()->appendDevice("500415", 1, type, std::move(device));
        CDeviceContainer::getInstance()->setSelectedDevice("500415");
    }
    void create() {
        logic.Create();
        created = true;
    }
    FakeFrame& hand() { return view.frame(EFrame::Hand); }
    FakeFrame& reference() { return view.frame(EFrame::Reference); }
    FakeFrame& production() { return view.frame(EFrame::ProductionFile); }
    // Order reference, hand, production, as in the case tables.
    std::vector<bool> visibleFrames() { return {reference().visible, hand().visible, production().visible}; }
    // One entry per mode button.
    std::vector<bool> enabled() const {
        std::vector<bool> result;
        for (int mode = 0; mode < Logic::kModeCount; ++mode)
            result.push_back(logic.button(mode).enabled);
        return result;
    }
    // Markers are read for the first four buttons only, up to the gas meter; the production-file
    // button is left out.
    std::vector<bool> markers() const {
        std::vector<bool> result;
        for (int mode = 0; mode < Logic::kModeGasMeter + 1; ++mode)
            result.push_back(logic.button(mode).marker);
        return result;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    std::vector<std::string> log;
    // log comes before view and view before logic, so each is built before the member that refers
    // to it and outlives it.
    TabView view{log};
    Logic logic{view};
    bool created = false;
};

// The marker of each of the first four buttons is the opposite of its enabled state, so each
// disabled mode carries one.
TEST_F(AdjustTab, EachInstrumentGetsItsModeButtonsAndTheDisabledOnesTheirMarkers) {
    struct Case {
        const char* what;
        int type;
        bool controller;
        std::vector<bool> enabled; // list, hand valve, gas controller, gas meter, production file
    };
    // Type 5 as controller offers the gas-controller mode but not the gas meter; type 3 as meter
    // and type 2 as controller get the reverse.
    const Case cases[] = {
        {"first-series controller", 5, true, {true, true, true, false, true}},
        {"first-series meter", 3, false, {true, true, false, true, true}},
        {"second series", 2, true, {true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        select(c.type, c.controller);
        create();
        logic.ShowFrame();
        EXPECT_EQ(enabled(), c.enabled) << c.what;
        const std::vector<bool> expectedMarkers(c.enabled.begin(), c.enabled.begin() + 4);
        std::vector<bool> flipped;
        for (bool on : expectedMarkers)
            flipped.push_back(!on);
        EXPECT_EQ(markers(), flipped) << c.what;
        // Each case undoes its own Create and instrument, so the next starts from an empty
        // container and TearDown does not destroy twice.
        logic.Destroy();
        created = false;
        CDeviceContainer::deleteInstance();
    }
}

TEST_F(AdjustTab, WithoutAnInstrumentTheButtonsStayAsTheyAre) {
    select(5, true);
    create();
    logic.ShowFrame();
    // With the container gone, the second ShowFrame finds no instrument and must leave the buttons
    // as the first one set them.
    CDeviceContainer::deleteInstance();
    logic.ShowFrame();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false, true}));
}

TEST_F(AdjustTab, WithoutAProductionFolderTheStoredProductionModeFallsBackToTheHandValve) {
    // Both an empty folder and "0" count as no production folder.
    for (const char* folder : {"", "0"}) {
        window.settings.writeString("Produktion", "DeviceDatPath", folder);
        // Stored mode 4 is the production file.
        window.settings.writeInteger("Programm", "AddjustmentIndex", 4);
        select(5, true);
        create();
        // Create restores the stored mode even though its button is about to be hidden.
        EXPECT_TRUE(logic.button(Logic::kModeProductionFile).down);
        logic.ShowFrame();
        EXPECT_FALSE(logic.button(Logic::kModeProductionFile).visible) << folder;
        // ShowFrame falls back to the hand valve, mode 1, with the hand frame and the hand-valve
        // picture.
        EXPECT_EQ(logic.ModeIndex(), Logic::kModeHandValve);
        EXPECT_TRUE(logic.button(Logic::kModeHandValve).down);
        EXPECT_EQ(visibleFrames(), (std::vector<bool>{false, true, false}));
        EXPECT_EQ(view.picture, "Resources/Images/application_scheme_01.bmp");
        logic.Destroy();
        created = false;
        // Destroy stores the fallen-back mode 1, not the 4 read at the start.
        EXPECT_EQ(window.settings.readInteger("Programm", "AddjustmentIndex", -1), 1) << folder;
        CDeviceContainer::deleteInstance();
    }

    window.settings.writeString("Produktion", "DeviceDatPath", "/data/production");
    window.settings.writeInteger("Programm", "AddjustmentIndex", 4);
    // The loop deleted the container, so this part runs without an instrument; with the folder
    // back, the stored production mode holds.
    create();
    logic.ShowFrame();
    EXPECT_TRUE(logic.button(Logic::kModeProductionFile).visible);
    EXPECT_EQ(visibleFrames(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(view.picture, "(none)");
    // The production frame offers no lookup document.
    EXPECT_EQ(logic.CurrentDocument(), nullptr);
}

TEST_F(AdjustTab, EachModeShowsItsFrameCalibrationModeAndPicture) {
    struct Case {
        int mode;
        std::vector<bool> frames; // reference, hand, production
        int calibrationMode;
        const char* picture;
    };
    // Modes 0 and 1 share the hand frame with calibration modes 3 and 0, modes 2 and 3 share the
    // reference frame with 1 and 2; mode 4 is the production frame, and 7, past the named modes,
    // shows no frame, document or picture.
    const Case cases[] = {
        {0, {false, true, false}, 3, "Resources/Images/application_scheme_04.bmp"},
        {1, {false, true, false}, 0, "Resources/Images/application_scheme_01.bmp"},
        {2, {true, false, false}, 1, "Resources/Images/application_scheme_02.bmp"},
        {3, {true, false, false}, 2, "Resources/Images/application_scheme_03.bmp"},
        {4, {false, false, true}, -1, "(none)"},
        {7, {false, false, false}, -1, "(none)"},
    };
    select(5, true);
    create();
    logic.ShowFrame();
    for (const Case& c : cases) {
        log.clear();
        logic.RadioGroup1Click(c.mode);
        EXPECT_EQ(visibleFrames(), c.frames) << c.mode;
        EXPECT_EQ(logic.ModeIndex(), c.mode);
        if (c.calibrationMode >= 0) {
            // The cast holds because each frame the view makes has a RecordingDocument.
            EXPECT_EQ(static_cast<RecordingDocument*>(logic.CurrentDocument())->calibrationMode(),
                      c.calibrationMode);
        } else {
            EXPECT_EQ(logic.CurrentDocument(), nullptr);
        }
        EXPECT_EQ(view.picture, c.picture) << c.mode;
    }
}

TEST_F(AdjustTab, GasControllerToGasMeterKeepsTheReferenceFrame) {
    // No instrument is selected in this test or in the ones that follow.
    create();
    logic.ShowFrame();
    logic.RadioGroup1Click(Logic::kModeGasController);
    log.clear();
    logic.RadioGroup1Click(Logic::kModeGasMeter);
    // Hand and production are hidden and the reference frame is shown again without first being
    // hidden, so it is not committed between the two modes.
    EXPECT_EQ(log, (std::vector<std::string>{"hide production", "hide hand", "show reference"}));
    EXPECT_TRUE(reference().visible);
    EXPECT_EQ(reference().document.calibrationMode(), 2);
    EXPECT_EQ(view.picture, "Resources/Images/application_scheme_03.bmp");
}

TEST_F(AdjustTab, SwitchingBetweenTheTwoModesOfOneFrameKeepsItsUnsavedPoints) {
    create();
    logic.ShowFrame();
    logic.RadioGroup1Click(Logic::kModeCorrectionList);
    hand().document.addPoints(4);
    // Added points leave the document modified.
    ASSERT_TRUE(hand().document.IsModified());

    logic.RadioGroup1Click(Logic::kModeHandValve);
    EXPECT_EQ(hand().document.GetElementList().size(), 4u);
    EXPECT_TRUE(hand().document.IsModified()) << "an edit not written is still to be written";

    logic.HideFrame();
    // Hiding the tab writes the hand document once, with all four points carried over from the
    // correction list.
    EXPECT_EQ(hand().document.committedPoints, std::vector<std::size_t>{4});
    EXPECT_EQ(window.commStates.back(), 3);
}

TEST_F(AdjustTab, UnsavedPointsGoOverToTheOtherFrame) {
    create();
    logic.ShowFrame();
    logic.RadioGroup1Click(Logic::kModeHandValve);
    // The hand document cannot be written as it hides: its points go to the reference frame.
    hand().document.commitWrites = false;
    hand().document.addPoints(3);
    // Leaving the hand frame with an unwritten edit moves its three points to the reference
    // document, which is then modified while the hand document is not.
    logic.RadioGroup1Click(Logic::kModeGasController);
    EXPECT_EQ(reference().document.GetElementList().size(), 3u);
    EXPECT_TRUE(reference().document.IsModified());
    EXPECT_FALSE(hand().document.IsModified());

    // Into the correction list the former document keeps its flag.
    reference().document.commitWrites = false;
    // Going back to the hand frame while the reference document cannot be written, the hand
    // document again holds three points and is marked modified.
    logic.RadioGroup1Click(Logic::kModeCorrectionList);
    EXPECT_EQ(hand().document.GetElementList().size(), 3u);
    EXPECT_TRUE(hand().document.IsModified());
    EXPECT_TRUE(reference().document.IsModified());
}

TEST_F(AdjustTab, AModeChangeThatFailsShowsOneExceptionsWindowAndStopsThere) {
    create();
    logic.ShowFrame();
    logic.RadioGroup1Click(Logic::kModeHandValve);
    // Leaving the hand valve for the correction list first hides the reference frame; its throw is
    // caught by the logic, shown once, and ends the change before any other frame is touched.
    reference().hideThrows = true;
    log.clear();
    logic.RadioGroup1Click(Logic::kModeCorrectionList);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"hide reference"});
    // The picture stays the hand valve's, since the failed change set no new one.
    EXPECT_EQ(view.picture, "Resources/Images/application_scheme_01.bmp");
}

TEST_F(AdjustTab, HidingTheTabHidesEveryFrameAndResumesPollingEvenWhenOneFails) {
    create();
    logic.ShowFrame();
    // In gas-meter mode the reference frame is the visible one.
    logic.RadioGroup1Click(Logic::kModeGasMeter);
    hand().hideThrows = true;
    log.clear();
    // Unlike a mode change, HideFrame lets the exception out, but only after hiding the tab and
    // trying all three frames in order; comm state 3 is set even so.
    EXPECT_THROW(logic.HideFrame(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"hide tab", "hide reference", "hide hand", "hide production"}));
    EXPECT_EQ(window.commStates.back(), 3);
    log.clear();
    logic.HideFrame();
    EXPECT_TRUE(log.empty()) << "a hidden tab hides nothing";
}

TEST_F(AdjustTab, ClosingAsksAllThreeFramesEvenAfterOneRefuses) {
    create();
    logic.ShowFrame();
    // Points make the reference and hand documents modified; production has none, so only two
    // boxes come.
    reference().document.addPoints(1);
    hand().document.addPoints(2);
    // Answers are used in asking order: Cancel for the reference document, No for the hand
    // document.
    screen.answer(MsgResult::Cancel);
    screen.answer(MsgResult::No);
    log.clear();
    // Cancel makes CanClose false, yet the hand and production frames are still asked.
    EXPECT_FALSE(logic.CanClose());
    EXPECT_EQ(log, (std::vector<std::string>{"ask reference", "ask hand", "ask production"}));
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The first box's text starts with message 146.
    EXPECT_EQ(boxes[0].text.rfind(GetText(146), 0), 0u);

    // No kept the hand document's mark: it is asked about again beside the reference document.
    screen.clear();
    screen.answer(MsgResult::No);
    screen.answer(MsgResult::No);
    // With No given for both modified documents, closing is allowed.
    EXPECT_TRUE(logic.CanClose());
    EXPECT_EQ(screen.boxes().size(), 2u);
}

TEST_F(AdjustTab, FramesAreMadeAndDeletedInTheirOrderAndTheModeIsStoredLast) {
    // Stored mode 3 is the gas meter.
    window.settings.writeInteger("Programm", "AddjustmentIndex", 3);
    create();
    EXPECT_EQ(log, (std::vector<std::string>{"create reference", "create hand", "create production"}));
    EXPECT_TRUE(logic.button(Logic::kModeGasMeter).down);
    logic.RadioGroup1Click(Logic::kModeCorrectionList);
    log.clear();
    // Overwriting the stored index before Destroy shows that Destroy writes the current mode, 0,
    // after the frames are gone.
    window.settings.writeInteger("Programm", "AddjustmentIndex", 9);
    logic.Destroy();
    created = false;
    // Deletion runs hand, production, reference, unlike the order of creation.
    EXPECT_EQ(log, (std::vector<std::string>{"delete hand", "delete production", "delete reference"}));
    EXPECT_EQ(window.settings.readInteger("Programm", "AddjustmentIndex", -1), 0);
}

TEST_F(AdjustTab, TheReferenceDocumentOpensAgainOnlyWhenTheInstrumentsFileChanged) {
    create();
    // The located file is set before the first show, so the reference document opens it there.
    reference().document.locatedFile = "500415_last.lookup";
    logic.ShowFrame();
    logic.HideFrame();
    // A second show with the same located file opens nothing more.
    logic.ShowFrame();
    EXPECT_EQ(reference().document.opened, std::vector<std::string>{"500415_last.lookup"});
    logic.HideFrame();
    reference().document.locatedFile = "600001_last.lookup";
    // A different located file makes the next show open it.
    logic.ShowFrame();
    EXPECT_EQ(reference().document.opened,
              (std::vector<std::string>{"500415_last.lookup", "600001_last.lookup"}));
}

} // namespace

} // namespace correction_CAdjustTabLogic_test
