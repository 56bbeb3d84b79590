// A data-logger channel sampling a simulated generation-6 instrument over a pty: which requests a
// sample makes and in which order (the simulator's request log), what it stores, how the set-point
// list is written and used up, and what each kind of failure on the line does to the channel.

#include "logger/TDocDataLogger.h"

#include "ChannelTestSupport.h"
#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace logger_TDocDataLogger_itest {

namespace {

// Text form of the serial given to the simulated instrument in SetUp; it keys the driver in the
// device container, names the channel, and appears in the switch-off notice.
constexpr const char* kSerial = "100001";
// SetUp pins the clock to this instant, so every sample taken while sampling carries it as its X.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});

// One request as a test names it: function code and order id.
struct Request {
    int function;
    int orderId;
    bool operator==(const Request&) const = default;
};

// Lets gtest print a mismatching request list as readable pairs such as "FC3 id ...".
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << "FC" << r.function << " id " << r.orderId;
}

class LoggerChannelOverPty : public ::testing::Test {
protected:
    // The order matters: the bus must be running before the driver opens its pty path, and the
    // driver must be in the container before the channel is made with the same serial.
    void SetUp() override {
        program.enter(window.settings);
        // Driver pauses return at once, so retries and timeouts on the line cost no real time.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        SetNowForTesting([] { return kNoon; });
        CreateIDTransformer();

        sim::BusDescription description;
        sim::InstrumentConfig config;
        config.address = 1;
        config.serial = 100001;
        config.pressureController = true;
        description.instruments.push_back(config);
        // With no plant noise, readings are repeatable from run to run.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        // A failed assert here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        auto device = std::make_unique<CDeviceDravo6>(1, CInterfaceSettings(bus.path()), false);
        // Raw pointer kept before ownership moves into the container; it stays usable until the
        // container is deleted in TearDown.
        driver = device.get();
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(kSerial, 1, 6, std::move(device)));

        project = std::make_unique<FakeChannelProject>(program.workFolder());
        project->AddView(&projectView);
        channel = new TDocDataLogger(project.get(), kSerial);
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        // Only the requests a test makes itself are checked, so setup traffic is dropped here.
        bus.clearRequestLog();
        // The driver's notice that it wrote its register file is not the channel's.
        screen.clear();
    }

    // Undoes SetUp: the project goes before the device container, the test hooks are reset before
    // the bus stops, and the program folder is left last.
    void TearDown() override {
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetNowForTesting({});
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    void addSignals(std::initializer_list<const char*> names) {
        for (const char* name : names)
            channel->AddNewSignal(name);
    }

    // Samples, evaluates and records, as a recording pass does.
    TDataLogValue sampleAndLog() {
        // Same order as a recording pass: sample, then evaluate actions on it, then record it to
        // the values and the log file.
        TDataLogValue sample = channel->Sample();
        channel->EvaluateActions(sample);
        channel->RecordSample(sample);
        return sample;
    }

    std::vector<std::string> logLines() const {
        // Reopened on every call, so each call sees the file as it is now; binary mode leaves line
        // endings untranslated.
        std::ifstream log(channel->GetLogFilePath(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    // The log's requests as function code and the order id of their first register.
    std::vector<Request> requests() const {
        std::vector<Request> result;
        for (const auto& request : bus.requestLog()) {
            int id = -1;
            for (int candidate : {FlowIst, Temperatur, FlowSoll, VentilAuslastung, Press_Setpoint})
                if (driver->getRegisterAddress(candidate) == request.start)
                    id = candidate;
            result.push_back({request.function, id});
        }
        return result;
    }

    // "<absent>" tells a missing value apart from one that is present but empty.
    std::string value(const TDataLogValue& sample, const std::string& name) const {
        std::string text;
        return sample.FindValue(name, text) ? text : "<absent>";
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    // Shared with the simulated bus through description.build in SetUp.
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    CDeviceDravo6* driver = nullptr;
    RecordingView projectView;
    std::unique_ptr<FakeChannelProject> project;
    TDocDataLogger* channel = nullptr;
};

// Signals are added out of order, yet the reads come sorted by name, one function-3 read per
// signal.
TEST_F(LoggerChannelOverPty, EachSignalIsOneReadInNameOrder) {
    addSignals({"VentilAuslastung", "Temperatur", "FlowIst"});
    const TDataLogValue sample = sampleAndLog();
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowIst}, {3, Temperatur}, {3, VentilAuslastung}}));
    EXPECT_EQ(sample.GetX(), kNoon);
    EXPECT_EQ(sample.GetValues().size(), 3u);
    for (const char* name : {"FlowIst", "Temperatur", "VentilAuslastung"})
        EXPECT_NE(value(sample, name), "") << name;
}

// With a list, each pass writes the next set-point (function 16), reads it back (function 3), then
// reads the other signals. Each language expects 10, 20 and 30 again from the start of the list,
// so the text "10" must look the same in DE and EN.
TEST_F(LoggerChannelOverPty, TheSetpointListIsWrittenSampleBySampleInEitherLanguageThenTheSetpointIsRead) {
    addSignals({"Temperatur", "FlowSoll"});
    channel->SetSetpointList({10.0f, 20.0f, 30.0f});
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        channel->ClearValues();
        // Field texts pile up across both languages, so only the texts added during this language
        // are compared.
        const std::size_t fieldTextsBefore = window.setpointFieldTexts().size();
        for (const char* setpoint : {"10", "20", "30"}) {
            bus.clearRequestLog();
            const TDataLogValue sample = sampleAndLog();
            EXPECT_EQ(requests(), (std::vector<Request>{{16, FlowSoll}, {3, FlowSoll}, {3, Temperatur}}));
            EXPECT_EQ(value(sample, "FlowSoll"), setpoint);
            EXPECT_EQ(TextToDoubleSilent(driver->getValueAsString(FlowSoll, true)), std::stod(setpoint))
                << "the instrument took it";
        }
        const std::vector<std::string> texts = window.setpointFieldTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(fieldTextsBefore), texts.end()),
                  (std::vector<std::string>{"10", "20", "30"}));
        for (const std::string& serial : window.setpointFieldSerials())
            EXPECT_EQ(serial, driver->getSerialNumber(false)) << "each named with the channel's instrument";

        // Past its list the channel records on for the channels whose lists are longer.
        EXPECT_TRUE(channel->SetpointListUsedUp());
        bus.clearRequestLog();
        projectView.clear();
        const std::size_t lines = logLines().size();
        const TDataLogValue past = sampleAndLog();
        EXPECT_EQ(projectView.count(WM_DOC_FINISHED), 0) << "the project decides the end";
        EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowSoll}, {3, Temperatur}}))
            << "the set-point read like any other signal, nothing written";
        EXPECT_EQ(value(past, "FlowSoll"), "30") << "what the instrument holds";
        EXPECT_NE(value(past, "Temperatur"), "");
        EXPECT_NE(logLines().back().find("\t30\t"), std::string::npos) << "the log line keeps it too";
        // ClearValues ran at the start of this language, so the count is the three list samples
        // plus the one past the list.
        EXPECT_EQ(channel->GetValueCount(), 4u);
        // The pass past the list still writes exactly one log line.
        EXPECT_EQ(logLines().size(), lines + 1);
        EXPECT_EQ(TextToDoubleSilent(driver->getValueAsString(FlowSoll, true)), 30.0) << "it keeps the last";
        EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
    }
    EXPECT_TRUE(screen.boxes().empty());
}

// A pressure set-point gets only a write. Its value is the written number formatted with "%f".
// Once the list is empty, it is read like any other signal.
TEST_F(LoggerChannelOverPty, APressureSetpointIsWrittenWithoutReadBackAndAnEmptyListReadsBoth) {
    addSignals({"Press_Setpoint"});
    channel->SetSetpointList({2.5f});
    const TDataLogValue written = sampleAndLog();
    EXPECT_EQ(requests(), (std::vector<Request>{{16, Press_Setpoint}}));
    EXPECT_EQ(value(written, "Press_Setpoint"), FormatValue("%f", 2.5));
    EXPECT_TRUE(window.setpointFieldTexts().empty()) << "the field shows flow set-points only";

    channel->SetSetpointList({});
    channel->AddNewSignal("FlowSoll");
    bus.clearRequestLog();
    const TDataLogValue read = sampleAndLog();
    // FlowSoll sorts before Press_Setpoint, so it is read first even though it was added later.
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowSoll}, {3, Press_Setpoint}}));
    EXPECT_EQ(value(read, "Press_Setpoint"), "2.5");
}

TEST_F(LoggerChannelOverPty, AReplyCutShortIsAMissedSampleAndTheNextReadsAgain) {
    addSignals({"FlowIst", "Temperatur", "VentilAuslastung"});
    // The first request goes through; the fault hits the Temperatur read, and the sample stops
    // there, so VentilAuslastung is never asked.
    bus.injectFault(1, sim::Fault::shortReply(3).after(1));
    const TDataLogValue missed = sampleAndLog();
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowIst}, {3, Temperatur}}));
    EXPECT_EQ(missed.GetValues().size(), 1u);
    EXPECT_NE(value(missed, "FlowIst"), "<absent>");
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(channel->GetChannelOnOff());

    bus.clearRequestLog();
    // The fault does not carry over: the next pass asks for all three signals again.
    const TDataLogValue next = sampleAndLog();
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowIst}, {3, Temperatur}, {3, VentilAuslastung}}));
    EXPECT_EQ(next.GetValues().size(), 3u);
}

TEST_F(LoggerChannelOverPty, ALineSilentForAFewReadsLeavesNoEmptySampleAndTheScriptKeepsItsTimes) {
    addSignals({"Temperatur", "FlowSoll"});
    channel->SetSetpointList({10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f});
    // The header becomes the first line of the log, which is why the line checks below start at
    // index 1.
    channel->WriteLogHeader();
    sampleAndLog();
    // The set-point writes of passes 1 to 3 go unanswered, each a missed sample that holds nothing;
    // the instrument stays on, well below the port's limit.
    bus.injectFault(1, sim::Fault::noReply(3));
    for (int pass = 1; pass < 6; ++pass)
        sampleAndLog();
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);

    // Each kept sample holds the set-point of its own pass: the silent passes used theirs up.
    std::vector<std::string> written;
    for (const TDataLogValue& sample : channel->GetValues()) {
        EXPECT_NE(value(sample, "Temperatur"), "<absent>");
        written.push_back(value(sample, "FlowSoll"));
    }
    // Pass 0 kept 10; passes 1 to 3 used up 20, 30 and 40 without keeping them; passes 4 and 5
    // kept 50 and 60.
    EXPECT_EQ(written, (std::vector<std::string>{"10", "50", "60"}));
    EXPECT_EQ(TextToDoubleSilent(driver->getValueAsString(FlowSoll, true)), 60.0);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 4u) << "the header and the three samples";
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("\t" + written[i - 1] + "\t"), std::string::npos) << lines[i];

    // Six passes have gone through the list: it is used up though three samples were missed.
    EXPECT_TRUE(channel->SetpointListUsedUp());
}

// Runs the switch-off test once for each fault kind; ByText names each instance after its
// parameter string.
class LoggerChannelSwitchOff : public LoggerChannelOverPty,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(LoggerChannelSwitchOff, TheChannelGoesOffWithOneNoticeAndAsksNothingMore) {
    addSignals({"FlowIst", "Temperatur"});
    const std::string fault = GetParam();
    if (fault == "exception")
        bus.injectFault(1, sim::Fault::exception(2));
    else
        bus.injectFault(1, sim::Fault::noReply(0));
    projectView.clear();

    // Silence is a run of missed samples until the port gives up with its integer.
    int samples = 0;
    // The 30-sample cap ends the test if the channel never fails, so a broken channel fails the
    // test instead of hanging it.
    while (channel->GetSamplingMode() == TDocLoggerChannel::kModeSampling && samples < 30) {
        // The first pass is not checked, since in the exception case that pass itself raises the
        // notice.
        if (samples > 0) {
            EXPECT_TRUE(screen.boxes().empty()) << "a missed sample shows nothing";
        }
        sampleAndLog();
        ++samples;
    }
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeFailed);
    EXPECT_FALSE(channel->GetChannelOnOff());
    // Switching off sends the project exactly one update message.
    EXPECT_EQ(projectView.count(WM_DOC_UPDATE), 1);
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The notice puts the channel's serial between two texts, then a newline and a third text, and
    // has its own caption text.
    EXPECT_EQ(screen.boxes()[0].text, GetText(142) + kSerial + GetText(143) + "\n" + GetText(144));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(145));
    // An exception reply fails the channel on the first sample; silence takes more than one.
    EXPECT_EQ(samples == 1, fault == "exception");

    // Even with the faults cleared, a failed channel sends nothing, returns a sample whose X is 0,
    // and raises no second notice.
    bus.clearFaults(1);
    bus.clearRequestLog();
    const TDataLogValue after = sampleAndLog();
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(after.GetX(), 0.0);
    EXPECT_EQ(screen.boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failures, LoggerChannelSwitchOff, ::testing::Values("exception", "silence"),
                         testsupport::ByText());

TEST_F(LoggerChannelOverPty, ASetpointWriteWithAWrongEchoLogsWhatTheInstrumentReports) {
    addSignals({"FlowSoll", "Press_Setpoint"});
    channel->SetSetpointList({12.5f});
    // The first fault spoils the echo of the first request, the FlowSoll write; the second, placed
    // after two requests, spoils the third, the Press_Setpoint write.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::Register));
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::Register).after(2));
    const TDataLogValue sample = sampleAndLog();
    // After a write with a bad echo, the channel reads the register back. This happens even for
    // Press_Setpoint, which otherwise gets no read-back.
    EXPECT_EQ(requests(), (std::vector<Request>{
                              {16, FlowSoll}, {3, FlowSoll}, {16, Press_Setpoint}, {3, Press_Setpoint}}));
    EXPECT_TRUE(window.setpointFieldTexts().empty()) << "the field keeps its text";
    // The logged values are what the driver holds after the read-back, not the value that was
    // sent.
    EXPECT_EQ(value(sample, "FlowSoll"), driver->getValueAsString(FlowSoll, true));
    EXPECT_EQ(value(sample, "Press_Setpoint"), driver->getValueAsString(Press_Setpoint, true));
    EXPECT_EQ(channel->GetSamplingMode(), TDocLoggerChannel::kModeSampling);
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace

} // namespace logger_TDocDataLogger_itest
