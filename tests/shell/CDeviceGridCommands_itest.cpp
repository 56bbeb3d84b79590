// The device grid's refresh and commands against simulated instruments of both series, restored into
// the device container from the settings file as at start-up: what the static columns show, what a
// refusing or a silent instrument does to the refresh, and the grid menu's switch and remove.

#include "shell/CDeviceGridCommands.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "platform/Clock.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CDeviceGridModel.h"
#include "shell/CInputValidatorBoxLogic.h"
#include "shell/CPageRoutine.h"
#include "shell/SProjectManager.h"
#include "shell/StoppedAnswering.h"
#include "shell/UnconfirmedAddress.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakePageRoutineView.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace shell_CDeviceGridCommands_itest {

namespace {

constexpr unsigned kTrelvanBaud = 115200;
const std::string kController = "100001"; // generation 6, address 1
const std::string kMeter = "100002";      // generation 4, address 2
const std::string kTrelvan = "200001";

// Notes the second-series line's log length whenever column 0 of a row is written, so a test sees
// what the instrument had heard by then.
class LineWatchingWindow : public FakeMainWindowServices {
public:
    void setDeviceGridCell(int column, int row, const std::string& text) override {
        FakeMainWindowServices::setDeviceGridCell(column, row, text);
        if (column == 0 && lineLog)
            stateWrites.push_back({text, lineLog()});
    }
    struct StateWrite {
        std::string text;
        std::vector<std::string> heard;
    };
    std::function<std::vector<std::string>()> lineLog;
    std::vector<StateWrite> stateWrites;
};

class GridCommandsOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        // The drivers' fixed waits and the second series' pauses only slow the test; what goes on the
        // line is the same. The reply time-outs stay real.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        platform::setInstantSleepForTesting(true);
        comm.hooks.RefreshDeviceGrid = [this] { commands.RefreshDeviceGrid(); };
        comm.hooks.GridMouseUp = [this](int x, int y) {
            ++gridClicks;
            commands.StringGridDeviceConnectionsMouseUp(x, y);
        };
        window.onRemoveDevice = [this](const std::string& serial) { comm.RemoveDevice(serial); };
    }

    // The controller and the meter on one bus, and the second-series meter on its own line when asked
    // (it costs seconds: it reads its parameters byte by byte), restored from the settings file and in
    // the grid.
    void serve(bool withTrelvan) {
        sim::BusDescription description;
        sim::InstrumentConfig controller;
        controller.address = 1;
        controller.serial = 100001;
        sim::InstrumentConfig meter;
        meter.address = 2;
        meter.serial = 100002;
        meter.version = "4.4.12";
        meter.controller = false;
        description.instruments = {controller, meter};
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();

        // The instruments as a previous run left them in the settings file.
        std::string settings;
        auto section = [&](const std::string& serial, const std::string& port, int type, int address) {
            settings += "[Device" + serial + "]\ninterfaceName=" + port +
                        "\nDeviceType=" + std::to_string(type) +
                        "\nModbusAddress=" + std::to_string(address) + "\nDeviceIsOn=1\n";
        };
        section(kController, bus.path(), 6, 1);
        section(kMeter, bus.path(), 4, 2);
        if (withTrelvan) {
            sim::TrelvanConfig config;
            config.serial = 200001;
            config.values = {{98, "10"}, {99, "2"}, {100, "1"}, {242, "7"}, {31, "ABCDEFGH"}, {32, "IJKL"}};
            sim::SimDeviceDb db(program.builtDatabase);
            sim::PlantSettings plant;
            plant.noise = 0.0;
            trelvan =
                std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock, plant));
            platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
            lineSettings.baudRate = kTrelvanBaud;
            ASSERT_TRUE(trelvan->start(lineSettings)) << trelvan->lastError();
            settings +=
                "[" + trelvan->path() + "]\nbaudRate=" + std::to_string(kTrelvanBaud) + "\nprotocol=0\n";
            section(kTrelvan, trelvan->path(), 2, -1);
        }
        window.settings.fromText(settings);

        ASSERT_TRUE(devices.restoreDevices());
        comm.FillDeviceGrid();
        ASSERT_EQ(cell(2, 2), kMeter) << "the instruments are listed in settings order";
        screen.clear();
        view.pageChanges.clear();
        gridClicks = 0;
    }

    void TearDown() override {
        ForgetAddressUnconfirmed(kMeter);
        drivers::SetDriverWaitForTesting(nullptr);
        platform::setInstantSleepForTesting(false);
        CDeviceContainer::deleteInstance(); // the drivers close their ports before the lines go
        bus.stop();
        trelvan.reset();
        program.leave();
    }

    std::shared_ptr<CDeviceNew> device(const std::string& serial) const {
        return devices.getDeviceByName(serial);
    }
    std::string cell(int column, int row) const { return window.gridCell(column, row); }
    std::vector<std::string> heardLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : trelvan->lineLog())
            lines.push_back(entry.line);
        return lines;
    }
    // The boxes of the grid, without the drivers' own notices (a second-series instrument leaving its
    // measuring mode says so in a box captioned 91).
    std::vector<FakeScreenServices::Box> gridBoxes() const {
        std::vector<FakeScreenServices::Box> boxes;
        for (const auto& box : screen.boxes())
            if (box.caption != GetText(91))
                boxes.push_back(box);
        return boxes;
    }

    BuiltProgramFolder program;
    LineWatchingWindow window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::unique_ptr<sim::TrelvanLine> trelvan;
    CContainerCommDevices devices;
    CInstrumentOwners owners;
    CCommStateMachine comm{window, devices, owners};
    FakePageRoutineView view;
    CPageRoutine routine{window, devices, comm, view};
    CDeviceGridCommands commands{window, devices, comm, routine, view};
    int gridClicks = 0;
};

} // namespace

TEST_F(GridCommandsOverPty, EachSeriesFillsItsColumnsAndTheStateFoundIsBackAfterwards) {
    serve(true);
    auto controller = device(kController);
    ASSERT_TRUE(controller->setValue(TypeCode1, "ABCDEFG", true));
    ASSERT_TRUE(controller->setValue(TypeCode2, "HIJKL", true));
    controller->syncLutSelect();
    ASSERT_TRUE(controller->setValueAsFloat(FlowRange, 1.5, true));
    ASSERT_TRUE(controller->setValueAsFloat(FlowSoll, 40, true));
    auto meter = device(kMeter);
    meter->syncLutSelect();
    ASSERT_TRUE(meter->setValueAsFloat(FlowRange, 2.0, true));

    for (int state : {3, 8}) {
        comm.SetCommState(state);
        commands.RefreshDeviceGrid();
        EXPECT_EQ(comm.GetCommState(), state);
    }
    EXPECT_EQ(cell(0, 1), "on");
    EXPECT_EQ(cell(3, 1), "ABC-DEFG-HIJKL");
    EXPECT_EQ(cell(4, 1), "N2 1.5");
    EXPECT_EQ(cell(6, 1), "40") << "a controller shows its own set-point";
    EXPECT_EQ(cell(7, 1), "ln/min");
    EXPECT_EQ(cell(12, 1), "SIM");
    EXPECT_EQ(cell(4, 2), "N2 2");
    EXPECT_EQ(cell(6, 2), "----") << "a meter has no set-point";
    EXPECT_EQ(cell(3, 3), "ABC-DEFG-HIJK") << "the second series shows 13 characters";
    for (int column : {6, 8, 9, 10, 11})
        EXPECT_EQ(cell(column, 3), "----") << column;
    EXPECT_TRUE(gridBoxes().empty());
}

TEST_F(GridCommandsOverPty, AnExceptionReplyRemovesThatInstrumentAfterTheBoxesAndTheOthersAreRefreshed) {
    serve(false);
    window.setDeviceGridCell(3, 2, "old");
    bus.injectFault(1, sim::Fault::exception(2, 0));
    screen.answer(MsgResult::Cancel);
    comm.SetCommState(3);
    commands.RefreshDeviceGrid();
    bus.clearFaults(1);

    const auto boxes = gridBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, GetText(117));
    EXPECT_EQ(boxes[0].text, GetText(115) + kController + GetText(116) + "\n");
    EXPECT_EQ(boxes[1].text, GetText(118));
    EXPECT_EQ(boxes[1].caption, GetText(119));
    EXPECT_FALSE(device(kController));
    EXPECT_FALSE(window.settings.sectionExists("Device" + kController));
    EXPECT_TRUE(window.settings.sectionExists("Device" + kMeter));
    EXPECT_EQ(gridClicks, 1) << "the grid was rebuilt once";
    EXPECT_EQ(cell(2, 1), kMeter);
    EXPECT_EQ(cell(3, 1), "FMC-CC") << "the other rows were refreshed";
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(comm.GetCommState(), 3);
}

TEST_F(GridCommandsOverPty, ASilentInstrumentKeepsItsRowAndNothingIsRemoved) {
    serve(false);
    window.setDeviceGridCell(3, 1, "old");
    window.setDeviceGridCell(3, 2, "old");
    bus.injectFault(1, sim::Fault::noReply(0));
    comm.SetCommState(3);
    commands.RefreshDeviceGrid();
    bus.clearFaults(1);
    EXPECT_EQ(cell(3, 1), "old");
    EXPECT_EQ(cell(3, 2), "FMC-CC");
    EXPECT_TRUE(device(kController));
    EXPECT_TRUE(window.removedDevices.empty());
    EXPECT_TRUE(gridBoxes().empty());
    EXPECT_EQ(comm.GetCommState(), 3);
}

TEST_F(GridCommandsOverPty, TheSecondSeriesHearsOfTheSwitchBeforeTheGridShowsIt) {
    serve(true);
    window.lineLog = [this] { return heardLines(); };
    window.gridCurrentRow = 3;
    trelvan->clearLineLog();
    commands.MnuDeviceEnabledClick();
    ASSERT_EQ(window.stateWrites.size(), 1u);
    EXPECT_EQ(window.stateWrites[0].text, "off");
    EXPECT_EQ(window.stateWrites[0].heard, std::vector<std::string>{"SETMODE=2"});
    EXPECT_FALSE(device(kTrelvan)->getDeviceIsOn());
    ASSERT_FALSE(view.pageChanges.empty());
    EXPECT_EQ(view.pageChanges.back(), tsConnection) << "the tabs follow the highlighted instrument";
    view.pageChanges.clear();

    window.stateWrites.clear();
    trelvan->clearLineLog();
    bus.clearRequestLog();
    commands.MnuDeviceEnabledClick();
    // Then its own row is read again (column 0 written once more), and no other instrument's.
    ASSERT_EQ(window.stateWrites.size(), 2u);
    EXPECT_EQ(window.stateWrites[0].text, "on");
    EXPECT_EQ(window.stateWrites[0].heard, std::vector<std::string>{"SETMODE=1"});
    EXPECT_TRUE(bus.requestLog().empty()) << bus.requestLog().size() << " requests to the first series";
    ASSERT_FALSE(view.pageChanges.empty());
    EXPECT_EQ(view.pageChanges.back(), tsDeviceTrelvan) << "switched on, its overview shows";
    EXPECT_EQ(comm.GetCommState(), 3);
}

// A first-series instrument switched on again: its row is read afresh, with requests to it alone and
// no more of them than the row's columns take; the other rows were polled meanwhile.
TEST_F(GridCommandsOverPty, ASwitchOnReadsItsOwnRowAndNoOther) {
    serve(false);
    window.gridCurrentRow = 2;
    commands.MnuDeviceEnabledClick();
    ASSERT_FALSE(device(kMeter)->getDeviceIsOn());
    bus.clearRequestLog();
    commands.MnuDeviceEnabledClick();
    ASSERT_TRUE(device(kMeter)->getDeviceIsOn());
    std::size_t toOthers = 0;
    for (const sim::ModbusRequest& request : bus.requestLog())
        toOthers += request.slave != 2 ? 1 : 0;
    EXPECT_EQ(toOthers, 0u);
    EXPECT_GT(bus.requestLog().size(), 0u) << "its row is read";
    // Type code (2), units, set-point, gas, range and tag name, with the table's selector: a bound,
    // not the count of today's reads.
    EXPECT_LE(bus.requestLog().size(), 16u);
    EXPECT_EQ(comm.GetCommState(), 3);
}

// The refresh, after a write of the register tool or a page, passes over the instruments that are off,
// of either series, as polling does: nothing goes to them (not even the table selector's put-back),
// their rows say "off" and keep what they showed, also when the grid is rebuilt; the instrument that
// is on is read as before.
TEST_F(GridCommandsOverPty, TheRefreshPassesOverTheInstrumentsThatAreOffAndTheirRowsKeepTheirTexts) {
    serve(true);
    // As a lost line left them, the line back since: switched off, nothing of them held.
    for (const std::string& serial : {kController, kMeter, kTrelvan})
        device(serial)->forgetInstrumentValues();
    for (const std::string& serial : {kMeter, kTrelvan})
        device(serial)->setDeviceIsOn(false);
    window.setDeviceGridCell(3, 2, "FMC-old");
    window.setDeviceGridCell(3, 3, "ABC-old");
    bus.clearRequestLog();
    trelvan->clearLineLog();
    comm.SetCommState(3);
    commands.RefreshDeviceGrid();
    comm.FillDeviceGrid();
    std::size_t toTheController = 0;
    for (const sim::ModbusRequest& request : bus.requestLog()) {
        EXPECT_EQ(request.slave, 1) << "function " << int(request.function) << " at " << request.start;
        toTheController += request.slave == 1 ? 1 : 0;
    }
    EXPECT_GT(toTheController, 0u) << "the instrument that is on is read";
    EXPECT_TRUE(heardLines().empty()) << ::testing::PrintToString(heardLines());
    EXPECT_EQ(cell(0, 1), "on");
    EXPECT_EQ(cell(0, 2), "off");
    EXPECT_EQ(cell(3, 2), "FMC-old");
    EXPECT_EQ(cell(0, 3), "off");
    EXPECT_EQ(cell(3, 3), "ABC-old");
    EXPECT_TRUE(gridBoxes().empty());
    EXPECT_EQ(comm.GetCommState(), 3);
}

TEST_F(GridCommandsOverPty, RemoveErasesTheSectionWithoutAQuestionAndRebuildsTheGrid) {
    serve(false);
    window.gridCurrentRow = 2;
    comm.SetCommState(3);
    commands.popupMnuRemoveDeviceClick();
    EXPECT_TRUE(gridBoxes().empty());
    EXPECT_FALSE(device(kMeter));
    EXPECT_FALSE(window.settings.sectionExists("Device" + kMeter));
    EXPECT_EQ(cell(2, 1), kController);
    EXPECT_EQ(cell(2, 2), "");
    EXPECT_EQ(window.searchControlsIdle.back(), true);
    EXPECT_EQ(comm.GetCommState(), 3);
    EXPECT_TRUE(window.timerEnabled);
}

// Switching on an instrument that does not answer, silent (listed at 2, answering at 4) or with its
// line pulled out: one box, the one polling gives an instrument that stopped answering, and the
// instrument stays off, so that neither the overview nor polling asks it again.
class SwitchOnWithoutAnAnswer : public GridCommandsOverPty, public ::testing::WithParamInterface<bool> {};

TEST_P(SwitchOnWithoutAnAnswer, LeavesItOffWithOneBox) {
    const bool pulledOut = GetParam();
    serve(false);
    window.gridCurrentRow = 2;
    commands.MnuDeviceEnabledClick();
    ASSERT_FALSE(device(kMeter)->getDeviceIsOn());
    if (pulledOut) {
        bus.stop();
    } else {
        ASSERT_TRUE(bus.moveSlave(2, 4));
    }
    screen.clear();
    view.pageChanges.clear();
    commands.MnuDeviceEnabledClick();
    EXPECT_FALSE(device(kMeter)->getDeviceIsOn());
    EXPECT_EQ(cell(0, 2), "off");
    ASSERT_EQ(screen.boxes().size(), 1u) << screen.boxes().front().caption;
    if (!pulledOut) {
        EXPECT_EQ(screen.boxes()[0].caption, GetText(kCaptionNoAnswer)) << screen.boxes()[0].text;
    }
    EXPECT_NE(screen.boxes()[0].text.find(kMeter), std::string::npos) << screen.boxes()[0].text;
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    ASSERT_FALSE(view.pageChanges.empty());
    EXPECT_EQ(view.pageChanges.back(), tsConnection) << "no overview of an instrument that is off";
    EXPECT_EQ(comm.GetCommState(), 3);
}

INSTANTIATE_TEST_SUITE_P(SilentOrPulledOut, SwitchOnWithoutAnAnswer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "PulledOut" : "Silent";
                         });

// The address dialog moves the meter from 2 to 12 and the reply to the write never comes. The
// instrument took the address or it did not: the program cannot know which, so its one message says
// the instrument was switched off and where it answers now, nothing more goes to it, and no other
// instrument is given either address. Switching it on finds it where it is, with one read of its
// serial number at the address sent first and one at the address it held; an instrument found at
// neither stays off with its doubt, and the next switch-on asks again. Then the dialog works again.
struct DoubtCase {
    const char* name;
    bool tookIt;          // the instrument carried the write out
    bool firstAskLost;    // the first switch-on's read at the address sent goes unanswered
    bool anotherAtSent;   // an instrument nobody listed answers at the address sent
};

class AddressSentWithoutAReply : public GridCommandsOverPty, public ::testing::WithParamInterface<DoubtCase> {};

TEST_P(AddressSentWithoutAReply, SwitchesItOffAndTheSwitchOnFindsItWhereItIs) {
    const DoubtCase& c = GetParam();
    const int answersAt = c.tookIt ? 12 : 2;
    serve(false);
    window.gridCurrentRow = 2;
    comm.SetCommState(3);
    const std::shared_ptr<CDeviceNew> meter = device(kMeter);
    const std::uint16_t addressRegister = meter->getRegisterAddress(ModbusAddress);
    {
        CInputValidatorBoxLogic dialog;
        dialog.FormShow(meter.get());
        ASSERT_EQ(dialog.editText, "2");
        bus.clearRequestLog();
        // The address is read first and answered; from the write on, every request of the meter is
        // carried out and no reply comes.
        bus.injectFault(2, sim::Fault::noReply(0).after(1));
        screen.clear();
        EXPECT_FALSE(dialog.ButtonApplyClick("12"));
        const std::vector<sim::ModbusRequest> sent = bus.requestLog();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0].function, 3);
        EXPECT_EQ(sent[1].function, 6);
        EXPECT_EQ(sent[1].start, addressRegister) << "the address write went out";
        ASSERT_TRUE(bus.hasSlave(12)) << "the instrument carried it out";
    }
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_NE(screen.boxes()[0].text.find(AddressUnconfirmedText(2, 12)), std::string::npos)
        << screen.boxes()[0].text;
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_FALSE(meter->getDeviceIsOn()) << "an instrument whose address is in doubt is asked no more";
    EXPECT_EQ(cell(0, 2), "off");
    bus.clearFaults(2);

    // The controller's dialog offers it neither address, and asks nothing for it.
    {
        window.gridCurrentRow = 1;
        CInputValidatorBoxLogic dialog;
        dialog.FormShow(device(kController).get());
        bus.clearRequestLog();
        for (const auto& [address, text] : {std::pair{"12", kTextAddressOfInstrumentInDoubt}, std::pair{"2", 729}}) {
            const std::size_t before = screen.balloons().size();
            EXPECT_FALSE(dialog.ButtonApplyClick(address));
            ASSERT_EQ(screen.balloons().size(), before + 1) << address;
            EXPECT_EQ(screen.balloons().back().text, GetText(text) + " SN: " + kMeter) << address;
        }
        EXPECT_TRUE(bus.requestLog().empty());
        EXPECT_EQ(device(kController)->getModbusAddress(), 1);
        window.gridCurrentRow = 2;
    }
    if (!c.tookIt) {
        // As if the write had never been carried out: at 2, holding 2.
        ASSERT_TRUE(bus.moveSlave(12, 2));
        bus.addSlave(2).write(addressRegister, {2});
    }
    std::vector<std::shared_ptr<sim::SimInstrument>> other;
    if (c.anotherAtSent) {
        sim::BusDescription description;
        sim::InstrumentConfig config;
        config.address = 12;
        config.serial = 100012;
        description.instruments = {config};
        other = description.build(bus, program.builtDatabase, clock);
    }

    if (c.firstAskLost) {
        bus.injectFault(12, sim::Fault::noReply(0));
        screen.clear();
        bus.clearRequestLog();
        commands.MnuDeviceEnabledClick();
        bus.clearFaults(12);
        EXPECT_FALSE(meter->getDeviceIsOn());
        EXPECT_EQ(cell(0, 2), "off");
        EXPECT_EQ(meter->getModbusAddress(), 2) << "its address stays in doubt";
        ASSERT_EQ(screen.boxes().size(), 1u);
        EXPECT_EQ(screen.boxes()[0].caption, GetText(kCaptionNoAnswer));
        EXPECT_NE(screen.boxes()[0].text.find(NotFoundAtEitherAddressText(12, 2)), std::string::npos)
            << screen.boxes()[0].text;
        std::set<int> asked;
        for (const sim::ModbusRequest& request : bus.requestLog())
            asked.insert(request.slave);
        EXPECT_EQ(asked, (std::set<int>{12, 2})) << "asked at both addresses";
    }

    screen.clear();
    bus.clearRequestLog();
    commands.MnuDeviceEnabledClick();
    EXPECT_TRUE(meter->getDeviceIsOn());
    EXPECT_EQ(cell(0, 2), "on");
    EXPECT_EQ(meter->getModbusAddress(), answersAt);
    EXPECT_EQ(cell(1, 2), std::to_string(answersAt));
    for (const TDeviceListEntry& entry : devices.getDeviceList()) {
        if (entry.name == kMeter) {
            EXPECT_EQ(entry.address, answersAt);
        }
    }
    const std::vector<sim::ModbusRequest> asked = bus.requestLog();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().slave, 12) << "asked at the address sent first";
    EXPECT_EQ(asked.front().function, 3);
    // Its serial number there, then its row where it answers (a read the port repeats included).
    std::size_t i = 0;
    while (i < asked.size() && asked[i].slave == 12 && asked[i].start == asked.front().start)
        ++i;
    for (; i < asked.size(); ++i)
        EXPECT_EQ(asked[i].slave, answersAt) << "request " << i + 1;
    if (c.anotherAtSent) {
        for (const sim::ModbusRequest& request : asked)
            EXPECT_TRUE(request.slave != 12 || request.function == 3) << "the other instrument is only read";
    }
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_FALSE(AddressUnconfirmed(kMeter)) << "the doubt ends where it answered";

    // The next try goes to where the instrument is.
    CInputValidatorBoxLogic again;
    again.FormShow(meter.get());
    EXPECT_EQ(again.editText, std::to_string(answersAt));
    EXPECT_TRUE(again.ButtonApplyClick("13"));
    EXPECT_EQ(meter->getModbusAddress(), 13);
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes().front().text;
}

INSTANTIATE_TEST_SUITE_P(TookItOrNot, AddressSentWithoutAReply,
                         ::testing::Values(DoubtCase{"InstrumentTookIt", true, false, false},
                                           DoubtCase{"InstrumentKeptItsAddress", false, false, false},
                                           DoubtCase{"FirstAskAtTheAddressSentLost", true, true, false},
                                           DoubtCase{"AnotherInstrumentAtTheAddressSent", false, false, true}),
                         [](const ::testing::TestParamInfo<DoubtCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace shell_CDeviceGridCommands_itest
