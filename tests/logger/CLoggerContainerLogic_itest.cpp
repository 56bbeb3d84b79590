// The logger container's run control against two simulated generation-6 instruments at 0.1 s:
// Start, Pause, Pause and Stop with their buttons, polling held off while recording and given back
// after, and a stop time whose 2039 stops the recording through the container.

#include "logger/CLoggerContainerLogic.h"

#include "ChannelTestSupport.h"
#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/Eventually.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace logger_CLoggerContainerLogic_itest {

namespace {

using Buttons = CLoggerContainerLogic::Buttons;
// TDateTime counts days, so one second is 1/86400 of a day. The sample rate below, 0.1 *
// kOneSecond, is a tenth of a second in the same unit, and the stop time Now() + 0.5 * kOneSecond
// lies half a second ahead.
constexpr double kOneSecond = 1.0 / 86400;

using testsupport::eventually;

// SetUp builds a simulated bus with two instruments at addresses 1 and 2 (serials 100001 and
// 100002). It lists a CDeviceDravo6 for each in the device container and builds a project with one
// channel per serial, each holding two signals, wired to the logic. TearDown takes these down
// roughly in reverse.
class ContainerRecording : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // The drivers' waits are replaced by one that returns at once, so polling at 0.1 s is not
        // slowed by real waits.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        // Clears any claim left behind, since the tests check after Stop that no instrument is
        // still claimed.
        CInstrumentOwners::Instance().Clear();

        sim::BusDescription description;
        for (int a = 1; a <= 2; ++a) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(a);
            config.serial = static_cast<std::uint32_t>(100000 + a);
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        // The built instruments are held by the fixture for the length of the test.
        instruments = description.build(bus, program.builtDatabase, simClock);
        // The bus must run before the devices are made on bus.path(); on failure its last error is
        // shown.
        ASSERT_TRUE(bus.start()) << bus.lastError();
        for (int a = 1; a <= 2; ++a) {
            const std::string serial = std::to_string(100000 + a);
            // Each device uses the same address and serial as its simulated instrument, and the
            // channels added below are named by those serials.
            auto device = std::make_unique<CDeviceDravo6>(a, CInterfaceSettings(bus.path()), false);
            device->setSerialNumber(serial, false);
            device->setDeviceIsOn(true); // as a search lists it: a run starts only with its instruments on
            ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(serial, a, 6, std::move(device)));
        }

        project = std::make_unique<TDocDataLoggerProject>();
        project->Open("");
        // The container is the project's first view: 2039 comes to it.
        project->AddView(&container);
        for (int a = 1; a <= 2; ++a) {
            TDocDataLogger* channel = project->AddChannel(std::to_string(100000 + a));
            channel->AddNewSignal("Temperatur");
            channel->AddNewSignal("FlowIst");
            channels.push_back(channel);
        }
        project->SetProperty(TDocChannelProject::PropSampleRate, 0.1 * kOneSecond);
        logic.SetProject(project.get());
        // Called once the channels have their signals: a project becomes ready (run state 2, the
        // stopped buttons the first test asserts) only once a channel has a signal.
        logic.AfterViewsUpdated();
    }

    void TearDown() override {
        // The project goes before the device container and the bus it records from.
        project.reset();
        CDeviceContainer::deleteInstance();
        DestroyIDTransformer();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        CInstrumentOwners::Instance().Clear();
        SProjectManager::DeleteInstance();
        program.leave();
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    RecordingView container;
    std::vector<TDocDataLogger*> channels;
    std::unique_ptr<TDocDataLoggerProject> project;
    CLoggerContainerLogic logic;
};

TEST_F(ContainerRecording, StartPausePauseStopRunTheRecordingAndGivePollingBack) {
    ASSERT_EQ(logic.ShowRunState(), (Buttons{true, false, false, true}));
    logic.Start();
    EXPECT_EQ(logic.GetRunState(), 1);
    EXPECT_EQ(logic.ShowRunState(), (Buttons{false, true, true, false}));
    EXPECT_EQ(window.commState, 8);
    // eventually polls until the condition holds or gives up. Two samples on the second channel
    // show the run records from both instruments.
    ASSERT_TRUE(eventually([&] { return channels[1]->GetValueCount() >= 2; }));

    EXPECT_TRUE(logic.Pause());
    EXPECT_EQ(logic.GetRunState(), 3);
    EXPECT_EQ(logic.CurrentButtons(), (Buttons{false, true, false, false}));
    EXPECT_FALSE(logic.Pause());
    EXPECT_EQ(logic.GetRunState(), 1);
    EXPECT_EQ(window.commState, 8);
    // Counted after the resume, so a rising count proves that recording went on.
    const std::size_t before = channels[0]->GetValueCount();
    ASSERT_TRUE(eventually([&] { return channels[0]->GetValueCount() > before; }));

    logic.Stop();
    EXPECT_EQ(logic.GetRunState(), 2);
    EXPECT_EQ(logic.ShowRunState(), (Buttons{true, false, false, true}));
    EXPECT_EQ(window.commState, 3);
    // Stop gives the instruments back: no owner claim remains and the project has no worker left.
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_FALSE(project->HasWorker());
    // Tick takes the time from the first channel's last sample, so TimeText matches that sample's
    // formatted time.
    logic.Tick();
    EXPECT_EQ(logic.TimeText(), CLoggerContainerLogic::FormatTime(channels[0]->GetValues().back().GetX()));
}

// With NeverEnding off and a stop time half a second ahead, the project itself posts
// WM_DOC_FINISHED to its first view, the container. The test then calls Stop in the container's
// place.
TEST_F(ContainerRecording, TheStopTimesFinishedMessageStopsTheRunThroughTheContainer) {
    project->SetProperty(TDocChannelProject::PropNeverEnding, false);
    project->SetProperty(TDocChannelProject::PropStopLogging, Now() + 0.5 * kOneSecond);
    logic.Start();
    ASSERT_TRUE(eventually([&] { return container.count(WM_DOC_FINISHED) == 1; }));
    // What the container does with the posted message, on its own thread.
    logic.Stop();
    EXPECT_EQ(logic.GetRunState(), 2);
    EXPECT_EQ(window.commState, 3);
    EXPECT_FALSE(CInstrumentOwners::Instance().IsClaimed());
    EXPECT_GE(channels[0]->GetValueCount(), 1u);
    // The stop posts the file-menu unlock exactly once.
    EXPECT_EQ(container.count(WM_DOC_UNLOCK_FILE_MENU), 1);
}

} // namespace

} // namespace logger_CLoggerContainerLogic_itest
