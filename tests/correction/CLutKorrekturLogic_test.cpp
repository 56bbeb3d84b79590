// The correction frames' button word, table and device checks, the questions before an action and
// the deviation balloon.

#include "correction/CLutKorrekturLogic.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeSchemePicture.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace correction_CLutKorrekturLogic_test {

namespace {

using Action = CLutKorrekturLogic::EAction;
using Grid = std::vector<std::vector<std::string>>;

// Each test runs inside a built program folder entered with the fake window's settings. TearDown
// deletes the project manager singleton before leaving the folder, so no test inherits another's
// project.
class LutKorrektur : public ::testing::Test {
protected:
    // Entering the folder has to come before any call into the logic; TearDown undoes it with
    // leave.
    void SetUp() override { program.enter(window.settings); }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    // Both on, as the grid's instruments are while polling reads them.
    std::shared_ptr<ScriptedDevice> controller = [] {
        // "600010" is the serial that the switched-off notice names later. The controller flag is
        // what the device check in mode 1 accepts and mode 2 rejects.
        auto device = std::make_shared<ScriptedDevice>("600010", 1, 5);
        device->controller = true;
        device->setDeviceIsOn(true);
        return device;
    }();
    std::shared_ptr<ScriptedDevice> meter = [] {
        // Same constructor as the controller but without the controller flag, so mode 1 refuses it
        // as the wrong device.
        auto device = std::make_shared<ScriptedDevice>("600011", 2, 5);
        device->setDeviceIsOn(true);
        return device;
    }();
    // Nominal falls 100 to 80, and both measured columns fall 50 to 40. CheckTable passes it
    // without a box, so the tests using it see only their questions.
    const Grid ordered{{"Nominal", "DUT", "Reference"}, {"100", "50", "50"}, {"80", "40", "40"}};
};

// Only the DUT column fails: it reads 80 in grid rows 2 and 3, while Ref keeps falling. One box
// results, and its numbers carry the repeated 80 twice with the positions of both rows.
TEST_F(LutKorrektur, AColumnThatDoesNotFallGivesOneBoxNamingBothRows) {
    const Grid grid{{"N", "DUT", "Ref"}, {"100", "100", "100"}, {"80", "80", "80"}, {"60", "80", "60"}};
    EXPECT_FALSE(CLutKorrekturLogic::CheckTable(grid));
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box text is text 759 filled with those numbers, then text 760 on its own line.
    EXPECT_EQ(boxes[0].text, FormatIntegers(GetText(759), {80.0, 2, 3, 80.0, 2, 2}) + "\n" + GetText(760));
    EXPECT_EQ(boxes[0].caption, GetText(103));
}

// Both columns rise (10 to 20 and 10 to 30), so each gives its own notice before the preview
// question is asked once.
TEST_F(LutKorrektur, BothColumnsAreCheckedAndThenThePreviewAsksOnce) {
    const Grid grid{{"N", "DUT", "Ref"}, {"100", "10", "10"}, {"80", "20", "30"}};
    // The fake answers every box in turn, the two notices included.
    for (MsgResult result : {MsgResult::Ok, MsgResult::Ok, MsgResult::No})
        screen.answer(result);
    // A "no" to the YesNoCancel preview question refuses the action, and polling is never touched.
    EXPECT_FALSE(CLutKorrekturLogic::PrepareAction(Action::Preview, grid, 0, controller));
    auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find(GetText(760)), std::string::npos);
    EXPECT_NE(boxes[1].text.find(GetText(760)), std::string::npos);
    EXPECT_EQ(boxes[2].text, GetText(1520));
    EXPECT_EQ(boxes[2].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(window.commStates.empty());

    for (MsgResult result : {MsgResult::Ok, MsgResult::Ok, MsgResult::Yes})
        screen.answer(result);
    // With "yes" the action is granted, and exactly one comm state, 8, is recorded.
    EXPECT_TRUE(CLutKorrekturLogic::PrepareAction(Action::Preview, grid, 0, controller));
    EXPECT_EQ(window.commStates, std::vector<int>{8});
    // A header with a single data row has no pair of rows to compare and passes.
    EXPECT_TRUE(CLutKorrekturLogic::CheckTable({{"h"}, {"1"}}));
}

// Mode 1 with the meter, the wrong type there. Only Preview and Undo ask the device question, and
// they are refused even after a "yes", while Process and ReturnToBackup go ahead.
TEST_F(LutKorrektur, TheDeviceQuestionComesForPreviewAndUndoOnly) {
    // Gas-controller mode with a meter selected; "yes" to every question.
    for (Action action : {Action::Preview, Action::Process, Action::Undo, Action::ReturnToBackup}) {
        const bool checked = action == Action::Preview || action == Action::Undo;
        // Undo asks its own question plus the device one: 1 + 1 = 2. Preview and ReturnToBackup
        // ask 1 each, and Process asks 0.
        const int questions =
            (checked ? 1 : 0) + (action == Action::Undo || action == Action::ReturnToBackup ? 1 : 0);
        for (int i = 0; i < questions; ++i)
            screen.answer(MsgResult::Yes);
        // Boxes pile up over the loop, so each pass counts only the ones added after this point.
        const std::size_t before = screen.boxes().size();
        window.commStates.clear();
        EXPECT_EQ(CLutKorrekturLogic::PrepareAction(action, ordered, 1, meter), !checked);
        const auto boxes = screen.boxes();
        ASSERT_EQ(boxes.size(), before + static_cast<std::size_t>(questions));
        if (checked) {
            EXPECT_EQ(boxes.back().text, CLutKorrekturLogic::WrongDeviceQuestion);
            EXPECT_EQ(boxes.back().caption, "Error");
        }
        // A device question leaves comm states 8 then 3. An action that proceeds leaves 8 alone.
        EXPECT_EQ(window.commStates, checked ? std::vector<int>({8, 3}) : std::vector<int>{8});
    }
}

// In mode 0 with the controller, a "no" to either confirmation refuses the action before polling
// is changed.
TEST_F(LutKorrektur, NoToTheUndoOrDefaultQuestionLeavesPollingAlone) {
    for (Action action : {Action::Undo, Action::ReturnToBackup}) {
        screen.answer(MsgResult::No);
        EXPECT_FALSE(CLutKorrekturLogic::PrepareAction(action, ordered, 0, controller));
    }
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, GetText(925));
    EXPECT_EQ(boxes[0].caption, GetText(194)) << "a question, not an error";
    // The ReturnToBackup question joins texts 926 and 927 under caption 91, unlike the Undo one
    // under caption 194.
    EXPECT_EQ(boxes[1].text, GetText(926) + "\n" + GetText(927));
    EXPECT_EQ(boxes[1].caption, GetText(91));
    EXPECT_TRUE(window.commStates.empty());
}

// A null instrument refuses all four actions, each with the same box 852, and leaves polling as it
// is.
TEST_F(LutKorrektur, WithoutAnInstrumentEveryActionIsRefused) {
    for (Action action : {Action::Preview, Action::Process, Action::Undo, Action::ReturnToBackup})
        EXPECT_FALSE(CLutKorrekturLogic::PrepareAction(action, ordered, 0, nullptr));
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, GetText(852));
        EXPECT_EQ(box.caption, GetText(194));
    }
    EXPECT_TRUE(window.commStates.empty());
}

// The process window reads and writes the instrument on its worker: for one that is off no action
// starts, before any question, in one box naming it; one switched off behind a question (polling runs
// under the box) is refused once the question is answered. Polling is never stopped for either.
TEST_F(LutKorrektur, AnInstrumentThatIsOffStartsNoActionBeforeOrAfterItsQuestion) {
    for (Action action : {Action::Preview, Action::Process, Action::Undo, Action::ReturnToBackup}) {
        for (bool behindTheQuestion : {false, true}) {
            // Only Undo and ReturnToBackup ask a question, so only they are run with the device
            // going off behind one.
            const bool asks = action == Action::Undo || action == Action::ReturnToBackup;
            if (behindTheQuestion && !asks)
                continue;
            // Names the action's enum value, and "behind", in any failure message from this pass.
            SCOPED_TRACE(std::to_string(static_cast<int>(action)) + (behindTheQuestion ? " behind" : ""));
            screen.clear();
            window.commStates.clear();
            // Without the hook the device is already off. With it, the device starts on and the
            // hook turns it off while the question box is up.
            controller->setDeviceIsOn(behindTheQuestion);
            if (behindTheQuestion)
                screen.onMessageBox = [this](const FakeScreenServices::Box&) {
                    controller->setDeviceIsOn(false);
                };
            screen.answer(MsgResult::Yes);
            EXPECT_FALSE(CLutKorrekturLogic::PrepareAction(action, ordered, 0, controller));
            // The hook is cleared so that later boxes no longer switch the device.
            screen.onMessageBox = nullptr;
            const auto boxes = screen.boxes();
            // The last box is the off notice naming the serial, which comes after the question
            // when there is one.
            ASSERT_EQ(boxes.size(), behindTheQuestion ? 2u : 1u);
            EXPECT_EQ(boxes.back().text, FormatIntegers(GetText(2239), {std::string("600010")}));
            EXPECT_TRUE(window.commStates.empty()) << "polling was never stopped";
            // The device saw no calls at all, so nothing was read or written on it.
            EXPECT_TRUE(controller->calls().empty()) << ::testing::PrintToString(controller->calls());
        }
    }
    controller->setDeviceIsOn(true);
}

TEST_F(LutKorrektur, EachActionHasItsCaptionAndStart) {
    // Pairs of caption text id and start state per action. Undo and ReturnToBackup share caption
    // 928 but start in states 2 and 4.
    const std::vector<std::pair<int, int>> expected{{283, 3}, {281, 1}, {928, 2}, {928, 4}};
    const std::vector<Action> actions{Action::Preview, Action::Process, Action::Undo, Action::ReturnToBackup};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(CLutKorrekturLogic::ProcessCaption(actions[i]), expected[i].first);
        EXPECT_EQ(CLutKorrekturLogic::ProcessStartState(actions[i]), expected[i].second);
    }
}

// The word starts at 1, and a successful preview makes it 3. File bits (true, false) add 4 to give
// 7, and a repeated preview keeps 7. Bits (false, true) give 11, dropping the 4 and adding 8 while
// 1 and 2 stay. Process, Undo and ReturnToBackup each bring it back to 1.
TEST_F(LutKorrektur, TheButtonWordFollowsTheActionsAndTheFiles) {
    CLutKorrekturLogic logic;
    EXPECT_EQ(logic.ButtonState(), 1);
    logic.AfterAction(Action::Preview, true);
    EXPECT_EQ(logic.ButtonState(), 3);
    logic.ApplyFileBits(true, false);
    EXPECT_EQ(logic.ButtonState(), 7);
    logic.AfterAction(Action::Preview, true);
    EXPECT_EQ(logic.ButtonState(), 7);
    logic.ApplyFileBits(false, true);
    EXPECT_EQ(logic.ButtonState(), 11);
    for (Action action : {Action::Process, Action::Undo, Action::ReturnToBackup}) {
        logic.AfterAction(action, true);
        EXPECT_EQ(logic.ButtonState(), 1);
    }
}

TEST_F(LutKorrektur, DeviationBalloonAndItsMarker) {
    const Grid grid{{"N", "DUT", "Ref"}, {"100", "49.5", "50"}};
    // Value 29 must be nonzero for a balloon; set to "0" below, it yields an empty text.
    controller->values[29] = "50";
    // Row 1, column 3: DUT 49.5 against 50 differs by 0.5, which is 1.00 percent, followed by the
    // trailing padding.
    EXPECT_EQ(CLutKorrekturLogic::DeviationText(3, 1, grid, controller), GetText(932) + " 1.00[%]     ");
    // The header row, column 2 and a null device each give no text.
    EXPECT_EQ(CLutKorrekturLogic::DeviationText(3, 0, grid, controller), "");
    EXPECT_EQ(CLutKorrekturLogic::DeviationText(2, 1, grid, controller), "");
    EXPECT_EQ(CLutKorrekturLogic::DeviationText(3, 1, grid, nullptr), "");
    controller->values[29] = "0";
    EXPECT_EQ(CLutKorrekturLogic::DeviationText(3, 1, grid, controller), "");

    CLutKorrekturLogic logic;
    // Before any balloon is shown no movement counts.
    EXPECT_FALSE(logic.MarkerMoved(500, 500));
    logic.BalloonShown(100, 100);
    // From (100, 100), moves of 30 across and 20 down still count as staying. One more across
    // (131) counts as moved and hides the balloon, and so does 21 up (79).
    EXPECT_FALSE(logic.MarkerMoved(130, 120));
    EXPECT_TRUE(logic.MarkerMoved(131, 100));
    EXPECT_FALSE(logic.IsBalloonShown());
    logic.BalloonShown(100, 100);
    EXPECT_TRUE(logic.MarkerMoved(100, 79));
}

TEST_F(LutKorrektur, TheDeviceCheckByMode) {
    // Built like the controller but with 2 instead of 5 as its third argument. Mode 2 accepts it
    // while rejecting the fixture's controller.
    auto secondSeriesMeter = std::make_shared<ScriptedDevice>("123456", 1, 2);
    secondSeriesMeter->controller = true;
    // Mode 0 and mode 3 take the meter. Only mode 1 refuses it, and a null device fails even in
    // mode 0.
    EXPECT_TRUE(CLutKorrekturLogic::CheckDeviceType(0, meter.get()));
    EXPECT_TRUE(CLutKorrekturLogic::CheckDeviceType(1, controller.get()));
    EXPECT_FALSE(CLutKorrekturLogic::CheckDeviceType(1, meter.get()));
    EXPECT_TRUE(CLutKorrekturLogic::CheckDeviceType(2, meter.get()));
    EXPECT_FALSE(CLutKorrekturLogic::CheckDeviceType(2, controller.get()));
    EXPECT_TRUE(CLutKorrekturLogic::CheckDeviceType(2, secondSeriesMeter.get()));
    EXPECT_TRUE(CLutKorrekturLogic::CheckDeviceType(3, meter.get()));
    EXPECT_FALSE(CLutKorrekturLogic::CheckDeviceType(0, nullptr));
}

TEST_F(LutKorrektur, TheSetpointCheckBoxChangesTheAdjustTabsPicture) {
    FakeSchemePicture picture;
    // The result echoes the first argument. The pair (true, false) loads scheme 05, (false, false)
    // loads 01 and (false, true) loads 03, in the order recorded below.
    EXPECT_TRUE(CLutKorrekturLogic::SetpointCheckBoxClicked(true, false, &picture));
    EXPECT_FALSE(CLutKorrekturLogic::SetpointCheckBoxClicked(false, false, &picture));
    EXPECT_FALSE(CLutKorrekturLogic::SetpointCheckBoxClicked(false, true, &picture));
    EXPECT_EQ(picture.pictures, (std::vector<std::string>{"Resources/Images/application_scheme_05.bmp",
                                                          "Resources/Images/application_scheme_01.bmp",
                                                          "Resources/Images/application_scheme_03.bmp"}));
    // With no picture the call still returns the checked state.
    EXPECT_TRUE(CLutKorrekturLogic::SetpointCheckBoxClicked(true, true, nullptr));
}

} // namespace

} // namespace correction_CLutKorrekturLogic_test
