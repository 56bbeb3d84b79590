// The logger container's run control without a screen: buttons by run state, Start, Pause and Stop
// in their order, time and progress, the alarm lamps and their sound, the layout of the stacked
// views, the deferred rebuild and the zoom button.

#include "logger/CLoggerContainerLogic.h"

#include "LoggerContainerTestSupport.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace logger_CLoggerContainerLogic_test {

namespace {

namespace fs = std::filesystem;
using Logic = CLoggerContainerLogic;
using Buttons = Logic::Buttons;

// A time on one fixed day from hour, minute and second, with milliseconds zero.
TDateTime At(int hour, int minute, int second = 0) {
    return EncodeDateTime({2024, 3, 1, hour, minute, second, 0});
}

// Each test gets a fake project logging into the program's work folder, and logic whose sounds go
// to a CountingSound that records each file played.
class ContainerLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        project = std::make_unique<FakeLoggerProject>();
        project->SetLogFolder(program.workFolder());
        logic.SetProject(project.get());
    }

    void TearDown() override {
        // Drops any fixed clock a test set, so it does not reach the next test.
        SetNowForTesting({});
        // The view was made over the project, so it is released first.
        view.reset();
        project.reset();
        DestroyIDTransformer();
        program.leave();
    }

    // Channels get one signal by default; a channel without one leaves an opened project unready.
    TDocDataLogger* addChannel(const std::string& serial, bool withSignal = true) {
        TDocDataLogger* channel = project->AddLogger(serial);
        if (withSignal)
            channel->AddNewSignal("Temperatur");
        return channel;
    }

    // A sample at the given time with each named value set as text.
    static TDataLogValue sample(TDateTime time,
                                std::vector<std::pair<std::string, std::string>> values = {}) {
        TDataLogValue s;
        s.SetX(time);
        for (const auto& [name, value] : values)
            s.SetY(name, value);
        return s;
    }

    // Adds action columns until the project has at least the given count; it never removes any.
    void setColumns(int columns) {
        while (project->GetSigActionColumn() < columns)
            project->AddActionColumn();
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::unique_ptr<FakeLoggerProject> project;
    std::unique_ptr<StateRecordingView> view;
    CountingSound sound;
    // Declared after sound, so the sound is built first and destroyed after the logic that plays
    // it.
    Logic logic{&sound};
};

// Only state 2 sets the fourth flag, which the test name calls the lamp panels. An unlisted state
// such as 7 takes the first two of the kept flags and leaves the last two off.
TEST(ContainerButtons, EachRunStateEnablesItsButtonsAndOnlyTheStoppedStateTheLampPanels) {
    const Buttons kept{true, true, false, true};
    struct Case {
        std::int32_t state;
        Buttons expected;
    };
    for (const Case& c : {Case{-1, {false, false, false, false}}, Case{1, {false, true, true, false}},
                          Case{2, {true, false, false, true}}, Case{3, {false, true, false, false}},
                          Case{7, {true, true, false, false}}}) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(Logic::ButtonsFor(c.state, kept), c.expected);
    }
}

TEST_F(ContainerLogicTest, StartAnnouncesClearsTheFlagsAndSamplesWritesTheHeadersThenRecords) {
    TDocDataLogger* channel = addChannel("111111");
    channel->AddLoggedValue(sample(At(9, 0)), false);
    TSigMajorAction column = project->GetMajorAction(0);
    // All three flags are set, so flagsCleared can only be true if Start cleared them.
    column.Sounded = column.Muted = column.Alarm = true;
    project->SetMajorAction(0, column);
    view = std::make_unique<StateRecordingView>(*project);
    project->AddView(view.get());

    logic.Start();

    ASSERT_FALSE(view->seen.empty());
    // WM_DOC_START carries 2, the stopped state the run leaves. The one change then moves to 1,
    // drops the 9:00 sample (0 samples) and writes the headers.
    EXPECT_EQ(view->seen.front(), std::make_pair(WM_DOC_START, std::int32_t{2}));
    ASSERT_EQ(project->changes.size(), 1u);
    const FakeLoggerProject::Change& change = project->changes[0];
    EXPECT_EQ(change.next, 1);
    EXPECT_TRUE(change.flagsCleared);
    EXPECT_EQ(change.samples, 0u);
    EXPECT_TRUE(change.headersWritten);
}

// A hook returning false leaves the project unchanged and the run state at 2.
TEST_F(ContainerLogicTest, AStartHookThatRefusesStartsNothing) {
    addChannel("111111");
    logic.BeforeStart = [] { return false; };
    logic.Start();
    EXPECT_TRUE(project->changes.empty());
    EXPECT_EQ(logic.GetRunState(), 2);
}

// A recording starts only with its instruments on: each one switched off in the grid is named, in one
// box, before the start hook, and nothing starts or is asked of any; once they are on, the same Start
// runs.
TEST_F(ContainerLogicTest, AnInstrumentSwitchedOffIsNamedAndNothingStarts) {
    struct Listed {
        // Deletes the device container singleton even when an ASSERT ends the test early.
        ~Listed() { CDeviceContainer::deleteInstance(); }
    } listed;
    std::vector<ScriptedDevice*> devices;
    for (const char* serial : {"111111", "222222", "333333"}) {
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        devices.push_back(device.get());
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(serial, static_cast<int>(devices.size()), 6,
                                                                  std::move(device)));
        addChannel(serial);
    }
    // Only the first device is on, so the one box names the other two, joined by ", ".
    devices[0]->setDeviceIsOn(true);
    bool hookRan = false;
    // The hook returns true and records that it ran.
    logic.BeforeStart = [&] { return hookRan = true; };
    logic.Start();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, FormatIntegers(GetText(2252), {std::string("222222, 333333")}));
    EXPECT_FALSE(hookRan);
    EXPECT_TRUE(project->changes.empty());
    EXPECT_EQ(logic.GetRunState(), 2);
    for (ScriptedDevice* device : devices)
        EXPECT_TRUE(device->calls().empty()) << ::testing::PrintToString(device->calls());

    devices[1]->setDeviceIsOn(true);
    devices[2]->setDeviceIsOn(true);
    logic.Start();
    // Still one box: a start with every instrument on shows none.
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_TRUE(hookRan);
    EXPECT_EQ(logic.GetRunState(), 1);

    // The pause gives the instruments back; one switched off meanwhile keeps the run paused.
    EXPECT_TRUE(logic.Pause());
    // Switched off while paused, so the next Pause stays paused and a second box names only
    // 333333.
    devices[2]->setDeviceIsOn(false);
    EXPECT_TRUE(logic.Pause()) << "the paused buttons stay";
    EXPECT_EQ(logic.GetRunState(), 3);
    ASSERT_EQ(screen.boxes().size(), 2u);
    EXPECT_EQ(screen.boxes()[1].text, FormatIntegers(GetText(2252), {std::string("333333")}));
    devices[2]->setDeviceIsOn(true);
    // With all three on again, Pause resumes and returns false.
    EXPECT_FALSE(logic.Pause());
    EXPECT_EQ(logic.GetRunState(), 1);
    for (ScriptedDevice* device : devices)
        EXPECT_TRUE(device->calls().empty()) << ::testing::PrintToString(device->calls());
}

TEST_F(ContainerLogicTest, PauseShowsThePausedButtonsAtOnceAndASecondPauseResumes) {
    addChannel("111111");
    logic.Start();
    EXPECT_TRUE(logic.Pause());
    EXPECT_EQ(logic.GetRunState(), 3);
    EXPECT_EQ(logic.CurrentButtons(), (Buttons{false, true, false, false}));
    EXPECT_FALSE(logic.Pause());
    EXPECT_EQ(logic.GetRunState(), 1);
}

TEST_F(ContainerLogicTest, StopAnnouncesStopsThenTicksAndUnlocksTheFileMenu) {
    addChannel("111111");
    logic.Start();
    view = std::make_unique<StateRecordingView>(*project);
    project->AddView(view.get());
    logic.Stop();
    // WM_DOC_STOP carries 1, the running state, and the tick and unlock that follow carry 2.
    EXPECT_EQ(view->seen, (std::vector<std::pair<int, std::int32_t>>{
                              {WM_DOC_STOP, 1}, {WM_DOC_TICK, 2}, {WM_DOC_UNLOCK_FILE_MENU, 2}}));
}

// Logic with no project: none of the calls does anything, the run state reads 2 and no rebuild is
// needed.
TEST_F(ContainerLogicTest, WithoutAProjectNothingHappensAndTheRunStateIsStopped) {
    Logic alone(&sound);
    alone.Start();
    alone.Stop();
    EXPECT_FALSE(alone.Pause());
    alone.QueueDeviceWrite("111111", "5", 25);
    EXPECT_EQ(alone.GetRunState(), 2);
    EXPECT_FALSE(alone.NeedsRebuild(3));
}

TEST_F(ContainerLogicTest, ASetpointWriteReachesTheProject) {
    logic.QueueDeviceWrite("111111", "12.5", 25);
    // The fake project records each write as serial=value@number.
    EXPECT_EQ(project->writes, (std::vector<std::string>{"111111=12.5@25"}));
}

// The position maps time between start and stop onto 0..65535. For example, 11:00 in 10:00..12:00
// gives 65535 × 0.5 = 32767.5, rounded down to 32767. Equal start and stop give 0, a time past a
// tiny span stays at 65535, and times before or after the range clamp to 0 and 65535.
TEST(ContainerProgress, ThePositionRunsFromStartToStopAndStaysWithinItsRange) {
    struct Case {
        TDateTime time, start, stop;
        int expected;
    };
    const double tiny = 1e-12;
    for (const Case& c :
         {Case{At(11, 0), At(10, 0), At(12, 0), 32767}, Case{At(11, 0), At(10, 0), At(10, 0), 0},
          Case{0.5, 0.0, tiny, 65535}, Case{-0.5, 0.0, tiny, 0},
          Case{At(11, 0), At(10, 0), At(10, 0) + 1e-10, 65535}, Case{At(9, 0), At(10, 0), At(12, 0), 0},
          Case{At(13, 0), At(10, 0), At(12, 0), 65535}}) {
        const int position = Logic::ProgressPosition(c.time, c.start, c.stop);
        EXPECT_EQ(position, c.expected);
        EXPECT_GE(position, 0);
        EXPECT_LE(position, 65535);
    }
}

TEST_F(ContainerLogicTest, TheTimeIsTheFirstChannelsLastSampleOrTheClockWithoutOne) {
    TDocDataLogger* first = addChannel("111111");
    SetNowForTesting([] { return At(8, 7, 6); });
    project->SetProperty(TDocChannelProject::PropTimeStart, At(10, 0));
    project->SetProperty(TDocChannelProject::PropTimeStop, At(12, 0));
    // No sample yet, so the time is the fixed clock's 08:07:06, and progress is 0 because 08:07
    // lies before the start.
    logic.Tick();
    EXPECT_EQ(logic.TimeText(), "08:07:06");
    EXPECT_EQ(logic.Progress(), 0);

    first->AddLoggedValue(sample(At(10, 0)), false);
    first->AddLoggedValue(sample(At(11, 0)), false);
    // The last sample, 11:00, is halfway from 10:00 to 12:00, giving 32767.
    logic.Tick();
    EXPECT_EQ(logic.TimeText(), "11:00:00");
    EXPECT_EQ(logic.Progress(), 32767);
}

TEST_F(ContainerLogicTest, TheLampPanelIsOneLampShortAndTheLabelFollowsItsWidth) {
    addChannel("111111");
    logic.FitLamps();
    // With one action column there is one lamp, the panel width is 0 and the label is off. Two
    // columns give width 12 and the label on, and removing a column goes back.
    EXPECT_EQ(logic.Lamps().size(), 1u);
    EXPECT_EQ(logic.LampPanelWidth(), 0);
    EXPECT_FALSE(logic.AlarmLabelEnabled());

    setColumns(2);
    logic.FitLamps();
    EXPECT_EQ(logic.Lamps().size(), 2u);
    EXPECT_EQ(logic.LampPanelWidth(), 12);
    EXPECT_TRUE(logic.AlarmLabelEnabled());

    project->RemoveActionColumn();
    logic.FitLamps();
    EXPECT_EQ(logic.Lamps().size(), 1u);
    EXPECT_EQ(logic.LampPanelWidth(), 0);
    EXPECT_FALSE(logic.AlarmLabelEnabled());
}

TEST_F(ContainerLogicTest, AnAlarmFollowsTheLatestSamplesAndSoundsOncePerRise) {
    TDocDataLogger* first = addChannel("111111");
    TDocDataLogger* second = addChannel("222222");
    setColumns(2);
    logic.FitLamps();
    double t = At(10, 0);
    // Each step adds a sample one second after the last to the given channel, with column 1 at 0
    // and column 2 as given, then ticks.
    auto next = [&](TDocDataLogger* channel, const std::string& column2) {
        t += 1.0 / 86400;
        channel->AddLoggedValue(sample(t, {{"xActionNo1", "0"}, {"xActionNo2", column2}}), false);
        logic.Tick();
    };

    next(first, "0");
    EXPECT_EQ(logic.Lamps()[1], (Logic::Lamp{false, 0}));
    next(second, "1");
    EXPECT_EQ(logic.Lamps()[1], (Logic::Lamp{false, 1}));
    // The column's alarm flag in the project follows the lamp.
    EXPECT_TRUE(project->GetMajorAction(1).Alarm);
    next(second, "1");
    next(first, "0"); // the second channel's latest sample still holds the alarm
    EXPECT_EQ(sound.played.size(), 1u);
    // The sound played is alarm.WAV from a folder named Bilder.
    EXPECT_EQ(fs::path(sound.played[0]).filename(), "alarm.WAV");
    EXPECT_EQ(fs::path(sound.played[0]).parent_path().filename(), "Bilder");

    // The second channel's latest sample falls to 0: the lamp goes off and Sounded is cleared, so
    // the next rise sounds again.
    next(second, "0");
    EXPECT_EQ(logic.Lamps()[1], (Logic::Lamp{false, 0}));
    EXPECT_FALSE(project->GetMajorAction(1).Sounded);
    next(second, "1");
    EXPECT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(logic.Lamps()[0], (Logic::Lamp{false, 0}));
}

TEST_F(ContainerLogicTest, AMutedColumnShowsFlatAndNeverSounds) {
    TDocDataLogger* channel = addChannel("111111");
    logic.FitLamps();
    TSigMajorAction column = project->GetMajorAction(0);
    column.Muted = true;
    project->SetMajorAction(0, column);
    channel->AddLoggedValue(sample(At(10, 0), {{"xActionNo1", "1"}}), false);
    logic.Tick();
    logic.Tick();
    // A muted column's lamp shows flat and plays nothing, even over two ticks with its value at 1.
    EXPECT_TRUE(logic.Lamps()[0].flat);
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(ContainerLogicTest, AnOpenedProjectBecomesReadyOnlyOnceAChannelHasASignal) {
    addChannel("111111", false);
    project->SetRunState(-1);
    logic.AfterViewsUpdated();
    // State -1 with no channel having a signal stays -1 with every button off.
    EXPECT_EQ(logic.GetRunState(), -1);
    EXPECT_EQ(logic.ShowRunState(), (Buttons{false, false, false, false}));
    addChannel("222222");
    logic.AfterViewsUpdated();
    EXPECT_EQ(logic.GetRunState(), 2);
    EXPECT_EQ(logic.ShowRunState(), (Buttons{true, false, false, true}));
    // Once ready, a rebuild is reported for 1 but not for 2.
    EXPECT_TRUE(logic.NeedsRebuild(1));
    EXPECT_FALSE(logic.NeedsRebuild(2));
}

TEST(ContainerLayout, SwitchedOnViewsShareTheHeightAndOnlyTheLastListedGetsTheFullAxis) {
    // Two shown views share 300 evenly, 150 each at tops 0 and 150, and the hidden view is not
    // shown. Every shown view but the last gets the reduced axis.
    auto places = Logic::Layout({true, false, true}, 300);
    EXPECT_TRUE(places[0].shown);
    EXPECT_FALSE(places[1].shown);
    EXPECT_EQ(places[0].top, 0);
    EXPECT_EQ(places[2].top, 150);
    EXPECT_EQ(places[0].height, 150);
    EXPECT_EQ(places[2].height, 150);
    EXPECT_TRUE(places[0].reducedAxis);
    EXPECT_FALSE(places[2].reducedAxis);

    // 301 over three views gives 100 each; the spare pixel goes unused and the third starts at
    // 200.
    places = Logic::Layout({true, true, true}, 301);
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_EQ(places[j].height, 100);
    EXPECT_EQ(places[2].top, 200);

    EXPECT_FALSE(Logic::Layout({false, false}, 300)[0].shown);
}

TEST(ContainerLayout, ViewsKeepTheirMinimumHeightAndStackBelowTheAreaWhenTheyDoNotFit) {
    struct Case {
        int panelHeight;
        int visible;
        int height;
    };
    // Each view gets the larger of its share and the minimum height. For 227 over four views the
    // share is 56, so each takes 111 and the stack runs past the area (tops 0, 111, 222, 333).
    // 444/4 is exactly 111, 600/4 is 150, and one view takes all 227.
    for (Case c : {Case{227, 4, 111}, Case{444, 4, 111}, Case{600, 4, 150}, Case{227, 1, 227}}) {
        SCOPED_TRACE(c.panelHeight);
        const auto places = Logic::Layout(std::vector<bool>(static_cast<std::size_t>(c.visible), true),
                                          c.panelHeight, Logic::kMinimumViewHeight);
        for (int k = 0; k < c.visible; ++k) {
            EXPECT_EQ(places[static_cast<std::size_t>(k)].height, c.height);
            EXPECT_EQ(places[static_cast<std::size_t>(k)].top, k * c.height);
        }
    }
}

TEST(ContainerLayout, TheTimeAxisHasFiveDivisionsOfTheSpanAndNoSpanGivesAutomaticTicks) {
    // The increment is a fifth of the span: one hour, 1/24 day, gives 12 minutes, or 12/(24*60)
    // day. A zero or negative span gives 0, meaning automatic ticks.
    EXPECT_DOUBLE_EQ(Logic::AxisIncrement(1.0 / 24), 12.0 / (24 * 60));
    EXPECT_EQ(Logic::AxisIncrement(0.0), 0.0);
    EXPECT_EQ(Logic::AxisIncrement(-1.0), 0.0);
}

TEST(ContainerRebuild, ASetupChangePostsOneRebuildAndItRunsOnce) {
    Logic logic;
    // Only the first request posts a rebuild, Take runs it once, and after that a new request
    // posts again.
    EXPECT_TRUE(logic.RequestRebuild());
    EXPECT_FALSE(logic.RequestRebuild());
    EXPECT_TRUE(logic.TakeRebuild());
    EXPECT_FALSE(logic.TakeRebuild());
    EXPECT_TRUE(logic.RequestRebuild());
}

TEST(ContainerZoom, TheFirstPressCreatesAndLaterPressesToggleWithGlyphAndHint) {
    Logic logic;
    // The first press asks for the view to be created and shown. Each later press sets show to the
    // opposite of its argument, together with the matching picture and hint text number.
    Logic::ZoomStep step = logic.PressZoom(false);
    EXPECT_TRUE(step.create);
    EXPECT_TRUE(step.show);
    step = logic.PressZoom(true);
    EXPECT_FALSE(step.create);
    EXPECT_FALSE(step.show);
    EXPECT_STREQ(step.picture, "buttonZoom_inactive.bmp");
    EXPECT_EQ(step.hint, 978);
    step = logic.PressZoom(false);
    EXPECT_TRUE(step.show);
    EXPECT_STREQ(step.picture, "buttonZoom_1103.bmp");
    EXPECT_EQ(step.hint, 977);
}

} // namespace

} // namespace logger_CLoggerContainerLogic_test
