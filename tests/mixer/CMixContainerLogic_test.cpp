// The mix container's rules without a screen: the mix check before Start, the sum of the flow ranges,
// Start's order, Stop with its question asked once however the recording's end arrives, the total
// set-point entry, the set-point group and the layout of the stacked charts.

#include "mixer/CMixContainerLogic.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/DocumentMessages.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "mixer/TMixDocProject.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mixer_CMixContainerLogic_test {

namespace {

// Runs a hook on one message, as a queued message delivered during a wait would.
class HookView : public RecordingView {
public:
    // The notification is recorded before the hook runs, so a message the hook causes comes after
    // this one in messages(). The hook runs only when one is set and the message matches.
    void Notify(TDocNotification notification) override {
        RecordingView::Notify(notification);
        if (notification.message == onMessage && hook)
            hook();
    }
    // 0 until a test picks the message whose arrival runs the hook.
    int onMessage = 0;
    std::function<void()> hook;
};

class MixLogicTest : public ::testing::Test {
protected:
    // Instrument owners are cleared before the project exists, so owners from an earlier test do
    // not carry over. The view is added so every project notification is recorded, and the logic
    // is bound to this project.
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        project->AddView(&view);
        logic.SetProject(project.get());
    }
    // The run state is forced to stopped before the project is released; then the device list, the
    // ID transformer, the owners and the project manager instance are torn down.
    void TearDown() override {
        project->SetRunState(TMixDocProject::kRunStopped);
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    ScriptedDevice* listDevice(const std::string& serial, bool controller, const char* range = "10") {
        // The Modbus address is the serial's last digit, so "100002" gives '2' - '0' = 2.
        // Parameter 25 starts at "0", the same parameter Stop is expected to write as "set 25 0".
        auto device = std::make_unique<ScriptedDevice>(serial, static_cast<int>(serial.back() - '0'), 6);
        ScriptedDevice* raw = device.get();
        raw->controller = controller;
        raw->values = {{FlowRange, range}, {FlowEinheit, "ln/min"}, {25, "0"}};
        raw->setDeviceIsOn(true); // as a search lists it
        CDeviceContainer::getInstance()->appendDevice(serial, raw->getModbusAddress(), 6, std::move(device));
        return raw;
    }

    // A channel with one signal per share (and state).
    TDocGasLogger* channel(const std::string& serial, std::vector<double> shares, std::int32_t state = 1) {
        // Signals are named in order FlowSoll, FlowIst, Temperatur, so at most three shares can be
        // given. Each is looked up by name to get the index that SetSignal needs, then its share
        // and state are set.
        TDocGasLogger* gas = project->AddChannel(serial);
        const char* names[] = {"FlowSoll", "FlowIst", "Temperatur"};
        for (std::size_t i = 0; i < shares.size(); ++i) {
            gas->AddNewSignal(names[i]);
            const TGasMixSetups all = gas->GetSignals();
            for (std::size_t k = 0; k < all.size(); ++k)
                if (all[k].SignalName == names[i]) {
                    TGasMixSetup signal = all[k];
                    signal.Percentage = shares[i];
                    signal.SignalState = state;
                    gas->SetSignal(k, signal);
                }
        }
        return gas;
    }

    // A new project and an empty device list.
    void fresh() {
        // The old project is stopped and released before the device list is deleted. The new
        // project is joined to the same view and logic, so a loop of cases can reuse the fixture.
        project->SetRunState(TMixDocProject::kRunStopped);
        project.reset();
        CDeviceContainer::deleteInstance();
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        project->AddView(&view);
        logic.SetProject(project.get());
    }

    // The assertion fails the test if the project has no "MixMode" property to set.
    void mode(std::int32_t m) { ASSERT_TRUE(project->SetPropertyByName("MixMode", m)); }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    HookView view;
    std::unique_ptr<TMixDocProject> project;
    CMixContainerLogic logic;
};

// ---------------------------------------------------------------- the mix check

TEST_F(MixLogicTest, EveryRefusalIsABoxAndNothingStarts) {
    // refusal is the text number of the expected box; 0 means the mix is accepted.
    struct Case {
        const char* what;
        std::int32_t mode;
        bool firstIsController;
        std::vector<std::vector<double>> shares;
        std::int32_t firstState;
        int refusal;
    };
    const Case cases[] = {
        {"60/40", 0, false, {{60}, {40}}, 1, 0},
        {"60/39.9", 0, false, {{60}, {39.9}}, 1, 1015},
        {"100/0", 0, false, {{100}, {0}}, 1, 1029},
        {"one channel, mode 0", 0, false, {{100}}, 1, 1016},
        {"one channel, mode 1", 1, false, {{100}}, 1, 1016},
        {"one channel, mode 5", 5, false, {{100}}, 1, 1016},
        {"mode 1, a controller first", 1, true, {{0}, {50}}, 2, 1018},
        {"mode 1, a measured flow of share 0 first", 1, false, {{0}, {50}}, 2, 0},
        {"mode 1, a first channel of share 0 without the measured flow", 1, false, {{0}, {50}}, 1, 1030},
        {"mode 1, a later channel of share 0", 1, false, {{0}, {50}, {0}}, 2, 1030},
        {"another mode", 7, false, {{1}, {1}}, 1, 0},
    };
    // Each case starts from a new project. Serials run 100001, 100002 and so on, and only the
    // first channel takes its instrument kind and state from the case; the rest are controllers
    // with state 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        mode(c.mode);
        for (std::size_t i = 0; i < c.shares.size(); ++i) {
            const std::string serial = "10000" + std::to_string(i + 1);
            listDevice(serial, i == 0 ? c.firstIsController : true);
            channel(serial, c.shares[i], i == 0 ? c.firstState : 1);
        }
        const std::int32_t stateBefore = project->GetRunState();
        const std::size_t boxesBefore = screen.boxes().size();
        // Accepted mixes are checked directly and must show no box. Refused ones go through Start
        // and must add exactly one box with caption 103, keep the run state and send no view
        // message.
        if (c.refusal == 0) {
            EXPECT_TRUE(logic.CheckMix());
            EXPECT_EQ(screen.boxes().size(), boxesBefore);
        } else {
            logic.Start();
            ASSERT_EQ(screen.boxes().size(), boxesBefore + 1);
            EXPECT_EQ(screen.boxes().back().text, GetText(c.refusal));
            EXPECT_EQ(screen.boxes().back().caption, GetText(103));
            EXPECT_EQ(project->GetRunState(), stateBefore);
            EXPECT_TRUE(view.messages().empty()) << "no 2037";
        }
    }
}

// In mode 0 the flow ranges add up to 40 + 60 = 100. The third channel has no listed instrument,
// so it adds nothing and causes the one beep. Start must announce first, with WM_DOC_START at the
// front, and leave the channel's log file on disk.
TEST_F(MixLogicTest, StartSumsTheFlowRangesThenAnnouncesClearsAndRecords) {
    mode(0);
    listDevice("100001", true, "40");
    listDevice("100002", true, "60");
    channel("100001", {40});
    channel("100002", {50});
    channel("100003", {10}); // no instrument: adds nothing, beeps
    logic.Start();
    EXPECT_EQ(project->GetSumOfAllFlows(), 100.0);
    EXPECT_EQ(screen.beepCount(), 1);
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunMixing);
    const std::vector<int> seen = view.messages();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), WM_DOC_START);
    EXPECT_TRUE(std::filesystem::exists(project->GetChannel(0)->GetLogFilePath())) << "log headers written";

    // Outside mode 0, SumOfFlows gives 0 whatever ranges are listed.
    mode(1);
    EXPECT_EQ(logic.SumOfFlows(), 0.0) << "no sum outside mode 0";
}

// A mix starts only with its instruments on: one switched off in the grid is named, before the mix's own
// checks, and nothing starts or is asked of any instrument; once it is on, the same Start runs.
TEST_F(MixLogicTest, AnInstrumentSwitchedOffIsNamedAndNothingStarts) {
    // Calls are cleared after setup, so any call seen later comes from the refused Start. That
    // Start must ask nothing of either instrument, even the one still switched on.
    mode(0);
    ScriptedDevice* first = listDevice("100001", true, "40");
    ScriptedDevice* second = listDevice("100002", true, "60");
    channel("100001", {40});
    channel("100002", {60});
    second->setDeviceIsOn(false);
    first->clearCalls();
    second->clearCalls();
    const std::int32_t stateBefore = project->GetRunState();
    logic.Start();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2252), {std::string("100002")}));
    EXPECT_EQ(project->GetRunState(), stateBefore);
    EXPECT_TRUE(view.messages().empty()) << "no 2037";
    EXPECT_TRUE(first->calls().empty()) << ::testing::PrintToString(first->calls());
    EXPECT_TRUE(second->calls().empty()) << ::testing::PrintToString(second->calls());

    // The same Start now runs, and the box count stays at the single earlier refusal.
    second->setDeviceIsOn(true);
    logic.Start();
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunMixing);

    // The pause gives the instruments back; one switched off meanwhile keeps the mix paused.
    EXPECT_TRUE(logic.Pause());
    first->setDeviceIsOn(false);
    EXPECT_TRUE(logic.Pause());
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunPaused);
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[1].text, FormatIntegers(GetText(2252), {std::string("100001")}));
    first->setDeviceIsOn(true);
    EXPECT_FALSE(logic.Pause());
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunMixing);
}

// ---------------------------------------------------------------- stop

TEST_F(MixLogicTest, StopAnnouncesAsksOnceAndYesZeroesTheControllersWithPollingHeld) {
    // The third instrument is a controller but has no channel, so it is outside the mix. The mix
    // is paused, so Stop has no worker thread to wait for.
    ScriptedDevice* controller = listDevice("100001", true);
    ScriptedDevice* meter = listDevice("100002", false);
    ScriptedDevice* outsideTheMix = listDevice("100003", true);
    channel("100001", {50});
    channel("100002", {50});
    project->SetRunState(TMixDocProject::kRunPaused); // a paused mix: no worker to wait for
    // The recording's end arrives while the question is open, and again once Stop has returned.
    screen.onMessageBox = [this](const FakeScreenServices::Box&) { logic.Finished(); };
    screen.answer(MsgResult::Yes);
    // Cleared so the check below sees only the communication states set during this Stop.
    window.commStates.clear();
    logic.MixStop();
    screen.onMessageBox = {};
    logic.Finished();

    const std::vector<int> seen = view.messages();
    // Each message is sent exactly once, in this order, although the end arrived twice.
    EXPECT_EQ(seen, (std::vector<int>{WM_DOC_STOP, WM_DOC_TICK, WM_DOC_UNLOCK_FILE_MENU}));
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunStopped);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(1021));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(164));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::YesNo);
    // Only the controller in the mix gets its set-point parameter 25 written to 0; the meter is
    // skipped.
    EXPECT_EQ(controller->callsStartingWith("set"), std::vector<std::string>{"set 25 0"});
    EXPECT_TRUE(meter->callsStartingWith("set").empty());
    EXPECT_TRUE(outsideTheMix->callsStartingWith("set").empty())
        << "the question asks about this mix's instruments only";
    // The last two communication states recorded must be 8 and then 3, and no hourglass may be
    // left showing.
    ASSERT_GE(window.commStates.size(), 2u);
    EXPECT_EQ(window.commStates[window.commStates.size() - 2], 8);
    EXPECT_EQ(window.commStates.back(), 3);
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << "every set-point became 0";
}

TEST_F(MixLogicTest, YesTriesEveryControllerAndOneBoxNamesTheSetpointsKept) {
    // This controller refuses every write whose call starts with "set" by throwing a LineFault.
    ScriptedDevice* refusing = listDevice("100001", true);
    refusing->hook = [](const std::string& call) {
        if (call.rfind("set", 0) == 0)
            throw CExceptions::LineFault("no answer", "ScriptedDevice", "ScriptedDevice.cpp", 1);
    };
    ScriptedDevice* controller = listDevice("100002", true);
    channel("100001", {40});
    // No instrument is listed for 100009, so its set-point cannot be written either.
    channel("100009", {20}); // its instrument has gone from the list
    channel("100002", {40});
    project->SetRunState(TMixDocProject::kRunPaused);
    screen.answer(MsgResult::Yes);
    logic.MixStop();

    // One write is attempted per listed controller, and the refusal does not stop the next
    // controller being tried.
    EXPECT_EQ(refusing->callsStartingWith("set"), std::vector<std::string>{"set 25 0"});
    EXPECT_EQ(controller->callsStartingWith("set"), std::vector<std::string>{"set 25 0"}) << "still tried";
    EXPECT_TRUE(screen.exceptionsWindows().empty()) << "a warning, no error chain";
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u) << "the question, then one box for every set-point kept";
    // The serials are listed in the mix's channel order, joined with ", ", and shown in one
    // warning box with caption 104, not in an exception window.
    EXPECT_EQ(boxes[1].text, FormatIntegers(GetText(1640), {std::string("100001, 100009")}))
        << "in the mix's order: the refused write, and the instrument gone from the list";
    EXPECT_EQ(boxes[1].caption, GetText(104));
    EXPECT_FALSE(screen.hourglassShown());
    EXPECT_EQ(window.commStates.back(), 3) << "polling is back";
}

TEST_F(MixLogicTest, TheEndArrivingDuringTheWaitForTheThreadStopsOnceAndNoWritesNothing) {
    ScriptedDevice* controller = listDevice("100001", true);
    listDevice("100002", true);
    channel("100001", {50});
    channel("100002", {50});
    project->SetRunState(TMixDocProject::kRunPaused);
    // 2038 goes out while the Stop is under way: the queued end is handled there.
    view.onMessage = WM_DOC_STOP;
    view.hook = [this] { logic.Finished(); };
    screen.answer(MsgResult::No);
    logic.Finished(); // the end itself, while paused
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_TRUE(controller->callsStartingWith("set").empty());
    EXPECT_FALSE(logic.IsStopping());

    // A second container of the same project hears the end during this Stop: it stays out.
    CMixContainerLogic zoom;
    zoom.SetProject(project.get());
    project->SetRunState(TMixDocProject::kRunPaused);
    view.hook = [&zoom] { zoom.Finished(); };
    screen.answer(MsgResult::No);
    logic.MixStop();
    EXPECT_EQ(screen.boxes().size(), 2u);
}

// ---------------------------------------------------------------- set-point entry

TEST_F(MixLogicTest, TheSetpointEntryRefusesWithItsBalloonsAndWritesOnlyWhatItTakes) {
    // ApplySetpoint returns a balloon when it refuses the entry and nothing when it takes it. Text
    // that is not a number gets 96 under heading 103, and a negative value gets 615 under heading
    // 23 followed by the entry.
    project->SetPropertyByName("SollWertMix", 3.0);
    auto balloon = logic.ApplySetpoint("abc", "ln/min");
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->text, GetText(96));
    EXPECT_EQ(balloon->heading, GetText(103));
    balloon = logic.ApplySetpoint("-5", "ln/min");
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->text, GetText(615));
    EXPECT_EQ(balloon->heading, GetText(23) + "-5");
    // A new project's sum is 0: only 0 is taken.
    balloon = logic.ApplySetpoint("0.5", "ln/min");
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->heading, GetText(1068));
    EXPECT_EQ(project->GetPropertyDouble("SollWertMix"), 3.0) << "a refused entry writes nothing";
    EXPECT_FALSE(logic.ApplySetpoint("0", "ln/min"));
    EXPECT_EQ(project->GetPropertyDouble("SollWertMix"), 0.0);

    // 13 is above the sum of 12.5. The message shows the sum with two decimals, "12.50", and the
    // unit passed in. 10.1 is taken and stored with float precision, so it compares with 10.1f
    // widened to double.
    project->SetPropertyByName("SumOfAllFlows", 12.5);
    balloon = logic.ApplySetpoint("13", "ln/min");
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->text, FormatIntegers(GetText(1067), {12.5, std::string("ln/min")}));
    EXPECT_NE(balloon->text.find("12.50"), std::string::npos) << balloon->text;
    EXPECT_NE(balloon->text.find("ln/min"), std::string::npos) << balloon->text;
    EXPECT_FALSE(logic.ApplySetpoint("10.1", "ln/min"));
    EXPECT_EQ(project->GetPropertyDouble("SollWertMix"), static_cast<double>(10.1f)) << "kept as a float";
}

TEST_F(MixLogicTest, TheTotalIsBoundByTheControllerThatReachesItsRangeFirst) {
    struct Case {
        const char* rangeA;
        const char* rangeB;
        double shareA;
        double shareB;
        const char* taken;
        const char* refused;
        const char* named;
    };
    // The bound matches the lowest of each range divided by its share. For 100 / 0.6 = 166.67
    // against 100 / 0.4 = 250, it is shown as 166.66. For the last case, 10 / 0.3 = 33.33 against
    // 30 / 0.7 = 42.86.
    const Case cases[] = {
        {"100", "100", 40, 60, "166", "167", "166.66"},
        {"100", "200", 50, 50, "200", "201", "200.00"},
        {"200", "100", 50, 50, "200", "200.01", "200.00"},
        {"10", "30", 30, 70, "33.33", "33.34", "33.33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rangeA) + "/" + c.rangeB + " " + c.taken);
        fresh();
        mode(0);
        listDevice("100001", true, c.rangeA);
        listDevice("100002", true, c.rangeB);
        TDocGasLogger* a = channel("100001", {c.shareA});
        TDocGasLogger* b = channel("100002", {c.shareB});
        // Stores the sum of the flow ranges computed for mode 0 as the project's sum before any
        // entry is tried.
        project->SetPropertyByName("SumOfAllFlows", logic.SumOfFlows());

        EXPECT_FALSE(logic.ApplySetpoint(c.taken, "ml/min"));
        const auto balloon = logic.ApplySetpoint(c.refused, "ml/min");
        ASSERT_TRUE(balloon);
        EXPECT_EQ(balloon->heading, GetText(1068));
        EXPECT_EQ(balloon->text,
                  FormatIntegers(GetText(1067), {project->GetSumOfAllFlows(), std::string("ml/min")}));
        EXPECT_NE(balloon->text.find(c.named), std::string::npos) << balloon->text;

        // Whatever total is taken, no controller is handed more than its range: every hundredth from
        // two units below the bound to past it.
        const double ranges[] = {TextToDouble(c.rangeA), TextToDouble(c.rangeB)};
        // The bound in hundredths is rounded to the nearest: 166.66 * 100 + 0.5 gives 16666. The
        // loop runs from 200 below that up to one hundredth past the refused entry.
        const int bound = static_cast<int>(TextToDouble(c.named) * 100 + 0.5);
        int taken = 0;
        for (int hundredths = bound - 200; hundredths <= static_cast<int>(TextToDouble(c.refused) * 100) + 1;
             ++hundredths) {
            if (logic.ApplySetpoint(FloatToStr(hundredths / 100.0), "ml/min"))
                continue;
            ++taken;
            // The stored total is read back as a float, as it was stored, before each channel
            // samples its set-point for it.
            const float total = static_cast<float>(project->GetPropertyDouble("SollWertMix"));
            int k = 0;
            for (TDocGasLogger* gas : {a, b}) {
                const TDataLogValue sample = gas->Sample(total);
                ASSERT_EQ(sample.GetValues().count("FlowSoll"), 1u);
                EXPECT_LE(TextToDouble(sample.GetValues().at("FlowSoll")), ranges[k++]) << total;
            }
        }
        // Hundredths from bound - 200 through the bound make 201 totals. A count of 201 means no
        // total below the bound was refused and none above it was taken.
        EXPECT_EQ(taken, 201) << "every total up to the bound";
    }
}

TEST(MixSetpointText, ATranslationWithTheWrongPlaceholdersShowsUnformatted) {
    // The placeholders must match the values in count and kind, %f for 12.5 and %s for the unit.
    // On a missing, extra or wrong placeholder, %n or an oversized width, the text comes back
    // unchanged.
    const std::vector<FormatArgument> values = {12.5, std::string("ln/min")};
    EXPECT_EQ(FormatIntegers("at most %.1f %s", values), "at most 12.5 ln/min");
    for (const char* wrong : {"at most %s %s", "at most %d %s", "at most %.1f", "at most %.1f %s %s",
                              "at most %n %s", "at most %999999999f %s"})
        EXPECT_EQ(FormatIntegers(wrong, values), wrong) << wrong;
    // The decimal separator is shared state: ',' gives "2,50", and it is set back to '.' so later
    // tests format with a dot.
    SetDecimalSeparator(',');
    EXPECT_EQ(FormatIntegers("%.2f", {2.5}), "2,50");
    SetDecimalSeparator('.');
}

// ---------------------------------------------------------------- display

TEST(MixContainerLayout, ChartsAreAtLeast111HighAndTheBoxScrollsWhenTheyDoNotFit) {
    // Each row gets the height divided by the chart count, but never less than 111: 300 / 4 = 75
    // becomes 111, 600 / 4 = 150 stays, and 0 charts give 0. A hidden chart takes no room, so two
    // shown charts split 600 into 300 each, and the third starts at 300. The view is 30 narrower
    // than its box.
    EXPECT_EQ(CMixContainerLogic::RowHeight(300, 4), 111);
    EXPECT_EQ(CMixContainerLogic::RowHeight(600, 4), 150);
    EXPECT_EQ(CMixContainerLogic::RowHeight(444, 4), 111);
    EXPECT_EQ(CMixContainerLogic::RowHeight(0, 0), 0);
    const auto places = CMixContainerLogic::MixLayout({true, false, true}, 600);
    EXPECT_TRUE(places[0].shown);
    EXPECT_FALSE(places[1].shown);
    EXPECT_EQ(places[2].top, 300);
    EXPECT_EQ(places[2].height, 300);
    EXPECT_EQ(CMixContainerLogic::ViewWidth(500), 470);
}

TEST(MixContainerLayout, TheSetpointGroupShowsInModeZeroHidesInModeOneAndStaysOtherwise) {
    EXPECT_EQ(CMixContainerLogic::SetpointGroup(0), CMixContainerLogic::GroupLook::Show);
    EXPECT_EQ(CMixContainerLogic::SetpointGroup(1), CMixContainerLogic::GroupLook::Hide);
    EXPECT_EQ(CMixContainerLogic::SetpointGroup(2), CMixContainerLogic::GroupLook::Keep);
}

} // namespace

} // namespace mixer_CMixContainerLogic_test
