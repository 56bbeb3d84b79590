// What the boolean action dialog shows and takes: the lists and selections, the caption, the five
// fields written on OK with 2024 to the channel's views, nothing on Cancel, and texts holding the
// project file's separators refused.

#include "logger/CBoolSigActionLogic.h"

#include "ChannelTestSupport.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocDataLogger.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace logger_CBoolSigActionLogic_test {

namespace {

// Each test starts from a channel at index 2 with two signals and three default actions, and a
// recording view attached to it so that the update messages a Take sends can be counted.
class BoolSigActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is entered first because the project is built on its work folder;
        // TearDown undoes the two in the reverse order.
        program.enter(window.settings);
        project = std::make_unique<FakeChannelProject>(program.workFolder());
        channel = new TDocDataLogger(project.get(), "123456");
        channel->SetProperty(TDocLoggerChannel::PropChannelIndex, 2);
        channel->AddNewSignal("Temperatur");
        channel->AddNewSignal("FlowIst");
        // Three actions make numbers 1 to 3 valid for SetAction; the last test uses 4 to step past
        // them.
        for (int i = 0; i < 3; ++i)
            channel->AddAction(TSigAction());
        channel->AddView(&view);
    }

    void TearDown() override {
        project.reset();
        program.leave();
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    RecordingView view;
    std::unique_ptr<FakeChannelProject> project;
    TDocDataLogger* channel = nullptr; // owned by the project
};

TEST_F(BoolSigActionTest, ANewActionSelectsTheFirstSignalTheOneActionAndEquals) {
    CBoolSigActionLogic logic;
    // Action numbers count from one, and the caption shows the channel index 2 as 3.
    logic.SetAction(channel, 3);
    EXPECT_EQ(logic.Caption(), "Kanal: 3, Aktion Nummer: 3");

    const auto shown = logic.Fill();
    // The names come sorted, not in the order they were added, and with no stored signal name the
    // first of them is selected.
    EXPECT_EQ(shown.signalNames, (std::vector<std::string>{"FlowIst", "Temperatur"}));
    EXPECT_EQ(shown.signalIndex, 0);
    EXPECT_EQ(shown.signalText, "FlowIst");
    EXPECT_EQ(shown.actions, (std::vector<std::string>{GetText(600)}));
    EXPECT_EQ(shown.actionIndex, 0);
    EXPECT_EQ(shown.comparisons, (std::vector<std::string>{"=", "<", ">", "!="}));
    EXPECT_EQ(shown.comparisonText, "=");
    EXPECT_EQ(shown.reference, "1");
    EXPECT_FALSE(shown.active);
}

TEST_F(BoolSigActionTest, AStoredActionIsShownAndAnUnknownSignalSelectsNothing) {
    struct Case {
        std::string signal;
        std::string comparison;
        int signalIndex;
        int comparisonIndex;
    };
    // The second case names a signal and an operator the lists lack: both indexes are -1 and the
    // signal text is empty, yet the stored reference and enabled flag still show.
    for (const Case& c : {Case{"Temperatur", "!=", 1, 3}, Case{"Druck", ">=", -1, -1}}) {
        SCOPED_TRACE(c.signal);
        TSigAction action;
        action.SignalName = c.signal;
        action.Comparison = c.comparison;
        action.Action = GetText(600);
        action.Reference = "20.5";
        action.Enabled = true;
        // Stored at index 1, so it is read back as action number 2.
        channel->SetAction(1, action);
        CBoolSigActionLogic logic;
        logic.SetAction(channel, 2);
        const auto shown = logic.Fill();
        EXPECT_EQ(shown.signalIndex, c.signalIndex);
        EXPECT_EQ(shown.comparisonIndex, c.comparisonIndex);
        EXPECT_EQ(shown.signalText, c.signalIndex < 0 ? "" : c.signal);
        EXPECT_EQ(shown.actionIndex, 0);
        EXPECT_EQ(shown.reference, "20.5");
        EXPECT_TRUE(shown.active);
    }
}

TEST_F(BoolSigActionTest, TakeWritesTheFiveFieldsAndTellsTheViews) {
    TSigAction before = channel->GetAction(0);
    // State is set beforehand so that the check after Take shows the dialog leaves it as it was.
    before.State = true;
    channel->SetAction(0, before);
    CBoolSigActionLogic logic;
    logic.SetAction(channel, 1);
    auto shown = logic.Fill();
    shown.signalText = "Temperatur";
    shown.comparisonText = ">";
    shown.actionText = GetText(600);
    shown.reference = "25";
    shown.active = true;
    // Cleared so that only messages sent by Take are counted.
    view.clear();

    ASSERT_TRUE(logic.Take(shown));
    const TSigAction after = channel->GetAction(0);
    EXPECT_EQ(after.SignalName, "Temperatur");
    EXPECT_EQ(after.Comparison, ">");
    EXPECT_EQ(after.Action, GetText(600));
    EXPECT_EQ(after.Reference, "25");
    EXPECT_TRUE(after.Enabled);
    EXPECT_TRUE(after.State); // the second flag is not the dialog's
    EXPECT_EQ(view.messages(), (std::vector<int>{WM_DOC_UPDATE}));
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(BoolSigActionTest, TextsHoldingTheFilesSeparatorsAreRefusedAndNothingIsTaken) {
    CBoolSigActionLogic logic;
    logic.SetAction(channel, 1);
    const auto filled = logic.Fill();
    struct Case {
        const char* what;
        std::string CBoolSigActionLogic::Controls::*field;
        const char* text;
    };
    // Each case puts one refused character (a colon, a line feed or a carriage return) into one
    // field while the rest stay as filled.
    const Case cases[] = {
        {"reference", &CBoolSigActionLogic::Controls::reference, "1:2"},
        {"signal", &CBoolSigActionLogic::Controls::signalText, "Flow\nIst"},
        {"action", &CBoolSigActionLogic::Controls::actionText, "Alarm\r"},
        {"operator", &CBoolSigActionLogic::Controls::comparisonText, ":="},
    };
    view.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.clear();
        // A fresh copy per case, so only the one field differs from what Fill gave.
        auto shown = filled;
        shown.*c.field = c.text;
        EXPECT_FALSE(CBoolSigActionLogic::Acceptable(shown));
        EXPECT_FALSE(logic.Take(shown));
        // The two calls together leave two boxes; only the first one's caption and text are
        // checked.
        ASSERT_EQ(screen.boxes().size(), 2u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
        EXPECT_EQ(screen.boxes()[0].text, GetText(1270));
    }
    // Action 0 still holds the default reference "1", so none of the refused Takes wrote anything.
    EXPECT_EQ(channel->GetAction(0).Reference, "1");
    EXPECT_TRUE(view.messages().empty());

    // An action number the channel does not have takes nothing either.
    logic.SetAction(channel, 4);
    // Even with the valid filled fields, number 4 lies past the three actions and no update is
    // sent.
    EXPECT_FALSE(logic.Take(filled));
    EXPECT_TRUE(view.messages().empty());
}

} // namespace

} // namespace logger_CBoolSigActionLogic_test
