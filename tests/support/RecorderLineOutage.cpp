#include "RecorderLineOutage.h"
#include "Eventually.h"

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "logger/TDocLoggerChannel.h"
#include "logger/TDocRunProject.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using testsupport::eventually;

// "Recording", the caption of the channels' notices and of the run's end.
constexpr int kTextRecording = 145;

bool everyChannelHas(const std::vector<TDocLoggerChannel*>& channels, std::size_t samples) {
    for (const TDocLoggerChannel* channel : channels)
        if (channel->GetValueCount() < samples)
            return false;
    return true;
}

} // namespace

const std::vector<OutageCase> kOutageCases = {
    {"LineBackAndSearched", true, true},
    {"LineStillGone", false, false},
    {"SearchedWhileTheLineWasGone", false, true},
};

std::ostream& operator<<(std::ostream& out, const OutageCase& outage) {
    return out << outage.name;
}

std::string OutageCaseName(const ::testing::TestParamInfo<OutageCase>& info) {
    return info.param.name;
}

const std::vector<std::string> RecorderLineOutage::kSerials = {"100001", "100002", "100003"};

void RecorderLineOutage::SetUp() {
    program.enter(window.settings);
    drivers::SetDriverWaitForTesting([](unsigned) {});
    CreateIDTransformer();
    CInstrumentOwners::Instance().Clear();

    sim::BusDescription description;
    for (int a = 1; a <= 3; ++a) {
        sim::InstrumentConfig config;
        config.address = static_cast<std::uint8_t>(a);
        config.serial = static_cast<std::uint32_t>(100000 + a);
        config.controller = a != 3;
        description.instruments.push_back(config);
    }
    description.plant.noise = 0.0;
    instruments = description.build(bus, program.builtDatabase, simClock);
    ASSERT_TRUE(outage.plugIn()) << bus.lastError();
    // The meter has long settled on its flow.
    instruments[2]->setMeterFlow(7.5);
    simClock->step(1000.0);
    ListInstruments();
    MakeRecorder();
    Project().AddView(&view);
    bus.clearRequestLog();
    screen.clear();
}

void RecorderLineOutage::TearDown() {
    DeleteRecorder();
    CDeviceContainer::deleteInstance();
    DestroyIDTransformer();
    drivers::SetDriverWaitForTesting(nullptr);
    bus.stop();
    CInstrumentOwners::Instance().Clear();
    SProjectManager::DeleteInstance();
    program.leave();
}

void RecorderLineOutage::ListInstruments() {
    for (int a = 1; a <= 3; ++a) {
        auto device = std::make_unique<CDeviceDravo6>(a, CInterfaceSettings(outage.linkPath()), false);
        device->setSerialNumber(kSerials[a - 1], false);
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(kSerials[a - 1], a, 6, std::move(device)));
    }
}

void RecorderLineOutage::Search() {
    for (const std::string& serial : kSerials)
        CDeviceContainer::getInstance()->removeDevice(serial, false);
    if (outage.pluggedIn())
        ListInstruments();
}

std::vector<TDocLoggerChannel*> RecorderLineOutage::Channels() {
    return Project().GetChannels();
}

std::vector<std::pair<int, float>> RecorderLineOutage::SetpointWrites() const {
    std::vector<std::pair<int, float>> result;
    const auto device = CDeviceContainer::getInstance()->getDeviceByName(kSerials[0]);
    auto* driver = dynamic_cast<CDeviceDravo6*>(device.get());
    if (!driver)
        return result;
    for (const sim::ModbusRequest& r : bus.requestLog()) {
        if (r.function != 16 || r.start != driver->getRegisterAddress(FlowSoll) || r.values.size() != 2)
            continue;
        const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        result.emplace_back(r.slave, value);
    }
    return result;
}

std::string RecorderLineOutage::BoxTexts() const {
    std::string texts;
    for (const auto& box : screen.boxes())
        texts += "[" + box.caption + ": " + box.text + "] ";
    return texts;
}

int RecorderLineOutage::Notices() const {
    int n = 0;
    for (const auto& box : screen.boxes())
        n += box.caption == GetText(kTextRecording);
    return n;
}

int RecorderLineOutage::BoxesWithText(int text) const {
    int n = 0;
    for (const auto& box : screen.boxes())
        n += box.text == GetText(text);
    return n;
}

void RecorderLineOutage::ExpectNoSampleWithoutValue() {
    for (TDocLoggerChannel* channel : Channels()) {
        SCOPED_TRACE(channel->GetLogFileName());
        const TDataLogValues samples = channel->GetValues();
        for (const TDataLogValue& sample : samples) {
            EXPECT_NE(sample.GetX(), 0.0);
            EXPECT_FALSE(sample.GetValues().empty());
        }
        std::ifstream log(channel->GetLogFilePath(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), samples.size() + 1) << "the header and one line per sample";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            EXPECT_NE(line.rfind("0\t", 0), 0u) << line;
            // Some field after the time holds more than its separators.
            const std::size_t fields = line.find('\t');
            EXPECT_NE(line.find_first_not_of("\t \r", fields), std::string::npos) << line;
        }
    }
}

void RecorderLineOutage::RunUntilTheEnd() {
    ASSERT_TRUE(eventually([&] { return view.ends.load() >= 1; }))
        << "the run ended by itself; " << BoxTexts();
    StopAfterTheEnd();
    EXPECT_FALSE(Project().HasWorker());
    EXPECT_EQ(view.ends.load(), 1) << "once";
    EXPECT_EQ(BoxesWithText(EndText()), 1) << "one notice says why";
    for (const auto& box : screen.boxes()) {
        if (box.text == GetText(EndText())) {
            EXPECT_EQ(box.caption, GetText(kTextRecording));
        }
    }
    for (TDocLoggerChannel* channel : Channels()) {
        EXPECT_TRUE(channel->HasFailed()) << channel->GetSerialNumber();
        EXPECT_FALSE(channel->GetChannelOnOff()) << channel->GetSerialNumber();
    }
    ExpectNoSampleWithoutValue();
}

void RecorderLineOutage::RunCase(const OutageCase& outageCase) {
    const std::vector<TDocLoggerChannel*> channels = Channels();
    ASSERT_FALSE(channels.empty());
    Start();
    ASSERT_TRUE(eventually([&] { return everyChannelHas(channels, 3); }));
    EXPECT_TRUE(screen.boxes().empty());

    // Pulled out mid-run: every channel fails once and the run ends by itself.
    outage.unplug();
    RunUntilTheEnd();
    EXPECT_EQ(Notices(), static_cast<int>(channels.size()) + 1) << "one notice per channel and the end";
    CheckStopAfterTheEnd(true);

    if (outageCase.lineBack) {
        ASSERT_TRUE(outage.plugIn()) << bus.lastError();
    }
    if (outageCase.searched)
        Search();
    const bool listed = CDeviceContainer::getInstance()->getDeviceByName(kSerials[0]) != nullptr;
    bus.clearRequestLog();
    // The user has read the notices.
    screen.closeNotices();
    screen.clear();
    view.ends = 0;

    Start();
    if (outageCase.lineBack && outageCase.searched) {
        // Every channel is armed again and records from its first sample.
        ASSERT_TRUE(eventually([&] { return everyChannelHas(channels, 3); }));
        StopAfterTheEnd();
        CheckRecordingAgain();
        for (TDocLoggerChannel* channel : channels) {
            EXPECT_FALSE(channel->HasFailed()) << channel->GetSerialNumber();
            EXPECT_TRUE(channel->GetChannelOnOff()) << "switched on again, as before its failure";
        }
        ExpectNoSampleWithoutValue();
        EXPECT_EQ(Notices(), 0);
        return;
    }
    // Nothing to record: a listed instrument is armed and fails again at once, one that is not listed
    // stays off; either way the run ends with its one notice and no sample.
    RunUntilTheEnd();
    EXPECT_EQ(Notices(), static_cast<int>(listed ? channels.size() : 0u) + 1);
    CheckStopAfterTheEnd(listed);
    for (TDocLoggerChannel* channel : channels)
        EXPECT_EQ(channel->GetValueCount(), 0u);
}
