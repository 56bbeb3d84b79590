// The data-logger project without instruments on a line: its properties and channel list, the action
// columns, Open, Commit and QuerySave, and its recording worker on scripted instruments with a
// stepped clock: the start and stop times, run control with the claim, polling and tabs, the order
// of run-state changes that arrive while it waits, failures, and the worker racing the
// user-interface thread (run under the tsan preset as well).

#include "logger/TDocDataLoggerProject.h"

#include "ChannelTestSupport.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocDataLogger.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace logger_TDocDataLoggerProject_test {

namespace fs = std::filesystem;

namespace {

// Runs TDocDataLoggerProject with ScriptedDevice instruments in the device container and a
// SteppedTiming in place of the worker's clock and sleeps, so recording times are exact and begin
// at a fixed noon. Before each test ProjectFixture opens a new project, attaches a RecordingView
// and installs the stepped timing. Tests add channels through recordingChannel, change and read
// properties with set() and get<T>(), start and stop the worker through the RunState property, and
// wait with eventually() on what the worker produces. The fake main window and screen record
// polling states, tab switches, message boxes and exception windows for the checks.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
// TDateTime counts in days, so an hour is 1/24.
constexpr double kOneHour = 1.0 / 24.0;

// The worker's clock moves only when something sleeps through it; every sleep is counted by its
// length (100 the start pause, 20 an unpaused pass, 300 a paused one). A sleep takes a millisecond of
// real time, so the test's thread gets its turn.
class SteppedTiming {
public:
    // Both lambdas capture this, so the SteppedTiming must outlive any project using them; the
    // fixture declares it before the project, so it is destroyed after it.
    TWorkerTiming timing() {
        return {[this] {
                    // Calls are counted only while throwAtCall is above 0; with 8, the eighth
                    // clock read throws.
                    if (throwAtCall > 0 && ++calls_ == throwAtCall)
                        throw std::runtime_error("the clock failed");
                    const TDateTime now = now_.load();
                    TDateTime expected = 0.0;
                    // Only the first read is kept: the exchange succeeds only while firstRead_
                    // still holds its initial 0.
                    firstRead_.compare_exchange_strong(expected, now);
                    return now;
                },
                [this](unsigned ms) {
                    {
                        std::lock_guard lock(mutex_);
                        ++sleeps_[ms];
                    }
                    // For example, a 20 ms sleep moves the clock forward by 20/1000 of kOneSecond.
                    now_ = now_.load() + ms * kOneSecond / 1000.0;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }};
    }
    int sleeps(unsigned ms) const {
        std::lock_guard lock(mutex_);
        const auto it = sleeps_.find(ms);
        // A length never slept reads as 0 without adding an entry, which lets the method stay
        // const.
        return it == sleeps_.end() ? 0 : it->second;
    }
    TDateTime now() const { return now_.load(); }
    // The first time the worker read.
    TDateTime firstRead() const { return firstRead_.load(); }
    // The clock throws at this call (counted from 1; 0: never).
    int throwAtCall = 0;

private:
    std::atomic<TDateTime> now_{kNoon};
    std::atomic<TDateTime> firstRead_{0.0};
    std::atomic<int> calls_{0};
    mutable std::mutex mutex_;
    std::map<unsigned, int> sleeps_;
};

using testsupport::eventually;

// A view that answers the save-as request with a file name, as the logger tab's dialog would.
class NamingView : public RecordingView {
public:
    // The message goes to the recording base first; a save-as with a project and a name set then
    // gets that name as the project's file, as a dialog would before returning.
    void Notify(TDocNotification notification) override {
        RecordingView::Notify(notification);
        if (notification.message == WM_DOC_SAVE_AS && project && !answer.empty())
            project->SetFile(answer);
    }
    TDocument* project = nullptr;
    std::string answer;
};

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
        project = std::make_unique<TDocDataLoggerProject>();
        project->Open("");
        project->AddView(&view);
        // Tests that need another timing set it again before they start recording.
        project->SetWorkerTiming(timing.timing());
    }

    void TearDown() override {
        // The project goes first, so its worker ends and gives up its claim while the container
        // and the owner registry still exist.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // Registers a scripted generation-6 device with two canned values under the serial and
    // address, and returns a raw pointer to it, which the container now owns.
    ScriptedDevice* listDevice(const std::string& serial, int address = 1) {
        auto device = std::make_unique<ScriptedDevice>(serial, address, 6);
        ScriptedDevice* raw = device.get();
        raw->values = {{20, "1.5"}, {22, "21.5"}};
        CDeviceContainer::getInstance()->appendDevice(serial, address, 6, std::move(device));
        return raw;
    }

    // Lists the device, then adds a channel for its serial with one FlowIst signal to sample.
    TDocDataLogger* recordingChannel(const std::string& serial, int address = 1) {
        listDevice(serial, address);
        TDocDataLogger* channel = project->AddChannel(serial);
        channel->AddNewSignal("FlowIst");
        return channel;
    }

    // A fatal assertion inside this void helper returns only from the helper; the test then goes
    // on.
    void set(int property, TPropertyValue value) { ASSERT_TRUE(project->SetProperty(property, value)); }

    template <class T> T get(int property) const {
        TPropertyValue value;
        // GetProperty returns the index it served, and a mismatch is reported; std::get throws if
        // the value holds another type.
        EXPECT_EQ(project->GetProperty(property, value), property);
        return std::get<T>(value);
    }

    bool claimed() const { return CInstrumentOwners::Instance().IsClaimedBy(EInstrumentHolder::DataLogger); }
    // Whether the tabs were last shown (true) or hidden (false); nothing when untouched.
    std::optional<bool> tabsShown() const {
        if (window.tabSwitches.empty())
            return std::nullopt;
        return window.tabSwitches.back().second;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    RecordingView view;
    SteppedTiming timing;
    std::unique_ptr<TDocDataLoggerProject> project;
};

// ---------------------------------------------------------------- document

using LoggerProjectDocument = ProjectFixture;

TEST_F(LoggerProjectDocument, TheTenPropertiesAreFoundByTheirExactNames) {
    const std::vector<std::string> names = {"TimeStart",       "TimeStop", "StartLogging", "StopLogging",
                                            "NeverEnding",     "MaxXAxis", "SampleRate",   "ChannelCount",
                                            "SigActionColumn", "RunState"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(project->FindProperty(names[i]), 10 + static_cast<int>(i)) << names[i];
    // Matching is exact: a different case or a trailing space gives -1.
    for (const char* other : {"runstate", "RUNSTATE", "Runstate", "SampleRate ", "channelcount"})
        EXPECT_EQ(project->FindProperty(other), -1) << other;
    EXPECT_EQ(project->FindProperty("File"), TDocument::PropFile);
}

TEST_F(LoggerProjectDocument, OpenWithoutAFileGivesTheDefaultsOfANewProject) {
    EXPECT_EQ(get<std::int32_t>(TDocChannelProject::PropRunState), -1);
    EXPECT_TRUE(get<bool>(TDocChannelProject::PropNeverEnding));
    EXPECT_EQ(get<std::int32_t>(TDocChannelProject::PropSigActionColumn), 1);
    EXPECT_EQ(project->GetMajorActions().size(), 1u);
    EXPECT_EQ(get<std::int32_t>(TDocChannelProject::PropChannelCount), 0);
    // As days, 0.000231481 is 20 s and 0.00000115741 is 0.1 s.
    EXPECT_EQ(get<double>(TDocChannelProject::PropMaxXAxis), 0.000231481);
    EXPECT_EQ(get<double>(TDocChannelProject::PropSampleRate), 0.00000115741);
    EXPECT_EQ(get<double>(TDocChannelProject::PropStartLogging), 0.0);
    EXPECT_EQ(get<double>(TDocChannelProject::PropStopLogging), 0.0);
    EXPECT_EQ(project->GetPropertyText("FileName"), "noname");
    EXPECT_EQ(project->GetPropertyText("FileExt"), "bprj");
    EXPECT_EQ(project->GetPropertyText("Description"), "Datalogger Project");
}

TEST_F(LoggerProjectDocument, WritingTheCurrentRunStateDoesNothingAndMinusOneToTwoResumesNothing) {
    set(TDocChannelProject::PropRunState, std::int32_t{-1});
    set(TDocChannelProject::PropRunState, std::int32_t{2});
    set(TDocChannelProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(get<std::int32_t>(TDocChannelProject::PropRunState), 2);
    EXPECT_TRUE(window.commStates.empty());
    EXPECT_TRUE(window.tabSwitches.empty());
    EXPECT_FALSE(claimed());
    EXPECT_EQ(timing.sleeps(TDocDataLoggerProject::kStartPauseMs), 0);
}

TEST_F(LoggerProjectDocument, ChannelsAreUniqueByNumberAndKeepTheirIndexAsTheirPosition) {
    listDevice("100001", 1);
    listDevice("100002", 2);
    listDevice("100003", 3);
    TDocDataLogger* first = project->AddChannel("100001");
    TDocDataLogger* second = project->AddChannel("100002");
    ASSERT_TRUE(first && second);
    // A serial already in the project is refused with nullptr.
    EXPECT_EQ(project->AddChannel("100001"), nullptr);
    EXPECT_EQ(first->GetChannelIndex(), 0);
    EXPECT_EQ(second->GetChannelIndex(), 1);
    EXPECT_EQ(second->GetActionCount(), 1u) << "one action per column";
    // Three devices are listed and two are in use, so one is free.
    EXPECT_EQ(project->GetFreeDeviceCount(), 1);
    EXPECT_EQ(project->GetChannelBySerial("100002"), second);
    EXPECT_EQ(project->GetChannel(2), nullptr);
    EXPECT_EQ(project->GetChannel(-1), nullptr);
    // ChannelCount cannot be written through SetProperty.
    EXPECT_FALSE(project->SetProperty(TDocChannelProject::PropChannelCount, std::int32_t{5}));

    // Deleting the first channel moves the second to index 0, and its log file is renamed after
    // the new position.
    project->DeleteChannel("100001");
    EXPECT_EQ(get<std::int32_t>(TDocChannelProject::PropChannelCount), 1);
    EXPECT_EQ(project->GetChannel(0), second);
    EXPECT_EQ(second->GetChannelIndex(), 0);
    EXPECT_EQ(second->GetLogFileName(), "CH1.log");

    project->AddChannel("100001");
    project->AddChannel("100003");
    EXPECT_EQ(project->GetChannelCount(), 3);
    project->RemoveAllChannels();
    EXPECT_EQ(get<std::int32_t>(TDocChannelProject::PropChannelCount), 0);
    EXPECT_EQ(project->GetChannel(0), nullptr);
}

TEST_F(LoggerProjectDocument, ActionColumnsFitOneBeyondTheLastEnabledAction) {
    TDocDataLogger* a = project->AddChannel("100001");
    TDocDataLogger* b = project->AddChannel("100002");
    // Each case enables at most one action, in channel b, and expects one column beyond it, or a
    // single column when none is enabled.
    struct Case {
        const char* name;
        int enabledColumn; // in channel b, 0: none
        std::int32_t columns;
    };
    for (const Case& c :
         {Case{"enabled in column 3", 3, 4}, Case{"none enabled", 0, 1}, Case{"column 1", 1, 2}}) {
        SCOPED_TRACE(c.name);
        // Every case first widens back to five columns, since the previous case narrowed them.
        while (project->GetSigActionColumn() < 5)
            project->AddActionColumn();
        for (std::size_t k = 0; k < 5; ++k) {
            TSigAction action;
            // k counts from 0, while enabledColumn counts from 1.
            action.Enabled = static_cast<int>(k) + 1 == c.enabledColumn;
            b->SetAction(k, action);
        }
        view.clear();
        project->FitActionColumns();
        EXPECT_EQ(project->GetSigActionColumn(), c.columns);
        EXPECT_EQ(a->GetActionCount(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(b->GetActionCount(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(project->GetMajorActions().size(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(view.count(WM_DOC_UPDATE), 5 - c.columns) << "one 2024 per column removed";
    }
}

TEST_F(LoggerProjectDocument, RemovingColumnsStopsAtAChannelWithoutActions) {
    TDocDataLogger* channel = project->AddChannel("100001");
    // Leaves this channel one action behind the project's single column.
    channel->RemoveLastAction();
    project->AddActionColumn();
    project->AddChannel("100002");
    project->RemoveActionColumn();
    project->RemoveActionColumn();
    EXPECT_EQ(channel->GetActionCount(), 0u);
    EXPECT_EQ(project->GetChannel(1)->GetActionCount(), 0u);
    EXPECT_TRUE(project->GetMajorActions().empty());
}

// ---------------------------------------------------------------- saving

using LoggerProjectSaving = ProjectFixture;

TEST_F(LoggerProjectSaving, WithoutANameNothingIsWrittenAndClosingIsRefused) {
    NamingView naming;
    project->AddView(&naming);
    project->SetModified(true);
    naming.clear();

    project->Commit();
    // Commit asks the views for their edits and then for a name; the name change is announced even
    // though nobody answered.
    EXPECT_EQ(naming.messages(), (std::vector<int>{WM_DOC_APPLY_EDITS, WM_DOC_SAVE_AS, WM_DOC_NAME_CHANGED}));
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(154));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));
    EXPECT_EQ(screen.boxes()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(project->IsModified());
    // Nothing is written under the default name.
    EXPECT_FALSE(fs::exists(program.workFolder() / "noname.bprj"));

    // Yes to the save question leads to the same name request, which nobody answers, so text 154
    // is shown again and QuerySave returns false.
    screen.answer(MsgResult::Yes);
    EXPECT_FALSE(project->QuerySave(true)) << "the name dialog was cancelled";
    ASSERT_EQ(screen.boxes().size(), 3u) << "the question, then 154 again";
    // The question names the file that would be written.
    EXPECT_EQ(screen.boxes()[1].text, GetText(146) + "\nnoname.bprj");
    EXPECT_EQ(screen.boxes()[1].buttons, MsgButtons::YesNoCancel);
    EXPECT_FALSE(fs::exists(program.workFolder() / "noname.bprj"));
}

TEST_F(LoggerProjectSaving, ANameGivenOnRequestIsWrittenAndClearsTheFlag) {
    NamingView naming;
    naming.project = project.get();
    // The name the view sets on save-as, which the save then writes to.
    naming.answer = (program.workFolder() / "run.bprj").string();
    project->AddView(&naming);
    project->SetModified(true);

    screen.answer(MsgResult::Yes);
    EXPECT_TRUE(project->QuerySave(true));
    EXPECT_TRUE(fs::exists(naming.answer));
    EXPECT_FALSE(project->IsModified());
    ASSERT_EQ(screen.boxes().size(), 1u) << "the question before the name";
    EXPECT_EQ(screen.boxes()[0].text, GetText(146) + "\nnoname.bprj");
}

TEST_F(LoggerProjectSaving, AnUnwritableFileKeepsTheFlagAndCancelMeansNo) {
    // The folder does not exist, so writing fails, the flag stays set, and QuerySave(false)
    // returns false as well.
    project->SetFile((program.workFolder() / "missing" / "run.bprj").string());
    project->SetModified(true);
    project->Commit();
    EXPECT_TRUE(project->IsModified());
    EXPECT_FALSE(project->QuerySave(false));

    project->SetFile((program.workFolder() / "run.bprj").string());
    // Cancel counts as not saved: nothing is written and the flag stays.
    screen.answer(MsgResult::Cancel);
    EXPECT_FALSE(project->QuerySave(true));
    EXPECT_FALSE(fs::exists(program.workFolder() / "run.bprj"));
    EXPECT_TRUE(project->IsModified());
}

// ---------------------------------------------------------------- start and stop times

using LoggerProjectTimes = ProjectFixture;

TEST_F(LoggerProjectTimes, NeverEndingStartsAtOnceWhateverTheStartSays) {
    TDocDataLogger* channel = recordingChannel("100001");
    set(TDocChannelProject::PropStartLogging, timing.now() + kOneHour);
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 1; }));
    set(TDocChannelProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(get<double>(TDocChannelProject::PropTimeStart), timing.firstRead());
    // With NeverEnding the stop lies 10000 days after the start, which is the worker's first clock
    // read.
    EXPECT_EQ(get<double>(TDocChannelProject::PropTimeStop), timing.firstRead() + 10000.0);
}

TEST_F(LoggerProjectTimes, StopBeforeStartTakesOneSampleAndEndsByItself) {
    TDocDataLogger* channel = recordingChannel("100001");
    const TDateTime start = timing.now() - kOneHour;
    set(TDocChannelProject::PropNeverEnding, false);
    set(TDocChannelProject::PropStartLogging, start);
    set(TDocChannelProject::PropStopLogging, start - kOneHour);
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    // The pass that finished still ticks the views once after saying so; nothing comes after it.
    const auto ticksAfterFinished = [&] {
        const std::vector<int> messages = view.messages();
        const auto finished = std::find(messages.begin(), messages.end(), WM_DOC_FINISHED);
        return finished == messages.end() ? -1 : static_cast<int>(std::count(finished, messages.end(), WM_DOC_TICK));
    };
    // The pass ends with its pause; a worker that went on would tick again one step (1 ms) later.
    ASSERT_TRUE(eventually([&] {
        // Equal counts mean the pass that ticked last has also finished its pause.
        return ticksAfterFinished() >= 1 && timing.sleeps(TDocDataLoggerProject::kPassMs) == view.count(WM_DOC_TICK);
    }));
    const int steps = timing.sleeps(TDocDataLoggerProject::kPassMs);
    // Real time for a worker that went on: each stepped sleep takes 1 ms, so 50 ms would show
    // further passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(timing.sleeps(TDocDataLoggerProject::kPassMs), steps) << "the worker ended";
    EXPECT_EQ(ticksAfterFinished(), 1);
    EXPECT_EQ(channel->GetValueCount(), 1u);
    // With NeverEnding off, TimeStart is the start that was set, not the clock's first read.
    EXPECT_EQ(get<double>(TDocChannelProject::PropTimeStart), start);
    EXPECT_EQ(view.count(WM_DOC_FINISHED), 1);

    set(TDocChannelProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(claimed());
}

TEST_F(LoggerProjectTimes, IntervalZeroSamplesOnEveryPassAfterTheFirst) {
    TDocDataLogger* channel = recordingChannel("100001");
    set(TDocChannelProject::PropSampleRate, 0.0);
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 20; }));
    set(TDocChannelProject::PropRunState, std::int32_t{2});
    // The first pass only ends the wait for the start.
    EXPECT_EQ(channel->GetValueCount(), static_cast<std::size_t>(view.count(WM_DOC_TICK) - 1));
    EXPECT_EQ(view.count(WM_DOC_TICK), timing.sleeps(TDocDataLoggerProject::kPassMs));
}

// ---------------------------------------------------------------- run control

using LoggerProjectRunControl = ProjectFixture;

TEST_F(LoggerProjectRunControl, PauseGivesTheInstrumentsBackAndResumeTakesThemWithTheSameWorker) {
    TDocDataLogger* channel = recordingChannel("100001");
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 2; }));
    EXPECT_EQ(CInstrumentOwners::Instance().Holders(),
              std::vector<EInstrumentHolder>{EInstrumentHolder::DataLogger});
    EXPECT_EQ(window.commStates, std::vector<int>{8});
    EXPECT_EQ(tabsShown(), false);
    // Kept to show that the resume continues the same recording instead of starting a new one.
    const TDateTime timeStart = get<double>(TDocChannelProject::PropTimeStart);

    set(TDocChannelProject::PropRunState, std::int32_t{3});
    EXPECT_FALSE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(tabsShown(), true);
    const int ticks = view.count(WM_DOC_TICK);
    const std::size_t samples = channel->GetValueCount();
    const int paused = timing.sleeps(TDocDataLoggerProject::kPausedPassMs);
    ASSERT_TRUE(
        eventually([&] { return timing.sleeps(TDocDataLoggerProject::kPausedPassMs) >= paused + 5; }));
    EXPECT_EQ(view.count(WM_DOC_TICK), ticks);
    EXPECT_EQ(channel->GetValueCount(), samples);

    set(TDocChannelProject::PropRunState, std::int32_t{1});
    EXPECT_TRUE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8}));
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() > samples; }));
    EXPECT_EQ(timing.sleeps(TDocDataLoggerProject::kStartPauseMs), 1) << "one worker, one start pause";
    // The start time is unchanged by pause and resume.
    EXPECT_EQ(get<double>(TDocChannelProject::PropTimeStart), timeStart);

    set(TDocChannelProject::PropRunState, std::int32_t{2});
    EXPECT_FALSE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3}));
    EXPECT_EQ(tabsShown(), true);
    EXPECT_FALSE(project->HasWorker());
}

TEST_F(LoggerProjectRunControl, AStopArrivingWhileThePauseWaitsIsAppliedAfterItInOrder) {
    TDocDataLogger* channel = recordingChannel("100001");
    ScriptedDevice* device =
        dynamic_cast<ScriptedDevice*>(CDeviceContainer::getInstance()->getDeviceByName("100001").get());
    // The third read holds the worker in its pass until the test's thread has let events run once.
    std::atomic<bool> release{false};
    std::atomic<int> reads{0};
    // The third read holds the worker in its pass until release is set, so the pause below has to
    // wait for it.
    device->hook = [&](const std::string&) {
        if (++reads == 3)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<int> commStatesDuringWait;
    bool claimedDuringWait = false;
    bool handled = false;
    // The pause lets events run while it waits for the worker; this handler acts only at the first
    // such call.
    screen.onProcessEvents = [&] {
        if (handled)
            return;
        handled = true;
        commStatesDuringWait = window.commStates;
        claimedDuringWait = claimed();
        // A queued 2039 being handled: the container view stops the recording.
        project->SetProperty(TDocChannelProject::PropRunState, std::int32_t{2});
        EXPECT_EQ(project->GetRunState(), 3) << "applied only after the pause";
        release = true;
    };
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return reads.load() >= 3; }));

    set(TDocChannelProject::PropRunState, std::int32_t{3});
    EXPECT_TRUE(handled);
    EXPECT_EQ(commStatesDuringWait, std::vector<int>{8}) << "polling waits for the acknowledgement";
    EXPECT_TRUE(claimedDuringWait);
    EXPECT_EQ(project->GetRunState(), 2);
    EXPECT_FALSE(project->HasWorker());
    // The pause's 3, then the stop's 3.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 3}));
    EXPECT_FALSE(claimed());
    // The held pass finished its sample and no other followed.
    EXPECT_EQ(channel->GetValueCount(), 3u);
}

TEST_F(LoggerProjectRunControl, WhileTheWorkerExistsChannelsAndColumnsStayAndAreFittedAfterwards) {
    TDocDataLogger* channel = recordingChannel("100001");
    listDevice("100002", 2);
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 1; }));

    // While the worker exists, adding, deleting and removing channels are ignored and the new
    // column is not added yet.
    EXPECT_EQ(project->AddChannel("100002"), nullptr);
    project->DeleteChannel("100001");
    project->RemoveAllChannels();
    project->AddActionColumn();
    TSigAction enabled;
    enabled.SignalName = "FlowIst";
    enabled.Comparison = ">";
    enabled.Enabled = true;
    ASSERT_TRUE(channel->SetAction(0, enabled));
    // The fit is only noted while recording.
    project->FitActionColumns();
    EXPECT_EQ(project->GetChannelCount(), 1);
    EXPECT_EQ(project->GetSigActionColumn(), 1);
    EXPECT_EQ(channel->GetActionCount(), 1u);

    set(TDocChannelProject::PropRunState, std::int32_t{2});
    // At the stop the noted fit runs: the enabled action in column 1 keeps that column and one
    // more follows it, giving 2.
    EXPECT_EQ(project->GetSigActionColumn(), 2) << "the fit asked for during the recording";
    EXPECT_EQ(channel->GetActionCount(), 2u);
    EXPECT_NE(project->AddChannel("100002"), nullptr);
}

// ---------------------------------------------------------------- failures

using LoggerProjectFailures = ProjectFixture;

TEST_F(LoggerProjectFailures, AFailureInAPassIsReportedAndEndsTheRecordingLikeTheStopTime) {
    recordingChannel("100001");
    // The eighth clock read throws inside the worker; the failure is shown once and ends the run
    // as the stop time would.
    timing.throwAtCall = 8;
    project->SetWorkerTiming(timing.timing());
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
    ASSERT_TRUE(eventually([&] { return !screen.exceptionsWindows().empty(); }));
    ASSERT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(screen.exceptionsWindows()[0].message, "the clock failed");
    EXPECT_EQ(view.count(WM_DOC_FINISHED), 1);

    set(TDocChannelProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u) << "once, also after the worker ended";
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(claimed());
}

TEST_F(LoggerProjectFailures, AnUnwritableLogIsReportedOncePerChannelWhileSamplingGoesOn) {
    TDocDataLogger* a = recordingChannel("100001", 1);
    TDocDataLogger* b = recordingChannel("100002", 2);
    // A file stands where the log folder's parent should be, so every log write fails.
    const fs::path blocker = program.workFolder() / "not-a-folder";
    std::ofstream(blocker) << "x";
    project->SetLogFolder(blocker / "logs");
    set(TDocChannelProject::PropSampleRate, 0.0);
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return a->GetValueCount() >= 5 && b->GetValueCount() >= 5; }));
    set(TDocChannelProject::PropRunState, std::int32_t{2});
    // One exception window per channel for the whole run, although every sample's write failed.
    EXPECT_EQ(screen.exceptionsWindows().size(), 2u);
    EXPECT_EQ(a->GetValueCount(), b->GetValueCount());

    // A new recording reports again.
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    // The next start reports each channel once again, two windows more.
    ASSERT_TRUE(eventually([&] { return screen.exceptionsWindows().size() == 4u; }));
    set(TDocChannelProject::PropRunState, std::int32_t{2});
}

TEST_F(LoggerProjectFailures, DestroyingARecordingProjectStopsItsWorkerAndGivesTheInstrumentsBack) {
    TDocDataLogger* channel = recordingChannel("100001");
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 1; }));
    // Destroying the project while it records stops the worker, releases the claim and sets
    // polling back before returning.
    project.reset();
    EXPECT_FALSE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
}

// ---------------------------------------------------------------- threads

using LoggerProjectThreads = ProjectFixture;

TEST_F(LoggerProjectThreads, TheWorkerRecordsWhileTheUserInterfaceThreadPausesReadsAndHandsOver) {
    // The real clock and real sleeps, so the worker runs freely against the test thread.
    project->SetWorkerTiming({});
    TDocDataLogger* a = recordingChannel("100001", 1);
    TDocDataLogger* b = recordingChannel("100002", 2);
    ScriptedDevice* device =
        dynamic_cast<ScriptedDevice*>(CDeviceContainer::getInstance()->getDeviceByName("100001").get());
    a->AddView(&view);
    project->WriteAllLogHeaders();
    set(TDocChannelProject::PropSampleRate, 0.0);
    set(TDocChannelProject::PropRunState, std::int32_t{1});
    std::size_t held = 0;
    for (int round = 0; round < 30; ++round) {
        // Each round replaces the pending write to parameter 25, so only the last value, 29, must
        // reach the device.
        project->QueueDeviceWrite("100001", std::to_string(round), 25);
        // Reads the samples past the first held ones while the worker is still appending, which is
        // the race this test exercises.
        held += a->GetValuesAfter(held).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Rounds 9, 19 and 29 pause and resume; with the final stop this gives four 8 and 3 pairs.
        if (round % 10 == 9) {
            set(TDocChannelProject::PropRunState, std::int32_t{3});
            const std::size_t paused = a->GetValueCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(a->GetValueCount(), paused) << "no sample after the acknowledgement";
            set(TDocChannelProject::PropRunState, std::int32_t{1});
        }
    }
    ASSERT_TRUE(eventually([&] { return project->GetPendingWrite().serial.empty(); }));
    set(TDocChannelProject::PropRunState, std::int32_t{2});

    // The last set the device saw carries the last value queued.
    EXPECT_EQ(device->callsStartingWith("set 25").back(), "set 25 29");
    // Both channels are sampled in the same passes, so their counts match.
    EXPECT_EQ(a->GetValueCount(), b->GetValueCount());
    EXPECT_EQ(view.count(WM_DOC_NEW_VALUES), static_cast<int>(a->GetValueCount()));
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3, 8, 3, 8, 3}));
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

} // namespace

} // namespace logger_TDocDataLoggerProject_test
