// The mix project without a line: its properties and channel list, run control with the claim,
// polling and tabs, and its mixing worker on scripted instruments with a stepped clock: the start
// and stop times, pauses, failures that escape the worker and logs that cannot be written.

#include "mixer/TMixDocProject.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/DateTimes.h"
#include "logger/ChannelTestSupport.h"
#include "platform/Trace.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mixer_TMixDocProject_test {

namespace fs = std::filesystem;

namespace {

// The stepped clock starts here, and the timing cases give their start and stop times as seconds
// from this moment.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
constexpr double kOneHour = 1.0 / 24.0;
// One worker cycle, the 20 ms sleep counted by SteppedTiming; the timing checks bound the gaps
// between samples with it.
constexpr double kCycle = 0.020 * kOneSecond;
// Far below a millisecond: what adding up the stepped clock's steps may be off by.
constexpr double kSlack = 1e-6 * kOneSecond;

// The worker's clock (and the program's, which stamps the samples) moves only when something sleeps
// through it; every sleep is counted by its length (100 the start pause, 20 a cycle, 300 a paused
// one). A sleep takes a millisecond of real time, so the test's thread gets its turn.
class SteppedTiming {
public:
    // Returns the clock-read and sleep pair the worker runs on. Each read returns the current
    // stepped time, and the first read is kept for the timing checks. When throwAtCall is set, the
    // read with that number throws instead.
    TWorkerTiming timing() {
        return {[this] {
                    // Because of the short-circuit, calls_ counts reads only while throwAtCall is
                    // positive; with 0 nothing is counted and nothing throws.
                    if (throwAtCall > 0 && ++calls_ == throwAtCall)
                        throw std::runtime_error("the clock failed");
                    const TDateTime now = now_.load();
                    TDateTime expected = 0.0;
                    // The exchange succeeds only while firstRead_ still holds 0, so only the
                    // worker's first read is kept. now_ starts at kNoon, so that read is never 0.
                    firstRead_.compare_exchange_strong(expected, now);
                    return now;
                },
                [this](unsigned ms) {
                    {
                        // The worker thread writes the map while the test's thread reads it
                        // through sleeps(), so both sides take the mutex.
                        std::lock_guard lock(mutex_);
                        ++sleeps_[ms];
                    }
                    // The sleep's length in milliseconds becomes TDateTime units; for example, a
                    // 20 ms sleep adds 0.020 * kOneSecond, which is exactly kCycle.
                    now_ = now_.load() + ms * kOneSecond / 1000.0;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }};
    }
    // Counts the sleeps of exactly this length; a length that never occurred gives 0.
    int sleeps(unsigned ms) const {
        std::lock_guard lock(mutex_);
        const auto it = sleeps_.find(ms);
        return it == sleeps_.end() ? 0 : it->second;
    }
    TDateTime now() const { return now_.load(); }
    // Stays 0 until the worker reads its clock for the first time.
    TDateTime firstRead() const { return firstRead_.load(); }
    // The worker's clock throws at this call (counted from 1; 0: never).
    int throwAtCall = 0;

private:
    std::atomic<TDateTime> now_{kNoon};
    std::atomic<TDateTime> firstRead_{0.0};
    std::atomic<int> calls_{0};
    mutable std::mutex mutex_;
    // Maps a sleep length in milliseconds to how many times it occurred.
    std::map<unsigned, int> sleeps_;
};

using testsupport::eventually;

// The project's first view: on 2039 it notes how many samples the watched channel held then.
class FinishView : public RecordingView {
public:
    // The count is taken before the notification goes on to RecordingView. samplesAtFinish
    // therefore shows how many samples existed when the finish was delivered, which the timing
    // test compares with the final count.
    void Notify(TDocNotification notification) override {
        if (notification.message == WM_DOC_FINISHED && watched)
            samplesAtFinish.push_back(watched->GetValueCount());
        RecordingView::Notify(notification);
    }
    // With no watched channel, the finish is still recorded but no count is taken.
    TDocGasLogger* watched = nullptr;
    std::vector<std::size_t> samplesAtFinish;
};

class MixFixture : public ::testing::Test {
protected:
    // The program folder is entered and the owner registry cleared before the project exists, so
    // no claim is left from an earlier test. The program's clock is routed to the stepped time
    // before the project is built, and the worker timing is installed before any run starts.
    void SetUp() override {
        program.enter(window.settings);
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();
        // This hook calls timing.now() and not the worker's read lambda. Stamping samples
        // therefore neither sets firstRead nor counts toward throwAtCall.
        SetNowForTesting([this] { return timing.now(); });
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        project->AddView(&view);
        project->SetWorkerTiming(timing.timing());
    }

    // The project is destroyed first, while the device container, ID transformer and owner
    // registry it was built on still exist. The clock hook and the trace target are reset so no
    // later test inherits them.
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        SetNowForTesting({});
        platform::setTraceTarget("");
        program.leave();
    }

    // Lists a scripted instrument under serial and address, switched on and with two scripted
    // answers. When controller is false it stands for a non-controller, as the zeroing test's
    // meter does.
    ScriptedDevice* listDevice(const std::string& serial, int address = 1, bool controller = true) {
        auto device = std::make_unique<ScriptedDevice>(serial, address, 6);
        ScriptedDevice* raw = device.get();
        raw->controller = controller;
        raw->values = {{20, "1.5"}, {25, "0"}};
        raw->setDeviceIsOn(true); // as a search lists it
        // The container takes ownership. The returned raw pointer stays valid until
        // CDeviceContainer::deleteInstance in TearDown.
        CDeviceContainer::getInstance()->appendDevice(serial, address, 6, std::move(device));
        return raw;
    }

    // A listed controller's channel that records its flow; its view hears 2035 and the ticks.
    TDocGasLogger* mixingChannel(const std::string& serial, int address = 1) {
        listDevice(serial, address);
        // The device must already be listed, which listDevice just did; AddChannel refuses a
        // serial that already has a channel.
        TDocGasLogger* channel = project->AddChannel(serial);
        channel->AddNewSignal("FlowIst");
        return channel;
    }

    // ASSERT_TRUE in a helper returns only from the helper, so a rejected value fails the test
    // without stopping it.
    void set(int property, TPropertyValue value) { ASSERT_TRUE(project->SetProperty(property, value)); }

    // GetProperty returns the property's number on success, which is checked here. If the value
    // holds a type other than T, std::get throws and the test fails on the exception.
    template <class T> T get(int property) const {
        TPropertyValue value;
        EXPECT_EQ(project->GetProperty(property, value), property);
        return std::get<T>(value);
    }

    // True only while the Mix holder has the instruments.
    bool claimed() const { return CInstrumentOwners::Instance().IsClaimedBy(EInstrumentHolder::Mix); }
    // Empty if the tabs were never switched; otherwise the shown flag of the last switch.
    std::optional<bool> tabsShown() const {
        if (window.tabSwitches.empty())
            return std::nullopt;
        return window.tabSwitches.back().second;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    FinishView view;
    SteppedTiming timing;
    // Declared last, so it would also be destroyed before the fakes and the timing it uses;
    // TearDown resets it earlier still.
    std::unique_ptr<TMixDocProject> project;
};

// ---------------------------------------------------------------- document

using MixProjectDocument = MixFixture;

// Lookup is exact and case-sensitive: a wrong case or a near spelling gives -1. Each property
// keeps its own value type.
TEST_F(MixProjectDocument, TheTwelvePropertiesAreFoundByTheirExactNamesAndKeepTheirTypes) {
    const std::vector<std::string> names = {"TimeStart",   "TimeStop", "StartLogging", "StopLogging",
                                            "NeverEnding", "MaxXAxis", "SampleRate",   "ChannelCount",
                                            "RunState",    "MixMode",  "SollWertMix",  "SumOfAllFlows"};
    // The numbers follow the list order from 10; for example, "TimeStart" at i = 0 is 10 and
    // "SumOfAllFlows" at i = 11 is 21.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(project->FindProperty(names[i]), 10 + static_cast<int>(i)) << names[i];
    for (const char* other : {"runstate", "MixModus", "SollwertMix", "SigActionColumn"})
        EXPECT_EQ(project->FindProperty(other), -1) << other;

    set(TMixDocProject::PropSollWertMix, 5.1);
    // 5.1 is not exact in a float, so the value read back is 5.1f widened to double and not the
    // literal 5.1.
    EXPECT_EQ(get<double>(TMixDocProject::PropSollWertMix), static_cast<double>(5.1f)) << "kept as a float";
    set(TMixDocProject::PropMixMode, std::int32_t{1});
    EXPECT_EQ(project->GetMixMode(), 1);
    set(TMixDocProject::PropSumOfAllFlows, 12.5);
    EXPECT_EQ(project->GetSumOfAllFlows(), 12.5);
    // MixMode takes only an int32; a double is refused even when it is a whole number.
    EXPECT_FALSE(project->SetProperty(TMixDocProject::PropMixMode, 1.0)) << "a value of the wrong type";
    // ChannelCount is read-only: the write is refused and the count stays 0.
    EXPECT_FALSE(project->SetProperty(TMixDocProject::PropChannelCount, std::int32_t{4}));
    EXPECT_EQ(get<std::int32_t>(TMixDocProject::PropChannelCount), 0);
}

TEST_F(MixProjectDocument, OpenWithoutAFileGivesTheDefaultsOfANewProject) {
    EXPECT_EQ(project->GetPropertyText("FileName"), "noname");
    EXPECT_EQ(project->GetPropertyText("FileExt"), "mix");
    EXPECT_EQ(project->GetPropertyText("Description"), "Mischer Project");
    EXPECT_TRUE(get<bool>(TMixDocProject::PropNeverEnding));
    EXPECT_EQ(get<double>(TMixDocProject::PropSampleRate), 0.00000115741);
    EXPECT_EQ(get<double>(TMixDocProject::PropMaxXAxis), 0.000231481);
    EXPECT_EQ(get<double>(TMixDocProject::PropStartLogging), 0.0);
    EXPECT_EQ(get<double>(TMixDocProject::PropStopLogging), 0.0);
    EXPECT_EQ(get<std::int32_t>(TMixDocProject::PropRunState), -1);
    EXPECT_EQ(get<std::int32_t>(TMixDocProject::PropChannelCount), 0);
    EXPECT_EQ(project->GetChannel(0), nullptr);
}

// Four devices are listed and three get channels, so one is free. Deleting the middle channel
// frees a second device and moves the last channel from index 2 to 1.
TEST_F(MixProjectDocument, ChannelsAreNumberedInOrderAndRenumberedAfterADeletion) {
    for (int a = 1; a <= 4; ++a)
        listDevice("10000" + std::to_string(a), a);
    TDocGasLogger* a = project->AddChannel("100001");
    TDocGasLogger* b = project->AddChannel("100002");
    TDocGasLogger* c = project->AddChannel("100003");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetChannelIndex(), 0);
    EXPECT_EQ(b->GetChannelIndex(), 1);
    EXPECT_EQ(c->GetChannelIndex(), 2);
    EXPECT_EQ(get<std::int32_t>(TMixDocProject::PropChannelCount), 3);
    EXPECT_EQ(project->GetFreeDeviceCount(), 1);
    // A duplicate serial gives null and leaves the count at 3.
    EXPECT_EQ(project->AddChannel("100002"), nullptr) << "a serial number has one channel";
    EXPECT_EQ(project->GetChannelCount(), 3);
    EXPECT_EQ(project->GetChannel(-1), nullptr);
    EXPECT_EQ(project->GetChannel(3), nullptr);
    EXPECT_EQ(project->GetChannelBySerial("100003"), c);
    EXPECT_FALSE(project->HasChannel("100004"));

    project->DeleteChannel("100002");
    EXPECT_EQ(get<std::int32_t>(TMixDocProject::PropChannelCount), 2);
    EXPECT_EQ(project->GetChannel(0), a);
    EXPECT_EQ(project->GetChannel(1), c);
    EXPECT_EQ(a->GetChannelIndex(), 0);
    EXPECT_EQ(c->GetChannelIndex(), 1);
    // The log file name follows the new index: index 1 gives "Gas2.log".
    EXPECT_EQ(c->GetLogFileName(), "Gas2.log");
    EXPECT_EQ(project->GetFreeDeviceCount(), 2);
    // An unknown serial deletes nothing.
    project->DeleteChannel("100009");
    EXPECT_EQ(project->GetChannelCount(), 2);
}

// Seven devices are listed, and eight channels are added with a FlowSoll signal, one of them for
// the unlisted serial 100077. The zeroing must write only to reachable controllers, go on past a
// failure and report every set-point it could not zero.
TEST_F(MixProjectDocument, ZeroingWritesOnlyToControllersWithinReachAndNamesTheRestWithTheirSetpoints) {
    ScriptedDevice* controller = listDevice("100001", 1, true);
    ScriptedDevice* meter = listDevice("100002", 2, false);
    ScriptedDevice* failing = listDevice("100003", 3, true);
    ScriptedDevice* unconfirmed = listDevice("100005", 5, true);
    ScriptedDevice* off = listDevice("100006", 6, true);
    ScriptedDevice* silent = listDevice("100007", 7, true);
    ScriptedDevice* last = listDevice("100004", 4, true);
    // 100077 sits in the middle and 100004 comes last, so writes after both the unlisted serial
    // and the failing controller show that the loop continues.
    for (const char* serial : {"100001", "100002", "100077", "100003", "100005", "100006", "100007", "100004"}) {
        TDocGasLogger* channel = project->AddChannel(serial);
        channel->AddSignal(TGasMixSetup("0", "FlowSoll", "FlowSoll", 0, true, 10.0, 0));
    }
    // What the mix gave them before it stopped (10 % of the total); then 100007 fell silent and the
    // run switched its channel off, and 100006 was switched off.
    for (const auto& [serial, total] : std::vector<std::pair<std::string, float>>{
             {"100003", 25.0f}, {"100005", 40.0f}, {"100006", 60.0f}, {"100007", 70.0f}})
        project->GetChannelBySerial(serial)->Sample(total);
    // Calls made while sampling are cleared, so only the zeroing's calls are checked.
    for (ScriptedDevice* device : {failing, unconfirmed, off, silent})
        device->clearCalls();
    // Any call starting with "set" throws, so this controller's write fails with an exception.
    failing->hook = [](const std::string& call) {
        if (call.rfind("set", 0) == 0)
            throw std::runtime_error("no answer");
    };
    // The write goes out but reports no success.
    unconfirmed->writeResult = false;
    off->setDeviceIsOn(false);
    project->GetChannelBySerial("100007")->SetChannelState(TDocLoggerChannel::kModeFailed);

    const std::vector<TMixDocProject::TKeptSetpoint> kept = project->ZeroAllSetpoints();
    EXPECT_EQ(controller->callsStartingWith("set"), std::vector<std::string>{"set 25 0"});
    EXPECT_TRUE(meter->callsStartingWith("set").empty());
    EXPECT_EQ(unconfirmed->callsStartingWith("set"), std::vector<std::string>{"set 25 0"});
    // calls() and not only the set calls: not even a read may reach a device that is off.
    EXPECT_TRUE(off->calls().empty()) << "nothing talks to an instrument that is off";
    EXPECT_TRUE(silent->calls().empty()) << "nor to one whose channel the run switched off";
    EXPECT_EQ(last->callsStartingWith("set"), std::vector<std::string>{"set 25 0"})
        << "a failing channel is left out alone";
    using Kept = TMixDocProject::TKeptSetpoint;
    // The kept list follows channel order and carries the set-points derived from the samples
    // above.
    EXPECT_EQ(kept, (std::vector<Kept>{{"100003", 2.5f}, {"100005", 4.0f}}))
        << "the failed and the unconfirmed write keep their set-point; the meter has none";
    EXPECT_EQ(project->SetpointsOutOfReach(), (std::vector<Kept>{{"100077", std::nullopt}, {"100006", 6.0f}}))
        << "the unlisted and the one switched off; the failed channel's notice named its set-point";
}

// ---------------------------------------------------------------- run control

using MixProjectRunControl = MixFixture;

// In these tests, 1 runs, 2 stops and 3 pauses. Running twice must not claim twice or start a
// second worker. While a worker exists, the channel list cannot change; stopping removes the
// worker, releases the claim and shows the tabs again.
TEST_F(MixProjectRunControl, RunClaimsOnceStopsPollingHidesTheTabsAndStartsOneWorker) {
    TDocGasLogger* channel = mixingChannel("100001");
    set(TMixDocProject::PropRunState, std::int32_t{1});
    // Checked without waiting: the start pause has been counted by the time SetProperty returns.
    EXPECT_EQ(timing.sleeps(TMixDocProject::kStartPauseMs), 1);
    EXPECT_TRUE(project->HasWorker());
    set(TMixDocProject::PropRunState, std::int32_t{1});
    // Two samples give a second worker, had one been started, time to count a second start pause.
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 2; }));
    EXPECT_EQ(timing.sleeps(TMixDocProject::kStartPauseMs), 1) << "one worker";
    EXPECT_EQ(CInstrumentOwners::Instance().Holders(),
              std::vector<EInstrumentHolder>{EInstrumentHolder::Mix});
    EXPECT_EQ(window.commStates, std::vector<int>{8});
    EXPECT_EQ(tabsShown(), false);
    EXPECT_EQ(project->AddChannel("100002"), nullptr) << "the channel list stays while the worker exists";
    project->DeleteChannel("100001");
    EXPECT_EQ(project->GetChannelCount(), 1);

    set(TMixDocProject::PropRunState, std::int32_t{2});
    EXPECT_FALSE(project->HasWorker());
    EXPECT_FALSE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(tabsShown(), true);
    EXPECT_NE(project->AddChannel("100002"), nullptr);
}

// With a rate of 0 a pass runs in every cycle. The third read blocks the worker inside a pass, and
// the pause is set while it is blocked. The pause must let events run until the worker
// acknowledges, and only then release the claim, resume polling and show the tabs.
TEST_F(MixProjectRunControl, PauseGivesTheInstrumentsBackOnlyAfterTheWorkersAcknowledgement) {
    TDocGasLogger* channel = mixingChannel("100001");
    ScriptedDevice* device =
        dynamic_cast<ScriptedDevice*>(CDeviceContainer::getInstance()->getDeviceByName("100001").get());
    set(TMixDocProject::PropSampleRate, 0.0);
    // The third pass holds the worker until the test's thread has let events run once.
    std::atomic<bool> release{false};
    std::atomic<int> reads{0};
    // The count covers every "get" of the run; only the third blocks, spinning on the worker
    // thread until release is set.
    device->hook = [&](const std::string& call) {
        if (call.rfind("get", 0) == 0 && ++reads == 3)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::vector<int> commStatesDuringWait;
    bool claimedDuringWait = false;
    std::optional<bool> tabsDuringWait;
    bool handled = false;
    // Runs while the pause lets events run. The handled flag makes only the first call take the
    // snapshot and release the worker.
    screen.onProcessEvents = [&] {
        if (handled)
            return;
        handled = true;
        commStatesDuringWait = window.commStates;
        claimedDuringWait = claimed();
        tabsDuringWait = tabsShown();
        release = true;
    };
    set(TMixDocProject::PropRunState, std::int32_t{1});
    // Waits until the third read has started, so the pause arrives while a pass is under way.
    ASSERT_TRUE(eventually([&] { return reads.load() >= 3; }));

    set(TMixDocProject::PropRunState, std::int32_t{3});
    EXPECT_TRUE(handled);
    EXPECT_EQ(commStatesDuringWait, std::vector<int>{8}) << "polling waits for the acknowledgement";
    EXPECT_TRUE(claimedDuringWait);
    EXPECT_EQ(tabsDuringWait, false);
    // Two finished passes plus the one held by the hook and completed after release.
    EXPECT_EQ(channel->GetValueCount(), 3u) << "the pass under way ended";
    EXPECT_FALSE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(tabsShown(), true);

    set(TMixDocProject::PropRunState, std::int32_t{1});
    EXPECT_TRUE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8}));
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() > 3; }));
    EXPECT_EQ(timing.sleeps(TMixDocProject::kStartPauseMs), 1) << "the same worker, no second pause";
    set(TMixDocProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3}));
}

// A stop set from inside the pause's event loop must not take effect during the wait. It is held
// back and applied once the pause is complete.
TEST_F(MixProjectRunControl, AStopArrivingWhileThePauseWaitsIsAppliedAfterIt) {
    mixingChannel("100001");
    ScriptedDevice* device =
        dynamic_cast<ScriptedDevice*>(CDeviceContainer::getInstance()->getDeviceByName("100001").get());
    set(TMixDocProject::PropSampleRate, 0.0);
    // The second pass holds the worker until the test's thread has let events run once.
    std::atomic<bool> release{false};
    std::atomic<int> reads{0};
    // Here the second read holds the worker, so the pause arrives during the second pass.
    device->hook = [&](const std::string& call) {
        if (call.rfind("get", 0) == 0 && ++reads == 2)
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    bool handled = false;
    screen.onProcessEvents = [&] {
        if (handled)
            return;
        handled = true;
        // A queued 2039 being handled: the container view stops the mix.
        project->SetProperty(TMixDocProject::PropRunState, std::int32_t{2});
        EXPECT_EQ(project->GetRunState(), 3) << "applied only after the pause";
        release = true;
    };
    set(TMixDocProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return reads.load() >= 2; }));
    set(TMixDocProject::PropRunState, std::int32_t{3});
    EXPECT_TRUE(handled);
    EXPECT_EQ(project->GetRunState(), 2);
    EXPECT_FALSE(project->HasWorker());
    EXPECT_FALSE(claimed());
    // Both the completed pause and the stop applied after it add a 3.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 3}));
}

// A stop from the initial state -1 also resumes polling and shows the tabs. Setting the state
// already in force changes nothing.
TEST_F(MixProjectRunControl, StopWithoutAWorkerStillResumesPollingAndShowsTheTabs) {
    set(TMixDocProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(window.commStates, std::vector<int>{3});
    EXPECT_EQ(tabsShown(), true);
    EXPECT_FALSE(claimed());
    set(TMixDocProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(window.commStates, std::vector<int>{3}) << "the same state again does nothing";
}

// The first clock read throws before any cycle. The failure is shown once and ends the run with
// one finish and no tick, and the later stop neither reports nor finishes again.
TEST_F(MixProjectRunControl, AFailureOutsideTheCyclesIsReportedAndEndsTheMixLikeTheStopTime) {
    mixingChannel("100001");
    timing.throwAtCall = 1;
    project->SetWorkerTiming(timing.timing());
    set(TMixDocProject::PropRunState, std::int32_t{1});
    // The worker reports on its own thread, so both results are awaited.
    ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
    ASSERT_TRUE(eventually([&] { return screen.exceptionsWindows().size() == 1u; }));
    EXPECT_EQ(screen.exceptionsWindows()[0].message, "the clock failed");
    EXPECT_EQ(view.count(WM_DOC_TICK), 0);

    set(TMixDocProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(view.count(WM_DOC_FINISHED), 1);
    EXPECT_EQ(screen.exceptionsWindows().size(), 1u);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(claimed());
}

// Destroying the project while it mixes must still release the claim, resume polling and show the
// tabs.
TEST_F(MixProjectRunControl, DestroyingAMixingProjectJoinsItsWorkerAndGivesTheInstrumentsBack) {
    TDocGasLogger* channel = mixingChannel("100001");
    set(TMixDocProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 1; }));
    project.reset();
    EXPECT_FALSE(claimed());
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(tabsShown(), true);
}

// A directory created at each log file's path keeps the file from being written. Each channel is
// reported once per run, and passes continue for both channels.
TEST_F(MixProjectRunControl, AnUnwritableLogIsReportedOncePerChannelAndRunWhileMixingGoesOn) {
    TDocGasLogger* a = mixingChannel("100001", 1);
    TDocGasLogger* b = mixingChannel("100002", 2);
    fs::create_directories(a->GetLogFilePath());
    fs::create_directories(b->GetLogFilePath());
    set(TMixDocProject::PropSampleRate, 0.0);
    set(TMixDocProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return a->GetValueCount() >= 5 && b->GetValueCount() >= 5; }));
    set(TMixDocProject::PropRunState, std::int32_t{2});
    EXPECT_EQ(screen.exceptionsWindows().size(), 2u);
    // Equal counts show that both channels were sampled in the same passes despite the failing
    // writes.
    EXPECT_EQ(a->GetValueCount(), b->GetValueCount());

    set(TMixDocProject::PropRunState, std::int32_t{1});
    // The second run adds one report per channel: 2 + 2 = 4.
    ASSERT_TRUE(eventually([&] { return screen.exceptionsWindows().size() == 4u; }))
        << "a new run reports again";
    set(TMixDocProject::PropRunState, std::int32_t{2});
}

// ---------------------------------------------------------------- timing

struct TimingCase {
    const char* name;
    bool neverEnding;
    double start; // seconds from the test's noon; NAN: not set (0)
    double stop;  // the same
    double rateS; // seconds between passes
    bool endsByItself;
};

// Each TimingCase below runs in a fresh fixture.
class MixTiming : public MixFixture, public ::testing::WithParamInterface<TimingCase> {};

// Runs one TimingCase on the stepped clock with the trace captured. It then checks the recorded
// start and stop times, the sample spacing, the order of ticks and new-value messages, the traced
// waiting cycles and the finish.
TEST_P(MixTiming, PassesFollowTheStartTheRateAndTheStopTime) {
    const TimingCase& c = GetParam();
    const fs::path trace = program.workFolder() / "trace.txt";
    platform::setTraceTarget(trace.string());
    TDocGasLogger* channel = mixingChannel("100001");
    RecordingView channelView;
    channel->AddView(&channelView);
    view.watched = channel;
    // Converts seconds from kNoon into TDateTime; NAN gives 0, the unset value.
    const auto at = [](double seconds) { return std::isnan(seconds) ? 0.0 : kNoon + seconds * kOneSecond; };
    const double rate = c.rateS * kOneSecond;
    set(TMixDocProject::PropNeverEnding, c.neverEnding);
    set(TMixDocProject::PropStartLogging, at(c.start));
    set(TMixDocProject::PropStopLogging, at(c.stop));
    set(TMixDocProject::PropSampleRate, rate);

    set(TMixDocProject::PropRunState, std::int32_t{1});
    if (c.endsByItself) {
        ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
        // Real time for the worker to show any pass or finish it would wrongly add after the
        // finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } else {
        ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 5; }));
    }
    set(TMixDocProject::PropRunState, std::int32_t{2});
    platform::setTraceTarget("");

    const TDateTime timeStart = get<double>(TMixDocProject::PropTimeStart);
    const TDateTime timeStop = get<double>(TMixDocProject::PropTimeStop);
    // A never-ending run, or one without a start time, begins at the worker's first clock read;
    // otherwise TimeStart is the given start.
    const bool startsAtOnce = c.neverEnding || std::isnan(c.start);
    EXPECT_EQ(timeStart, startsAtOnce ? timing.firstRead() : at(c.start));
    // Without a stop time, TimeStop is TimeStart plus 10000.0.
    EXPECT_EQ(timeStop, std::isnan(c.stop) ? timeStart + 10000.0 : at(c.stop));

    const TDataLogValues samples = channel->GetValues();
    ASSERT_FALSE(samples.empty());
    // The cycles run every 20 ms from the first clock read; the first at or past the start ends the
    // wait, and the first pass comes one rate after that cycle.
    const double cyclesToStart = (timeStart - timing.firstRead()) / kCycle;
    // For example, a start 50 ms after the first read gives cyclesToStart = 2.5 and 3 waiting
    // cycles, so the wait ends 60 ms after that read. A start in the past gives a negative value
    // and 0 waiting cycles.
    const int waitingCycles = cyclesToStart > 0 ? static_cast<int>(std::ceil(cyclesToStart)) : 0;
    const TDateTime waitEnded = timing.firstRead() + waitingCycles * kCycle;
    // With rate 0.09 s, the first sample lies at least 90 ms after both TimeStart and the wait's
    // end, and less than 110 ms after the wait's end, within kSlack.
    EXPECT_GE(samples[0].GetX() - timeStart, rate - kSlack);
    EXPECT_GE(samples[0].GetX() - waitEnded, rate - kSlack);
    EXPECT_LT(samples[0].GetX() - waitEnded, rate + kCycle + kSlack);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // At most one pass runs per cycle, so even at rate 0 the gaps are at least 20 ms. With
        // rate 0.09 s they fall in [90, 110) ms.
        EXPECT_GE(samples[i].GetX() - samples[i - 1].GetX(), std::max(rate, kCycle) - kSlack) << i;
        EXPECT_LT(samples[i].GetX() - samples[i - 1].GetX(), rate + kCycle + kSlack) << i;
    }

    // The channel's view hears every cycle's tick, a pass's 2035 before its cycle's tick.
    std::vector<int> heard;
    for (int message : channelView.messages())
        if (message == WM_DOC_TICK || message == WM_DOC_NEW_VALUES)
            heard.push_back(message);
    // Counts the ticks before the first WM_DOC_NEW_VALUES, which are the cycles spent before the
    // first pass.
    int ticksBeforeFirstPass = 0;
    while (ticksBeforeFirstPass < static_cast<int>(heard.size()) &&
           heard[ticksBeforeFirstPass] == WM_DOC_TICK)
        ++ticksBeforeFirstPass;
    // One tick per 20 ms cycle sleep, and one WM_DOC_NEW_VALUES per sample.
    EXPECT_EQ(channelView.count(WM_DOC_TICK), timing.sleeps(TMixDocProject::kCycleMs));
    EXPECT_EQ(channelView.count(WM_DOC_NEW_VALUES), static_cast<int>(samples.size()));
    // At rate 0, from the second message on, each WM_DOC_NEW_VALUES is followed by its cycle's
    // tick.
    if (c.rateS == 0.0) {
        for (std::size_t i = 1; i < heard.size(); ++i)
            EXPECT_EQ(heard[i], i % 2 == 1 ? WM_DOC_NEW_VALUES : WM_DOC_TICK) << "a pass in every cycle";
    }
    // Every waiting cycle is traced; the cycle that reaches the start ends the wait and is traced too.
    std::ifstream in(trace);
    int waits = 0;
    for (std::string line; std::getline(in, line);)
        waits += line.find("WAITFORSTARTTIME") != std::string::npos;
    // For example, a start already past gives 0 waiting cycles and exactly one traced line, from
    // the cycle that ends the wait.
    EXPECT_EQ(waits, waitingCycles + 1);
    // Each traced cycle ticks before the first pass can come.
    EXPECT_GE(ticksBeforeFirstPass, waits);

    if (c.endsByItself) {
        EXPECT_EQ(view.count(WM_DOC_FINISHED), 1);
        // The finish follows the last pass, and no pass comes after it.
        EXPECT_EQ(view.samplesAtFinish, std::vector<std::size_t>{samples.size()}) << "2039 after the pass";
        // The pass that reaches the stop time is the last; the one before it still lies before the
        // stop.
        EXPECT_GE(samples.back().GetX(), timeStop);
        if (samples.size() > 1) {
            EXPECT_LT(samples[samples.size() - 2].GetX(), timeStop);
        }
    } else {
        EXPECT_EQ(view.count(WM_DOC_FINISHED), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MixTiming,
    ::testing::Values(TimingCase{"NeverEndingWithAStopTime", true, 3600.0, 0.95, 0.09, true},
                      TimingCase{"NoStartNoStop", false, NAN, NAN, 0.09, false},
                      TimingCase{"AFutureStart", false, 1.005, NAN, 0.09, false},
                      TimingCase{"RateZero", true, NAN, NAN, 0.0, false},
                      TimingCase{"StopBeforeStart", false, -3600.0, -7200.0, 0.09, true}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

using MixProjectPause = MixFixture;

// Rate 0.09 s; the pause is set after two samples. Three paused sleeps advance the stepped clock
// by 900 ms, more than a rate, so a pass is due in the first cycle after resuming.
TEST_F(MixProjectPause, APauseMixesAndTicksNothingAndTheFirstCycleAfterItMixesWhenAPassIsDue) {
    TDocGasLogger* channel = mixingChannel("100001");
    RecordingView channelView;
    channel->AddView(&channelView);
    set(TMixDocProject::PropSampleRate, 0.09 * kOneSecond);
    set(TMixDocProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 2; }));

    set(TMixDocProject::PropRunState, std::int32_t{3});
    const std::size_t samples = channel->GetValueCount();
    // The paused sleeps counted so far are the baseline, since the worker may already have slept
    // paused before this read.
    const int paused = timing.sleeps(TMixDocProject::kPausedCycleMs);
    channelView.clear();
    ASSERT_TRUE(eventually([&] { return timing.sleeps(TMixDocProject::kPausedCycleMs) >= paused + 3; }));
    EXPECT_EQ(channelView.count(WM_DOC_TICK) + channelView.count(WM_DOC_NEW_VALUES), 0)
        << "no pass and no tick while paused";
    // No pass ran during the pause, so the count is unchanged.
    EXPECT_EQ(channel->GetValueCount(), samples);

    set(TMixDocProject::PropRunState, std::int32_t{1});
    ASSERT_TRUE(eventually([&] { return channelView.count(WM_DOC_NEW_VALUES) >= 1; }));
    std::vector<int> heard;
    for (int message : channelView.messages())
        if (message == WM_DOC_TICK || message == WM_DOC_NEW_VALUES)
            heard.push_back(message);
    ASSERT_FALSE(heard.empty());
    // The first message after resuming is a pass and not a tick.
    EXPECT_EQ(heard.front(), WM_DOC_NEW_VALUES) << "mixed in the first cycle after the pause";
    set(TMixDocProject::PropRunState, std::int32_t{2});
}

} // namespace

} // namespace mixer_TMixDocProject_test
