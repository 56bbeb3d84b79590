// One gone line met on two threads at once: a recording's worker, whose channel's instrument is on
// the line, and polling on the user-interface thread, which reads another instrument on it. Each of
// them would tell the loss (the run in its notice, polling in the line-gone box); the loss is one
// event and is told once. The claim of the telling is held at its start until both threads have
// come, so that they meet there every time and not only when a busy machine lets them.
// Runs under the tsan preset as well.

#include "comm/CInterface.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CLoggerContainerLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "sim/BusDescription.h"
#include "support/Eventually.h"
#include "support/InstrumentLineCut.h"
#include "support/LostLineTest.h"
#include "support/QuietViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace logger_LineOutageMetOnTwoThreads_itest {

namespace {

using testsupport::eventually;

// "%s": the port whose line has gone, in a run's notice.
constexpr int kTextLineGone = 2187;

// Holds each thread that claims the telling of the loss on `path` until a second one has come too
// (or a minute has passed), and notes which threads came.
class Meeting {
public:
    explicit Meeting(std::string path) : path_(std::move(path)) {
        CInterface::SetLineLossClaimSeamForTesting([this](const std::string& path) { arrive(path); });
    }
    ~Meeting() { CInterface::SetLineLossClaimSeamForTesting(nullptr); }
    Meeting(const Meeting&) = delete;
    Meeting& operator=(const Meeting&) = delete;

    std::size_t threads() const {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }

private:
    void arrive(const std::string& path) {
        if (path != path_)
            return;
        std::unique_lock lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        met_.notify_all();
        met_.wait_for(lock, std::chrono::minutes(1), [this] { return threads_.size() >= 2; });
    }

    const std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable met_;
    std::set<std::thread::id> threads_;
};

class LineOutageMetOnTwoThreads : public testsupport::LostLineTest {
protected:
    void SetUp() override {
        LostLineTest::SetUp();
        sim::BusDescription line;
        for (const auto& [address, serial, version] :
             {std::tuple{5, 500415u, "5.4.15"}, std::tuple{4, 400412u, "4.4.12"}}) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(address);
            config.serial = serial;
            config.version = version;
            line.instruments.push_back(config);
        }
        line.plant.noise = 0.0;
        instruments = line.build(bus, program.builtDatabase, simClock);
        ASSERT_TRUE(outage.plugIn()) << bus.lastError();
        simClock->step(1000.0);

        // Both listed and on, as a search leaves them.
        list(std::make_unique<CDeviceDravo5>(5, Port(outage.linkPath()), false), "500415", 5, 5);
        list(std::make_unique<CDeviceDravo4>(4, Port(outage.linkPath()), false), "400412", 4, 4);

        project = std::make_unique<TDocDataLoggerProject>();
        project->Open("");
        TDocDataLogger* channel = project->AddChannel("500415");
        channel->AddNewSignal("FlowIst");
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        logic.SetProject(project.get());
        screen.clear();
    }

    void TearDown() override {
        logic.SetProject(nullptr);
        project.reset();
        LostLineTest::TearDown();
    }

    static void list(std::unique_ptr<CDeviceNew> device, const std::string& serial, int address,
                     int generation) {
        device->setSerialNumber(serial, false);
        device->setDeviceIsOn(true);
        ASSERT_TRUE(
            CDeviceContainer::getInstance()->appendDevice(serial, address, generation, std::move(device)));
    }

    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    CLoggerContainerLogic logic;
    std::unique_ptr<TDocDataLoggerProject> project;
};

TEST_F(LineOutageMetOnTwoThreads, IsToldOnce) {
    TDocLoggerChannel* channel = project->GetChannel(0);
    screen.answer(MsgResult::No);
    logic.Start();
    ASSERT_TRUE(eventually([&] { return channel->GetValueCount() >= 2; })) << BoxTexts();
    ASSERT_TRUE(screen.boxes().empty()) << BoxTexts();

    const std::string path = outage.linkPath();
    Meeting meeting(path);
    outage.unplug();
    // The run meets the gone line first and waits at its claim; polling then meets it too.
    ASSERT_TRUE(eventually([&] { return meeting.threads() == 1; })) << "the run's claim; " << BoxTexts();
    linecut::GridPolling polling(window);
    for (int tick = 0; tick < 4 && meeting.threads() < 2; ++tick)
        polling.poll.doStatePolling();
    EXPECT_EQ(meeting.threads(), 2u) << "polling did not meet the line";

    ASSERT_TRUE(eventually([&] { return channel->HasFailed(); })) << BoxTexts();
    logic.Stop();
    ASSERT_TRUE(eventually([&] { return !project->HasWorker(); }));

    int told = 0;
    for (const auto& box : screen.boxes())
        told += linecut::LineGoneBox(box, path) ||
                        box.text.find(FormatIntegers(GetText(kTextLineGone), {path})) != std::string::npos
                    ? 1
                    : 0;
    EXPECT_EQ(told, 1) << BoxTexts();
    for (const char* serial : {"500415", "400412"})
        EXPECT_FALSE(CDeviceContainer::getInstance()->getDeviceByName(serial)->getDeviceIsOn()) << serial;
}

} // namespace

} // namespace logger_LineOutageMetOnTwoThreads_itest
