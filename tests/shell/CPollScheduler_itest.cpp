// Polling against simulated instruments on ptys: which instrument each step reaches (the simulator's
// request log), how a silent instrument ends switched off, and how a failing one is removed.

#include "shell/CPollScheduler.h"

#include "drivers/CDeviceDravo6.h"
#include "drivers/CDeviceTrelvan2.h"
#include "drivers/DriverWait.h"

#include "comm/CSerial.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "foundation/ApiErrors.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "shell/CAlarmLedState.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/IPollView.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanFault.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/FakeShellDeviceList.h"
#include "support/QuietViews.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shell_CPollScheduler_itest {

namespace {

namespace fs = std::filesystem;

constexpr unsigned kTrelvanBaud = 115200;

// Shows nothing; keeps the pages polling asked to show.
class PageRecordingView : public NullPollView {
public:
    void showPage(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

class PollingOverPty : public ::testing::Test {
protected:
    BuiltProgramFolder program;
    const fs::path& builtDatabase = program.builtDatabase;
    TempProgramFolder& folder = program.folder;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<std::unique_ptr<sim::TrelvanLine>> trelvanLines;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    FakeShellDeviceList devices;
    CInstrumentOwners owners;
    PageRecordingView view;
    std::unique_ptr<CCommStateMachine> comm;
    std::unique_ptr<CPollScheduler> poll;

    void SetUp() override {
        program.enter(window.settings);
        // The drivers' fixed waits and the second series' pauses only slow the test; what goes on the
        // line is the same. The reply time-outs stay real.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        platform::setInstantSleepForTesting(true);
        comm = std::make_unique<CCommStateMachine>(window, devices, owners);
        poll = std::make_unique<CPollScheduler>(*comm, window, devices, view);
    }

    void TearDown() override {
        poll.reset();
        comm.reset();
        devices.list.clear();
        drivers::SetDriverWaitForTesting(nullptr);
        platform::setInstantSleepForTesting(false);
        CDeviceContainer::deleteInstance();
        bus.stop();
        trelvanLines.clear();
        program.leave();
    }

    fs::path workFolder() const { return folder.folder() / "work"; }

    static std::string serialOf(int address) { return std::to_string(100000 + address); }

    // Generation-6 controllers at addresses 1..count on one bus, listed and in the grid; their port
    // reads byte by byte when `receiveBlock` is false.
    void serveDravo(int count, bool receiveBlock = true) {
        sim::BusDescription description;
        for (int a = 1; a <= count; ++a) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(a);
            config.serial = static_cast<std::uint32_t>(100000 + a);
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        instruments = description.build(bus, builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
        for (int a = 1; a <= count; ++a) {
            CInterfaceSettings settings(bus.path());
            settings.receiveBlock = receiveBlock;
            auto device = std::make_shared<CDeviceDravo6>(a, settings, false);
            device->setDeviceIsOn(true);
            devices.list.push_back({serialOf(a), a, 6, true, device});
        }
        buildGrid();
    }

    // A second-series instrument on a line of its own.
    std::shared_ptr<CDeviceTrelvan2> serveTrelvan(std::uint32_t serial,
                                                  std::map<int, std::string> values = {}) {
        sim::TrelvanConfig config;
        config.serial = serial;
        config.values = {{98, "10"}, {99, "2"}, {100, "1"}, {242, "7"}};
        for (const auto& [id, text] : values)
            config.values[id] = text;
        sim::SimDeviceDb db(builtDatabase);
        sim::PlantSettings plant;
        plant.noise = 0.0;
        auto line =
            std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock, plant));
        platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
        lineSettings.baudRate = kTrelvanBaud;
        EXPECT_TRUE(line->start(lineSettings)) << line->lastError();
        CInterfaceSettings settings(line->path());
        settings.protocol = 0;
        settings.baudRate = kTrelvanBaud;
        auto device = std::make_shared<CDeviceTrelvan2>(-1, settings, false);
        device->setDeviceIsOn(true);
        line->clearLineLog();
        trelvanLines.push_back(std::move(line));
        devices.list.push_back({std::to_string(serial), -1, 2, true, device});
        return device;
    }

    void buildGrid() {
        comm->FillDeviceGrid();
        comm->PolledRow = 0;
        comm->SelectedRow = 1;
        bus.clearRequestLog();
        screen.clear();
    }

    // The slaves the log reached, one entry per run of requests to the same slave.
    std::vector<int> slaveRuns() const {
        std::vector<int> runs;
        for (const auto& r : bus.requestLog())
            if (runs.empty() || runs.back() != r.slave)
                runs.push_back(r.slave);
        return runs;
    }

    std::string cell(int column, int row) const { return window.gridCell(column, row); }
};

TEST_F(PollingOverPty, RowsArePolledInOrderAndASwitchedOffInstrumentIsNeverAddressed) {
    serveDravo(3);
    for (int tick = 0; tick < 6; ++tick)
        poll->doStatePolling();
    EXPECT_EQ(slaveRuns(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    for (int row = 1; row <= 3; ++row)
        for (int column : {5, 6, 8, 10}) {
            EXPECT_FALSE(cell(column, row).empty()) << row << " " << column;
            EXPECT_NE(cell(column, row), "????") << row << " " << column;
        }

    devices.list[1].device->setDeviceIsOn(false);
    bus.clearRequestLog();
    for (int tick = 0; tick < 6; ++tick)
        poll->doStatePolling();
    EXPECT_EQ(slaveRuns(), (std::vector<int>{1, 3, 1, 3}));
}

// The tag column is no polled value: a poll shows the tag the driver knows, without asking for it. A
// tag the instrument took without a reply is known to neither: while the instrument is silent the row
// keeps what it showed, and the first poll that reaches it again reads the tag, once, so the column
// shows what the instrument holds with no page opened; the polls after it ask nothing of the tag.
TEST_F(PollingOverPty, TheTagColumnReadsATagSentWithoutAReplyOnceTheInstrumentAnswersAgain) {
    serveDravo(1);
    CDeviceNew& device = *devices.list[0].device;
    ASSERT_TRUE(device.unlock());
    ASSERT_TRUE(device.setValue(TagName, "FIC-1", true));
    window.setDeviceGridCell(12, 1, "FIC-1");
    const std::uint16_t tagRegister = device.getRegisterAddress(TagName);
    const auto tagRequests = [&] {
        int n = 0;
        for (const auto& r : bus.requestLog())
            n += r.start == tagRegister;
        return n;
    };

    // The instrument takes the write and falls silent.
    bus.injectFault(1, sim::Fault::noReply(0));
    EXPECT_FALSE(device.setValue(TagName, "FIC-2", false));
    bus.clearRequestLog();
    poll->doStatePolling();
    EXPECT_EQ(tagRequests(), 0) << "nothing more while the instrument is silent";

    bus.clearFaults(1);
    poll->doStatePolling();
    EXPECT_EQ(cell(12, 1), "FIC-2") << "what the instrument took";
    poll->doStatePolling();
    poll->doStatePolling();
    EXPECT_EQ(cell(12, 1), "FIC-2");
    EXPECT_EQ(tagRequests(), 1) << "one read of the tag, by the first poll that reached the instrument";
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
}

TEST_F(PollingOverPty, TwoSecondSeriesInstrumentsAreEachReadOnEverySecondVisit) {
    serveTrelvan(200001);
    serveTrelvan(200002);
    buildGrid();
    std::vector<std::vector<int>> reads(2);
    for (int tick = 0; tick < 8; ++tick) {
        const std::size_t before[] = {trelvanLines[0]->lineLog().size(), trelvanLines[1]->lineLog().size()};
        poll->doStatePolling();
        for (int i = 0; i < 2; ++i)
            if (trelvanLines[i]->lineLog().size() != before[i])
                reads[i].push_back(tick);
    }
    EXPECT_EQ(reads[0], (std::vector<int>{0, 4}));
    EXPECT_EQ(reads[1], (std::vector<int>{1, 5}));
    EXPECT_NE(cell(5, 1), "");
    EXPECT_NE(cell(5, 2), "");
}

TEST_F(PollingOverPty, ASilentInstrumentMissesPollsUntilThePortsLimitThenIsSwitchedOffWithOneBox) {
    serveDravo(3);
    for (int tick = 0; tick < 3; ++tick)
        poll->doStatePolling();
    const std::string lastFlow = cell(5, 2);
    bus.injectFault(2, sim::Fault::noReply(0));
    int visits = 0;
    while (devices.list[1].device->getDeviceIsOn() && visits < 3 * (CSerial::kShortReplyLimit + 5)) {
        poll->doStatePolling();
        ++visits;
        if (devices.list[1].device->getDeviceIsOn()) {
            EXPECT_TRUE(screen.boxes().empty());
            EXPECT_EQ(cell(5, 2), lastFlow) << "a missed poll keeps the row";
        }
    }
    ASSERT_FALSE(devices.list[1].device->getDeviceIsOn());
    EXPECT_EQ(visits, 3 * CSerial::kShortReplyLimit + 2) << "ten missed polls, the eleventh gives up";
    EXPECT_EQ(cell(0, 2), "off");
    EXPECT_EQ(cell(5, 2), "timeout");
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, GetText(641));
    EXPECT_EQ(screen.boxes()[0].text, GetText(638) + "\n" + GetText(25) + " 100002");
    EXPECT_EQ(view.pages, (std::vector<int>{1}));

    bus.clearRequestLog();
    for (int tick = 0; tick < 6; ++tick)
        poll->doStatePolling();
    EXPECT_EQ(slaveRuns(), (std::vector<int>{3, 1, 3, 1}));
    EXPECT_EQ(screen.boxes().size(), 1u);
    EXPECT_TRUE(devices.removed.empty()) << "its section stays";
}

// Three instruments share a line that goes (the simulator gone): the first poll that meets it switches
// them all off, and the line's loss is told once, in one box naming the port, every instrument on it
// and the port's reason; no other request goes out on the line.
TEST_F(PollingOverPty, ALineThatGoesIsToldOnceForAllTheInstrumentsOnIt) {
    serveDravo(3);
    for (int tick = 0; tick < 3; ++tick)
        poll->doStatePolling();
    ASSERT_TRUE(screen.boxes().empty());
    bus.stop();
    poll->doStatePolling();
    for (const auto& entry : devices.list)
        EXPECT_FALSE(entry.device->getDeviceIsOn()) << entry.name << ": off with the first poll";
    for (int tick = 0; tick < 5; ++tick)
        poll->doStatePolling();
    for (int row = 1; row <= 3; ++row) {
        EXPECT_FALSE(devices.list[static_cast<std::size_t>(row - 1)].device->getDeviceIsOn()) << row;
        EXPECT_EQ(cell(0, row), "off") << row;
        EXPECT_EQ(cell(5, row), "timeout") << row;
    }
    ASSERT_EQ(screen.boxes().size(), 1u);
    const std::string text = screen.boxes()[0].text;
    const std::string port = devices.list[0].device->getInterfaceSettings()->getPortName();
    EXPECT_EQ(text.rfind(GetText(638) + "\n" + FormatIntegers(GetText(2142), {port}) + "\n" + GetText(2143) +
                             " 100001, 100002, 100003\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(GetText(1692)), std::string::npos) << "the port's reason: " << text;
}

// The port's own box told the gone line first (a read that found it gone): polling adds no box, and
// the page is the connection page all the same, no page of an instrument that is off left showing.
TEST_F(PollingOverPty, ALineWhoseLossThePortToldGivesNoSecondBoxButTheConnectionPage) {
    serveDravo(2);
    for (int tick = 0; tick < 3; ++tick)
        poll->doStatePolling();
    ASSERT_TRUE(screen.boxes().empty());
    bus.stop();
    ASSERT_TRUE(CInterface::claimLineLossTelling(devices.list[0].device->getInterfaceSettings()->getPortName()));
    view.pages.clear();
    poll->doStatePolling();
    for (const auto& entry : devices.list)
        EXPECT_FALSE(entry.device->getDeviceIsOn()) << entry.name;
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
    EXPECT_EQ(view.pages, (std::vector<int>{1}));
}

TEST_F(PollingOverPty, InByteModeOneSilentReplyIsAMissedPollAndTheInstrumentStaysOn) {
    serveDravo(3, false);
    for (int tick = 0; tick < 3; ++tick)
        poll->doStatePolling();
    const std::string lastFlow = cell(5, 2);
    auto* port = dynamic_cast<CSerial*>(devices.list[1].device->getInterface());
    ASSERT_NE(port, nullptr);
    ASSERT_FALSE(port->getSettings()->receiveBlock);
    bus.injectFault(2, sim::Fault::noReply());

    poll->doStatePolling();
    poll->doStatePolling(); // the silent one
    EXPECT_TRUE(devices.list[1].device->getDeviceIsOn());
    EXPECT_EQ(port->getShortReadCount(), 1) << "counted toward the port's limit";
    EXPECT_NE(cell(0, 2), "off");
    EXPECT_EQ(cell(5, 2), lastFlow) << "a missed poll keeps the row";
    EXPECT_TRUE(screen.boxes().empty());
    EXPECT_TRUE(devices.removed.empty());

    bus.clearRequestLog();
    for (int tick = 0; tick < 3; ++tick)
        poll->doStatePolling();
    EXPECT_EQ(slaveRuns(), (std::vector<int>{3, 1, 2})) << "polled again on its next turn";
    EXPECT_EQ(port->getShortReadCount(), 0);
    EXPECT_TRUE(screen.boxes().empty());
}

// A second-series line that stops answering after the echo, or whose port can no longer be written
// (the simulator gone): the first failed poll switches the instrument off with one box, the grid never
// shows a flow of 0, and the other instrument is still read.
TEST_F(PollingOverPty, AFailedSecondSeriesPollSwitchesItOffOnceAndNeverShowsAFlowOfZero) {
    enum class Death { SilentAfterEcho, PortWriteFails };
    for (Death death : {Death::SilentAfterEcho, Death::PortWriteFails}) {
        SCOPED_TRACE(death == Death::SilentAfterEcho ? "silent" : "write fails");
        poll = std::make_unique<CPollScheduler>(*comm, window, devices, view);
        devices.list.clear();
        trelvanLines.clear();
        view.pages.clear();
        serveTrelvan(200001);
        serveTrelvan(200002);
        trelvanLines[0]->instrument().setTicks(500);
        trelvanLines[1]->instrument().setTicks(500);
        buildGrid();
        poll->doStatePolling();
        poll->doStatePolling();
        ASSERT_NE(cell(5, 1), "");
        ASSERT_NE(cell(5, 1), "????");
        if (death == Death::SilentAfterEcho)
            trelvanLines[0]->instrument().injectFault(sim::TrelvanFault::noReply(0));
        else
            trelvanLines[0]->stop();
        std::size_t secondReads = 0;
        for (int tick = 0; tick < 12; ++tick) {
            const std::size_t before = trelvanLines[1]->lineLog().size();
            poll->doStatePolling();
            if (trelvanLines[1]->lineLog().size() != before)
                ++secondReads;
            EXPECT_EQ(cell(5, 1).find("0.000"), std::string::npos) << tick << ": " << cell(5, 1);
            EXPECT_EQ(cell(5, 1).find("0,000"), std::string::npos) << tick << ": " << cell(5, 1);
        }
        EXPECT_FALSE(devices.list[0].device->getDeviceIsOn());
        EXPECT_EQ(cell(0, 1), "off");
        EXPECT_EQ(cell(5, 1), "timeout");
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(641));
        const std::string text = screen.boxes()[0].text;
        EXPECT_EQ(text.rfind(GetText(638), 0), 0u) << text;
        EXPECT_NE(text.find(GetText(25) + " 200001"), std::string::npos) << text;
        // The port and its reason in the user's language, never the system's English text.
        if (death == Death::PortWriteFails) {
            EXPECT_NE(text.find(GetText(528) + ": " +
                                devices.list[0].device->getInterfaceSettings()->getPortName() + ": " +
                                GetText(1692)),
                      std::string::npos)
                << text;
        }
        EXPECT_TRUE(devices.list[1].device->getDeviceIsOn());
        EXPECT_GE(secondReads, 3u) << "the other instrument is still polled";
        EXPECT_TRUE(devices.removed.empty());
    }
}

TEST_F(PollingOverPty, AFailureOtherThanSilenceAsksBeforeTheInstrumentIsRemoved) {
    for (MsgResult answer : {MsgResult::Ok, MsgResult::Cancel}) {
        poll = std::make_unique<CPollScheduler>(*comm, window, devices, view);
        devices.list.clear();
        devices.removed.clear();
        trelvanLines.clear();
        serveTrelvan(200001, {{98, "0"}});
        trelvanLines[0]->instrument().setTicks(500);
        buildGrid();
        std::size_t boxesAtRemoval = 0;
        devices.onRemove = [&] { boxesAtRemoval = screen.boxes().size(); };
        screen.answer(answer);
        poll->doStatePolling();
        // The driver's own notice when it goes (the instrument left measuring) is not polling's.
        std::vector<FakeScreenServices::Box> boxes;
        for (const auto& box : screen.boxes())
            if (box.caption != GetText(91))
                boxes.push_back(box);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].caption, GetText(117));
        EXPECT_EQ(boxes[0].text, GetText(115) + "200001" + GetText(116) + "\n");
        EXPECT_EQ(boxesAtRemoval, boxes.size()) << "asked before anything was removed";
        if (answer == MsgResult::Cancel) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text, GetText(118));
            EXPECT_EQ(boxes[1].caption, GetText(119));
        } else {
            EXPECT_EQ(boxes.size(), 1u);
        }
        EXPECT_EQ(devices.removed, (std::vector<std::pair<std::string, bool>>{{"200001", true}}));
        EXPECT_EQ(cell(2, 1), "");
    }
}

} // namespace

} // namespace shell_CPollScheduler_itest
