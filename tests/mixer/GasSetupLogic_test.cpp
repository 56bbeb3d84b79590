// The gas set-up twins' own decisions: the mix mode check, the channel save checks with the set-point
// delay question, the percentage controls and check, the share missing to 100 % and what Save writes.

#include "mixer/CGasSetupLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "logger/CProjectTreeNodes.h"
#include "mixer/IMixerTree.h"
#include "mixer/MixMode.h"
#include "mixer/TMixDocProject.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace mixer_GasSetupLogic_test {

namespace {

// Records what the logic asks of the tree: the isController flags passed to CheckChannelCount,
// whose answer is agree, plus counts of mode updates and channel removals and the last mark and
// mode text.
class FakeMixerTree : public IMixerTree {
public:
    CProjectTreeNodes& Nodes() override { return nodes; }
    void SetTreeEnabled(bool enabled) override { this->enabled = enabled; }
    bool CheckChannelCount(bool isController) override {
        asked.push_back(isController);
        return agree;
    }
    void UpdateMixModeControls() override { ++modeControlUpdates; }
    void RemoveAllChannels() override { ++removeAll; }
    void SetNewChannelMark(bool mark) override { this->mark = mark; }
    void SetModeNodeText(const std::string& text) override { modeText = text; }

    CProjectTreeNodes nodes;
    bool enabled = true;
    bool agree = true;
    std::vector<bool> asked;
    int modeControlUpdates = 0;
    int removeAll = 0;
    bool mark = false;
    std::string modeText;
};

class GasSetupTest : public ::testing::Test {
protected:
    // '.' is set first so number texts in these tests parse and print with a dot.
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        SetDecimalSeparator('.');
        project = std::make_unique<TMixDocProject>();
        project->Open("");
    }
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        program.leave();
    }
    // Every instrument gets address 1 and the given type, so a test lists at most one per serial.
    ScriptedDevice* listDevice(const std::string& serial, int type) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, type);
        // Listed as a search lists an instrument that answers: switched on.
        device->setDeviceIsOn(true);
        ScriptedDevice* raw = device.get();
        CDeviceContainer::getInstance()->appendDevice(serial, 1, type, std::move(device));
        return raw;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    FakeMixerTree tree;
    std::unique_ptr<TMixDocProject> project;
};

TEST_F(GasSetupTest, MixModeCheck) {
    // Without a project the mode is -1, and a new project is in mode 0. A -1 request is returned
    // unchanged, and with no channels mode 1 is taken without a question.
    EXPECT_EQ(GetMixMode(nullptr, project.get()), 0);
    EXPECT_EQ(GetMixMode(nullptr, nullptr), -1);
    EXPECT_EQ(CGasSetupLogic::CheckMixMode(-1, *project, tree), -1);
    EXPECT_EQ(CGasSetupLogic::CheckMixMode(1, *project, tree), 1) << "no channels: no question";
    listDevice("123456", 4);
    project->AddChannel("123456");
    // With a channel present the change is asked about. After Yes, 0 comes back and the tree is
    // told to remove all channels once. After No, 1 comes back with a second box, 1035, and
    // nothing more is removed.
    screen.answer(MsgResult::Yes);
    EXPECT_EQ(CGasSetupLogic::CheckMixMode(1, *project, tree), 0);
    EXPECT_EQ(tree.removeAll, 1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1034) + "\r\n" + GetText(1033));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(1032));
    screen.clear();
    screen.answer(MsgResult::No);
    EXPECT_EQ(CGasSetupLogic::CheckMixMode(1, *project, tree), 1);
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[1].text, GetText(1035));
    EXPECT_EQ(tree.removeAll, 1);

    // Stores the mode in the project and sets the tree's mode node to text 1023.
    CGasSetupLogic::SetMixMode(1, *project, tree);
    EXPECT_EQ(GetMixMode(nullptr, project.get()), 1);
    EXPECT_EQ(tree.modeText, GetText(1023));
}

TEST_F(GasSetupTest, ChannelSaveAsksAboutALongSetpointDelay) {
    ScriptedDevice* controller = listDevice("123456", 5);
    controller->controller = true;
    // Parameter 612 at 250 leads to the delay question. The Yes answer causes exactly one "setf
    // 612" write, and the channel count is checked for a controller.
    controller->values[612] = "250";
    screen.answer(MsgResult::Yes);
    EXPECT_TRUE(CGasSetupLogic::CheckChannelSave("123456", tree));
    EXPECT_EQ(tree.asked, (std::vector<bool>{true}));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1060));
    EXPECT_EQ(controller->callsStartingWith("setf 612").size(), 1u);

    screen.clear();
    // At 199 no question is asked; the tree's refusal alone makes the save fail, and a serial with
    // no listed instrument fails too.
    controller->values[612] = "199";
    tree.agree = false;
    EXPECT_FALSE(CGasSetupLogic::CheckChannelSave("123456", tree));
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_FALSE(CGasSetupLogic::CheckChannelSave("654321", tree)) << "not connected";
}

TEST(GasSignalRules, PercentageCheck) {
    SetDecimalSeparator('.');
    struct Case {
        std::string text;
        int mode;
        int result;
    } cases[] = {{"100", 0, 1005}, {"0", 0, 1005}, {"99.9", 0, 0}, {"abc", 0, 1003},
                 {"40.5", 0, 0},   {"250", 1, 0},  {"0", 1, 1031}, {"-3", 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CGasSetupLogic::CheckPercentage(c.text, true, c.mode), c.result) << c.text << " " << c.mode;
    EXPECT_EQ(CGasSetupLogic::CheckPercentage("abc", false, 0), 0) << "hidden: not checked";
}

TEST(GasSignalRules, PercentageControls) {
    using PC = CGasSetupLogic::PercentControls;
    // PercentControls has no == here, so its three fields are compared one by one.
    const auto eq = [](PC a, PC b) {
        return a.change == b.change && a.show == b.show && a.select == b.select;
    };
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(true, 0, 0, 2, -1, false, false), PC{true, true, 1}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(true, 0, 0, 1, -1, true, false), PC{true, false, 0}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(true, 0, 1, 2, -1, false, true), PC{true, false, 0}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(true, 0, 1, 2, -1, false, false), PC{true, true, 1}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(true, 1, 1, 2, 0, false, true), PC{true, true, -1}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(true, 2, 0, 2, 0, false, false), PC{true, false, -1}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(false, 0, 0, 2, 0, false, false), PC{true, false, -1}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(false, 0, 1, 2, 0, false, false), PC{true, false, -1}));
    EXPECT_TRUE(eq(CGasSetupLogic::SignalChange(false, 0, 1, 2, 1, false, false), PC{true, true, -1}));
    EXPECT_FALSE(CGasSetupLogic::SignalChange(false, 1, 0, 2, 1, false, false).change);
}

TEST(GasSignalRules, MissingShareAndFirstOfChain) {
    SetDecimalSeparator('.');
    CProjectTreeNodes nodes;
    // The number is the tree level: the mix at 0, the mode and channels at 1, and signals at 2
    // under the channel above them.
    nodes.Add({0, "Mix"});
    nodes.Add({1, "Modus"});
    nodes.Add({1, "Kanal 1"});
    nodes.Add({2, "30.0% Fluss Sollwert"});
    nodes.Add({1, "Kanal 2"});
    nodes.Add({2, "45.5% Fluss Sollwert"});
    nodes.Add({2, "Fluss Istwert"});
    nodes.Add({2, "10.0% edited"});
    // The selected signal's own 10.0 is left out: 100 - 30.0 - 45.5 = 24.5. The "Fluss Istwert"
    // node carries no share and adds nothing.
    nodes.Select(7);
    EXPECT_EQ(CGasSetupLogic::MissingTo100(nodes), "24.5");
    // A signal under "Kanal 2" is not first of the chain, while a signal of "Kanal 1" or "Kanal 1"
    // itself is.
    EXPECT_FALSE(CGasSetupLogic::IsFirstOfChain(nodes));
    nodes.Select(3);
    EXPECT_TRUE(CGasSetupLogic::IsFirstOfChain(nodes)) << "a signal of the first channel";
    nodes.Select(2);
    EXPECT_TRUE(CGasSetupLogic::IsFirstOfChain(nodes));
}

TEST_F(GasSetupTest, SaveNamesTheSignalByItsShare) {
    listDevice("123456", 4);
    TDocGasLogger* channel = project->AddChannel("123456");
    channel->AddNewSignal("Neues Signal");
    CGasSetupLogic::Edits edits;
    edits.percentage = "40";
    // A share of 40 renames the new signal FlowSoll with state 1 and keeps 40. A share of 0
    // renames it FlowIst with state 2.
    CGasSetupLogic::ApplySignal(*project, *channel, 0, edits);
    EXPECT_EQ(channel->GetSignal(0)->SignalName, "FlowSoll");
    EXPECT_EQ(channel->GetSignal(0)->SignalState, 1);
    EXPECT_EQ(channel->GetSignal(0)->Percentage, 40.0);
    edits.percentage = "0";
    CGasSetupLogic::ApplySignal(*project, *channel, 0, edits);
    EXPECT_EQ(channel->GetSignal(0)->SignalName, "FlowIst");
    EXPECT_EQ(channel->GetSignal(0)->SignalState, 2);
}

TEST_F(GasSetupTest, ASignalNamedByItsShareTakesItsPlaceInNameOrder) {
    listDevice("123456", 4);
    TDocGasLogger* channel = project->AddChannel("123456");
    channel->AddNewSignal("Temperatur");
    channel->AddNewSignal("Neues Signal"); // sorts before "Temperatur"
    CGasSetupLogic::Edits edits;
    edits.percentage = "40";
    // After the rename the channel's signals are sorted by name again, so FlowSoll moves ahead of
    // Temperatur.
    CGasSetupLogic::ApplySignal(*project, *channel, 0, edits);
    std::vector<std::string> names;
    for (const TGasMixSetup& signal : channel->GetSignals())
        names.push_back(signal.SignalName);
    EXPECT_EQ(names, (std::vector<std::string>{"FlowSoll", "Temperatur"}));

    // The new signal sorts between FlowSoll and Temperatur, so it sits at index 1. Renamed
    // FlowIst, it moves to the front.
    channel->AddNewSignal("Neues Signal");
    edits.percentage = "0";
    CGasSetupLogic::ApplySignal(*project, *channel, 1, edits);
    names.clear();
    for (const TGasMixSetup& signal : channel->GetSignals())
        names.push_back(signal.SignalName);
    EXPECT_EQ(names, (std::vector<std::string>{"FlowIst", "FlowSoll", "Temperatur"}));
}

} // namespace

} // namespace mixer_GasSetupLogic_test
