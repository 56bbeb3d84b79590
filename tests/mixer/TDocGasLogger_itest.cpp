// A gas channel on a simulated generation-5 controller (range 100) over a pty: the share of the
// total it writes to the set-point and what it records, in either decimal notation, and what each
// kind of failure on the line does to the channel.

#include "mixer/TDocGasLogger.h"

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/DriverWait.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/ChannelTestSupport.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mixer_TDocGasLogger_itest {

namespace {

// Serial under which the simulated instrument is built and the driver is listed, so a channel with
// this serial finds the instrument and any other serial finds none.
constexpr const char* kSerial = "100001";
// Fixed value returned by the test's clock hook, so the time of a sample can be compared exactly.
const TDateTime kNoon = EncodeDateTime({2024, 3, 1, 12, 0, 0, 0});
using Outcome = TDocGasLogger::ESampleOutcome;

// One request as a test names it: function code and order id.
struct Request {
    int function;
    int orderId;
    // Defaulted equality lets whole lists of requests be compared with one EXPECT_EQ, in order.
    bool operator==(const Request&) const = default;
};

// Lets gtest print a Request in a failure message, for example a write to the set-point as "FC16
// id" followed by that order id's number.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << "FC" << r.function << " id " << r.orderId;
}

// The text as the locale writes it: the tables below are written with ".".
std::string localised(std::string text) {
    // Every "." becomes the current separator, so "5.09999990463257" reads "5,09999990463257"
    // under ","; text without a point comes back unchanged.
    for (char& c : text)
        if (c == '.')
            c = DecimalSeparator();
    return text;
}

// Each test gets one simulated instrument at bus address 1 behind a pty, a CDeviceDravo5 driver
// listed under kSerial, and a project that holds channel index 0 for that serial.
class GasChannelOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // Driver waits become no-ops, so exchanges with the simulator do not sleep.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        SetNowForTesting([] { return kNoon; });
        CreateIDTransformer();

        sim::BusDescription description;
        sim::InstrumentConfig config;
        config.address = 1;
        config.serial = 100001;
        config.version = "5.4.15";
        description.instruments.push_back(config);
        // With no plant noise, values read back are exact and recorded texts can be compared as
        // strings.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        // The simulator must be running before the driver is given the bus's path; a failure
        // prints the bus's last error.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        auto device = std::make_unique<CDeviceDravo5>(1, CInterfaceSettings(bus.path()), false);
        // The container takes ownership below; this raw pointer stays valid until deleteInstance
        // in TearDown.
        driver = device.get();
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(kSerial, 1, 5, std::move(device)));
        // Checks the premise that shares are taken against a range of 100, read from the
        // instrument as text.
        ASSERT_EQ(TextToDoubleSilent(driver->getValueAsString(FlowRange, true)), 100.0);

        project = std::make_unique<MixProject>();
        // The project's view records what the project is told, so failure tests can count
        // WM_DOC_UPDATE there.
        project->AddView(&projectView);
        channel = addChannel(kSerial, 0);
        // Clearing the log after setup leaves only the requests a test makes itself.
        bus.clearRequestLog();
        // The driver's notice that it wrote its register file is not the channel's.
        screen.clear();
    }

    void TearDown() override {
        // The project and its channels go first, before the device container and the transformer
        // they were created with.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        SetNowForTesting({});
        // Restores "." because the share tests switch the separator to ",".
        SetDecimalSeparator('.');
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // The mix project as far as a channel sees it.
    class MixProject : public TDocument {
    public:
        // Channels are created with new and parented to the project, which deletes them here, not
        // the test.
        ~MixProject() override { DeleteAllChildren(); }
    };

    // The returned pointer is owned by the project and valid until the project is reset or the
    // child removed; the channel is also switched on.
    TDocGasLogger* addChannel(const std::string& serial, std::int32_t index) {
        auto* added = new TDocGasLogger(project.get(), serial);
        added->SetProperty(TDocLoggerChannel::PropChannelIndex, index);
        added->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        return added;
    }

    // The log's requests as function code and the order id of their first register.
    std::vector<Request> requests() const {
        // Each request's start register is matched against the driver's addresses for the three
        // order ids; any other start gives id -1, so an unexpected request still shows up as a
        // mismatch.
        std::vector<Request> result;
        for (const auto& request : bus.requestLog()) {
            int id = -1;
            for (int candidate : {FlowIst, Temperatur, FlowSoll})
                if (driver->getRegisterAddress(candidate) == request.start)
                    id = candidate;
            result.push_back({request.function, id});
        }
        return result;
    }

    // The data bytes of the set-point writes in the request log.
    std::vector<std::vector<std::uint8_t>> setpointWrites() const {
        std::vector<std::vector<std::uint8_t>> result;
        for (const auto& request : bus.requestLog())
            if (request.function == 16 && request.start == driver->getRegisterAddress(FlowSoll))
                result.emplace_back(request.pdu.begin() + 6, request.pdu.end());
        return result;
    }

    static std::string value(const TDataLogValue& sample, const std::string& name) {
        std::string text;
        // "<absent>" cannot be a number text, so a missing value never compares equal to a
        // recorded one.
        return sample.FindValue(name, text) ? text : "<absent>";
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    CDeviceDravo5* driver = nullptr;
    RecordingView projectView;
    std::unique_ptr<MixProject> project;
    TDocGasLogger* channel = nullptr;
};

// ---------------------------------------------------------------- the share

struct ShareCase {
    // The share is percentage of total; setpointRead is what the instrument holds before the
    // sample.
    double percentage;
    float total;
    double setpointRead;
    std::optional<std::vector<std::uint8_t>> written; // the float's bytes, none: no write
    std::string recorded;                             // with "." for the locale's separator
};

// Parameterised on the decimal separator, run once with '.' and once with ','.
class GasChannelShare : public GasChannelOverPty, public ::testing::WithParamInterface<char> {};

TEST_P(GasChannelShare, TheShareIsWrittenWhenItDiffersAndRecordedEitherWay) {
    SetDecimalSeparator(GetParam());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 50 % of 10 is 5 against a held 4.9, so 5 is written; against 5.00005 it counts as unchanged
    // and nothing is written; 51 % gives 5.1, recorded as the float 5.09999990463257; -10 % is
    // recorded as -1 but not written; a NaN total records "NAN" and writes nothing.
    const std::vector<ShareCase> cases = {
        {50, 10, 4.9, std::vector<std::uint8_t>{0x40, 0xA0, 0x00, 0x00}, "5"},
        {50, 10, 5.00005, std::nullopt, "5"},
        {51, 10, 0, std::vector<std::uint8_t>{0x40, 0xA3, 0x33, 0x33}, "5.09999990463257"},
        {-10, 10, 0, std::nullopt, "-1"},
        {50, nan, 0, std::nullopt, "NAN"},
    };
    // The percentage given here is replaced per case below.
    channel->AddSignal(TGasMixSetup("0", "FlowSoll", "", 0, true, 0.0, 1));
    // Only "FlowSoll" takes a share, whatever the others carry.
    channel->AddSignal(TGasMixSetup("0", "FlowIst", "", 0, true, 30.0, 2));
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "P " << c.percentage << " T " << c.total << " read " << c.setpointRead);
        // Puts the case's set-point into the instrument through the driver before the channel
        // samples.
        ASSERT_TRUE(driver->setValue(FlowSoll, FloatToStr(c.setpointRead), true));
        // Index 1 because the list is sorted by name and "FlowIst" sorts before "FlowSoll".
        channel->SetSignal(1, TGasMixSetup("0", "FlowSoll", "", 0, true, c.percentage, 1));
        // Drops the driver's own write from above, so the log starts with the sample's requests.
        bus.clearRequestLog();

        Outcome outcome{};
        const TDataLogValue sample = channel->Sample(c.total, &outcome);
        EXPECT_EQ(outcome, Outcome::Taken);
        // Both signals are read with function 3 in list order; the write comes last and only when
        // the case expects one.
        std::vector<Request> expected = {{3, FlowIst}, {3, FlowSoll}};
        if (c.written)
            expected.push_back({16, FlowSoll});
        EXPECT_EQ(requests(), expected);
        EXPECT_EQ(setpointWrites(), c.written ? std::vector<std::vector<std::uint8_t>>{*c.written}
                                              : std::vector<std::vector<std::uint8_t>>{});
        EXPECT_EQ(value(sample, "FlowSoll"), localised(c.recorded));
        // FlowIst is recorded even though its setup carries 30.
        EXPECT_NE(value(sample, "FlowIst"), "<absent>");
    }
    // No case, the NaN total included, shows a box.
    EXPECT_TRUE(screen.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Separators, GasChannelShare, ::testing::Values('.', ','), testsupport::SeparatorName);

TEST_F(GasChannelOverPty, ARefusedWriteRecordsTheSetpointTheInstrumentKept) {
    ASSERT_TRUE(driver->setValue(FlowSoll, "4.9", true));
    channel->AddSignal(TGasMixSetup("0", "FlowSoll", "", 0, true, 50.0, 1));
    bus.clearRequestLog();
    // The first request, the set-point read, passes; the next, the write, is answered with a wrong
    // register echo.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::Register).after(1));

    Outcome outcome{};
    const TDataLogValue sample = channel->Sample(10.0f, &outcome);
    // With FlowSoll the only signal, one read precedes the write.
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowSoll}, {16, FlowSoll}}));
    // The recorded value is the set-point read back, formatted as "%f" of the float, not the share
    // that was refused.
    EXPECT_EQ(value(sample, "FlowSoll"), FormatValue("%f", 4.9f));
    EXPECT_EQ(outcome, Outcome::Taken);
    // A refused write leaves the channel's state at 0.
    EXPECT_EQ(channel->GetChannelState(), 0);
    EXPECT_TRUE(screen.boxes().empty());
}

// ---------------------------------------------------------------- failures

TEST_F(GasChannelOverPty, AReplyCutShortEndsTheSampleQuietlyAndTheNextPassReadsAgain) {
    channel->AddSignal(TGasMixSetup("0", "FlowSoll", "", 0, true, 50.0, 1));
    channel->AddNewSignal("FlowIst");
    // The header exists, so AddLoggedValue below can append the missed sample's line.
    channel->WriteLogHeader();
    bus.injectFault(1, sim::Fault::shortReply(3));

    Outcome outcome{};
    const TDataLogValue missed = channel->Sample(10.0f, &outcome);
    channel->AddLoggedValue(missed, true);
    EXPECT_EQ(outcome, Outcome::Missed);
    // Only the FlowIst read was sent: the sample stops at the failed read and neither reads
    // FlowSoll nor writes.
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowIst}}));
    // Even a missed sample carries its time.
    EXPECT_EQ(missed.GetX(), kNoon);
    EXPECT_TRUE(missed.GetValues().empty());
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(channel->GetChannelOnOff());
    EXPECT_EQ(channel->GetChannelState(), 0);
    EXPECT_EQ(channel->GetValueCount(), 1u) << "the missed sample is logged with what it has";

    bus.clearRequestLog();
    const TDataLogValue next = channel->Sample(10.0f, &outcome);
    EXPECT_EQ(outcome, Outcome::Taken);
    // The second pass makes the full sequence; the write is sent because the missed pass never
    // reached it.
    EXPECT_EQ(requests(), (std::vector<Request>{{3, FlowIst}, {3, FlowSoll}, {16, FlowSoll}}));
    // 50 % of 10.
    EXPECT_EQ(value(next, "FlowSoll"), "5");
}

// Parameterised on the kind of failure: an exception reply, no reply at all, or a serial the
// container does not list.
class GasChannelSwitchOff : public GasChannelOverPty, public ::testing::WithParamInterface<const char*> {};

TEST_P(GasChannelSwitchOff, OneNoticeStateThreeAndTheOtherViewsTold) {
    const std::string fault = GetParam();
    // "unlisted" points the channel at a serial no device is listed under.
    const std::string serial = fault == "unlisted" ? "100077" : kSerial;
    channel->SetSerialNumber(serial);
    channel->AddNewSignal("FlowIst");
    channel->AddSignal(TGasMixSetup("0", "FlowSoll", "", 0, true, 50.0, 1));
    // A second channel on another serial, to see that the failure reaches its views.
    TDocGasLogger* sibling = addChannel("100002", 1);
    RecordingView own;
    RecordingView siblings;
    channel->AddView(&own);
    sibling->AddView(&siblings);
    if (fault == "exception")
        bus.injectFault(1, sim::Fault::exception(2));
    else if (fault == "silence")
        bus.injectFault(1, sim::Fault::noReply(0));
    // Setup notifications are cleared, so the counts below are the failure's alone.
    projectView.clear();

    // Silence is a run of missed samples until the port gives up with its integer.
    int samples = 0;
    Outcome outcome = Outcome::Missed;
    // The cap of 30 samples ends the loop if silence never becomes a failure.
    while (outcome == Outcome::Missed && samples < 30) {
        EXPECT_TRUE(screen.boxes().empty()) << "a missed sample shows nothing";
        channel->AddLoggedValue(channel->Sample(10.0f, &outcome), true);
        ++samples;
    }
    EXPECT_EQ(outcome, Outcome::Failed);
    // An exception reply or an unlisted serial fails on the first sample; silence takes more than
    // one.
    EXPECT_EQ(samples == 1, fault != "silence");
    EXPECT_EQ(channel->GetChannelState(), TDocLoggerChannel::kModeFailed);
    EXPECT_FALSE(channel->GetChannelOnOff());
    // The project's view and the sibling's view are told once each; the failing channel's own
    // views are not told.
    EXPECT_EQ(projectView.count(WM_DOC_UPDATE), 1);
    EXPECT_EQ(siblings.count(WM_DOC_UPDATE), 1);
    EXPECT_EQ(own.count(WM_DOC_UPDATE), 0);
    ASSERT_EQ(screen.boxes().size(), 1u);
    // The notice names the serial between two language texts, then a third on its own line.
    EXPECT_EQ(screen.boxes()[0].text, GetText(142) + serial + GetText(143) + "\n" + GetText(144));
    EXPECT_EQ(screen.boxes()[0].caption, GetText(145));
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);

    // Later passes: nothing asked, nothing shown, even with the notice closed.
    screen.closeNotices();
    bus.clearFaults(1);
    bus.clearRequestLog();
    const TDataLogValue later = channel->Sample(10.0f, &outcome);
    // A failed channel returns an empty sample with time 0 and sends nothing, even with the fault
    // cleared.
    EXPECT_EQ(later.GetX(), 0.0);
    EXPECT_TRUE(later.GetValues().empty());
    EXPECT_TRUE(bus.requestLog().empty());
    // Closing the notice does not bring a second one, since nothing is read.
    EXPECT_EQ(screen.boxes().size(), 1u);

    // Setting the serial resets the state; for "unlisted" it also moves the channel to the listed
    // instrument, so sampling is taken again.
    channel->SetSerialNumber(kSerial);
    const TDataLogValue again = channel->Sample(10.0f, &outcome);
    EXPECT_EQ(outcome, Outcome::Taken);
    EXPECT_EQ(value(again, "FlowSoll"), "5");
}

// Each instance is named by its fault text.
INSTANTIATE_TEST_SUITE_P(Failures, GasChannelSwitchOff,
                         ::testing::Values("exception", "silence", "unlisted"),
                         testsupport::ByText());

} // namespace

} // namespace mixer_TDocGasLogger_itest
