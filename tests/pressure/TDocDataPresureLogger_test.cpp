// The pressure logger without a line: the channel's sample on a scripted instrument (request order,
// what it logs, the set-points it takes or leaves, failures), the project's defaults, channels,
// hand-over and pending write, its worker on a stepped clock (run control, claim, hold, stop time,
// a failure escaping a pass), and the project file with Commit and QuerySave.

#include "support/SourceFile.h"
#include "pressure/TDocDataPresureLogger.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "pressure/TDocDataLoggerPressure.h"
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pressure_TDocDataPresureLogger_test {

namespace fs = std::filesystem;

namespace {

// Fixed instant that SetUp installs as the program's clock, so every sample stamped without the
// worker must carry exactly this value, as the sample tests check with GetX.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
// One hour as a TDateTime fraction of a day; a stop time of kNoon - kOneHour already lies in the
// past when recording starts.
constexpr double kOneHour = 1.0 / 24.0;
// Serial shared by listDevice and channelWith, so the channel finds the scripted instrument in the
// device list.
constexpr const char* kSerial = "100001";

// The worker's clock moves only when something sleeps through it; a sleep takes a millisecond of
// real time, so the test's thread gets its turn.
class SteppedTiming {
public:
    // Returns the pair the project's worker uses as its clock, first a now function and then a
    // sleep function, both bound to this object, so it must outlive the project.
    TWorkerTiming timing() {
        return {[this] {
                    // calls_ is counted only while throwAtCall is positive; with throwAtCall = 4,
                    // reads 1 to 3 return the time, read 4 throws, and reads 5 onward return the
                    // time again because the count no longer matches.
                    if (throwAtCall > 0 && ++calls_ == throwAtCall)
                        throw std::runtime_error("the clock failed");
                    return now_.load();
                },
                [this](unsigned ms) {
                    {
                        std::lock_guard lock(mutex_);
                        // Sleeps are tallied per requested duration, so a test can wait for a
                        // number of passes of one kind, for example the 300 ms sleeps while paused
                        // or the 20 ms sleeps while held.
                        ++sleeps_[ms];
                    }
                    // A 300 ms sleep moves the clock by 0.3 * kOneSecond. The load and store are
                    // two steps, which is enough here because only the worker sleeps.
                    now_ = now_.load() + ms * kOneSecond / 1000.0;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }};
    }
    // Read from the test thread while the worker writes the map, hence the lock; a duration never
    // slept reads as 0 rather than creating an entry.
    int sleeps(unsigned ms) const {
        std::lock_guard lock(mutex_);
        const auto it = sleeps_.find(ms);
        return it == sleeps_.end() ? 0 : it->second;
    }
    // Zero turns clock failures off; any positive value makes exactly that call of the now
    // function throw.
    int throwAtCall = 0;

private:
    // Starts at kNoon, the same instant SetUp gives the program clock, so worker time and sample
    // time begin together.
    std::atomic<TDateTime> now_{kNoon};
    std::atomic<int> calls_{0};
    mutable std::mutex mutex_;
    std::map<unsigned, int> sleeps_;
};

using testsupport::eventually;

// Binary mode keeps the bytes as written, so the tests can check for LF endings and for the
// absence of '\r'; a file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// getline drops each '\n', and a final newline gives no empty last element, so a log holding only
// its header splits to one line; a '\r' would stay in the line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class PressureLoggerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder is entered before the project is built, since the project's files and
        // the working folder come from it.
        program.enter(window.settings);
        // The program's time is pinned to kNoon, so samples taken outside the worker carry that
        // instant.
        SetNowForTesting([] { return kNoon; });
        CreateIDTransformer();
        // Instrument claims are held in a singleton, so this one is cleared on both sides of every
        // test.
        CInstrumentOwners::Instance().Clear();
        project = std::make_unique<TDocDataPresureLogger>();
        // Open("") gives the project its defaults before each test;
        // ANewProjectAndOpenGiveTheirDefaults shows what they are.
        project->Open("");
        project->AddView(&view);
        // The stepped clock is installed before any run state is set, so every worker started in a
        // test runs on it.
        project->SetWorkerTiming(timing.timing());
    }

    void TearDown() override {
        // The project goes first, while the device list, the transformer and the owners it may
        // still touch during its worker's shutdown still exist.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        SetNowForTesting({});
        program.leave();
    }

    ScriptedDevice* listDevice(const std::string& serial = kSerial) {
        // The two numbers passed with the serial are also passed to appendDevice; they are used as
        // they stand.
        auto device = std::make_unique<ScriptedDevice>(serial, 1, 6);
        ScriptedDevice* raw = device.get();
        // Replies by id: FlowIst reads 1.5 from 20, FlowSoll reads 7 from 25, and VentilAuslastung
        // reads 33 from 92. Press_Setpoint reads 3 from 187.
        raw->values = {{20, "1.5"}, {25, "7"}, {92, "33"}, {184, "2.5"}, {187, "3"}};
        CDeviceContainer::getInstance()->appendDevice(serial, 1, 6, std::move(device));
        return raw;
    }

    TDocDataLoggerPressure* channelWith(std::initializer_list<const char*> signals) {
        // AddChannel also gives the channel its index and one action, so every test channel has a
        // single alarm column.
        TDocDataLoggerPressure* channel = project->AddChannel(kSerial);
        for (const char* name : signals)
            channel->AddNewSignal(name);
        return channel;
    }

    // The device's calls without the reads of other ids than the ones named.
    static std::vector<std::string> calls(const ScriptedDevice* device) { return device->calls(); }

    static std::string value(const TDataLogValue& sample, const std::string& name) {
        std::string text;
        // The "<absent>" marker lets a test tell a value that was never logged from one logged as
        // empty text.
        return sample.FindValue(name, text) ? text : "<absent>";
    }

    void setRunState(std::int32_t state) {
        // Fails through ASSERT if the project refuses the state, which ends only this helper.
        ASSERT_TRUE(project->SetProperty(TDocChannelProject::PropRunState, state));
    }
    bool claimed() const {
        // True while the pressure logger holds the instruments; a recording takes the claim and
        // only stopping it gives the claim back.
        return CInstrumentOwners::Instance().IsClaimedBy(EInstrumentHolder::PressureLogger);
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    SteppedTiming timing;
    RecordingView view;
    std::unique_ptr<TDocDataPresureLogger> project;
};

// ---------------------------------------------------------------- the channel's sample

struct SampleCase {
    // Also used as the generated test name, so each case's name must be unique and a valid
    // identifier.
    const char* name;
    std::vector<const char*> signals;
    // -1 is the project's "no flow set-point" default and is not written; 0 is a real value and is
    // written.
    float flow;
    // -6e7 is the project's "no pressure set-point" default; any other value, -1 included, is
    // written with setf.
    float pressure;
    // Exact device calls expected. They follow the channel's own request order, not the order in
    // which the signals were added.
    std::vector<std::string> calls;
    std::map<std::string, std::string> logged;
};

class ChannelSample : public PressureLoggerFixture, public ::testing::WithParamInterface<SampleCase> {};

// Each case runs one SampleDevice call against a fresh device list and compares every request and
// each listed logged text.
TEST_P(ChannelSample, MakesItsRequestsInOrderAndLogsTheChosenText) {
    const SampleCase& c = GetParam();
    ScriptedDevice* device = listDevice();
    TDocDataLoggerPressure* channel = project->AddChannel(kSerial);
    for (const char* name : c.signals)
        channel->AddNewSignal(name);
    const TDataLogValue sample = channel->SampleDevice(c.flow, c.pressure);
    EXPECT_EQ(device->calls(), c.calls);
    for (const auto& [name, text] : c.logged)
        EXPECT_EQ(value(sample, name), text) << name;
    EXPECT_EQ(sample.GetX(), kNoon);
    // A sample that meets no fault leaves the channel in sampling mode.
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ChannelSample,
    ::testing::Values(
        SampleCase{"FlowWithout",
                   {"VentilAuslastung", "FlowSoll", "FlowIst"},
                   -1.0f,
                   -6e7f,
                   {"get 20", "get 25", "get 92"},
                   {{"FlowSoll", "7"}, {"FlowIst", "1.5"}}},
        SampleCase{"FlowWith",
                   {"VentilAuslastung", "FlowSoll", "FlowIst"},
                   12.5f,
                   -6e7f,
                   {"get 20", "set 25 12.5", "get 25", "get 92"},
                   {{"FlowSoll", "12.5"}}},
        SampleCase{"FlowZeroCounts", {"FlowSoll"}, 0.0f, -6e7f, {"set 25 0", "get 25"}, {{"FlowSoll", "0"}}},
        SampleCase{"PressureWithout",
                   {"Pressure", "FlowIst", "VentilAuslastung", "Press_Setpoint"},
                   -1.0f,
                   -6e7f,
                   {"get 20", "get 187", "get 184", "get 92"},
                   {{"Press_Setpoint", "3"}}},
        SampleCase{"PressureWith",
                   {"Pressure", "FlowIst", "VentilAuslastung", "Press_Setpoint"},
                   -1.0f,
                   4.0f,
                   {"get 20", "get 187", "setf 187 4", "get 184", "get 92"},
                   {{"Press_Setpoint", "4"}}},
        SampleCase{"NegativePressureCounts",
                   {"Press_Setpoint"},
                   -1.0f,
                   -1.0f,
                   {"get 187", "setf 187 -1"},
                   {{"Press_Setpoint", "-1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// First sample: nothing handed over, so it logs the device's 3. Second sample: writes -1. After
// ClearValues, a third sample with nothing handed over still logs -1, because the last written
// pressure set-point outlives the cleared values.
TEST_F(PressureLoggerFixture, TheLastPressureSetpointIsLoggedOnLaterSamplesAndRecordings) {
    ScriptedDevice* device = listDevice();
    TDocDataLoggerPressure* channel = channelWith({"Press_Setpoint"});
    EXPECT_EQ(value(channel->SampleDevice(-1.0f, -6e7f), "Press_Setpoint"), "3");
    EXPECT_EQ(value(channel->SampleDevice(-1.0f, -1.0f), "Press_Setpoint"), "-1");
    channel->ClearValues();
    device->clearCalls();
    EXPECT_EQ(value(channel->SampleDevice(-1.0f, -6e7f), "Press_Setpoint"), "-1");
    // Read in every case, written only once.
    EXPECT_EQ(device->calls(), std::vector<std::string>{"get 187"});
}

// writeResult = false makes every write fail, so the reads are logged and neither taken flag is
// set; the channel keeps no pressure set-point, so the project still holds the one it handed over.
TEST_F(PressureLoggerFixture, ARefusedWriteLogsTheReadingAndLeavesTheSetpointHandedOver) {
    ScriptedDevice* device = listDevice();
    device->writeResult = false;
    TDocDataLoggerPressure* channel = channelWith({"FlowSoll", "Press_Setpoint"});
    TDocDataLoggerPressure::TSampleResult taken;
    const TDataLogValue sample = channel->SampleDevice(10.0f, 5.0f, &taken);
    EXPECT_EQ(value(sample, "FlowSoll"), "7");
    EXPECT_EQ(value(sample, "Press_Setpoint"), "3");
    EXPECT_FALSE(taken.flowTaken);
    EXPECT_FALSE(taken.pressureTaken);
    EXPECT_EQ(channel->GetLastPressureSetpoint(), TDocDataLoggerPressure::kNoPressureSetpoint);
}

// The German signal name is still recognised as the flow set-point under English, so the value 1
// is written to 25.
TEST_F(PressureLoggerFixture, SetpointSignalsAreKnownByNameInEveryLanguage) {
    ScriptedDevice* device = listDevice();
    SetLanguage("EN");
    TDocDataLoggerPressure* channel = channelWith({"FlowSoll"});
    channel->SampleDevice(1.0f, -6e7f);
    EXPECT_EQ(device->callsStartingWith("set"), std::vector<std::string>{"set 25 1"});
}

// The fault on 25 stops the sample before the read of 92 is reached, so neither value is logged. A
// line fault leaves the channel on and in sampling mode, and it shows no box.
TEST_F(PressureLoggerFixture, ALineFaultEndsTheSampleQuietlyAndKeepsTheChannelOn) {
    ScriptedDevice* device = listDevice();
    device->hook = [](const std::string& call) {
        if (call == "get 25")
            throw CExceptions::LineFault("no reply", "ScriptedDevice", "ScriptedDevice", 1);
    };
    TDocDataLoggerPressure* channel = channelWith({"FlowSoll", "VentilAuslastung"});
    TDocDataLoggerPressure::TSampleResult taken;
    const TDataLogValue sample = channel->SampleDevice(-1.0f, -6e7f, &taken);
    EXPECT_EQ(value(sample, "FlowSoll"), "<absent>");
    EXPECT_EQ(value(sample, "VentilAuslastung"), "<absent>");
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
    EXPECT_TRUE(channel->GetChannelOnOff());
    EXPECT_TRUE(screen.boxes().empty());
}

// The first pass fails on 20 and switches the channel off with a single notice. The second pass
// sends nothing, so only one "get 20" appears and the log holds just the header line.
TEST_F(PressureLoggerFixture, AFailureSwitchesTheChannelOffWithOneNoticeAndNothingIsLoggedAfter) {
    ScriptedDevice* device = listDevice();
    device->hook = [](const std::string& call) {
        if (call == "get 20")
            throw CExceptions("exception reply", "ScriptedDevice", "ScriptedDevice", 1, 0);
    };
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    project->WriteLogHeaders();
    project->SampleAllChannels(-1.0f, -6e7f);
    project->SampleAllChannels(-1.0f, -6e7f);
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
    EXPECT_FALSE(channel->GetChannelOnOff());
    EXPECT_EQ(screen.openNoticeCount(), 1u);
    EXPECT_EQ(device->callsStartingWith("get"), std::vector<std::string>{"get 20"});
    // The failing sample held no value and the switched-off channel took none: only the header.
    EXPECT_EQ(channel->GetValueCount(), 0u);
    EXPECT_EQ(splitLines(readBytes(channel->GetLogFilePath())).size(), 1u);
}

// Both samples are still counted although no line reaches the file, and the two failed appends
// give only one report, counting exception windows and boxes together.
TEST_F(PressureLoggerFixture, ALostLogLineIsReportedOncePerRecordingAfterTheSampleIsKept) {
    listDevice();
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    // A folder where the log file should be: no line can be appended.
    fs::create_directories(channel->GetLogFilePath());
    project->SampleAllChannels(-1.0f, -6e7f);
    project->SampleAllChannels(-1.0f, -6e7f);
    EXPECT_EQ(channel->GetValueCount(), 2u);
    EXPECT_EQ(screen.exceptionsWindows().size() + screen.boxes().size(), 1u);
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
}

// No listDevice call here, so the serial is not in the device list; the channel fails and shows
// one notice.
TEST_F(PressureLoggerFixture, AnInstrumentMissingFromTheListIsAFailure) {
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    channel->SampleDevice(-1.0f, -6e7f);
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
    EXPECT_EQ(screen.openNoticeCount(), 1u);
}

// The expected log has a tab-separated header with names sorted (a before b) and one Alarm1 column
// for the channel's single action. Each later field starts with a space, each line ends in "\t
// \n", and the time is FloatToStr(2.5).
TEST_F(PressureLoggerFixture, TheLogHasAnAlarmColumnPerActionAndValuesInNameOrderWithLf) {
    listDevice();
    TDocDataLoggerPressure* channel = channelWith({"b", "a"});
    channel->WriteLogHeader();
    TDataLogValue sample;
    sample.SetX(2.5);
    sample.SetY("b", "2");
    sample.SetY("a", "1");
    channel->AddLoggedValue(sample, true);
    EXPECT_EQ(readBytes(channel->GetLogFilePath()),
              "DateTime\ta\t b\t Alarm1\t \n" + FloatToStr(2.5) + "\t1\t 2\t \n");
    EXPECT_EQ(channel->GetLogFilePath().parent_path().filename(), "PressureLog");
}

// ---------------------------------------------------------------- the project

TEST_F(PressureLoggerFixture, ANewProjectAndOpenGiveTheirDefaults) {
    // A project built directly is stopped, has no worker or channels, and carries the -1 flow and
    // -6e7 pressure defaults.
    TDocDataPresureLogger fresh;
    EXPECT_EQ(fresh.GetRunStateValue(), TDocChannelProject::kRunStopped);
    EXPECT_FALSE(fresh.HasWorker());
    EXPECT_EQ(fresh.GetFlowSetpoint(), -1.0f);
    EXPECT_EQ(fresh.GetPressureSetpoint(), -6e7f);
    EXPECT_EQ(fresh.GetThreadState(), TDocDataPresureLogger::kThreadStop);
    EXPECT_EQ(fresh.GetChannelCount(), 0);

    listDevice();
    channelWith({"FlowIst"});
    project->SetProperty(TDocChannelProject::PropSampleRate, 1.0);
    project->SetProperty(TDocChannelProject::PropNeverEnding, false);
    // Reopening discards the changed rate, the never-ending flag and the channel, and leaves the
    // run state not ready.
    ASSERT_TRUE(project->Open(""));
    EXPECT_EQ(project->GetRunStateValue(), TDocChannelProject::kRunNotReady);
    TPropertyValue v;
    project->GetProperty(TDocChannelProject::PropSampleRate, v);
    // Exact double comparisons: Open stores these literal defaults, so they must match bit for
    // bit.
    EXPECT_EQ(std::get<double>(v), 0.00000115741);
    project->GetProperty(TDocChannelProject::PropMaxXAxis, v);
    EXPECT_EQ(std::get<double>(v), 0.000231481);
    project->GetProperty(TDocChannelProject::PropNeverEnding, v);
    EXPECT_TRUE(std::get<bool>(v));
    EXPECT_EQ(project->GetChannelCount(), 0);
    EXPECT_EQ(project->GetSigActionColumn(), 1);
    EXPECT_EQ(project->GetPropertyText("FileName"), TDocument::GetDefaultDocumentName());
    EXPECT_EQ(project->GetPropertyText("Description"), "Datalogger Presuure Project");
}

// Indexes follow the order channels are added, from 0. A serial already present gives nullptr and
// adds nothing, and an index outside 0 to count-1 gives nullptr.
TEST_F(PressureLoggerFixture, ChannelsGetTheirIndexAndOneActionAndNoDuplicates) {
    TDocDataLoggerPressure* first = project->AddChannel("100001");
    TDocDataLoggerPressure* second = project->AddChannel("100002");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetChannelIndex(), 0);
    EXPECT_EQ(second->GetChannelIndex(), 1);
    EXPECT_EQ(first->GetActionCount(), 1u);
    EXPECT_TRUE(first->GetChannelOnOff());
    EXPECT_EQ(project->AddChannel("100001"), nullptr);
    EXPECT_EQ(project->GetChannelCount(), 2);
    EXPECT_EQ(project->GetChannel(-1), nullptr);
    EXPECT_EQ(project->GetChannel(2), nullptr);
}

// A pending write to 92 is sent on the first call and then cleared, so the second call finds an
// empty serial and sends nothing. A write to 29 is never sent and stays pending, and a write the
// device refuses also stays pending.
TEST_F(PressureLoggerFixture, APendingWriteOf92IsSentOnceAndOthersNever) {
    ScriptedDevice* device = listDevice();
    project->SetPendingWrite(kSerial, "40", 92);
    for (int i = 0; i < 2; ++i)
        project->ExecutePendingWrite(project->GetPendingWrite());
    EXPECT_EQ(device->callsStartingWith("set"), std::vector<std::string>{"set 92 40"});
    EXPECT_TRUE(project->GetPendingWrite().serial.empty());

    project->SetPendingWrite(kSerial, "50", 29);
    project->ExecutePendingWrite(project->GetPendingWrite());
    EXPECT_EQ(project->GetPendingWrite().serial, kSerial);

    device->clearCalls();
    device->writeResult = false;
    project->SetPendingWrite(kSerial, "60", 92);
    project->ExecutePendingWrite(project->GetPendingWrite());
    EXPECT_EQ(project->GetPendingWrite().serial, kSerial) << "a refused write stays pending";
}

// The hook hands over 6 while 5 is being written. After the pass the project must still hold 6,
// because a pass clears only the value it took; the next pass writes 6 and then clears to -1.
TEST_F(PressureLoggerFixture, ASetpointHandedOverDuringTheSampleIsNotWiped) {
    ScriptedDevice* device = listDevice();
    channelWith({"FlowSoll"});
    project->SetFlowSetpoint(5.0f);
    // The view hands over the next set-point while the sample writes the first.
    device->hook = [this](const std::string& call) {
        if (call == "set 25 5")
            project->SetFlowSetpoint(6.0f);
    };
    // The set-points are read once before the pass, as the worker would, so the pass uses the 5
    // even though the hook changes the project's value during it.
    const auto [flow, pressure] = project->GetSetpoints();
    project->SampleAllChannels(flow, pressure);
    EXPECT_EQ(project->GetFlowSetpoint(), 6.0f);
    device->hook = nullptr;
    const auto [next, unused] = project->GetSetpoints();
    project->SampleAllChannels(next, unused);
    EXPECT_EQ(project->GetFlowSetpoint(), -1.0f);
    EXPECT_EQ(device->callsStartingWith("set"), (std::vector<std::string>{"set 25 5", "set 25 6"}));
}

// A set-point is cleared only after a channel writes it. With no channel, or with a line fault on
// the write, 2 is kept; the first successful write clears it to -1.
TEST_F(PressureLoggerFixture, ASetpointIsKeptUntilAChannelTakesIt) {
    project->SetFlowSetpoint(2.0f);
    project->SampleAllChannels(2.0f, -6e7f);
    EXPECT_EQ(project->GetFlowSetpoint(), 2.0f) << "no channel";
    ScriptedDevice* device = listDevice();
    channelWith({"FlowSoll"});
    device->hook = [](const std::string& call) {
        if (call == "set 25 2")
            throw CExceptions::LineFault("no reply", "ScriptedDevice", "ScriptedDevice", 1);
    };
    project->SampleAllChannels(2.0f, -6e7f);
    EXPECT_EQ(project->GetFlowSetpoint(), 2.0f) << "not reached";
    device->hook = nullptr;
    project->SampleAllChannels(2.0f, -6e7f);
    EXPECT_EQ(project->GetFlowSetpoint(), -1.0f);
}

// TakeThreadState returns the state that was asked. A hold request is turned into kThreadHeld,
// while kThreadRun is returned and left as it is.
TEST_F(PressureLoggerFixture, TheHoldIsAnsweredOnlyWhileItIsStillAsked) {
    project->SetThreadState(TDocDataPresureLogger::kThreadHoldRequest);
    EXPECT_EQ(project->TakeThreadState(), TDocDataPresureLogger::kThreadHoldRequest);
    EXPECT_EQ(project->GetThreadState(), TDocDataPresureLogger::kThreadHeld);
    project->SetThreadState(TDocDataPresureLogger::kThreadRun);
    EXPECT_EQ(project->TakeThreadState(), TDocDataPresureLogger::kThreadRun);
    EXPECT_EQ(project->GetThreadState(), TDocDataPresureLogger::kThreadRun);
}

// ---------------------------------------------------------------- the worker

TEST_F(PressureLoggerFixture, RunStateDrivesOneWorkerAndTheClaim) {
    ScriptedDevice* device = listDevice();
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    setRunState(TDocChannelProject::kRunStopped + 0); // no worker: nothing happens
    EXPECT_FALSE(project->HasWorker());

    setRunState(TDocChannelProject::kRunRecording);
    EXPECT_TRUE(claimed());
    EXPECT_TRUE(project->HasWorker());
    EXPECT_EQ(project->GetThreadState(), TDocDataPresureLogger::kThreadRun);
    // A new worker stores its start time: none comes after this.
    ASSERT_TRUE(eventually([&] {
        TPropertyValue start;
        project->GetProperty(TDocChannelProject::PropTimeStart, start);
        return std::get<double>(start) != 0.0;
    }));
    project->SetProperty(TDocChannelProject::PropTimeStart, 0.0);
    // Recording again while already recording must not start a second worker; after two more
    // samples the start time is still 0.
    setRunState(TDocChannelProject::kRunRecording);
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 2; }));
    TPropertyValue start;
    project->GetProperty(TDocChannelProject::PropTimeStart, start);
    EXPECT_EQ(std::get<double>(start), 0.0) << "one worker";

    setRunState(TDocChannelProject::kRunPaused);
    // Two 300 ms sleeps show the worker is pausing; the call count taken then must not grow over
    // two further sleeps.
    ASSERT_TRUE(eventually([&] { return timing.sleeps(300) >= 2; }));
    const std::size_t paused = device->calls().size();
    ASSERT_TRUE(eventually([&] { return timing.sleeps(300) >= 4; }));
    EXPECT_EQ(device->calls().size(), paused);
    EXPECT_TRUE(claimed());

    setRunState(TDocChannelProject::kRunRecording);
    ASSERT_TRUE(eventually([&] { return device->calls().size() > paused + 2; }));
    setRunState(TDocChannelProject::kRunStopped);
    EXPECT_FALSE(project->HasWorker());
    EXPECT_FALSE(claimed());
    const std::size_t stopped = device->calls().size();
    // Real time, not stepped time: 20 ms is enough for a worker that was still running to make
    // more calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device->calls().size(), stopped);
}

TEST_F(PressureLoggerFixture, AHeldWorkerTouchesNoInstrumentUntilReleased) {
    ScriptedDevice* device = listDevice();
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    setRunState(TDocChannelProject::kRunRecording);
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 1; }));
    // The hold is asked for only after the first sample, so the worker is surely inside its loop
    // when it answers with kThreadHeld.
    project->SetThreadState(TDocDataPresureLogger::kThreadHoldRequest);
    ASSERT_TRUE(eventually([&] { return project->GetThreadState() == TDocDataPresureLogger::kThreadHeld; }));
    const std::size_t held = device->calls().size();
    const int passes = timing.sleeps(20);
    // Ten more 20 ms sleeps while held show the worker keeps passing without calling the
    // instrument.
    ASSERT_TRUE(eventually([&] { return timing.sleeps(20) >= passes + 10; }));
    EXPECT_EQ(device->calls().size(), held);
    project->SetThreadState(TDocDataPresureLogger::kThreadRun);
    ASSERT_TRUE(eventually([&] { return device->calls().size() > held; }));
    // Stops the worker before TearDown destroys the project.
    setRunState(TDocChannelProject::kRunStopped);
}

TEST_F(PressureLoggerFixture, AStopTimeInThePastGivesOneSampleThen2039) {
    listDevice();
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    // Logging ends at the stop time only when the run is not never-ending, so the flag is cleared
    // first.
    project->SetProperty(TDocChannelProject::PropNeverEnding, false);
    project->SetProperty(TDocChannelProject::PropStopLogging, kNoon - kOneHour);
    setRunState(TDocChannelProject::kRunRecording);
    // A stop time an hour before noon gives one sample and then one WM_DOC_FINISHED to the view.
    ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
    setRunState(TDocChannelProject::kRunStopped);
    EXPECT_EQ(channel->GetValueCount(), 1u);
    EXPECT_FALSE(claimed());
}

TEST_F(PressureLoggerFixture, AFailureEscapingAPassIsReportedAndEndsTheRecordingWith2039) {
    listDevice();
    channelWith({"FlowIst"});
    // The fourth read of the stepped clock throws inside a pass; the failure is reported and the
    // recording ends with one WM_DOC_FINISHED.
    timing.throwAtCall = 4;
    setRunState(TDocChannelProject::kRunRecording);
    ASSERT_TRUE(eventually([&] { return view.count(WM_DOC_FINISHED) == 1; }));
    EXPECT_EQ(screen.exceptionsWindows().size() + screen.boxes().size() >= 1, true);
    // Finishing after a failure keeps the claim; only the run state set to stopped frees it.
    EXPECT_TRUE(claimed()) << "until the views stop it";
    setRunState(TDocChannelProject::kRunStopped);
    EXPECT_FALSE(claimed());
}

TEST_F(PressureLoggerFixture, DestroyingARecordingProjectStopsTheWorkerAndReleasesTheClaim) {
    listDevice();
    channelWith({"FlowIst"});
    setRunState(TDocChannelProject::kRunRecording);
    // Destroying the project while recording must stop its worker and free the claim without any
    // run-state change.
    project.reset();
    EXPECT_FALSE(claimed());
}

// ---------------------------------------------------------------- the project file

TEST_F(PressureLoggerFixture, TheProjectFileMatchesTheGoldenOne) {
    TDocDataLoggerPressure* channel = project->AddChannel(kSerial);
    for (const char* name : {"FlowIst", "FlowSoll", "VentilAuslastung"})
        channel->AddNewSignal(name);
    // A copy of the signal is changed and written back at index 0, which is FlowIst because it was
    // added first.
    TSignalSetup flow = *channel->FindSignal("FlowIst");
    flow.ScaleYMax = 100.0;
    flow.ScaleYMin = 0.00001;
    channel->SetSignal(0, flow);
    channel->WriteLogHeader();
    for (int i = 0; i < 2; ++i) {
        TDataLogValue sample;
        // Days one apart give two distinct log lines in the golden file.
        sample.SetX(45352.5 + i);
        sample.SetY("FlowIst", "1.5");
        sample.SetY("FlowSoll", "2.000000");
        sample.SetY("VentilAuslastung", "33");
        channel->AddLoggedValue(sample, true);
    }
    std::ostringstream out;
    project->WriteData(out);
    const std::string golden = readBytes(testsupport::SourceFile(__FILE__).parent_path() / "golden" / "project.bprj");
    std::string expected = golden;
    // The first line carries the day of writing.
    expected.replace(0, expected.find("   Project-File"), DateToStr(kNoon));
    EXPECT_EQ(out.str(), expected);

    // The Data Section gives back the log's lines.
    const std::string text = out.str();
    // The text from "Channel: " on is split, and its first line, the channel heading, is dropped;
    // then one leading character is cut from each line and the last character from the final line
    // before they are compared with the log file.
    std::vector<std::string> copied = splitLines(text.substr(text.find("Channel: ")));
    copied.erase(copied.begin());
    for (std::string& line : copied)
        line = line.substr(1);
    copied.back().pop_back();
    EXPECT_EQ(copied, splitLines(readBytes(channel->GetLogFilePath())));
}

TEST_F(PressureLoggerFixture, WithoutChannelsTheDataSectionIsItsTitleAlone) {
    std::ostringstream out;
    project->WriteData(out);
    const std::string text = out.str();
    // With no channels the count reads 0 and the file ends with the Data Section title followed by
    // one newline.
    EXPECT_NE(text.find("\nCount  :0\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - std::string("\n\nData Section\n").size()), "\n\nData Section\n");
}

TEST_F(PressureLoggerFixture, TheDataLoggersLogInTheWorkingFolderIsUntouched) {
    // A CH1.log in the working folder must survive sampling and channel removal, since this logger
    // writes under PressureLog.
    std::ofstream(program.workFolder() / "CH1.log") << "the data logger's\n";
    listDevice();
    TDocDataLoggerPressure* channel = channelWith({"FlowIst"});
    channel->WriteLogHeader();
    project->SampleAllChannels(-1.0f, -6e7f);
    project->RemoveAllChannels();
    EXPECT_EQ(readBytes(program.workFolder() / "CH1.log"), "the data logger's\n");
}

TEST_F(PressureLoggerFixture, AnUnnamedProjectIsCommittedAsNonameInTheWorkingFolder) {
    listDevice();
    channelWith({"FlowIst"});
    project->SetModified(true);
    // An unnamed, modified project saved through QuerySave(true) is written as noname.bprj in the
    // working folder and is no longer modified afterwards.
    EXPECT_TRUE(project->QuerySave(true));
    EXPECT_FALSE(project->IsModified());
    const std::string bytes = readBytes(program.workFolder() / "noname.bprj");
    EXPECT_NE(bytes.find("SerialNumber\t:100001\n"), std::string::npos);
    // The project file uses LF endings only.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
}

TEST_F(PressureLoggerFixture, AnUnwritableFileRaisesAndKeepsTheProjectModified) {
    // The parent folders do not exist, so no file can be created there.
    project->SetFile((program.workFolder() / "missing" / "deep" / "tuning.bprj").string());
    project->SetModified(true);
    // A failed Commit throws CExceptions and leaves the project modified.
    EXPECT_THROW(project->Commit(), CExceptions);
    EXPECT_TRUE(project->IsModified());
    screen.answer(MsgResult::Yes);
    // Answering Yes leads to the same failed write, so QuerySave returns false and the project
    // stays modified.
    EXPECT_FALSE(project->QuerySave(true));
    EXPECT_TRUE(project->IsModified());
    // Passes when at least one exception window was shown or at least two boxes were.
    EXPECT_FALSE(screen.exceptionsWindows().empty() && screen.boxes().size() < 2);
}

TEST_F(PressureLoggerFixture, QuerySaveAnswersFalseWhenCancelled) {
    project->SetFile((program.workFolder() / "tuning.bprj").string());
    project->SetModified(true);
    // Cancel answers QuerySave with false before any write, and the project stays modified.
    screen.answer(MsgResult::Cancel);
    EXPECT_FALSE(project->QuerySave(true));
    EXPECT_TRUE(project->IsModified());
}

} // namespace

} // namespace pressure_TDocDataPresureLogger_test
