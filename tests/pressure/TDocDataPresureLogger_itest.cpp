// The pressure logger on a simulated generation-6 pressure controller in mode 5 over a pty: the
// requests of one sample for the flow and the pressure tuning (the simulator's request log), what the
// samples log, the hand-over from another thread while the worker records (each set-point written
// once, in order, the last always), the hold, and the failures of the line.

#include "pressure/TDocDataPresureLogger.h"

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "logger/ChannelTestSupport.h"
#include "pressure/TDocDataLoggerPressure.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/ValueEncoder.h"
#include "support/BuiltProgramFolder.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pressure_TDocDataPresureLogger_itest {

namespace {

constexpr const char* kSerial = "100001";
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});

// One logged request reduced to its function code and the order id whose register address it
// starts at.
struct Request {
    int function;
    int orderId;
    bool operator==(const Request&) const = default;
};

// Printer so gtest failure messages show requests as "FC3 id ..." instead of bytes.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << "FC" << r.function << " id " << r.orderId;
}

using testsupport::eventually;

// Reads the file line by line; a file that cannot be opened yields no lines.
std::vector<std::string> logLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Fixture building one pressure controller at address 1 behind a pty, a real driver on that pty,
// and a logger project with one channel for the same serial.
class PressureLoggerOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // Driver waits become no-ops, so retries and pauses do not slow the tests.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        CInstrumentOwners::Instance().Clear();

        sim::BusDescription description;
        sim::InstrumentConfig config;
        config.address = 1;
        config.serial = 100001;
        config.pressureController = true;
        description.instruments.push_back(config);
        // With plant noise off the readings are repeatable from sample to sample.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        // The container takes ownership of the driver; the raw pointer kept here stays valid until
        // deleteInstance in TearDown.
        auto device = std::make_unique<CDeviceDravo6>(1, CInterfaceSettings(bus.path()), false);
        driver = device.get();
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(kSerial, 1, 6, std::move(device)));
        // Pressure control: the pressure follows its set-point.
        ASSERT_TRUE(driver->setValue(ControlMode, "5", true));

        project = std::make_unique<TDocDataPresureLogger>();
        project->Open("");
        project->AddView(&view);
        channel = project->AddChannel(kSerial);
        // Cleared so each test sees only its own requests, not the set-up's ControlMode write or
        // the project's opening.
        bus.clearRequestLog();
        screen.clear();
    }

    // Resets roughly in reverse of SetUp: the project, then the device container and singletons,
    // then the driver wait hook, the bus and the program folder.
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    void addSignals(std::initializer_list<const char*> names) {
        for (const char* name : names)
            channel->AddNewSignal(name);
    }

    // Maps each logged request to its function code and the candidate whose register address
    // equals its start; anything else, such as the view's Kp and Ki, gets -1.
    std::vector<Request> requests() const {
        std::vector<Request> result;
        for (const auto& request : bus.requestLog()) {
            int id = -1;
            for (int candidate : {FlowIst, FlowSoll, VentilAuslastung, Pressure, Press_Setpoint})
                if (driver->getRegisterAddress(candidate) == request.start)
                    id = candidate;
            result.push_back({request.function, id});
        }
        return result;
    }

    // The values written to the parameter, in the order of the request log.
    std::vector<double> writesOf(int orderId) const {
        std::vector<double> result;
        const std::optional<sim::SimRegister> r = instruments[0]->registerOf(orderId);
        for (const auto& request : bus.requestLog())
            if (request.function == 16 && request.start == driver->getRegisterAddress(orderId))
                result.push_back(sim::decodeNumber(request.values, r->castType));
        return result;
    }

    // "<absent>" marks a sample that holds no value under that name.
    static std::string value(const TDataLogValue& sample, const std::string& name) {
        std::string text;
        return sample.FindValue(name, text) ? text : "<absent>";
    }

    void setRunState(std::int32_t state) {
        ASSERT_TRUE(project->SetProperty(TDocChannelProject::PropRunState, state));
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    CDeviceDravo6* driver = nullptr;
    RecordingView view;
    std::unique_ptr<TDocDataPresureLogger> project;
    TDocDataLoggerPressure* channel = nullptr;
};

// SampleDevice(-1, -6e7) hands over nothing and only reads (FC3); a flow of 0 adds one FC16 write
// of FlowSoll ahead of its read, and the sample logs "0".
TEST_F(PressureLoggerOverPty, FlowTuningRequestsWithAndWithoutAHandOver) {
    addSignals({"FlowIst", "FlowSoll", "VentilAuslastung"});
    TDataLogValue sample = channel->SampleDevice(-1.0f, -6e7f);
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowIst}, {3, FlowSoll}, {3, VentilAuslastung}}));
    bus.clearRequestLog();
    sample = channel->SampleDevice(0.0f, -6e7f);
    EXPECT_EQ(requests(),
              (std::vector<Request>{{3, FlowIst}, {16, FlowSoll}, {3, FlowSoll}, {3, VentilAuslastung}}));
    EXPECT_EQ(writesOf(FlowSoll), std::vector<double>{0.0});
    EXPECT_EQ(value(sample, "FlowSoll"), "0");
}

// -1 is a real pressure set-point, unlike for flow: it is written after Press_Setpoint's read; a
// later sample with -6e7 writes nothing yet still logs -1 as read back from the instrument.
TEST_F(PressureLoggerOverPty, PressureTuningRequestsAndTheLastSetpointLoggedLater) {
    addSignals({"FlowIst", "Press_Setpoint", "Pressure", "VentilAuslastung"});
    TDataLogValue sample = channel->SampleDevice(-1.0f, -6e7f);
    EXPECT_EQ(requests(), (std::vector<Request>{
                              {3, FlowIst}, {3, Press_Setpoint}, {3, Pressure}, {3, VentilAuslastung}}));
    bus.clearRequestLog();
    sample = channel->SampleDevice(-1.0f, -1.0f);
    EXPECT_EQ(
        requests(),
        (std::vector<Request>{
            {3, FlowIst}, {3, Press_Setpoint}, {16, Press_Setpoint}, {3, Pressure}, {3, VentilAuslastung}}));
    EXPECT_EQ(value(sample, "Press_Setpoint"), "-1");
    bus.clearRequestLog();
    sample = channel->SampleDevice(-1.0f, -6e7f);
    EXPECT_TRUE(writesOf(Press_Setpoint).empty());
    EXPECT_EQ(value(sample, "Press_Setpoint"), "-1");
}

// Under English, 3 and 2 must reach the registers as those numbers.
TEST_F(PressureLoggerOverPty, SetpointsAreWrittenInEnglishWithTheLabelsNeverUpdated) {
    SetLanguage("EN");
    addSignals({"FlowSoll", "Press_Setpoint"});
    channel->SampleDevice(3.0f, 2.0f);
    EXPECT_EQ(writesOf(FlowSoll), std::vector<double>{3.0});
    EXPECT_EQ(writesOf(Press_Setpoint), std::vector<double>{2.0});
}

// Runs the same failure checks once per fault name.
class LineFailure : public PressureLoggerOverPty, public ::testing::WithParamInterface<const char*> {};

// An exception reply switches the channel off after one sample, silence only after several missed
// ones; either way later samples ask nothing, one notice opens, no value is counted and the log
// holds just the header.
TEST_P(LineFailure, SwitchesTheChannelOffWithOneNoticeAndLogsNothingWithoutAValue) {
    const std::string fault = GetParam();
    addSignals({"FlowIst"});
    channel->WriteLogHeader();
    if (fault == "exception")
        bus.injectFault(1, sim::Fault::exception(2));
    else
        bus.injectFault(1, sim::Fault::noReply(0));
    // Silence is a run of missed samples until the port gives up.
    int samples = 0;
    // The limit of 30 keeps a channel that never leaves sampling from looping forever; the checks
    // below then fail.
    while (channel->GetSamplingMode() == TDocLoggerChannel::kModeSampling && samples < 30) {
        project->SampleAllChannels(-1.0f, -6e7f);
        ++samples;
    }
    bus.clearRequestLog();
    project->SampleAllChannels(-1.0f, -6e7f);
    project->SampleAllChannels(-1.0f, -6e7f);
    EXPECT_TRUE(bus.requestLog().empty()) << "a switched-off channel is not asked";
    // True exactly when an exception ended it on the first sample; silence must take more than
    // one.
    EXPECT_EQ(samples == 1, fault == "exception");
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
    EXPECT_FALSE(channel->GetChannelOnOff());
    EXPECT_EQ(screen.openNoticeCount(), 1u);
    EXPECT_EQ(channel->GetValueCount(), 0u) << "no sample held a value";
    EXPECT_EQ(logLines(channel->GetLogFilePath()).size(), 1u) << "the header alone";
}

INSTANTIATE_TEST_SUITE_P(Faults, LineFailure, ::testing::Values("exception", "silence"), testsupport::ByText());

TEST_F(PressureLoggerOverPty, AShortReplyIsAMissedSample) {
    addSignals({"FlowIst", "VentilAuslastung"});
    // A reply cut short (shortReply(3)) counts as a missed sample: the channel keeps sampling, no
    // box opens and VentilAuslastung stays absent.
    bus.injectFault(1, sim::Fault::shortReply(3));
    const TDataLogValue sample = channel->SampleDevice(-1.0f, -6e7f);
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(value(sample, "VentilAuslastung"), "<absent>");
}

// A second thread hands over distinct set-points at random gaps while the worker records with a
// slow instrument: each is written at most once, in the order handed, and the last always.
class HandOverStress : public PressureLoggerOverPty, public ::testing::WithParamInterface<int> {};

// Each parameter uses one hand-over path; the valve run hands 200 values, the others 500.
TEST_P(HandOverStress, EachHandedValueIsWrittenAtMostOnceInOrderAndTheLastAlways) {
    const int kind = GetParam(); // 0 flow, 1 valve, 2 pressure
    const int count = kind == 1 ? 200 : 500;
    addSignals({"FlowIst", kind == 2 ? "Press_Setpoint" : "FlowSoll", "VentilAuslastung"});
    bus.setFrameHandler([](const std::vector<std::uint8_t>&) -> std::optional<std::vector<std::uint8_t>> {
        // Every frame is held up 20 ms, so hand-overs pile up while the worker is busy on the
        // line.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::nullopt;
    });
    // A fixed seed per kind, shown in failures, makes the gaps repeatable.
    const unsigned seed = 20241212u + static_cast<unsigned>(kind);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gap(0, 30);

    setRunState(TDocChannelProject::kRunRecording);
    std::vector<double> handed;
    std::thread views([&] {
        for (int i = 0; i < count; ++i) {
            // Values 1.0, 1.25, 1.5, … are distinct and exact in float, e.g. i = 3 gives 1.75, so
            // == against the decoded writes can match.
            const float v = 1.0f + static_cast<float>(i) * 0.25f;
            handed.push_back(v);
            if (kind == 0)
                project->SetFlowSetpoint(v);
            else if (kind == 1)
                project->SetPendingWrite(kSerial, FloatToStr(v), VentilAuslastung);
            else
                project->SetPressureSetpoint(v);
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        }
    });
    views.join();
    const int written = kind == 0 ? FlowSoll : kind == 1 ? VentilAuslastung : Press_Setpoint;
    // Waits until the last write on the bus is the last value handed.
    ASSERT_TRUE(eventually([&] {
        const std::vector<double> w = writesOf(written);
        return !w.empty() && w.back() == handed.back();
    }));
    // A pass more, to show nothing further is written.
    const std::size_t samples = channel->GetValueCount();
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= samples + 2; }));
    setRunState(TDocChannelProject::kRunStopped);

    const std::vector<double> writes = writesOf(written);
    std::size_t at = 0;
    // Each write must be found at or after the slot following the previous match; with handed 1,
    // 1.25, 1.5 and writes 1.25, 1.25, the second search starts at 1.5 and runs off the end.
    for (double w : writes) {
        while (at < handed.size() && handed[at] != w)
            ++at;
        ASSERT_LT(at, handed.size()) << "written out of order or twice: " << w;
        ++at;
    }
    EXPECT_EQ(writes.back(), handed.back());
    // Once taken over, each path is back at its no-hand-over value: flow -1, an empty pending
    // serial, pressure -6e7.
    if (kind == 0)
        EXPECT_EQ(project->GetFlowSetpoint(), -1.0f);
    else if (kind == 1)
        EXPECT_TRUE(project->GetPendingWrite().serial.empty());
    else
        EXPECT_EQ(project->GetPressureSetpoint(), -6e7f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HandOverStress, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) -> std::string {
                             return info.param == 0 ? "Flow" : info.param == 1 ? "Valve" : "Pressure";
                         });

TEST_F(PressureLoggerOverPty, HoldsLeaveTheLineToTheViewUntilReleased) {
    addSignals({"FlowIst", "FlowSoll", "VentilAuslastung"});
    std::atomic<int> badFrames{0};
    bus.setFrameHandler(
        [&](const std::vector<std::uint8_t>& frame) -> std::optional<std::vector<std::uint8_t>> {
            // Modbus CRC-16 (start 0xFFFF, reflected polynomial 0xA001) over all but the last two
            // bytes, which must hold it low byte first; interleaved frames from two threads would
            // fail it.
            std::uint16_t crc = 0xFFFF;
            for (std::size_t i = 0; i + 2 < frame.size(); ++i) {
                crc ^= frame[i];
                for (int b = 0; b < 8; ++b)
                    crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
            }
            if (frame.size() < 4 || frame[frame.size() - 2] != (crc & 0xFF) ||
                frame[frame.size() - 1] != (crc >> 8))
                ++badFrames;
            return std::nullopt;
        });
    const unsigned seed = 7u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gap(0, 30);
    setRunState(TDocChannelProject::kRunRecording);
    // One recorded sample shows the worker is running before the holds start.
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 1; }));
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        // Each round requests a hold and waits until the worker reports held before using the line
        // itself.
        project->SetThreadState(TDocDataPresureLogger::kThreadHoldRequest);
        ASSERT_TRUE(
            eventually([&] { return project->GetThreadState() == TDocDataPresureLogger::kThreadHeld; }));
        bus.clearRequestLog();
        // The view's own exchanges may meet a reply held up by a loaded machine: a missed one is tried
        // again, which still shows whether the worker kept off the line.
        const auto twice = [](auto exchange) {
            try {
                return exchange();
            } catch (...) {
                return exchange();
            }
        };
        const std::string kp = twice([&] { return driver->getValueAsString(Kp, true); });
        twice([&] { return driver->setValue(Kp, kp, true); });
        twice([&] { return driver->getValueAsString(Ki, true); });
        // The extra pause gives a worker that ignored the hold time to show up in the log.
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        const std::vector<Request> seen = requests();
        project->SetThreadState(TDocDataPresureLogger::kThreadRun);
        // The view only asks for Kp and Ki, which map to -1, so any mapped id is the worker's.
        for (const Request& r : seen)
            EXPECT_TRUE(r.orderId == -1) << "the worker's request during the hold: " << r;
    }
    // Holds ended before their answer never leave the word at -1.
    for (int i = 0; i < 100; ++i) {
        project->SetThreadState(TDocDataPresureLogger::kThreadHoldRequest);
        project->SetThreadState(TDocDataPresureLogger::kThreadRun);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(project->GetThreadState(), TDocDataPresureLogger::kThreadRun);
    const std::size_t samples = channel->GetValueCount();
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() > samples; }));
    setRunState(TDocChannelProject::kRunStopped);
    // No frame on the line had a bad checksum during the whole run.
    EXPECT_EQ(badFrames.load(), 0);
}

} // namespace

} // namespace pressure_TDocDataPresureLogger_itest
