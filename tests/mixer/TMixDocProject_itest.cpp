// A mix project mixing simulated generation-6 instruments on one pty: the shares written in mix mode
// 0 and the chained totals of mode 1 (the simulator's request log), the log files, a reply cut short
// on the measuring instrument, a channel whose instrument is not listed, and the hand-over of the
// line between the mixing worker and the main window's polling over many pauses; the mix container's
// Start, entry, Pause and Stop over the same line.

#include "mixer/TMixDocProject.h"

#include "comm/CInterfaceSettings.h"
#include "comm/ModbusFrame.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "mixer/CMixContainerLogic.h"
#include "shell/CAlarmLedState.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/QuietViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mixer_TMixDocProject_itest {

namespace {

// Slaves 1 and 2 are controllers, 3 a meter.
const std::vector<std::string> kSerials = {"100001", "100002", "100003"};
// The same baud rate is given to the simulated bus and to every driver's port settings.
constexpr unsigned kBaud = 38400;

using testsupport::eventually;

// Splits a log file into lines; the tests count one header line plus one line per logged pass.
std::vector<std::string> lines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The main window with its communication state machine: SetCommState reaches the machine as the
// real window's does, so the timer follows the claims.
class PollingWindow : public FakeMainWindowServices {
public:
    int SetCommState(int state) override {
        FakeMainWindowServices::SetCommState(state);
        // Without a machine, the fake only records the state and this returns 0.
        return machine ? machine->SetCommState(state) : 0;
    }
    CCommStateMachine* machine = nullptr;
};

// Three simulated instruments share one pty. Each has a real driver registered in the device
// container under its serial, and a fresh project is watched by a recording view.
class MixOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // Makes driver waits return at once.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();

        sim::BusDescription description;
        // The instruments take addresses 1 to 3 and serials 100001 to 100003; address 3 is the
        // meter.
        for (int a = 1; a <= 3; ++a) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(a);
            config.serial = static_cast<std::uint32_t>(100000 + a);
            config.controller = a != 3;
            description.instruments.push_back(config);
        }
        // With noise off, the meter reads exactly the flow set for it.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, simClock);
        // The handler only checks each frame's CRC, low byte first, and counts the frames that
        // fail; it returns an empty optional.
        bus.setFrameHandler([this](const std::vector<std::uint8_t>& frame) {
            const bool intact =
                frame.size() >= 4 && ModbusCrc16(frame.data(), frame.size() - 2) ==
                                         (frame[frame.size() - 2] | (frame[frame.size() - 1] << 8));
            if (!intact)
                ++badFrames;
            return std::optional<std::vector<std::uint8_t>>();
        });
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        // There is one driver per address, all on the bus's pty at the same baud and each given
        // its serial. The container owns the drivers; the drivers vector keeps raw pointers to
        // them.
        for (int a = 1; a <= 3; ++a) {
            CInterfaceSettings port(bus.path());
            port.baudRate = kBaud;
            auto device = std::make_unique<CDeviceDravo6>(a, port, false);
            device->setSerialNumber(kSerials[a - 1], false);
            drivers.push_back(device.get());
            ASSERT_TRUE(
                CDeviceContainer::getInstance()->appendDevice(kSerials[a - 1], a, 6, std::move(device)));
        }
        // The meter has long settled on its flow.
        instruments[2]->setMeterFlow(7.5);
        simClock->step(1000.0);

        project = std::make_unique<TMixDocProject>();
        project->Open("");
        project->AddView(&view);
        // Clearing the request log and the boxes after setup leaves each test only its own
        // traffic.
        bus.clearRequestLog();
        screen.clear();
    }

    void TearDown() override {
        project.reset();
        poll.reset();
        comm.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    // Adds a channel whose signals are all shown, with colour 0, state 0, the name as description
    // and the channel's index as text.
    TDocGasLogger* channel(const std::string& serial, std::vector<std::pair<std::string, double>> signals) {
        TDocGasLogger* added = project->AddChannel(serial);
        for (const auto& [name, percentage] : signals)
            added->AddSignal(
                TGasMixSetup(std::to_string(added->GetChannelIndex()), name, name, 0, true, percentage, 0));
        return added;
    }

    // As the hand-over test uses them, 1 starts or resumes mixing, 3 pauses and 2 stops.
    void setRunState(std::int32_t state) { project->SetProperty(TMixDocProject::PropRunState, state); }

    // The set-point writes in the request log from `from` on: slave and the float written.
    std::vector<std::pair<int, float>> setpointWrites(std::size_t from = 0) const {
        // Counts only function-16 writes of exactly two registers at the first driver's FlowSoll
        // address, which is used for every slave. The two registers hold the float's high word
        // first: 4.0f arrives as 0x4080 and then 0x0000.
        std::vector<std::pair<int, float>> result;
        const auto log = bus.requestLog();
        for (std::size_t i = from; i < log.size(); ++i) {
            const sim::ModbusRequest& r = log[i];
            if (r.function != 16 || r.start != drivers[0]->getRegisterAddress(FlowSoll) ||
                r.values.size() != 2)
                continue;
            const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            result.emplace_back(r.slave, value);
        }
        return result;
    }

    // Parses the driver's cached set-point text without showing messages.
    double setpointOf(int slave) {
        return TextToDoubleSilent(drivers[slave - 1]->getValueAsString(FlowSoll, true));
    }

    // Returns "<absent>" for a sample that has no value for the name.
    static std::string value(const TDataLogValue& sample, const std::string& name) {
        std::string text;
        return sample.FindValue(name, text) ? text : "<absent>";
    }

    FakeScreenServices screen;
    PollingWindow window;
    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::atomic<int> badFrames{0};
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<CDeviceDravo6*> drivers;
    RecordingView view;
    std::unique_ptr<TMixDocProject> project;
    // Polling, for the hand-over.
    FakeShellDeviceList devices;
    NullPollView pollView;
    std::unique_ptr<CCommStateMachine> comm;
    std::unique_ptr<CPollScheduler> poll;
};

// ---------------------------------------------------------------- mixing

TEST_F(MixOverPty, ModeZeroWritesEachControllersShareOnceAndLogsEveryPass) {
    TDocGasLogger* a = channel(kSerials[0], {{"FlowSoll", 40.0}, {"FlowIst", 0.0}});
    TDocGasLogger* b = channel(kSerials[1], {{"FlowSoll", 60.0}, {"FlowIst", 0.0}});
    // With a total of 10, the 40 % channel gets 4 and the 60 % channel gets 6.
    project->SetProperty(TMixDocProject::PropSollWertMix, 10.0);
    project->SetProperty(TMixDocProject::PropSampleRate, 0.05 * kOneSecond);
    project->ClearAllChannels();
    project->WriteLogHeaders();

    setRunState(1);
    // The test waits for at least four logged passes on b and then stops the mix.
    ASSERT_TRUE(eventually([&] { return b->GetValueCount() >= 4; }));
    setRunState(2);

    // Although there were four or more passes, each controller's set-point was written only once.
    EXPECT_EQ(setpointWrites(), (std::vector<std::pair<int, float>>{{1, 4.0f}, {2, 6.0f}}));
    EXPECT_EQ(setpointOf(1), 4.0);
    EXPECT_EQ(setpointOf(2), 6.0);
    EXPECT_EQ(a->GetValueCount(), b->GetValueCount());
    for (TDocGasLogger* each : {a, b}) {
        const std::vector<std::string> log = lines(each->GetLogFilePath());
        // Each log file has a header plus one line per value. The header lists FlowIst before
        // FlowSoll, even though FlowSoll was added first.
        ASSERT_EQ(log.size(), each->GetValueCount() + 1) << each->GetLogFileName();
        EXPECT_EQ(log[0], "DateTime\tFlowIst\t FlowSoll\t ");
    }
    // The log file names follow the order of the channels.
    EXPECT_EQ(a->GetLogFileName(), "Gas1.log");
    EXPECT_EQ(b->GetLogFileName(), "Gas2.log");
    EXPECT_EQ(badFrames.load(), 0);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(MixOverPty, ModeOneChainsTheMetersValueToTheControllersAfterIt) {
    TDocGasLogger* a = channel(kSerials[0], {{"FlowSoll", 50.0}});
    TDocGasLogger* m = channel(kSerials[2], {{"FlowIst", 0.0}});
    TDocGasLogger* b = channel(kSerials[1], {{"FlowSoll", 50.0}});
    project->SetProperty(TMixDocProject::PropMixMode, std::int32_t{1});
    project->SetProperty(TMixDocProject::PropSollWertMix, 10.0);
    project->WriteLogHeaders();

    // In one pass with a total of 10, A's 50 % of a running total of 0 equals its current
    // set-point, so A gets no write. The meter reads 7.5, and B gets 50 % of 7.5, which is 3.75.
    project->MixAllChannels(10.0f);
    EXPECT_EQ(setpointWrites(), (std::vector<std::pair<int, float>>{{2, 3.75f}}))
        << "A's share of a total 0 is the set-point it has";
    EXPECT_EQ(value(m->GetValues().back(), "FlowIst"), "7.5");
    EXPECT_EQ(value(a->GetValues().back(), "FlowSoll"), "0");
    EXPECT_EQ(value(b->GetValues().back(), "FlowSoll"), "3.75");

    // A reply cut short on the meter's value: the controllers after it keep their set-points.
    bus.injectFault(3, sim::Fault::shortReply(3).after(1));
    // The log size here marks where this pass's requests begin.
    const std::size_t before = bus.requestLog().size();
    project->MixAllChannels(10.0f);
    EXPECT_TRUE(setpointWrites(before).empty());
    EXPECT_EQ(setpointOf(2), 3.75);
    // Without the meter's value, B logs NAN and keeps 3.75 on the instrument; both B and the meter
    // end this pass in channel state 0.
    EXPECT_EQ(value(b->GetValues().back(), "FlowSoll"), "NAN");
    EXPECT_EQ(b->GetChannelState(), 0);
    EXPECT_EQ(m->GetChannelState(), 0);

    project->MixAllChannels(10.0f);
    // The third pass reads the meter again, and B logs 3.75 once more.
    EXPECT_EQ(value(b->GetValues().back(), "FlowSoll"), "3.75");
    for (TDocGasLogger* each : {a, b})
        EXPECT_EQ(lines(each->GetLogFilePath()).size(), 4u) << "a header and three passes";
    // The meter logged on the first and third passes only.
    EXPECT_EQ(lines(m->GetLogFilePath()).size(), 3u) << "the meter's cut reply held no value";
    EXPECT_EQ(m->GetValueCount(), 2u);
    EXPECT_EQ(badFrames.load(), 0);
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(MixOverPty, AnUnlistedInstrumentIsSkippedSilentlyInModeOneAndFailsOnceInModeZeroLoggingNothing) {
    channel(kSerials[0], {{"FlowSoll", 50.0}});
    TDocGasLogger* lost = channel("100077", {{"FlowSoll", 50.0}});
    TDocGasLogger* m = channel(kSerials[2], {{"FlowIst", 0.0}});
    project->WriteLogHeaders();

    project->SetProperty(TMixDocProject::PropMixMode, std::int32_t{1});
    // In mode 1 the unlisted 100077 is skipped without a box; the meter still logs its value.
    project->MixAllChannels(10.0f);
    EXPECT_EQ(lost->GetValueCount(), 0u);
    EXPECT_EQ(m->GetValueCount(), 1u);
    EXPECT_TRUE(screen.boxes().empty());

    project->SetProperty(TMixDocProject::PropMixMode, std::int32_t{0});
    // In mode 0, three passes give a single box naming 100077. Slave 1 gets 50 % of 10, which is
    // 5, written once; the meter channel has only FlowIst and gets no write.
    for (int pass = 0; pass < 3; ++pass)
        project->MixAllChannels(10.0f);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_NE(screen.boxes()[0].text.find("100077"), std::string::npos);
    EXPECT_EQ(lost->GetValueCount(), 0u);
    EXPECT_EQ(lines(lost->GetLogFilePath()).size(), 1u) << "the header alone";
    EXPECT_EQ(setpointWrites(), (std::vector<std::pair<int, float>>{{1, 5.0f}}));
}

// ---------------------------------------------------------------- hand-over

TEST_F(MixOverPty, PausesAtRandomMomentsHandTheLineOverWholeAndPollingComesBackEachTime) {
    // Every reply 20 ms late, as a slow line would make it.
    for (std::uint8_t a : {1, 2})
        bus.injectFault(a, sim::Fault::delay(20, 0));
    // Polling on this thread, as the main window's timer would run it.
    comm = std::make_unique<CCommStateMachine>(window, devices, CInstrumentOwners::Instance());
    poll = std::make_unique<CPollScheduler>(*comm, window, devices, pollView);
    comm->hooks.PollStep = [this] { poll->doStatePolling(); };
    window.machine = comm.get();
    // Only controllers 1 and 2 are on the polling list, both switched on.
    for (int a = 1; a <= 2; ++a) {
        auto device = CDeviceContainer::getInstance()->getDeviceByName(kSerials[a - 1]);
        device->setDeviceIsOn(true);
        devices.list.push_back({kSerials[a - 1], a, 6, true, device});
    }
    comm->FillDeviceGrid();
    comm->PolledRow = 0;
    comm->SelectedRow = 1;
    // Puts the machine in state 3, with row 0 polled and row 1 selected, before mixing begins.
    comm->SetCommState(3);

    channel(kSerials[0], {{"FlowSoll", 40.0}});
    channel(kSerials[1], {{"FlowSoll", 60.0}});
    // Not listed: its notice stays open to the end.
    channel("100077", {{"FlowSoll", 0.0}});
    project->SetProperty(TMixDocProject::PropSollWertMix, 10.0);
    project->SetProperty(TMixDocProject::PropSampleRate, 0.0);
    // Real time, a twentieth of every sleep: many cycles in a short test.
    project->SetWorkerTiming(
        {{}, [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms) / 20); }});
    bus.clearRequestLog();

    // These are the registers a polling step reads. A request counts as polling when it is a
    // function-3 read starting at one of them.
    const std::uint16_t pollRegisters[] = {
        drivers[0]->getRegisterAddress(503), drivers[0]->getRegisterAddress(HardwareError),
        drivers[0]->getRegisterAddress(Alarm), drivers[0]->getRegisterAddress(FunctionsSelected)};
    const std::uint16_t mixRegister = drivers[0]->getRegisterAddress(FlowSoll);
    const auto isPoll = [&](const sim::ModbusRequest& r) {
        return r.function == 3 && std::find(std::begin(pollRegisters), std::end(pollRegisters), r.start) !=
                                      std::end(pollRegisters);
    };
    // Any request at the FlowSoll address counts as mixing.
    const auto isMix = [&](const sim::ModbusRequest& r) { return r.start == mixRegister; };
    // Stands in for the window's timer: it fires only while the timer is enabled.
    const auto tick = [&] {
        if (window.timerEnabled)
            comm->TimerCommunicationTimer();
    };

    // The seed is fixed and shown in the trace, so the pause moments of a failing run can be drawn
    // again.
    constexpr unsigned kSeed = 20261212;
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    std::mt19937 random(kSeed);
    // The request log cut where each pause returned and where each resume began.
    std::vector<std::size_t> pausedAt;
    std::vector<std::size_t> resumedAt;
    resumedAt.push_back(0);
    setRunState(1);
    // Starting the mix turns polling's timer off at once.
    EXPECT_FALSE(window.timerEnabled);
    for (int round = 0; round < 200; ++round) {
        // Mixing is under way again before the moment of the next pause is drawn.
        ASSERT_TRUE(eventually([&] { return bus.requestLog().size() > resumedAt.back(); })) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
        // On rounds 7, 32, 57 and so on, a SetCommState(3) through the project manager during
        // mixing leaves the timer off.
        if (round % 25 == 7) {
            // A page's bracket ends while the mix runs: polling stays off.
            SProjectManager::GetInstance()->SetCommState(3);
            EXPECT_FALSE(window.timerEnabled) << round;
        }
        // By the time the pause returns, the claim is released and the timer is on, so the log cut
        // taken next ends the mixing block.
        setRunState(3);
        EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed()) << round;
        ASSERT_TRUE(window.timerEnabled) << round;
        pausedAt.push_back(bus.requestLog().size());
        // One polling tick runs while the mix is paused.
        tick();
        resumedAt.push_back(bus.requestLog().size());
        setRunState(1);
        EXPECT_FALSE(window.timerEnabled) << round;
    }
    ASSERT_EQ(screen.openNoticeCount(), 1u) << "the unlisted channel's notice is still open";
    // Stopping the mix releases the claim, turns the timer on, leaves the machine in state 3 and
    // ends the worker.
    setRunState(2);
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(comm->GetCommState(), 3);
    EXPECT_FALSE(project->HasWorker());

    const std::vector<sim::ModbusRequest> log = bus.requestLog();
    // Each round requires a block of nothing but mixing before its pause, then a block of nothing
    // but polling before the next resume, and each block must be non-empty.
    for (std::size_t round = 0; round < pausedAt.size(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        int polls = 0;
        int mixes = 0;
        for (std::size_t i = resumedAt[round]; i < pausedAt[round]; ++i) {
            if (isMix(log[i]))
                ++mixes;
            else
                ADD_FAILURE() << "request to register " << log[i].start << " while mixing";
        }
        for (std::size_t i = pausedAt[round]; i < resumedAt[round + 1]; ++i) {
            if (isPoll(log[i]))
                ++polls;
            else
                ADD_FAILURE() << "request to register " << log[i].start << " while polling";
        }
        EXPECT_GT(mixes, 0) << "a mixing block before the pause";
        EXPECT_GT(polls, 0) << "polling after the acknowledged pause";
    }
    // After the last resume, only mixing requests come until the stop.
    for (std::size_t i = resumedAt.back(); i < log.size(); ++i)
        EXPECT_TRUE(isMix(log[i])) << "request to register " << log[i].start << " before the stop";
    EXPECT_EQ(badFrames.load(), 0);
}

// ---------------------------------------------------------------- the mix container over the line

class MixContainerOverPty : public MixOverPty {
protected:
    // Wires polling the same way as the hand-over test.
    void startPolling() {
        comm = std::make_unique<CCommStateMachine>(window, devices, CInstrumentOwners::Instance());
        poll = std::make_unique<CPollScheduler>(*comm, window, devices, pollView);
        comm->hooks.PollStep = [this] { poll->doStatePolling(); };
        window.machine = comm.get();
        for (int a = 1; a <= 2; ++a) {
            auto device = CDeviceContainer::getInstance()->getDeviceByName(kSerials[a - 1]);
            device->setDeviceIsOn(true);
            devices.list.push_back({kSerials[a - 1], a, 6, true, device});
        }
        comm->FillDeviceGrid();
        comm->PolledRow = 0;
        comm->SelectedRow = 1;
        comm->SetCommState(3);
    }

    // Reads the controller's flow range from its driver as a float.
    double flowRange(int slave) { return drivers[slave - 1]->getValueAsFloat(FlowRange, true); }

    CMixContainerLogic logic;
};

TEST_F(MixContainerOverPty, StartSumsTheRangesTheEntrySplitsAtTheNextPassAndPauseAndStopHandBackTheLine) {
    startPolling();
    channel(kSerials[0], {{"FlowSoll", 40.0}});
    channel(kSerials[1], {{"FlowSoll", 60.0}});
    project->SetProperty(TMixDocProject::PropSampleRate, 0.0);
    project->SetWorkerTiming(
        {{}, [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms) / 10); }});
    // The total the 60 % controller reaches its range at bounds the mix (when it is the smaller).
    const double sum = std::min(flowRange(1) * 100.0 / 40.0, flowRange(2) * 100.0 / 60.0);
    ASSERT_GT(sum, 10.0);
    logic.SetProject(project.get());

    // Start sets the total just below that bound, within 0.01. The project is then mixing, with no
    // beep and the polling timer off.
    logic.Start();
    EXPECT_LE(project->GetSumOfAllFlows(), sum);
    EXPECT_GT(project->GetSumOfAllFlows(), sum - 0.01);
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunMixing);
    EXPECT_EQ(screen.beepCount(), 0);
    EXPECT_FALSE(window.timerEnabled);

    const std::size_t before = bus.requestLog().size();
    // ApplySetpoint answers false here; the 4 and 6 split is written on the next pass.
    EXPECT_FALSE(logic.ApplySetpoint("10", "ln/min"));
    ASSERT_TRUE(eventually([&] { return setpointWrites(before).size() >= 2; }));
    const auto writes = setpointWrites(before);
    EXPECT_EQ(writes[0], (std::pair<int, float>{1, 4.0f}));
    EXPECT_EQ(writes[1], (std::pair<int, float>{2, 6.0f}));

    // Pause toggles. The first call pauses, answers true and hands the line to polling; the second
    // resumes, answers false and turns the timer off.
    EXPECT_TRUE(logic.Pause());
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunPaused);
    EXPECT_TRUE(window.timerEnabled) << "polling has the line while paused";
    EXPECT_FALSE(logic.Pause());
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunMixing);
    EXPECT_FALSE(window.timerEnabled);

    // With Yes to the stop question, the mix stops, the worker ends, polling resumes in state 3
    // and both set-points are 0.
    screen.answer(MsgResult::Yes);
    logic.MixStop();
    EXPECT_EQ(project->GetRunState(), TMixDocProject::kRunStopped);
    EXPECT_FALSE(project->HasWorker());
    EXPECT_TRUE(window.timerEnabled) << "polling resumes";
    EXPECT_EQ(comm->GetCommState(), 3);
    EXPECT_EQ(setpointOf(1), 0.0);
    EXPECT_EQ(setpointOf(2), 0.0);
}

TEST_F(MixContainerOverPty, AChannelWhoseInstrumentLeftTheListBeepsOnceAtStart) {
    channel(kSerials[0], {{"FlowSoll", 40.0}});
    channel(kSerials[1], {{"FlowSoll", 50.0}});
    channel("100077", {{"FlowSoll", 10.0}});
    logic.SetProject(project.get());
    // CheckMix accepts the mix even though one channel's instrument is not listed.
    EXPECT_TRUE(logic.CheckMix());
    const double sum = logic.SumOfFlows();
    // SumOfFlows adds the full ranges of the listed instruments, with no share bound, and 100077
    // adds nothing; the missing instrument causes exactly one beep.
    EXPECT_EQ(sum, flowRange(1) + flowRange(2));
    EXPECT_EQ(screen.beepCount(), 1);
}

} // namespace

} // namespace mixer_TMixDocProject_itest
