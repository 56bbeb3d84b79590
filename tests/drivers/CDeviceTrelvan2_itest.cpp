// The second-series driver against the simulated instrument on its pty: construction, the cache and
// device stages of reading, the flow from ticks, writes and the operations this series lacks, each
// checked on the instrument's line log.

#include "drivers/CDeviceTrelvan2.h"

#include "drivers/CTrelvanCommands.h"
#include "foundation/ApiErrors.h"
#include "foundation/CExceptions.h"
#include "foundation/NumberRoutines.h"
#include "foundation/ProgramClosing.h"
#include "foundation/SLanguageManager.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace drivers_CDeviceTrelvan2_itest {

namespace {

constexpr unsigned kBaud = 115200;
using Fault = sim::TrelvanFault;

// Records the program state each time events are let run.
class StateWatchingScreen : public FakeScreenServices {
public:
    void processEvents() override {
        FakeScreenServices::processEvents();
        states.push_back(SProjectManager::GetInstance()->GetGuiState()->getState());
    }
    std::vector<int> states;
};

class CDeviceTrelvan2OverPty : public ::testing::Test {
protected:
    void SetUp() override {
        // The drivers' pauses only slow the test (seconds after a mode switch); the reply time-outs
        // and the pacing of a written stream stay real.
        platform::setInstantSleepForTesting(true);
        SProjectManager::DeleteInstance();
        // The program state keeps the working folder it was made in: the device database lies there.
        SProjectManager::GetInstance()->GetGuiState();
        previousFolder = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("trelvan-driver-itest-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }

    void TearDown() override {
        device.reset();
        line.reset();
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
        SProjectManager::DeleteInstance();
        platform::setInstantSleepForTesting(false);
    }

    // An instrument with serial 123456, divisor 10, unit code 2 and exponent 1 unless told otherwise.
    void serve(std::map<int, std::string> values = {}) {
        sim::TrelvanConfig config;
        config.serial = 123456;
        config.values = {{98, "10"}, {99, "2"}, {100, "1"}, {242, "7"}};
        for (const auto& [id, text] : values)
            config.values[id] = text;
        sim::SimDeviceDb db(platform::resourcesFolder() / "DeviceDB.sqlite");
        sim::PlantSettings plant;
        plant.noise = 0.0;
        line = std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock, plant));
        platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
        lineSettings.baudRate = kBaud;
        ASSERT_TRUE(line->start(lineSettings)) << line->lastError();
    }

    void construct() {
        CInterfaceSettings settings(line->path());
        settings.protocol = 0;
        settings.baudRate = kBaud;
        device = std::make_unique<CDeviceTrelvan2>(-1, settings, false);
    }

    // Serves, constructs and forgets the construction's lines.
    void connect(std::map<int, std::string> values = {}) {
        serve(std::move(values));
        construct();
        line->clearLineLog();
    }

    std::vector<std::string> loggedLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : line->lineLog())
            lines.push_back(entry.line);
        return lines;
    }

    // Boxes 90/91; the first register-set load of a test run shows a box of its own.
    int switchedOffBoxes() const {
        int count = 0;
        for (const auto& box : screen.boxes())
            count += box.text == GetText(90) && box.caption == GetText(91) ? 1 : 0;
        return count;
    }

    std::string cached(int orderId) const { return device->getParamDump()->getValue(orderId); }

    StateWatchingScreen screen;
    FakeMainWindowServices window;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::unique_ptr<sim::TrelvanLine> line;
    std::unique_ptr<CDeviceTrelvan2> device;
    std::filesystem::path previousFolder;
    std::filesystem::path folder;
};

CExceptions caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "no CExceptions was thrown";
    return CExceptions("", "", "", 0, -1);
}

std::string thrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST_F(CDeviceTrelvan2OverPty, ConstructionReadsScalingSerialAndImageAndDestructionSwitchesOff) {
    serve();
    construct();
    const std::vector<std::string> expected{
        "SETINTERFACE=2,8,n,1", "SETMODE=1",     "RBEEPROM=1023", "RBEEPROM=1022", "RBEEPROM=102B",
        "RBEEPROM=1000",        "RBEEPROM=1001", "RBEEPROM=1002", "RBEEPROM=1003", "REEPROM=130E"};
    EXPECT_EQ(loggedLines(), expected);

    ASSERT_FALSE(screen.states.empty()) << "events ran during the mode-1 wait";
    for (int state : screen.states)
        EXPECT_EQ(state, 2);
    EXPECT_EQ(SProjectManager::GetInstance()->GetGuiState()->getState(), 0);

    std::ifstream dump(folder / "REEPROM.txt");
    std::vector<std::string> dumpLines;
    for (std::string text; std::getline(dump, text);)
        dumpLines.push_back(text);
    ASSERT_EQ(dumpLines.size(), 305u);
    EXPECT_EQ(dumpLines[1].substr(0, 4), "17: ");
    EXPECT_EQ(dumpLines.back().substr(0, 6), "4865: ");

    EXPECT_EQ(device->getSerialNumber(false), "123456");
    EXPECT_EQ(device->getType(), 2);
    EXPECT_TRUE(device->isModeOn());
    EXPECT_EQ(cached(99), "2");
    EXPECT_EQ(cached(100), "1");
    EXPECT_EQ(cached(98), "10");
    EXPECT_EQ(cached(31), "FMC") << "decoded from the image";
    EXPECT_EQ(device->getMemoryMap().size(), 29u);
    const int monitor = device->getInterface()->getComMonitor()->windowId();
    EXPECT_FALSE(screen.monitorWindow(monitor).visible);
    EXPECT_EQ(switchedOffBoxes(), 0);

    line->clearLineLog();
    device.reset();
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"SETMODE=2"});
    EXPECT_EQ(switchedOffBoxes(), 1);
}

TEST_F(CDeviceTrelvan2OverPty, AnInstrumentThatEchoesTheInterfaceLineWrongIsLeftWithoutSerial) {
    serve();
    line->instrument().injectFault(Fault::wrongEcho(2));
    construct();
    EXPECT_EQ(loggedLines(), std::vector<std::string>(2, "SETINTERFACE=2,8,n,1"));
    EXPECT_EQ(device->getSerialNumber(false), "");
    EXPECT_FALSE(device->isModeOn());
    EXPECT_TRUE(screen.monitorWindow(device->getInterface()->getComMonitor()->windowId()).visible);
    line->clearLineLog();
    device.reset();
    EXPECT_TRUE(loggedLines().empty()) << "no mode switch for an instrument never switched on";
    EXPECT_EQ(switchedOffBoxes(), 0);
}

TEST_F(CDeviceTrelvan2OverPty, ReadsComeFromTheCacheOrTheInstrumentAndAFaultIsNeverCached) {
    connect();
    auto& instrument = line->instrument();
    EXPECT_EQ(device->getValueAsString(16, true), "-1");
    EXPECT_TRUE(loggedLines().empty());

    EXPECT_EQ(device->getValueAsString(71, true), "7");
    EXPECT_EQ(loggedLines(), (std::vector<std::string>{"RBEEPROM=100F", "RBEEPROM=1010"}));
    EXPECT_EQ(device->getValueAsString(242, true), "7");
    EXPECT_EQ(loggedLines().size(), 2u) << "242 came from the cache";

    instrument.writeImage(0x1218, {0x3F, 0xC0, 0x00, 0x00});
    instrument.writeImage(0x1210, {0x41, 0x42, 0xA5, 0x43, 0, 0, 0, 0});
    instrument.writeImage(0x1044, {0x12, 0x34});
    device->invalidateParamDump();
    line->clearLineLog();
    EXPECT_EQ(device->getValueAsString(29, true), "1.5");
    EXPECT_EQ(device->getValueAsString(34, true), "ABC");
    EXPECT_EQ(device->getValueAsString(241, true), "4660");
    EXPECT_EQ(loggedLines().size(), 4u + 8u + 2u);
    EXPECT_EQ(cached(29), "1.5");

    instrument.injectFault(Fault::shortReply(1).on("RBEEPROM"));
    const CExceptions e = caught([&] { device->getValueAsString(26, true); });
    EXPECT_EQ(e.getFirst().getCode(), 2);
    EXPECT_TRUE(e.getFirst().isLineFault());
    EXPECT_EQ(e.back().getMessage(), GetText(481));
    EXPECT_EQ(cached(26), "-999999") << "nothing cached";
}

TEST_F(CDeviceTrelvan2OverPty, FlowFromTicksIsCutScaledAndFormatted) {
    connect();
    const char separator = DecimalSeparator();
    SetDecimalSeparator('.');
    auto& instrument = line->instrument();
    const struct {
        long ticks;
        const char* flow;
    } cases[] = {{500, "5.000"}, {10, "0.000"}, {-500, "-5.000"}, {505, "5.050"}, {123450, "1,234.500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        instrument.setTicks(c.ticks);
        EXPECT_EQ(device->getValueAsString(20, true), c.flow);
    }
    EXPECT_DOUBLE_EQ(device->getValueAsFloat(20, true), 1234.5) << "read without the thousands separator";
    SetDecimalSeparator(separator);

    instrument.setTicks(500);
    instrument.injectFault(Fault::unusableFlow(20));
    EXPECT_EQ(device->getValueAsString(20, true), "5.000");

    line->clearLineLog();
    instrument.injectFault(Fault::unusableFlow(21));
    int thrown = 0;
    try {
        device->getValueAsString(20, true);
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, 10002);
    EXPECT_EQ(loggedLines(), std::vector<std::string>(22, "GETFV"));
    EXPECT_EQ(device->getValueAsString(21, true), "l/min");
}

// A line that can no longer be written (the instrument's adapter gone) gives no flow at all, never
// 0.000, and says what failed once, in the failure it raises: no box of its own.
TEST_F(CDeviceTrelvan2OverPty, AFlowReadOnADeadLineIsAFailureNeverAFlowOfZero) {
    connect();
    line->instrument().setTicks(500);
    ASSERT_EQ(device->getValueAsString(20, true), "5.000");
    screen.clear();
    line->stop();
    const CExceptions e = caught([&] { device->getValueAsString(20, true); });
    EXPECT_EQ(e.getFirst().getCode(), 3);
    // The port and its reason in the user's language, never the system's English text.
    EXPECT_TRUE(e.getFirst().getMessage().ends_with(": " + GetText(1692))) << e.getFirst().getMessage();
    bool portRecord = false;
    for (const CException& record : e)
        portRecord = portRecord || record.getMessage() == GetText(528);
    EXPECT_TRUE(portRecord);
    EXPECT_TRUE(screen.boxes().empty()) << "no box of the port's own";
    EXPECT_EQ(device->getValueAsString(20, false), "") << "without throwOnError: no value";
    EXPECT_TRUE(screen.boxes().empty());
}

// While the program shuts down the instrument is still switched to mode 2, but only traced.
TEST_F(CDeviceTrelvan2OverPty, SwitchingOffWhileTheProgramClosesIsTracedNotBoxed) {
    serve();
    construct();
    line->clearLineLog();
    SetProgramClosing(true);
    device.reset();
    SetProgramClosing(false);
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"SETMODE=2"});
    EXPECT_EQ(switchedOffBoxes(), 0);
    EXPECT_TRUE(screen.boxes().empty());
}

// Under a hold (the firmware update's loader window) the switch goes out and its box waits for the
// hold's end; switches under nested holds make one box, at the end of the outer one.
TEST_F(CDeviceTrelvan2OverPty, UnderAHoldTheSwitchOffBoxComesOnceWhenTheLastHoldEnds) {
    serve();
    construct();
    line->clearLineLog();
    {
        const CTrelvanCommands::SwitchOffNoticeHold outer;
        {
            const CTrelvanCommands::SwitchOffNoticeHold inner;
            EXPECT_TRUE(device->setMode(2));
        }
        device.reset();
        EXPECT_EQ(loggedLines(), (std::vector<std::string>{"SETMODE=2", "SETMODE=2"}));
        EXPECT_TRUE(screen.boxes().empty()) << "no box while a hold lives";
    }
    EXPECT_EQ(switchedOffBoxes(), 1);
    { const CTrelvanCommands::SwitchOffNoticeHold nothingHeld; }
    EXPECT_EQ(switchedOffBoxes(), 1) << "a hold without a switch shows nothing";
}

TEST_F(CDeviceTrelvan2OverPty, AFlowDivisorOfZeroIsAnErrorNotADivision) {
    connect({{98, "0"}});
    line->instrument().setTicks(500);
    const CExceptions e = caught([&] { device->getValueAsString(20, true); });
    EXPECT_EQ(e.getFirst().getCode(), 0);
    EXPECT_EQ(e.getFirst().getMessage().rfind(GetText(481), 0), 0u);
}

TEST_F(CDeviceTrelvan2OverPty, WritesGoOutByteByByteAndARefusalKeepsTheEarlierText) {
    // After a refused write the driver's pause lets the instrument's late bytes arrive before the
    // next command: skipping it would test a line the program never sees.
    platform::setInstantSleepForTesting(false);
    connect();
    auto& instrument = line->instrument();
    EXPECT_TRUE(device->setValue(29, "1.5", true));
    EXPECT_EQ(loggedLines(), (std::vector<std::string>{"WBEEPROM=1218,3F", "WBEEPROM=1219,C0",
                                                       "WBEEPROM=121A,0", "WBEEPROM=121B,0"}));
    EXPECT_EQ(instrument.readImage(0x1218, 4), (std::vector<std::uint8_t>{0x3F, 0xC0, 0, 0}));
    EXPECT_EQ(cached(29), "1.5");

    instrument.injectFault(Fault::error(0).on("WBEEPROM"));
    EXPECT_FALSE(device->setValue(29, "2.5", true));
    EXPECT_EQ(cached(29), "1.5");
    instrument.clearFaults();

    line->clearLineLog();
    EXPECT_TRUE(device->setValue(53, "1", true));
    EXPECT_TRUE(device->setValue(30, "1", true));
    EXPECT_TRUE(loggedLines().empty());
    EXPECT_EQ(device->getCastType(FlowIst), ctUInt32);

    EXPECT_TRUE(device->setValueAsInt(241, 4660, true));
    EXPECT_EQ(loggedLines(), (std::vector<std::string>{"WBEEPROM=1044,12", "WBEEPROM=1045,34"}));
}

// What became of a write the instrument did not confirm is read from its last reply, as on the first
// series: an error answer is a refusal (the instrument holds the old value, the cache keeps it); a
// reply that never came to one of its lines leaves open whether the instrument took the value (the
// cache entry is emptied, so the next showing asks the instrument).
TEST_F(CDeviceTrelvan2OverPty, AWriteWithoutAWholeReplyIsSentWithoutAReplyNotRefused) {
    struct Case {
        const char* name;
        Fault fault;
        TWriteOutcome outcome;
        bool taken; // the instrument carried the line out
    };
    const Case cases[] = {
        {"error answer", Fault::error(0).on("WBEEPROM"), TWriteOutcome::Refused, false},
        {"no reply", Fault::noReply(1).on("WBEEPROM"), TWriteOutcome::Unconfirmed, true},
    };
    connect();
    auto& instrument = line->instrument();
    ASSERT_TRUE(device->setValue(241, "4660", true));
    ASSERT_EQ(device->lastWriteOutcome(), TWriteOutcome::Confirmed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.clearFaults();
        ASSERT_TRUE(device->setValue(241, "4660", true));
        instrument.injectFault(c.fault);
        EXPECT_FALSE(device->setValue(241, "22136", true));
        EXPECT_EQ(device->lastWriteOutcome(), c.outcome);
        EXPECT_EQ(cached(241), c.outcome == TWriteOutcome::Refused ? "4660" : "");
        EXPECT_EQ(instrument.readImage(0x1044, 1), std::vector<std::uint8_t>{c.taken ? std::uint8_t{0x56}
                                                                                    : std::uint8_t{0x12}});
    }
}

TEST_F(CDeviceTrelvan2OverPty, OperationsTheSeriesLacksSayItWithoutTouchingTheLine) {
    connect();
    EXPECT_EQ(thrownText([&] { device->setModbusAddress(5); }), "Not yet implemented!");
    EXPECT_EQ(thrownText([&] { device->changeModbusAddress(5); }), "Not yet implemented!");
    EXPECT_EQ(thrownText([&] { device->showMultiSample(); }), "Not yet implemented!");
    EXPECT_EQ(thrownText([&] { device->softReset(); }), "Not yet implemented!");
    EXPECT_EQ(thrownText([&] { device->receiveLUT(229, TLutRecord{}, 0); }),
              "Funktion nicht benutzen bei Trelvan!");
    EXPECT_FALSE(device->isFunctionAvailable(0));
    EXPECT_TRUE(device->getValueList(20, true).empty());

    const TLutRecord axis = device->readLUT(55, 0);
    EXPECT_EQ(axis.layout, 2);
    EXPECT_EQ(axis.values[0], -32512.0f);
    EXPECT_EQ(axis.values[127], 0.0f);
    EXPECT_EQ(axis.values[255], 32768.0f);
    const TLutRecord table = device->readLUT(56, 0);
    EXPECT_EQ(table.layout, 2);
    // Table 231 from the cache, in the instrument's order: full scale first.
    EXPECT_EQ(table.values[0], 32767.0f);
    EXPECT_EQ(table.values[255], -32512.0f);
    EXPECT_TRUE(loggedLines().empty());
}

// The tables come with one read of the whole image. Lost in it, by a line that goes or an instrument
// that falls silent part-way, the read of table 229 raises the line's failure, and no table comes back
// as points of 0 with a conversion box for each.
TEST_F(CDeviceTrelvan2OverPty, ATableReadThatLosesItsLineRaisesAndConvertsNothing) {
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "line killed" : "instrument silent part-way");
        connect();
        screen.clear();
        if (killed)
            line->stop();
        else
            line->instrument().injectFault(sim::TrelvanFault::shortReply(600, 2).on("REEPROM"));
        const CExceptions e = caught([&] { device->readLUT(229, 0); });
        EXPECT_TRUE(e.isLineFault() || e.getFirst().getCode() == 3) << e.getFirst().getMessage();
        for (const auto& box : screen.boxes())
            ADD_FAILURE() << "a box: " << box.caption << " / " << box.text;
        EXPECT_EQ(device->getValueAsString(229, false), "") << "without throwOnError: no table, no box";
        EXPECT_TRUE(screen.boxes().empty());
        device.reset();
        line.reset();
    }
}

// A table short of its points (one the image read never filled) is no table: its first missing point
// raises, with no conversion box.
TEST_F(CDeviceTrelvan2OverPty, ATableShortOfItsPointsRaisesAtTheFirstMissingOne) {
    connect();
    screen.clear();
    device->getParamDump()->setValue("100;200", 231);
    const CExceptions e = caught([&] { device->readLUT(56, 0); });
    EXPECT_TRUE(e.isLineFault());
    EXPECT_NE(e.getFirst().getMessage().find("point 2"), std::string::npos) << e.getFirst().getMessage();
    EXPECT_TRUE(screen.boxes().empty());
}

} // namespace drivers_CDeviceTrelvan2_itest
