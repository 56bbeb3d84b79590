// A data-logger project recording two simulated generation-6 instruments on one pty at 0.1 s: which
// requests each sample makes and in which order (the simulator's request log), the log files and the
// views' messages, pause and resume against polling, the stop time, a stop while every reply is
// slow, and the set-points handed over by the main window. Runs under the tsan preset as well.

#include "logger/TDocDataLoggerProject.h"

#include "ChannelTestSupport.h"
#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/TDocDataLogger.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CSetpointEntry.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace logger_TDocDataLoggerProject_itest {

namespace {

using Clock = std::chrono::steady_clock;

// Drives a real TDocDataLoggerProject against a simulated Modbus bus. SetUp builds simulated
// instruments at addresses 1 and 2 with serials 100000 plus the address, registers a Dravo6 driver
// for each under that serial, and adds one channel per serial with the signals Temperatur and
// FlowIst, all before any test starts the worker. Each test switches the run state through the
// RunState property, waits with eventually() on counts the worker raises, then stops and checks
// the bus's request log. requests() names each logged request by its register, and samples() cuts
// the named log into per-sample groups. OrderWindow and the counted sleeps let a test see from the
// main thread in what order polling, the claim and the tabs changed.
const std::vector<std::string> kSerials = {"100001", "100002"};
// One sample's reads: channel 1's signals in name order, then channel 2's.
const std::vector<std::string> kSampleReads = {"1 read FlowIst", "1 read Temperatur", "2 read FlowIst",
                                               "2 read Temperatur"};
// The hand-over of FlowSoll to the first instrument, in the form requests() gives it.
const std::string kSetpointWrite = "1 write FlowSoll";

using testsupport::eventually;

// The main window, noting at each switch of polling or of a tab whether the claim still stood and
// which communication state was set last.
class OrderWindow : public FakeMainWindowServices {
public:
    // Records, before passing the call on, whether any holder still claimed the instruments when
    // polling was switched.
    int SetCommState(int state) override {
        claimedAtCommState.push_back(CInstrumentOwners::Instance().IsClaimed());
        return FakeMainWindowServices::SetCommState(state);
    }
    void SetTabSheetVisible(int sheet, bool visible) override {
        // commState is the state the base class stored last, so this records which communication
        // state was in force when the tabs changed.
        commStateAtTabs.push_back(commState);
        FakeMainWindowServices::SetTabSheetVisible(sheet, visible);
    }
    std::vector<bool> claimedAtCommState;
    std::vector<int> commStateAtTabs;
};

class SetpointField : public ISetpointField {
public:
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
    void focusAndSelectAll() override {}
    void markUnconfirmed(bool) override {}
    std::string value;
};

class LoggerRecording : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // Driver waits return at once, so exchanges with the simulator are not slowed by them.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        // The owner registry is one shared instance; clearing it here and in TearDown keeps one
        // test's claim from reaching the next.
        CInstrumentOwners::Instance().Clear();

        sim::BusDescription description;
        for (int a = 1; a <= 2; ++a) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(a);
            config.serial = static_cast<std::uint32_t>(100000 + a);
            description.instruments.push_back(config);
        }
        // With no noise the simulated plant gives steady values.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, simClock);
        // start() opens the pty whose path the drivers below connect to; lastError explains a
        // failure.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        for (int a = 1; a <= 2; ++a) {
            auto device = std::make_unique<CDeviceDravo6>(a, CInterfaceSettings(bus.path()), false);
            // What the bus search would have read: the set-point entry names the device by it.
            device->setSerialNumber(kSerials[a - 1], false);
            drivers.push_back(device.get());
            ASSERT_TRUE(
                CDeviceContainer::getInstance()->appendDevice(kSerials[a - 1], a, 6, std::move(device)));
        }

        project = std::make_unique<TDocDataLoggerProject>();
        // An empty name gives a new, unnamed project; the attached view then receives the
        // project's messages, such as ticks and the finish.
        project->Open("");
        project->AddView(&view);
        for (std::size_t i = 0; i < kSerials.size(); ++i) {
            TDocDataLogger* channel = project->AddChannel(kSerials[i]);
            channel->AddNewSignal("Temperatur");
            channel->AddNewSignal("FlowIst");
            channel->AddView(&channelViews[i]);
            channels.push_back(channel);
        }
        // Real sleeps, each counted by its length (100 the start pause, 20 a pass, 300 a paused pass).
        project->SetWorkerTiming({{}, [this](unsigned ms) {
                                      {
                                          // The worker thread calls this while the test thread
                                          // reads the counts through sleepsOf, so both sides take
                                          // sleepsMutex.
                                          std::lock_guard lock(sleepsMutex);
                                          ++sleeps[ms];
                                      }
                                      // The sleep is real, so passes take real time, unlike the
                                      // unit tests' stepped clock.
                                      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                                  }});
        // The headers are written once here, which is why fileLines expects one line more than
        // there are samples.
        project->ClearAllValues();
        project->WriteAllLogHeaders();
        // The set-up's own requests are cleared so that samples() sees only what the recording
        // sends.
        bus.clearRequestLog();
        screen.clear();
    }

    void TearDown() override {
        // The project goes first, so its worker stops and releases the instruments while the
        // devices, the owner registry and the bus still exist.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // The tests use 1 to record or resume, 3 to pause and 2 to stop.
    void setRunState(std::int32_t state) { project->SetProperty(TDocChannelProject::PropRunState, state); }

    int sleepsOf(unsigned ms) {
        std::lock_guard lock(sleepsMutex);
        // operator[] adds a zero entry for a length that was never slept, so such a length reads
        // 0.
        return sleeps[ms];
    }

    // The request log as "<slave> read|write <parameter>".
    std::vector<std::string> requests() const {
        // Register addresses are looked up on the first driver and used to name requests to either
        // slave.
        const std::map<int, std::string> names = {{FlowIst, "FlowIst"},
                                                  {Temperatur, "Temperatur"},
                                                  {FlowSoll, "FlowSoll"},
                                                  {FlowRange, "FlowRange"}};
        std::vector<std::string> result;
        for (const sim::ModbusRequest& request : bus.requestLog()) {
            // A start register that none of the four names matches keeps its number in the text.
            std::string name = "register " + std::to_string(request.start);
            for (const auto& [id, text] : names)
                if (drivers[0]->getRegisterAddress(id) == request.start)
                    name = text;
            // In Modbus, function 16 is a multiple-register write and 3 a holding-register read;
            // anything else is named "other", which samples() then rejects.
            const char* kind = request.function == 16  ? " write "
                               : request.function == 3 ? " read "
                                                       : " other ";
            result.push_back(std::to_string(request.slave) + kind + name);
        }
        return result;
    }

    // Cuts the requests into samples, each the writes before it and the four reads; fails the test
    // when the log holds anything else (a read of the set-point entry's own is left out).
    std::vector<std::vector<std::string>> samples(const std::vector<std::string>& log) const {
        std::vector<std::vector<std::string>> result;
        std::vector<std::string> writes;
        std::size_t read = 0;
        for (const std::string& request : log) {
            // The set-point entry's own FlowRange read on slave 1 is skipped wherever it falls in
            // the log.
            if (request == "1 read FlowRange")
                continue;
            // Writes are accepted only between samples; a write after a sample's first read
            // reaches the comparison below and fails it.
            if (read == 0 && request.find(" write ") != std::string::npos) {
                writes.push_back(request);
                continue;
            }
            // For example, after "1 read FlowIst" the next request must be "1 read Temperatur";
            // anything else ends the cut and returns the samples completed so far.
            if (request != kSampleReads[read]) {
                ADD_FAILURE() << "request " << request << " where " << kSampleReads[read] << " belongs";
                return result;
            }
            // The fourth read closes a sample, and the writes seen since the previous sample go
            // with it.
            if (++read == kSampleReads.size()) {
                result.push_back(writes);
                writes.clear();
                read = 0;
            }
        }
        // A log that ends in the middle of a sample, for example after two reads, fails here
        // instead of being counted as a sample.
        EXPECT_TRUE(writes.empty() && read == 0) << "a sample cut short";
        return result;
    }

    std::size_t fileLines(const TDocDataLogger* channel) const {
        // Counts getline results, so a last line without a newline still counts as a line.
        std::ifstream in(channel->GetLogFilePath(), std::ios::binary);
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);)
            ++n;
        return n;
    }

    FakeScreenServices screen;
    OrderWindow window;
    BuiltProgramFolder program;
    // The stepped clock is given only to the simulated instruments; the logger's worker uses the
    // real-time sleeps set in SetUp.
    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<CDeviceDravo6*> drivers;
    RecordingView view;
    RecordingView channelViews[2];
    std::vector<TDocDataLogger*> channels;
    std::mutex sleepsMutex;
    // How many times each sleep length was asked for, keyed by milliseconds; the worker writes it
    // under sleepsMutex.
    std::map<unsigned, int> sleeps;
    // Declared last, so even without TearDown it would be destroyed before the bus and the drivers
    // it uses.
    std::unique_ptr<TDocDataLoggerProject> project;
};

TEST_F(LoggerRecording, EachSampleReadsChannelOneThenTwoAndEachLogGetsItsLine) {
    setRunState(1);
    // A second 1 is already the current state: it starts no second worker and no second polling
    // switch, as the single 8 and the one start pause below show.
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 5; }));
    // 8 is the communication state set while recording, and 3 the one set again at the stop.
    EXPECT_EQ(window.commStates, std::vector<int>{8});
    EXPECT_EQ(CInstrumentOwners::Instance().Holders(),
              std::vector<EInstrumentHolder>{EInstrumentHolder::DataLogger});
    // The stop returns after the worker has ended, so the counts read below no longer move.
    setRunState(2);

    const std::size_t n = channels[0]->GetValueCount();
    const std::vector<std::vector<std::string>> taken = samples(requests());
    // Each sample makes exactly the four reads and no write, so the number of cut samples equals
    // the number of stored samples.
    EXPECT_EQ(taken.size(), n);
    for (const auto& writes : taken)
        EXPECT_TRUE(writes.empty());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(channels[i]->GetValueCount(), n);
        EXPECT_EQ(fileLines(channels[i]), n + 1) << "the header and one line per sample";
        EXPECT_EQ(channelViews[i].count(WM_DOC_NEW_VALUES), static_cast<int>(n));
    }
    EXPECT_EQ(view.count(WM_DOC_TICK), sleepsOf(TDocDataLoggerProject::kPassMs)) << "one 2036 per pass";
    EXPECT_EQ(sleepsOf(TDocDataLoggerProject::kStartPauseMs), 1) << "one worker";
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

TEST_F(LoggerRecording, APauseSilencesTheLineUntilResumedAndTheFirstPassAfterItSamples) {
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 2; }));
    // The pause returns only after the claim is released and polling is back, so the checks right
    // after it need no waiting.
    setRunState(3);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_EQ(window.claimedAtCommState.back(), false) << "the claim went before polling came back";
    const std::size_t before = channels[0]->GetValueCount();
    const int ticks = view.count(WM_DOC_TICK);
    // Cleared so that the paused stretch is judged from an empty log and from fresh channel
    // messages.
    bus.clearRequestLog();
    channelViews[0].clear();

    // Five paused passes of the worker, however long a busy machine makes them.
    const int pausedPasses = sleepsOf(TDocDataLoggerProject::kPausedPassMs);
    // The wait counts paused sleeps rather than time: each 300 ms sleep counted is one paused
    // pass.
    ASSERT_TRUE(eventually([&] { return sleepsOf(TDocDataLoggerProject::kPausedPassMs) >= pausedPasses + 5; }));
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(view.count(WM_DOC_TICK), ticks);

    const int pausedAtResume = sleepsOf(TDocDataLoggerProject::kPausedPassMs);
    setRunState(1);
    // The resume claims the instruments again before it returns.
    EXPECT_TRUE(CInstrumentOwners::Instance().IsClaimed());
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() > before; }));
    // The paused pass under way ends, and the first pass after it samples: the channel's first message
    // comes before the project's first tick (each pass ticks once).
    ASSERT_FALSE(channelViews[0].messages().empty());
    EXPECT_EQ(channelViews[0].messages().front(), WM_DOC_NEW_VALUES) << "sampled before the first tick";
    // Only the paused pass already under way when the resume came may still be counted.
    EXPECT_LE(sleepsOf(TDocDataLoggerProject::kPausedPassMs), pausedAtResume + 1) << "no paused pass after it";
    EXPECT_EQ(sleepsOf(TDocDataLoggerProject::kStartPauseMs), 1) << "the same worker, no second pause";
    setRunState(2);
    // Each pause and each stop set 3, and each start and each resume set 8.
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 8, 3}));
}

TEST_F(LoggerRecording, AtTheStopTimeItEndsAndAPauseBeforeTheAnswerReturnsToo) {
    // With NeverEnding off, a stop time half a second ahead ends the run by itself, and the view
    // learns of it through WM_DOC_FINISHED.
    project->SetProperty(TDocChannelProject::PropNeverEnding, false);
    project->SetProperty(TDocChannelProject::PropStopLogging, Now() + 0.5 * kOneSecond);
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
    EXPECT_GE(channels[0]->GetValueCount(), 1u);

    // The user pauses before the container view has handled 2039, which then stops.
    setRunState(3);
    // The run has already finished but the state is still 1: the pause sets 3, and the stop adds a
    // second 3 without a second finish.
    setRunState(2);
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3, 3}));
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_TRUE(window.tabSwitches.back().second);
    EXPECT_EQ(view.count(WM_DOC_FINISHED), 1);
    // Every request made belongs to a whole sample.
    EXPECT_EQ(samples(requests()).size(), channels[0]->GetValueCount());
}

TEST_F(LoggerRecording, AStopWhileEveryReplyIsSlowReturnsWithinAPassAndNothingFollows) {
    // The default timing uses the real clock and real sleeps, so the delays injected below cost
    // real time.
    project->SetWorkerTiming({});
    for (std::uint8_t a : {1, 2})
        bus.injectFault(a, sim::Fault::delay(300, 0));
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[0]->GetValueCount() >= 1 && !bus.requestLog().empty(); }));
    // Somewhere inside the second sample.
    ASSERT_TRUE(eventually([&] { return bus.requestLog().size() % 4 == 2; }));

    // A pass here is four exchanges of about 330 ms each: the stop ends the pass under way and starts
    // no other. The time is a bound far above that, for a stop that never returns on its own.
    const std::size_t requestsAtStopRequest = bus.requestLog().size();
    const auto stopping = Clock::now();
    setRunState(2);
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(30));
    EXPECT_FALSE(project->HasWorker());
    const std::size_t requestsAtStop = bus.requestLog().size();
    // The bound allows the rest of the pass that is under way, but not a further sample's reads.
    EXPECT_LE(requestsAtStop, requestsAtStopRequest + 4) << "at most the rest of the pass";
    // Nothing follows: a read of our own, framed after anything written before it, is the last request.
    (void)drivers[0]->getValueAsString(FlowRange, true);
    // The read just made shows up as exactly one more request, so the worker sent nothing after
    // the stop returned.
    ASSERT_EQ(bus.requestLog().size(), requestsAtStop + 1);
    EXPECT_EQ(bus.requestLog().back().start, drivers[0]->getRegisterAddress(FlowRange));

    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    // The claim is released before polling is switched back on, as OrderWindow recorded at the 3.
    EXPECT_EQ(window.claimedAtCommState, (std::vector<bool>{true, false})) << "released, then polling";
    ASSERT_FALSE(window.commStateAtTabs.empty());
    // The tabs changed only after polling was back.
    EXPECT_EQ(window.commStateAtTabs.back(), 3) << "the tabs come back last";
    EXPECT_TRUE(window.tabSwitches.back().second);
}

// ---------------------------------------------------------------- hand-over

TEST_F(LoggerRecording, AHandedOverSetpointIsWrittenBeforeTheNextSamplesReads) {
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 1; }));
    // Queued from the test thread; the worker sends it before a later sample's reads and then
    // clears the pending serial.
    project->QueueDeviceWrite(kSerials[0], "40", FlowSoll);
    ASSERT_TRUE(eventually([&] { return project->GetPendingWrite().serial.empty(); }));
    // One more than now, so the wait below ends at least two samples later, after the write has
    // certainly been taken.
    const std::size_t afterWrite = channels[1]->GetValueCount() + 1;
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() > afterWrite; }));
    setRunState(2);

    int writes = 0;
    for (const auto& before : samples(requests()))
        for (const std::string& write : before)
            writes += write == kSetpointWrite;
    EXPECT_EQ(writes, 1);
    // Read back from the simulator and converted to a number, so the textual form of the value
    // does not matter.
    EXPECT_EQ(TextToDoubleSilent(drivers[0]->getValueAsString(FlowSoll, true)), 40.0);
}

TEST_F(LoggerRecording, TheSetpointEntryHandsItsValueToTheRecordingAndWritesNothingItself) {
    // A device list of the kind a bus search gives, naming both recording instruments by serial,
    // with the first one selected.
    FakeShellDeviceList devices;
    for (int a = 1; a <= 2; ++a)
        devices.list.push_back(
            {kSerials[a - 1], a, 6, true, CDeviceContainer::getInstance()->getDeviceByName(kSerials[a - 1])});
    devices.selected = kSerials[0];
    // On, as a search lists it: the entry sends an instrument that is off nothing, not even through
    // the recording.
    devices.list[0].device->setDeviceIsOn(true);
    SetpointField field;
    CSetpointEntry entry(window, devices, CInstrumentOwners::Instance(), field);
    // With HandOver set, the entry passes the value to the project instead of writing it itself.
    entry.HandOver = project.get();

    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 1; }));
    entry.WriteSetpoint("40");
    // The hand-over leaves the recording running.
    EXPECT_EQ(project->GetRunState(), 1);
    ASSERT_TRUE(eventually([&] { return project->GetPendingWrite().serial.empty(); }));
    setRunState(2);

    int writes = 0;
    for (const auto& before : samples(requests()))
        writes += static_cast<int>(before.size());
    EXPECT_EQ(writes, 1) << "one write, made by the recording before a sample";
    EXPECT_EQ(TextToDoubleSilent(drivers[0]->getValueAsString(FlowSoll, true)), 40.0);
}

TEST_F(LoggerRecording, OnlyTheLatestOfTwoWritesIsSentAndAnotherParameterNever) {
    // Two writes to the same parameter before the start: the second replaces the first, so only 40
    // goes out.
    project->QueueDeviceWrite(kSerials[0], "30", FlowSoll);
    project->QueueDeviceWrite(kSerials[0], "40", FlowSoll);
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return project->GetPendingWrite().serial.empty(); }));
    // A write to another parameter queued after the set-point has gone is never sent; it stays
    // pending, as the checks at the end show.
    project->QueueDeviceWrite(kSerials[0], "5", FlowRange);
    const std::size_t queued = channels[1]->GetValueCount();
    // Three more samples give it ample chance to have been sent if it ever would be.
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= queued + 3; }));
    setRunState(2);

    const auto taken = samples(requests());
    ASSERT_FALSE(taken.empty());
    // The write comes before the first sample's reads.
    EXPECT_EQ(taken[0], std::vector<std::string>{kSetpointWrite});
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_TRUE(taken[i].empty()) << i;
    EXPECT_EQ(TextToDoubleSilent(drivers[0]->getValueAsString(FlowSoll, true)), 40.0);
    const TDocDataLoggerProject::TPendingWrite pending = project->GetPendingWrite();
    EXPECT_EQ(pending.serial, kSerials[0]);
    EXPECT_EQ(pending.orderId, FlowRange);
}

// Parameterised by the fault on slave 1's first reply: an exception reply, or an echo that names
// the wrong register.
class LoggerRecordingRefusedWrite : public LoggerRecording,
                                    public ::testing::WithParamInterface<const char*> {};

TEST_P(LoggerRecordingRefusedWrite, IsTriedAgainBeforeTheNextSample) {
    project->QueueDeviceWrite(kSerials[0], "40", FlowSoll);
    // The write is the first request slave 1 gets.
    if (std::string(GetParam()) == "exception")
        bus.injectFault(1, sim::Fault::exception(2));
    else
        bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::Register));
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return project->GetPendingWrite().serial.empty(); }));
    setRunState(2);

    const auto taken = samples(requests());
    ASSERT_GE(taken.size(), 2u);
    // The refused write leads the first sample and is sent again before the second, after which
    // nothing is pending.
    EXPECT_EQ(taken[0], std::vector<std::string>{kSetpointWrite});
    EXPECT_EQ(taken[1], std::vector<std::string>{kSetpointWrite});
    EXPECT_EQ(channels[0]->GetSamplingMode(), TDocLoggerChannel::kModeSampling)
        << "the channel's own reads are not touched";
}

INSTANTIATE_TEST_SUITE_P(Faults, LoggerRecordingRefusedWrite, ::testing::Values("exception", "wrongEcho"),
                         testsupport::ByText());

TEST_F(LoggerRecording, AWriteStillPendingAtAStopIsSentFirstInTheNextRecording) {
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 1; }));
    setRunState(3);
    // Queued while paused; the stop that follows keeps it pending.
    project->QueueDeviceWrite(kSerials[0], "25", FlowSoll);
    setRunState(2);
    EXPECT_EQ(project->GetPendingWrite().serial, kSerials[0]);

    bus.clearRequestLog();
    // A new recording begun as the main window would begin one: values cleared and headers written
    // again.
    project->ClearAllValues();
    project->WriteAllLogHeaders();
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 1; }));
    setRunState(2);
    const auto taken = samples(requests());
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0], std::vector<std::string>{kSetpointWrite});
    EXPECT_EQ(sleepsOf(TDocDataLoggerProject::kStartPauseMs), 2) << "a new worker for the new recording";
}

TEST_F(LoggerRecording, AFailedChannelLogsNothingTheLastFailureEndsTheRunAndTheNextStartRecordsIt) {
    // A stored sample with an x of 0 would be one stored without its time; none may exist.
    const auto noSampleWithoutTime = [](const TDocDataLogger* channel) {
        for (const TDataLogValue& sample : channel->GetValues())
            if (sample.GetX() == 0.0)
                return false;
        return true;
    };
    // Channel 1 is switched on, channel 2 left off.
    channels[0]->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    // Instrument 1 refuses every request: its channel goes off and channel 2 records on.
    bus.injectFault(1, sim::Fault::exception(2, 0));
    setRunState(1);
    // The failed channel and three samples of the other show that recording goes on past the
    // failure.
    ASSERT_TRUE(eventually([&] { return channels[0]->HasFailed() && channels[1]->GetValueCount() >= 3; }));
    EXPECT_FALSE(channels[0]->GetChannelOnOff()) << "switched off by its failure";
    const std::size_t failedAt = channels[0]->GetValueCount();
    EXPECT_EQ(failedAt, 0u) << "the sample of the failure held no value";
    bus.clearRequestLog();
    const std::size_t alive = channels[1]->GetValueCount();
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= alive + 5; }));
    for (const std::string& request : requests())
        EXPECT_NE(request.rfind("1 ", 0), 0u) << request;
    // The failed channel gains no sample while the other records.
    EXPECT_EQ(channels[0]->GetValueCount(), failedAt);
    EXPECT_EQ(view.count(WM_DOC_FINISHED), 0) << "a channel still records";

    // Instrument 2 fails as well: the run ends as at its stop time, with one notice saying so.
    bus.injectFault(2, sim::Fault::exception(2, 0));
    ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
    setRunState(2);
    EXPECT_EQ(view.count(WM_DOC_FINISHED), 1);
    // Each failure told in the pass it came in; the last one's notice also says the run is over.
    ASSERT_EQ(screen.boxes().size(), 2u);
    // Each notice frames the serial with texts 142 and 143; only the text after the line break
    // differs between the first notice and the last.
    EXPECT_EQ(screen.boxes()[0].text, GetText(142) + kSerials[0] + GetText(143) + "\n" + GetText(144));
    EXPECT_EQ(screen.boxes()[1].text, GetText(142) + kSerials[1] + GetText(143) + "\n" + GetText(1600));
    for (const auto& box : screen.boxes())
        EXPECT_EQ(box.caption, GetText(145));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(noSampleWithoutTime(channels[i]));
        // The header and one line for each sample the channel kept.
        EXPECT_EQ(fileLines(channels[i]), channels[i]->GetValueCount() + 1);
    }

    // Both answer again: the next Start records both from their first sample.
    bus.clearFaults(1);
    bus.clearFaults(2);
    // Faults and the log cleared and the values reset, so the next run is judged from its own
    // start.
    bus.clearRequestLog();
    project->ClearAllValues();
    project->WriteAllLogHeaders();
    setRunState(1);
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 3; }));
    setRunState(2);
    EXPECT_FALSE(channels[0]->HasFailed());
    EXPECT_TRUE(channels[0]->GetChannelOnOff()) << "switched on again, as before its failure";
    EXPECT_FALSE(channels[1]->GetChannelOnOff()) << "left off, as before its failure";
    EXPECT_EQ(samples(requests()).size(), channels[0]->GetValueCount()) << "every sample reads both";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(noSampleWithoutTime(channels[i]));
        std::string flow;
        // The first stored sample already holds FlowIst, so each channel recorded from its first
        // sample on.
        EXPECT_TRUE(channels[i]->GetValues().front().FindValue("FlowIst", flow));
        EXPECT_EQ(fileLines(channels[i]), channels[i]->GetValueCount() + 1);
    }
}

} // namespace

} // namespace logger_TDocDataLoggerProject_itest
