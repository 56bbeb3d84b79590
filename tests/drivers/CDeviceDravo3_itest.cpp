// The generation-3 driver against a simulated 3.1.09 instrument on a pty: what goes on the line (the
// simulator's request log), which slot a parameter is read and written in, how failures arrive, and
// the waits (recorded instead of slept).

#include "drivers/CDeviceDravo3.h"
#include "drivers/DriverWait.h"

#include "comm/CSerial.h"
#include "devices/CDeviceContainer.h"
#include "devices/TLutWalk.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/BuiltProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drivers_CDeviceDravo3_itest {

namespace {

namespace fs = std::filesystem;

// Register addresses of the 3.1.09 map; the per-table ones are those of slot 0.
constexpr int kModbusAddress = 256;
constexpr int kSerialNumber = 257;
constexpr int kVersionWord = 33;
constexpr int kFlowIst = 260;
constexpr int kFlowSoll = 268;
constexpr int kFlowUnit = 278; // Einheit Ticks/SCCM
constexpr int kFunctionsSelected = 293;
constexpr int kPassword = 313;
constexpr int kFlowRange = 2052;
constexpr int kGasShort = 2054;
constexpr int kLookupIdent = 2058;
constexpr int kKnSccm = 2064;
// Distance from one slot's register set to the next: slot n of a per-table register sits at base +
// n × 298. For example, the lookup ident of slot 2 is at 2058 + 596 = 2654.
constexpr int kSlot = 298;

// One frame as the simulator logged it. Function 3 is a holding-register read, 6 a single-register
// write and 16 a multi-register write, as Modbus defines them; values stays empty on reads.
struct Request {
    int slave;
    int function;
    int start;
    int count;
    std::vector<std::uint16_t> values;
    bool operator==(const Request&) const = default;
};

// Lets a failed comparison of request lists print each frame in readable form.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    out << "{slave " << r.slave << ", fc " << r.function << ", start " << r.start << ", count " << r.count
        << ", values";
    for (auto v : r.values)
        out << " " << v;
    return out << "}";
}

// An expected read. The slave defaults to 1, the address the served instrument sits at.
Request fc3(int start, int count, int slave = 1) {
    return {slave, 3, start, count, {}};
}

// The unlock: the access code 746190253 as one unsigned 32-bit value.
const Request kUnlock{1, 16, kPassword, 2, {0x2C79, 0xF5AD}};

// Waits go through a hook into waits instead of sleeping. The simulated plant runs on a stepped
// clock, so flow values change only when a test calls step.
class Dravo3Driver : public ::testing::Test {
protected:
    BuiltProgramFolder program;
    const fs::path& builtDatabase = program.builtDatabase;
    TempProgramFolder& folder = program.folder;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<unsigned> waits;

    void SetUp() override {
        program.enter(window.settings);
        // Installed before any driver exists, so a constructor's waits are recorded too.
        drivers::SetDriverWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
    }

    void TearDown() override {
        // Removes SetUp's hook first, then deletes the device container while the bus still runs,
        // and only then stops the pty and leaves the program folder.
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    fs::path workFolder() const { return folder.folder() / "work"; }

    // A 3.1.09 instrument at address 1 whose slots 0 to 4 hold tables with these idents.
    void serve(const std::vector<std::string>& idents = {"7", "3", "7", "7", "9"}, bool lock = false) {
        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "3.1.09";
        config.serial = 123456;
        config.lock = lock;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        // build wires the configured instrument onto the bus with the given clock and returns it,
        // so the test can preset its slots and read its state.
        instruments = description.build(bus, builtDatabase, clock);
        // Ident strings go into parameter 53 of slots 0 to 4. With the default list, slot 2 is the
        // one the driver settles on after reading slots 0 and 1.
        for (int slot = 0; slot < int(idents.size()); ++slot)
            instruments[0]->setSlotValue(slot, 53, idents[slot]);
        // A fatal assertion here returns only from serve. The calling test carries on, and its
        // later checks fail against a bus that never started.
        ASSERT_TRUE(bus.start()) << bus.lastError();
    }

    CInterfaceSettings settings() const { return CInterfaceSettings(bus.path()); }

    // The log and the waits are cleared after construction, so a test sees only the traffic of the
    // calls it makes itself.
    std::unique_ptr<CDeviceDravo3> make(int address = 1, bool offline = false) {
        auto driver = std::make_unique<CDeviceDravo3>(address, settings(), offline);
        clearLog();
        return driver;
    }

    std::vector<Request> log() const {
        std::vector<Request> requests;
        for (const auto& r : bus.requestLog())
            requests.push_back({r.slave, r.function, r.start, r.count, r.values});
        return requests;
    }

    void clearLog() {
        bus.clearRequestLog();
        waits.clear();
    }

    // Keys come back in the order the settings file lists them, which is how the save order is
    // checked.
    std::vector<std::pair<std::string, std::string>> section(const std::string& name) const {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& key : window.settings.keys(name))
            entries.emplace_back(key, window.settings.readString(name, key, "?"));
        return entries;
    }
};

// ---------------------------------------------------------------- construction

TEST_F(Dravo3Driver, OnlineConstructionReadsVersionAndSerialUnlocksAndStopsAtTheFirstMatchingSlot) {
    serve({"7", "3", "7", "7", "9"});
    CDeviceDravo3 driver(1, settings(), false);
    // The version word is read twice, then the serial number, then the unlock is sent twice. After
    // that the slot idents are read one by one up to slot 2, and slots 3 and 4 are never asked.
    EXPECT_EQ(log(), (std::vector<Request>{fc3(kVersionWord, 1), fc3(kVersionWord, 1), fc3(kSerialNumber, 2),
                                           kUnlock, kUnlock, fc3(kLookupIdent, 2),
                                           fc3(kLookupIdent + kSlot, 2), fc3(kLookupIdent + 2 * kSlot, 2)}));
    EXPECT_EQ(driver.getSerialNumber(false), "123456");
    EXPECT_EQ(driver.getDeviceType(), 3);
    EXPECT_EQ(driver.getType(), 3);

    clearLog();
    // Parameter 52 is the active slot, held by the driver, so reading it sends nothing.
    EXPECT_EQ(driver.getValueAsString(52, true), "2") << "the active slot";
    EXPECT_TRUE(log().empty());
}

TEST_F(Dravo3Driver, WithoutAMatchingSlotAllFiveAreReadAndSlotZeroIsActive) {
    serve({"7", "3", "4", "5", "9"});
    CDeviceDravo3 driver(1, settings(), false);
    std::vector<Request> identReads;
    // Only reads at or above the lookup-ident address are kept, which drops the version, serial
    // and unlock frames from the comparison.
    for (const Request& r : log())
        if (r.function == 3 && r.start >= kLookupIdent)
            identReads.push_back(r);
    EXPECT_EQ(identReads,
              (std::vector<Request>{fc3(kLookupIdent, 2), fc3(kLookupIdent + kSlot, 2),
                                    fc3(kLookupIdent + 2 * kSlot, 2), fc3(kLookupIdent + 3 * kSlot, 2),
                                    fc3(kLookupIdent + 4 * kSlot, 2)}));
    // The last five recorded waits, one of 400 ms after each ident read.
    const std::vector<unsigned> identWaits(waits.end() - 5, waits.end());
    EXPECT_EQ(identWaits, std::vector<unsigned>(5, 400));
    // No ident was accepted, so slot 0 stays active.
    EXPECT_EQ(driver.getValueAsString(52, true), "0");
}

TEST_F(Dravo3Driver, OfflineOrAtAddressZeroNothingIsSent) {
    serve();
    // The offline flag and broadcast address 0 each keep the constructor from sending anything.
    auto offline = std::make_unique<CDeviceDravo3>(1, settings(), true);
    auto broadcast = std::make_unique<CDeviceDravo3>(0, settings(), false);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(offline->getSerialNumber(false), "");
    EXPECT_EQ(offline->getValueAsString(52, true), "0");
    EXPECT_NE(offline->getRegisterAddress(96), 0) << "the 3.1.09 register set is loaded";
    offline->saveSettings();
    // Offline, the saved version text is 3.1.09, the version whose register set was loaded without
    // asking the instrument.
    EXPECT_EQ(window.settings.readString("Device", "SoftwareVersion", ""), "3.1.09");
}

// ---------------------------------------------------------------- slots and fixed answers

TEST_F(Dravo3Driver, PerTableParametersGoToTheActiveSlotOthersToTheirOwnRegister) {
    serve();
    instruments[0]->setSlotValue(0, 34, "Air");
    instruments[0]->setSlotValue(2, 29, "250");
    instruments[0]->setSlotValue(2, 34, "CO2");
    // Offline only skips the construction reads: the calls below still reach the bus and show in
    // the log.
    auto driver = make(1, true);
    // Inside a walk, as every operation that moves the slot: outside one, a slot other than the one
    // in use is put back at the next read.
    TLutWalk walk(*driver);

    EXPECT_TRUE(driver->setValue(52, "2", true));
    EXPECT_EQ(driver->getValueAsString(52, true), "2");
    EXPECT_TRUE(log().empty()) << "the slot is the driver's own";

    // With slot 2 active, the range and the gas short name are read at base + 2 × kSlot; the
    // range, for example, at 2052 + 596 = 2648.
    EXPECT_EQ(driver->getValueAsString(29, true), "250");
    EXPECT_EQ(driver->getValueAsString(34, true), "CO2");
    // Parameter 35 reads slot 0's short name whichever slot is active, which is why the third
    // frame has no offset.
    EXPECT_EQ(driver->getValueAsString(35, true), "Air") << "the gas name is slot 0's short name";
    EXPECT_EQ(log(), (std::vector<Request>{fc3(kFlowRange + 2 * kSlot, 2), fc3(kGasShort + 2 * kSlot, 4),
                                           fc3(kGasShort, 4)}));

    clearLog();
    // The text "-NaN" goes out as two zero words to slot 2's KnSccm register.
    EXPECT_TRUE(driver->setValue(63, "-NaN", true));
    EXPECT_TRUE(driver->setValue(25, "5", true));
    // The set-point is not per table, so it goes to its own register without a slot offset, as a
    // two-register value with the high word first.
    EXPECT_EQ(log(), (std::vector<Request>{{1, 16, kKnSccm + 2 * kSlot, 2, {0, 0}},
                                           {1, 16, kFlowSoll, 2, {0x40A0, 0}}}));

    clearLog();
    // Only slots 0 to 4 exist; the refused 5 leaves the active slot at 2.
    EXPECT_FALSE(driver->setValue(52, "5", true)) << "there is no sixth slot";
    EXPECT_EQ(driver->getValueAsString(52, true), "2");
    const std::vector<std::string> list = driver->getValueList(29, true);
    // A value list reads the slot-0 register even while slot 2 is active.
    EXPECT_EQ(log(), std::vector<Request>{fc3(kFlowRange, 2)}) << "lists never add the slot";
}

TEST_F(Dravo3Driver, ParametersTheInstrumentLacksAreAnsweredWithoutTraffic) {
    serve();
    auto driver = make(1, true);
    struct Case {
        int id;
        std::string text;
    };
    // Fixed answers for ids the 3.1.09 map lacks: kSensorId for 59, "5" for 58 and "1" for the
    // rest.
    const Case cases[] = {{59, CDeviceDravo3::kSensorId},
                          {60, "1"},
                          {61, "1"},
                          {62, "1"},
                          {64, "1"},
                          {65, "1"},
                          {68, "1"},
                          {69, "1"},
                          {71, "1"},
                          {58, "5"}};
    for (const Case& c : cases) {
        EXPECT_EQ(driver->getValueAsString(c.id, true), c.text) << c.id;
        // Each of these ids, except 58, takes a write and reports success without anything going
        // out; 58 is only read here.
        if (c.id != 58) {
            EXPECT_TRUE(driver->setValue(c.id, "7", true)) << c.id;
        }
    }
    EXPECT_EQ(std::string(CDeviceDravo3::kSensorId).size(), 8u);
    EXPECT_TRUE(driver->setValue(35, "N2", true));
    EXPECT_TRUE(driver->setValue(41, "tag", true));
    EXPECT_TRUE(log().empty());
}

TEST_F(Dravo3Driver, TheTagNameReadsTheSerialNumberAndNamesTheDevice) {
    serve();
    auto driver = make(1, true);
    // Parameter 41 is answered by reading the two serial-number registers. That reply also names
    // the device, so the serial-number query after it sends nothing.
    EXPECT_EQ(driver->getValueAsString(41, true), "123456");
    EXPECT_EQ(driver->getSerialNumber(false), "123456");
    EXPECT_EQ(log(), std::vector<Request>{fc3(kSerialNumber, 2)});
}

TEST_F(Dravo3Driver, LutSelectReadsTheSlotInUseAndAWriteOnlySwitchesTheInstrument) {
    serve({"7", "3", "4", "5", "9"});
    auto driver = make(1, true);
    EXPECT_TRUE(driver->setValue(87, "4", true));
    // A LutSelect write is a one-word function-16 write to register 315, followed by a 2000 ms
    // wait.
    EXPECT_EQ(log(), (std::vector<Request>{{1, 16, 315, 1, {4}}}));
    EXPECT_EQ(waits, std::vector<unsigned>{2000});
    EXPECT_EQ(driver->getValueAsString(52, true), "0") << "the write leaves the driver's slot alone";

    // The read of 87 asks the instrument which table slot 0 now holds, and the answer is 4.
    EXPECT_EQ(driver->getValueAsString(87, true), "4") << "slot 0 now holds slot 4's table";
    EXPECT_EQ(driver->getValueAsString(52, true), "0") << "a read does not change it either";
    // syncLutSelect copies the instrument's selection into the driver's active slot, which neither
    // the write nor the read of 87 touched.
    driver->syncLutSelect();
    EXPECT_EQ(driver->getValueAsString(52, true), "4");
}

// ---------------------------------------------------------------- unlock and waits

TEST_F(Dravo3Driver, FunctionsSelectedIsReadAndWrittenOnlyAfterAnUnlock) {
    serve();
    auto driver = make(1, true);
    driver->getValueAsString(45, true);
    // The read of 45 is preceded by the unlock, and each of the two exchanges waits 50 ms.
    EXPECT_EQ(log(), (std::vector<Request>{kUnlock, fc3(kFunctionsSelected, 1)}));
    EXPECT_EQ(waits, (std::vector<unsigned>{50, 50}));

    clearLog();
    // isFunctionAvailable reads FunctionsSelected again behind an unlock instead of reusing the
    // last answer. With the instrument's default value, kind 3 is off and kind 2 is on.
    EXPECT_FALSE(driver->isFunctionAvailable(3));
    EXPECT_EQ(log(), (std::vector<Request>{kUnlock, fc3(kFunctionsSelected, 1)}));
    EXPECT_TRUE(driver->isFunctionAvailable(2)) << "a controller";

    clearLog();
    EXPECT_TRUE(driver->writeValue(45, "1", true));
    // The write also comes after an unlock and goes as function 6 with one word.
    EXPECT_EQ(log(), (std::vector<Request>{kUnlock, {1, 6, kFunctionsSelected, 1, {1}}}));
}

TEST_F(Dravo3Driver, EachExchangeWaitsAsTheInstrumentNeeds) {
    serve();
    auto driver = make(1, true);
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<unsigned> waits;
    };
    // Expected waits per call: set-point and range reads 100 ms, other reads and lists 50 ms, raw
    // address reads and writes none, a register write 30 ms twice, and a soft reset 100 ms.
    const Case cases[] = {
        {"set-point read", [&] { driver->getValueAsString(25, true); }, {100}},
        {"range read", [&] { driver->getValueAsString(29, true); }, {100}},
        {"plain read", [&] { driver->getValueAsString(22, true); }, {50}},
        {"list", [&] { driver->getValueList(503, true); }, {50}},
        {"raw read", [&] { driver->getValueAtAddress(kFlowIst, 1, true); }, {}},
        {"raw write", [&] { driver->setValueAtAddress("0", kFlowSoll, 1, true); }, {}},
        {"register write", [&] { driver->writeRegister("0", kFlowUnit, 3, true); }, {30, 30}},
        {"soft reset", [&] { driver->softReset(); }, {100}},
    };
    for (const Case& c : cases) {
        clearLog();
        c.call();
        EXPECT_EQ(waits, c.waits) << c.what;
    }
    // getWaitTime reports a wait without sending anything: 2000 ms for LutSelect and 50 ms for the
    // serial number.
    EXPECT_EQ(driver->getWaitTime(87), 2000);
    EXPECT_EQ(driver->getWaitTime(17), 50);
}

TEST_F(Dravo3Driver, TheAccessCodeNeverShowsInTheMonitor) {
    // A locked instrument: the constructor's unlock must clear the lock, while the monitor must
    // not show the access code's words in the spaced form it prints frames in.
    serve({"7", "3", "7", "7", "9"}, true);
    auto driver = std::make_unique<CDeviceDravo3>(1, settings(), false);
    std::string monitor;
    for (const auto& line : driver->getInterface()->getComMonitor()->lines())
        monitor += line + "\n";
    EXPECT_EQ(monitor.find("2C 79 F5 AD"), std::string::npos);
    EXPECT_FALSE(instruments[0]->isLocked());
}

TEST_F(Dravo3Driver, ReadsAndRawWritesLeaveAWaitingLineWithTheThreadInTheTrace) {
    serve();
    auto driver = make(1, true);
    const fs::path trace = folder.folder() / "trace.log";
    // The trace goes to a file only between this call and the reset after the three calls.
    platform::setTraceTarget(trace.string());
    driver->getValueAsString(22, true);
    driver->getValueAtAddress(kFlowIst, 1, true);
    driver->setValueAtAddress("0", kFlowSoll, 1, true);
    platform::setTraceTarget("");
    std::ifstream in(trace);
    std::vector<std::string> waiting;
    // Each kept line is cut at "Thread ", because what comes before it differs from line to line.
    for (std::string line; std::getline(in, line);)
        if (line.find("waiting for") != std::string::npos)
            waiting.push_back(line.substr(line.find("Thread ")));
    // The waiting lines name the thread that waited, here the test's own, taken from gettid.
    const std::string thread = std::to_string(::gettid());
    EXPECT_EQ(waiting, (std::vector<std::string>{"Thread " + thread + " waiting for read event...",
                                                 "Thread " + thread + " waiting for read event...",
                                                 "Thread " + thread + " waiting for write event..."}));
}

// ---------------------------------------------------------------- failures

TEST_F(Dravo3Driver, AFailedReadKeepsThePortsRecordFirstAndAddsTheDriversLast) {
    serve();
    auto driver = make();
    struct Case {
        const char* what;
        sim::Fault fault;
        bool lineFault;
    };
    // Only the reply cut short and the silence are line faults; an exception reply is an answer
    // from the instrument.
    const Case cases[] = {{"exception 2", sim::Fault::exception(2), false},
                          {"cut short", sim::Fault::shortReply(5), true},
                          {"silent", sim::Fault::noReply(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fault is armed before each read it is meant to hit.
        bus.injectFault(1, c.fault);
        try {
            driver->getValueAsString(29, true);
            FAIL() << "not raised";
        } catch (const CExceptions& e) {
            // The port's record comes first, with code 2 in every case; the driver's own record,
            // with code 0, is appended last.
            EXPECT_EQ(e.getFirst().getCode(), 2);
            EXPECT_EQ(e.isLineFault(), c.lineFault);
            EXPECT_GE(e.size(), 2u);
            EXPECT_EQ(e.back().getClassName(), "CDeviceDravo3");
            EXPECT_EQ(e.back().getFile(), "CDeviceDravo3");
            EXPECT_EQ(e.back().getCode(), 0);
            // The driver's message joins texts 494, 495 and 496 around the serial number and the
            // address, and then appends text 481.
            EXPECT_EQ(e.back().getMessage(),
                      GetText(494) + "123456" + GetText(495) + "1" + GetText(496) + GetText(481));
        }
    }
    bus.injectFault(1, sim::Fault::shortReply(5));
    // With throwOnError false, a failed read returns "0" instead of raising.
    EXPECT_EQ(driver->getValueAsString(29, false), "0") << "never decoded";
}

TEST_F(Dravo3Driver, ElevenSilentRequestsInARowEndInTheUnwrappedInteger) {
    serve();
    auto driver = make();
    bus.injectFault(1, sim::Fault::noReply(0));
    // The first kShortReplyLimit silent reads each raise CExceptions; the one after them raises
    // the plain int 10000 instead.
    for (int i = 0; i < CSerial::kShortReplyLimit; ++i)
        EXPECT_THROW(driver->getValueAsString(20, true), CExceptions) << i;
    try {
        driver->getValueAsString(20, true);
        FAIL() << "no integer";
    } catch (int code) {
        EXPECT_EQ(code, 10000);
    }
}

TEST_F(Dravo3Driver, WritesReportFailuresAsFalse) {
    serve();
    auto driver = make();
    struct Case {
        const char* what;
        sim::Fault fault;
    };
    const Case cases[] = {{"silent", sim::Fault::noReply()}, {"wrong echo", sim::Fault::wrongEcho()}};
    // Both writeValue and the raw setValueAtAddress answer false on a missing or wrong echo
    // instead of raising.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus.injectFault(1, c.fault);
        EXPECT_FALSE(driver->writeValue(47, "1", true));
        bus.injectFault(1, c.fault);
        EXPECT_FALSE(driver->setValueAtAddress("1", kFlowSoll, 1, true));
    }
    bus.injectFault(1, sim::Fault::wrongEcho());
    // On a wrong echo, setValue answers false even with throwOnError.
    EXPECT_FALSE(driver->setValue(29, "100", true));
    bus.injectFault(1, sim::Fault::noReply());
    // No echo at all, with throwOnError, raises.
    EXPECT_THROW(driver->setValue(29, "100", true), CExceptions) << "a missing echo with throwOnError";
    // No fault is armed any more, so the same write goes through.
    EXPECT_TRUE(driver->setValue(29, "100", true));
}

// ---------------------------------------------------------------- flow unit, address, settings

TEST_F(Dravo3Driver, TheFlowUnitRegisterSwitchesHowTheFlowIsDecoded) {
    serve();
    auto driver = make();
    // The set-point makes the plant flow rise toward 50.
    ASSERT_TRUE(driver->setValue(25, "50", true));
    clock->step(0.1); // the flow is on its way up: no whole number

    clearLog();
    // The unit write is a single-register function-6 write. From then on the flow is decoded as
    // whole ticks.
    EXPECT_TRUE(driver->writeRegister("1", kFlowUnit, 3, true));
    EXPECT_EQ(log(), (std::vector<Request>{{1, 6, kFlowUnit, 1, {1}}}));
    const std::string ticks = driver->getValueAsString(20, true);
    // The ticks equal the plant flow truncated to an integer.
    EXPECT_EQ(ticks, std::to_string(int(instruments[0]->plantOutputs().flow)));

    // Writing 0 switches back to a float. It lies within 1e-3 of the plant flow and, checked
    // below, is not a whole number, which shows the decoding changed.
    EXPECT_TRUE(driver->writeRegister("0", kFlowUnit, 3, true));
    const double flow = driver->getValueAsFloat(20, true);
    EXPECT_NEAR(flow, instruments[0]->plantOutputs().flow, 1e-3);
    EXPECT_NE(flow, double(int(flow)));
}

class Dravo3DriverListed : public Dravo3Driver {
protected:
    // Reading 17 names the driver by its serial number before it is listed under 123456 at address
    // 1 as type 3. The container then owns it, and the raw pointer is used until TearDown deletes
    // the container.
    CDeviceNew* listed() {
        auto owned = make();
        owned->getValueAsString(17, true);
        CDeviceNew* driver = owned.get();
        EXPECT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", 1, 3, std::move(owned)));
        clearLog();
        return driver;
    }
    // Address of the first list entry, the one listed() made.
    static int entryAddress() { return CDeviceContainer::getInstance()->getDeviceList().at(0).address; }
};

TEST_F(Dravo3DriverListed, AConfirmedAddressChangeMovesDriverAndListEntry) {
    serve();
    CDeviceNew* driver = listed();
    EXPECT_TRUE(driver->changeModbusAddress(5));
    driver->getValueAsString(20, true);
    // The change is one function-6 write of 5 to the address register, and the next read already
    // goes to slave 5.
    EXPECT_EQ(log(), (std::vector<Request>{{1, 6, kModbusAddress, 1, {5}}, fc3(kFlowIst, 2, 5)}));
    EXPECT_EQ(driver->getModbusAddress(), 5);
    EXPECT_EQ(entryAddress(), 5);
}

TEST_F(Dravo3DriverListed, AnUnconfirmedAddressChangeMovesNothing) {
    serve();
    CDeviceNew* driver = listed();
    // The change's write goes unanswered, so it is never confirmed.
    bus.injectFault(1, sim::Fault::noReply());
    EXPECT_FALSE(driver->changeModbusAddress(5));
    // An unconfirmed change leaves both the driver and its list entry at address 1.
    EXPECT_EQ(driver->getModbusAddress(), 1);
    EXPECT_EQ(entryAddress(), 1);
}

TEST_F(Dravo3Driver, TheSectionIsWrittenInOrderAndFlushed) {
    serve();
    auto driver = make();
    driver->setDeviceIsOn(true);
    // Saving asks the instrument nothing; the keys are checked in the order they were written.
    driver->saveSettings();
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(section("Device123456"),
              (std::vector<std::pair<std::string, std::string>>{{"interfaceName", bus.path()},
                                                                {"SoftwareVersion", "3.1.09"},
                                                                {"DeviceType", "3"},
                                                                {"ModbusAddress", "1"},
                                                                {"DeviceIsOn", "1"}}));
    // Reads the file itself rather than the settings in memory, so the check shows the section
    // reached the disk.
    platform::IniFile onDisk(window.settings.fileName());
    EXPECT_EQ(onDisk.readString("Device123456", "DeviceType", ""), "3") << "flushed";
}

// PidSelect is the set the controller uses: a walk that moves it puts the set in use back when it
// ends. One the line cut goes out before the next request that reaches the instrument, whoever sends
// it, and is told in one notice; a set chosen outside any walk is the user's and stays.
TEST_F(Dravo3Driver, APidSetMovedByAWalkIsPutBackAtItsEndOrBeforeTheNextRequest) {
    serve();
    auto driver = make();
    // Register address of PidSelect in the 3.1.09 map; a zero would mean the map lacks it.
    const int pidSelect = driver->getRegisterAddress(PidSelect);
    ASSERT_NE(pidSelect, 0);
    // Chosen outside any walk, so set 2 is the one the walk below must restore.
    ASSERT_TRUE(driver->setValue(PidSelect, "2", true));
    ASSERT_EQ(instruments[0]->pidSetInUse(), 2);
    clearLog();
    {
        TLutWalk walk(*driver);
        ASSERT_TRUE(driver->setValueAsFloat(PidSelect, 0, true));
        ASSERT_TRUE(driver->setValueAsFloat(PidSelect, 3, true));
    }
    const std::vector<Request> walked = log();
    // Four frames: the read of the set in use, the writes of 0 and 3, and the put-back of 2 at the
    // walk's end.
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0], fc3(pidSelect, 1)) << "the set in use asked before the first move";
    EXPECT_EQ(walked[3].function, 16);
    EXPECT_EQ(walked[3].start, pidSelect);
    EXPECT_EQ(walked[3].values, std::vector<std::uint16_t>{2});
    EXPECT_EQ(instruments[0]->pidSetInUse(), 2);

    // The walk's put-back goes unanswered (refused here, so that the instrument stays on the set the
    // walk left): it goes out again before the next request, which is told once.
    driver->openWriteNotes();
    {
        TLutWalk walk(*driver);
        ASSERT_TRUE(driver->setValueAsFloat(PidSelect, 4, true));
        // Armed after the walk's last move, so the refusal lands on the put-back that the walk's
        // end sends.
        bus.injectFault(1, sim::Fault::exception(6, 1));
    }
    // The put-back is noted as every write is: an operation's message counts it among its writes.
    const std::vector<TWriteNote> notes = driver->closeWriteNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().orderId, PidSelect);
    EXPECT_EQ(notes.back().outcome, TWriteOutcome::Refused);
    // The refused put-back leaves the driver marking the set as astray while the instrument stays
    // on 4.
    EXPECT_TRUE(driver->pidSetAstray());
    EXPECT_EQ(instruments[0]->pidSetInUse(), 4);
    // Count of message boxes before the next read, so that the notice can be counted.
    const std::size_t boxesBefore = screen.boxes().size();
    clearLog();
    driver->getValueAsString(FlowIst, true);
    const std::vector<Request> after = log();
    // Two frames: the repeated put-back of 2 first, then the flow read.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].function, 16);
    EXPECT_EQ(after[0].start, pidSelect);
    EXPECT_EQ(after[0].values, std::vector<std::uint16_t>{2});
    EXPECT_EQ(instruments[0]->pidSetInUse(), 2);
    EXPECT_FALSE(driver->pidSetAstray());
    driver->getValueAsString(FlowIst, true);
    // Across the two reads the notice appears once, naming the serial number and the restored set
    // 2.
    ASSERT_EQ(screen.boxes().size(), boxesBefore + 1);
    EXPECT_EQ(screen.boxes().back().text, FormatIntegers(GetText(2060), {std::string("123456"), 2LL}));

    // Chosen outside a walk: nothing is put back.
    clearLog();
    // A move outside any walk.
    ASSERT_TRUE(driver->setValue(PidSelect, "1", true));
    driver->getValueAsString(FlowIst, true);
    // Only the set-point write and the flow read go out: nothing is put back, so set 1 stays.
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(instruments[0]->pidSetInUse(), 1);
}

} // namespace

} // namespace drivers_CDeviceDravo3_itest
