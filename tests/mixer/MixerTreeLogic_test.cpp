// The mixer tree's decisions: the rebuild (names, shares, pictures, failures), the sum read back from
// the node texts, the channel-count rule of the mix, the menu items and the new channel and signal.

#include "mixer/CMixerTreeLogic.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocumentObserver.h"
#include "logger/TSignalSetup.h"
#include "mixer/TMixDocProject.h"
#include "shell/CatchPattern.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mixer_MixerTreeLogic_test {

namespace {

// Keeps the message of each notification the project sends, in arrival order, so a test can check
// which messages a sequence of deletes produced and in what order; the destructor detaches it from
// its documents, since it lives on a test's stack.
class MessageLog : public TDocumentObserver {
public:
    ~MessageLog() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override { messages.push_back(notification.message); }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::vector<int> messages;
};

// Each test gets a fresh program folder, ID transformer, '.' decimal separator and opened empty
// mix project; TearDown undoes these in reverse order.
class MixerTreeLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        // The expected texts such as "40.0% " and " 100.5 %" assume '.' as the decimal separator.
        SetDecimalSeparator('.');
        project = std::make_unique<TMixDocProject>();
        project->Open("");
    }
    void TearDown() override {
        // The project goes first, before the device container and the ID transformer it was used
        // with.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        program.leave();
    }
    // Registers a ScriptedDevice under the serial and returns a pointer the container owns, valid
    // until deleteInstance; the gas set here appears in the channel's name, e.g. "Air" for serial
    // 111 gives GetText(37) + " 1 Air: (111)".
    ScriptedDevice* listDevice(const std::string& serial, const std::string& gas, bool controller = true) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        // Listed as a search lists an instrument that answers: switched on.
        device->setDeviceIsOn(true);
        device->values[34] = gas;
        device->controller = controller;
        ScriptedDevice* raw = device.get();
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 6, std::move(device));
        return raw;
    }
    // Adds a switched-on channel; the serial need not be listed, as
    // ChainedNamesUnlistedInstrumentAndPictures uses.
    TDocGasLogger* channel(const std::string& serial) {
        TDocGasLogger* added = project->AddChannel(serial);
        added->SetPropertyByName("ChannelOnOff", true);
        return added;
    }
    // Edits a copy of the named signal (or of a new one) and writes it back at every position
    // whose name matches, so a new signal is updated only once AddNewSignal has put it in the
    // channel.
    void signal(TDocGasLogger* to, const std::string& name, double share, bool shown = true) {
        TGasMixSetup setup = to->HasSignal(name) ? *to->FindSignal(name) : to->AddNewSignal(name);
        setup.Percentage = share;
        setup.ShowInView = shown;
        const TGasMixSetups all = to->GetSignals();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].SignalName == name)
                to->SetSignal(i, setup);
    }
    void setMode(std::int32_t mode) { project->SetProperty(TMixDocProject::PropMixMode, mode); }
    // The caption is in and out: Build may overwrite it, as RebuildShowsSharesAndTheirSum expects
    // GetText(1024) in it afterwards.
    void build() { CMixerTreeLogic::Build(nodes, *project, caption); }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const auto& node : nodes.All())
            result.push_back(node.text);
        return result;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<TMixDocProject> project;
    // Reused across builds in one test, so selection and texts from an earlier build can matter to
    // the next.
    CProjectTreeNodes nodes;
    std::string caption = "mode";
};

TEST_F(MixerTreeLogicTest, RebuildShowsSharesAndTheirSum) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    TDocGasLogger* a = channel("111");
    signal(a, "FlowSoll", 40.0);
    signal(a, "FlowIst", 0.0);
    TDocGasLogger* b = channel("222");
    signal(b, "FlowSoll", 60.5);
    build();
    const std::string soll = IDTransformer().GetLabel("FlowSoll");
    const std::string ist = IDTransformer().GetLabel("FlowIst");
    // Two header nodes, then each channel followed by its signals; a zero share shows the signal's
    // label alone, a non-zero one is prefixed, e.g. 40 gives "40.0% ".
    EXPECT_EQ(texts(),
              (std::vector<std::string>{GetText(1006), GetText(1024), GetText(37) + " 1 Air: (111)", ist,
                                        "40.0% " + soll, GetText(37) + " 2 N2: (222)", "60.5% " + soll}));
    EXPECT_EQ(caption, GetText(1024));
    // Node 5 is the second channel's node, the last channel added.
    EXPECT_EQ(nodes.Selected(), 5) << "the last channel";
    EXPECT_EQ(a->GetPropertyText("ChannelName"), GetText(37) + " 1 Air: (111)");
    // Read back from the node texts: 40.0 + 60.5 = 100.5, the zero-share signal adding nothing,
    // and 100.5 counts as wrong.
    const double sum = CMixerTreeLogic::SumOfShares(nodes);
    EXPECT_EQ(CMixerTreeLogic::SumText(sum), GetText(1008) + " 100.5 %");
    EXPECT_TRUE(CMixerTreeLogic::SumIsWrong(sum));

    signal(b, "FlowSoll", 60.0);
    build();
    const double even = CMixerTreeLogic::SumOfShares(nodes);
    EXPECT_EQ(CMixerTreeLogic::SumText(even), GetText(1008) + " 100.0 %");
    EXPECT_FALSE(CMixerTreeLogic::SumIsWrong(even));
    // A sum below 100 is wrong as well.
    EXPECT_TRUE(CMixerTreeLogic::SumIsWrong(-0.5));
}

// Seven nodes: two headers, channel 111 without signals, channel 222 and its signal, then unlisted
// channel 333 and its signal.
TEST_F(MixerTreeLogicTest, ChainedNamesUnlistedInstrumentAndPictures) {
    listDevice("111", "Air", false);
    listDevice("222", "N2");
    channel("111");
    TDocGasLogger* b = channel("222");
    signal(b, "FlowSoll", 30.0, true);
    TDocGasLogger* c = channel("333"); // not in the device list
    signal(c, "FlowIst", 0.0, true);
    c->SetPropertyByName("ChannelOnOff", false);
    setMode(TMixDocProject::kMixChained);
    build();
    ASSERT_EQ(nodes.Count(), 7u);
    EXPECT_EQ(nodes.At(1).text, GetText(1023));
    // In chained mode the non-controller's name carries GetText(1037) and a dash and has no
    // channel number, while the controller 222 keeps " 2".
    EXPECT_EQ(nodes.At(2).text, GetText(1037) + "-" + GetText(37) + " Air: (111)");
    EXPECT_EQ(nodes.At(3).text, GetText(37) + " 2 N2: (222)");
    EXPECT_EQ(nodes.At(4).picture, CProjectTreeNodes::kEnabled);
    EXPECT_EQ(nodes.At(5).text, "333");
    EXPECT_EQ(nodes.At(5).picture, CProjectTreeNodes::kDisabled);
    EXPECT_EQ(nodes.At(6).picture, CProjectTreeNodes::kDisabled) << "an off channel's signals are off";
    EXPECT_EQ(CMixerTreeLogic::SumPanelShown(TMixDocProject::kMixChained), std::optional<bool>(false));
    EXPECT_EQ(CMixerTreeLogic::SumPanelShown(TMixDocProject::kMixShares), std::optional<bool>(true));
    // Modes other than shares and chained give no answer on the sum panel.
    EXPECT_EQ(CMixerTreeLogic::SumPanelShown(2), std::nullopt);

    setMode(2);
    build();
    // The first build in mode 2 after the chained one leaves node 1's text unchanged.
    EXPECT_EQ(nodes.At(1).text, GetText(1023)) << "other modes keep the caption";
}

TEST_F(MixerTreeLogicTest, RebuildFailuresGoToOneExceptionsWindowOnceEveryChannelHasItsNode) {
    ScriptedDevice* device = listDevice("111", "Air");
    channel("111");
    listDevice("222", "N2");
    signal(channel("222"), "FlowSoll", 40.0);
    struct NoExceptionOfOurs {};
    // Every query of device 111 throws a type the tree does not know; the rebuild must still go on
    // to channel 222.
    device->hook = [](const std::string&) { throw NoExceptionOfOurs{}; };
    build();
    auto windows = screen.exceptionsWindows();
    ASSERT_EQ(windows.size(), 1u);
    // One window holding a chain of exactly one record, which names the tree view as its origin.
    ASSERT_TRUE(windows[0].chain.has_value());
    ASSERT_EQ(windows[0].chain->size(), 1u);
    const CException& record = windows[0].chain->at(0);
    EXPECT_EQ(record.getMessage(), GetText(481));
    EXPECT_EQ(record.getClassName(), "TMixerTreeView");
    EXPECT_EQ(record.getFile(), "TMixerTreeView");
    EXPECT_EQ(record.getLine(), 274);
    // The channel whose gas was never read shows its serial number; the one after it is there too.
    EXPECT_EQ(texts(), (std::vector<std::string>{GetText(1006), caption, "111", GetText(37) + " 2 N2: (222)",
                                                 "40.0% " + IDTransformer().GetLabel("FlowSoll")}));

    // While an exceptions window is marked open, a failing rebuild adds no second one.
    ExceptionsWindowCreated();
    build();
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u) << "none while one is open";
    ExceptionsWindowDestroyed();

    // A CExceptions thrown by the device is passed on as it is, with its own message and line, not
    // replaced by the tree's record.
    const CExceptions thrown("refused", "CSerial", "CSerial", 7, 2);
    device->hook = [thrown](const std::string&) { throw thrown; };
    build();
    windows = screen.exceptionsWindows();
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_TRUE(windows[1].chain.has_value());
    ASSERT_EQ(windows[1].chain->size(), 1u);
    EXPECT_EQ(windows[1].chain->at(0).getMessage(), "refused");
    EXPECT_EQ(windows[1].chain->at(0).getLine(), 7);
    // No message box appears in any of the three failing builds.
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(MixerTreeLogicTest, ALostLineKeepsTheGasReadBeforeWithoutAWord) {
    // A missed reply with the drivers' records over it, the port's limit of missed replies in a row.
    CExceptions missed =
        CExceptions::LineFault("Could not receive a valid reply", "CDeviceDravo3", "CDeviceDravo3", 1);
    missed.AddException(GetText(494) + "111" + GetText(495) + "1" + GetText(496) + GetText(481),
                        "CDeviceDravo3", "CDeviceDravo3", 2, 0);
    const std::vector<std::function<void()>> losses = {[missed] { throw missed; }, [] { throw 10000; }};
    for (std::size_t i = 0; i < losses.size(); ++i) {
        SCOPED_TRACE(i);
        // Each pass starts with a fresh container and project, so the first build reads the gas
        // with no hook set.
        CDeviceContainer::deleteInstance();
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        ScriptedDevice* device = listDevice("111", "Air");
        signal(channel("111"), "FlowSoll", 60.0);
        build();
        const std::vector<std::string> before = texts();
        // The hook holds its own copy of the loss, so it outlives the loop variable.
        device->hook = [loss = losses[i]](const std::string&) { loss(); };
        build();
        // The names, the sum of 60.0, and the absence of any window or box all stay as they were
        // before the loss.
        EXPECT_EQ(texts(), before);
        EXPECT_EQ(CMixerTreeLogic::SumOfShares(nodes), 60.0);
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        EXPECT_TRUE(screen.boxes().empty());
    }
}

TEST_F(MixerTreeLogicTest, NewChannelNeedsAFreeInstrument) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    channel("111");
    channel("222");
    build();
    // Both listed instruments already have channels, so no channel is made, one box with caption
    // GetText(103) appears and the count stays 2.
    EXPECT_EQ(CMixerTreeLogic::NewChannel(nodes, *project), nullptr);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1059));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(project->GetChannelCount(), 2);

    project->DeleteChannel("222");
    build();
    // After 222 is deleted one listed instrument is free; the new channel takes the placeholder
    // serial "Neuer Kanal", is switched on and becomes the selected node, whose data points to it.
    TDocGasLogger* added = CMixerTreeLogic::NewChannel(nodes, *project);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetSerialNumber(), "Neuer Kanal");
    EXPECT_TRUE(added->GetChannelOnOff());
    EXPECT_EQ(nodes.SelectedNode()->text, GetText(1022));
    EXPECT_EQ(nodes.SelectedNode()->data, added);
}

TEST_F(MixerTreeLogicTest, AddSignalStopsAtTheDictionaryAndTakesTheNextColour) {
    listDevice("111", "Air");
    TDocGasLogger* a = channel("111");
    const std::vector<std::string> names = IDTransformer().GetParameterNames();
    // The loop stops at limit - 1 names, skipping the placeholder "Neues Signal" so AddSignal can
    // still use it; e.g. with 10 signal names, limit is 9 and 8 signals are added.
    const int limit = IDTransformer().GetSignalNameCount() - 1;
    int added = 0;
    for (const std::string& name : names) {
        if (added + 1 >= limit)
            break;
        if (name == "Neues Signal")
            continue;
        signal(a, name, 0.0);
        ++added;
    }
    ASSERT_EQ(static_cast<int>(a->GetSignalCount()), limit - 1);
    // The placeholder fills the last place, shown and without a box; the next AddSignal gets -1
    // and box GetText(130).
    const int position = CMixerTreeLogic::AddSignal(*a);
    ASSERT_GE(position, 0);
    const TGasMixSetup made = *a->GetSignal(position);
    EXPECT_EQ(made.SignalName, "Neues Signal");
    EXPECT_TRUE(made.ShowInView);
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(CMixerTreeLogic::AddSignal(*a), -1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(130));

    TGasMixSetups taken(8);
    const std::int32_t palette[] = {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF,
                                    0x000000, 0xC0C0C0, 0x800080, 0x00FF00};
    for (int i = 0; i < 8; ++i)
        taken[static_cast<std::size_t>(i)].Color = palette[i];
    // With every palette colour taken the result is the value outside the palette.
    EXPECT_EQ(CMixerTreeLogic::NextColor(taken), 0x1FFFFFFF);
    taken[2].Color = 7;
    // Replacing the third setup's colour frees that palette colour, and NextColor returns it.
    EXPECT_EQ(CMixerTreeLogic::NextColor(taken), 0x0000FF);
}

TEST_F(MixerTreeLogicTest, AddSignalEnablingByMode) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    TDocGasLogger* a = channel("111");
    TDocGasLogger* b = channel("222");
    signal(b, "FlowSoll", 50.0);
    // For each mode, how many signals the first and second channel get, and whether adding a
    // signal is enabled at each channel's node (nullopt for an unknown mode).
    struct Case {
        std::int32_t mode;
        int firstSignals;
        int secondSignals;
        std::optional<bool> first;
        std::optional<bool> second;
    };
    const Case cases[] = {
        {0, 1, 1, true, true},
        {0, 2, 2, false, false},
        {1, 0, 1, true, true},
        {1, 1, 2, false, false},
        {2, 1, 2, true, false},
        {2, 0, 0, true, true},
        {5, 1, 1, std::nullopt, std::nullopt},
    };
    const char* names[] = {"FlowSoll", "FlowIst"};
    for (const Case& c : cases) {
        // Both channels are emptied each round, so b's 50 share from the setup does not survive
        // the first case.
        for (TDocGasLogger* ch : {a, b})
            for (const char* name : names)
                ch->DeleteSignal(name);
        for (int i = 0; i < c.firstSignals; ++i)
            signal(a, names[i], 0.0);
        for (int i = 0; i < c.secondSignals; ++i)
            signal(b, names[i], 0.0);
        setMode(c.mode);
        build();
        // Node 2 is the first channel's node; LevelOne()[2] is the second's, as LevelOne()[1] is
        // the first's in ChannelCountRule.
        nodes.Select(2);
        EXPECT_EQ(CMixerTreeLogic::AddSignalEnabled(nodes, c.mode), c.first) << "mode " << c.mode;
        nodes.Select(static_cast<int>(nodes.LevelOne()[2]));
        EXPECT_EQ(CMixerTreeLogic::AddSignalEnabled(nodes, c.mode), c.second) << "mode " << c.mode;
    }
}

TEST_F(MixerTreeLogicTest, NewChannelCaptions) {
    const std::string plain = GetText(1022);
    const std::string first = plain + " (" + GetText(1037) + ")";
    build();
    nodes.Select(0);
    // Mode 0 with the root selected: the edit caption is plain and there is no new-channel
    // caption.
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 0).editX, plain);
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 0).newChannel, "");
    // With no channels, mode 1 names the first channel with GetText(1037) in parentheses; once a
    // channel exists the caption is plain.
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 1).newChannel, first);
    nodes.Select(1);
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 1).editX, first);
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 2).editX, first);

    listDevice("111", "Air");
    channel("111");
    build();
    nodes.Select(0);
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 1).newChannel, plain);
    nodes.Select(1);
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 1).editX, plain);
    nodes.Select(2);
    EXPECT_EQ(CMixerTreeLogic::NewChannelCaption(nodes, 1).editX, plain);
}

TEST_F(MixerTreeLogicTest, ChannelCountRule) {
    listDevice("111", "Air", false);
    listDevice("222", "N2");
    listDevice("333", "O2");
    // One project per row: its mode, how many channels exist, which level-one channel node is
    // being saved, whether that instrument is a controller, and the text of the expected refusal.
    struct Case {
        std::int32_t mode;
        int channels; // existing, the selected one is the last unless `selected` says otherwise
        int selected; // level-1 place of the channel node being saved
        bool controller;
        int refusal; // 0: passes
    };
    const Case cases[] = {
        {0, 1, 1, false, 1017}, {0, 1, 1, true, 0},     {1, 1, 1, true, 1018},
        {1, 1, 1, false, 0},    {1, 2, 2, false, 1017}, {1, 2, 2, true, 0},
        {1, 2, 1, false, 0},    {1, 3, 3, false, 0},    {2, 1, 1, false, 0},
    };
    const char* serials[] = {"111", "222", "333"};
    for (const Case& c : cases) {
        // Deletes from the front until empty, so each row starts from a project without channels.
        while (project->GetChannelCount() > 0)
            project->DeleteChannel(project->GetChannel(0)->GetSerialNumber());
        for (int i = 0; i < c.channels; ++i)
            channel(serials[i]);
        setMode(c.mode);
        build();
        nodes.Select(nodes.LevelOne()[static_cast<std::size_t>(c.selected)]);
        // Clears earlier rows' boxes so only this check's box is counted.
        screen.clear();
        // E.g. mode 1 with one channel refuses a controller (1018), and with two channels refuses
        // a non-controller as the second (1017) but not as the first.
        EXPECT_EQ(CMixerTreeLogic::CheckChannelCount(nodes, c.mode, c.controller), c.refusal == 0)
            << "mode " << c.mode << ", place " << c.selected;
        if (c.refusal) {
            ASSERT_EQ(screen.boxes().size(), 1u);
            EXPECT_EQ(screen.boxes()[0].text, GetText(c.refusal));
            EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
        } else {
            EXPECT_TRUE(screen.boxes().empty());
        }
    }
}

TEST_F(MixerTreeLogicTest, DeletesAskNothingThenNotify) {
    listDevice("111", "Air");
    listDevice("222", "N2");
    TDocGasLogger* a = channel("111");
    signal(a, "FlowSoll", 40.0);
    channel("222");
    MessageLog log;
    project->AddView(&log);
    build();
    // None of the three deletes asks anything; each sends WM_DOC_SETUP_CHANGED then WM_DOC_UPDATE,
    // and other messages are filtered out before the comparison.
    CMixerTreeLogic::DeleteSignal(*project, *a, "FlowSoll");
    EXPECT_EQ(a->GetSignalCount(), 0u);
    CMixerTreeLogic::DeleteChannel(*project, "111");
    EXPECT_EQ(project->GetChannelCount(), 1);
    build();
    CMixerTreeLogic::RemoveAllChannels(nodes, *project);
    EXPECT_EQ(project->GetChannelCount(), 0);
    EXPECT_TRUE(screen.boxes().empty());
    const std::vector<int> expected = {WM_DOC_SETUP_CHANGED, WM_DOC_UPDATE,        WM_DOC_SETUP_CHANGED,
                                       WM_DOC_UPDATE,        WM_DOC_SETUP_CHANGED, WM_DOC_UPDATE};
    std::vector<int> seen;
    for (int message : log.messages)
        if (message == WM_DOC_SETUP_CHANGED || message == WM_DOC_UPDATE)
            seen.push_back(message);
    EXPECT_EQ(seen, expected);
    // Detached before the log goes out of scope.
    project->DetachView(&log);
}

} // namespace

} // namespace mixer_MixerTreeLogic_test
