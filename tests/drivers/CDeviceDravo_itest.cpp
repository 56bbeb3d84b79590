// The first-series drivers of generations 4 to 6 against simulated instruments on a pty: what goes
// on the line (the simulator's request log), what is cached, how failures arrive, and the waits
// (recorded instead of slept).

#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"

#include "comm/CSerial.h"
#include "devices/CDeviceContainer.h"
#include "devices/IncompleteTables.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeDevice.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/RawWriteText.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace drivers_CDeviceDravo_itest {

namespace {

namespace fs = std::filesystem;

// Register addresses of the 4.4.12, 5.4.15 and 6.0.10 maps.
constexpr std::uint16_t kModbusAddress = 256;
constexpr std::uint16_t kSerialNumber = 257;
constexpr std::uint16_t kSoftwareVersion = 33;
constexpr std::uint16_t kFlowIst = 260;
constexpr std::uint16_t kFlowSoll = 272;
constexpr std::uint16_t kFlowRange = 282;
constexpr std::uint16_t kFlowUnit = 284;
constexpr std::uint16_t kFunctionsSelected = 356;
constexpr std::uint16_t kAnalogSignalIn = 358;
// The unlock writes the access code here as two words with function 16.
constexpr std::uint16_t kPassword = 420;
constexpr std::uint16_t kSoftreset = 428;
constexpr std::uint16_t kPressPressUnit = 553;
constexpr std::uint16_t kSetpointDelay = 629;

struct Request {
    int slave;
    int function;
    int start;
    int count;
    std::vector<std::uint16_t> values;
    bool operator==(const Request&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Request& r) {
    out << "{slave " << r.slave << ", fc " << r.function << ", start " << r.start << ", count " << r.count
        << ", values";
    for (auto v : r.values)
        out << " " << v;
    return out << "}";
}

Request fc3(int start, int count, int slave = 1) {
    return {slave, 3, start, count, {}};
}

// Unlike the generation-3 fixture, each serve makes its own stepped clock, and make also empties
// the screen's message boxes.
class DravoDriver : public ::testing::Test {
protected:
    BuiltProgramFolder program;
    const fs::path& builtDatabase = program.builtDatabase;
    TempProgramFolder& folder = program.folder;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<unsigned> waits;

    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
    }

    void TearDown() override {
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    fs::path workFolder() const { return folder.folder() / "work"; }

    // One instrument of that firmware at address 1 (unless configured otherwise), then the bus runs.
    void serve(const std::string& version, bool lock = false, std::uint32_t accessCode = 746190253) {
        sim::InstrumentConfig config;
        config.address = 1;
        config.version = version;
        config.serial = 123456;
        config.lock = lock;
        // The code the simulated instrument accepts; it is asked for only when the instrument is
        // locked.
        config.accessCode = accessCode;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        // A fresh stepped clock per serve, so plant time starts from zero in every test.
        instruments = description.build(bus, builtDatabase, std::make_shared<sim::SteppedClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();
    }

    CInterfaceSettings settings() const { return CInterfaceSettings(bus.path()); }

    // Templated on the driver class so that a test picks the generation. The log, the waits and
    // the boxes are cleared after construction.
    template <class Driver> std::unique_ptr<Driver> make(int address = 1, bool offline = false) {
        auto driver = std::make_unique<Driver>(address, settings(), offline);
        bus.clearRequestLog();
        waits.clear();
        screen.clear();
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

    // The section the driver saved, key by key in file order.
    std::vector<std::pair<std::string, std::string>> section(const std::string& name) const {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& key : window.settings.keys(name))
            entries.emplace_back(key, window.settings.readString(name, key, "?"));
        return entries;
    }
};

// ---------------------------------------------------------------- construction

TEST_F(DravoDriver, OnlineConstructionAsksForTheFirmwareVersionOnly) {
    serve("4.4.12");
    // Constructed directly, so the construction traffic stays in the log: a single read of the
    // version word.
    auto driver = std::make_unique<CDeviceDravo4>(1, settings(), false);
    EXPECT_EQ(log(), std::vector<Request>{fc3(kSoftwareVersion, 1)});
    EXPECT_EQ(driver->getDeviceType(), 4);
    EXPECT_EQ(driver->getType(), 4);
    EXPECT_EQ(driver->getModbusAddress(), 1);

    clearLog();
    // Id 612 is not in the 4.4.12 map, so the read is refused before anything is sent.
    EXPECT_THROW(driver->getValueAsString(612, true), CExceptions) << "4.4.12 has no register 612";
    EXPECT_TRUE(log().empty());
}

TEST_F(DravoDriver, AnInstrumentReportingAnotherVersionGetsThatRegisterMapWhileTheTextStaysTheDefault) {
    serve("5.4.15"); // reports 0x054F
    // The generation-4 driver picks its register map from the reported version, so 612 exists
    // here.
    auto driver = make<CDeviceDravo4>();
    EXPECT_EQ(driver->getValueAsString(612, true), driver->getValueAsString(612, true));
    // Two calls but one read of the set-point-delay register, because the value is cached.
    EXPECT_EQ(log(), std::vector<Request>{fc3(kSetpointDelay, 1)}) << "and caches it, as generation 4 does";

    driver->getValueAsString(17, true);
    driver->saveSettings();
    // The saved version stays the generation-4 default text, even though the register map followed
    // the instrument.
    EXPECT_EQ(window.settings.readString("Device123456", "SoftwareVersion", ""), "4.4.12");
}

TEST_F(DravoDriver, OfflineOrAtAddressZeroNothingIsSent) {
    serve("6.0.10");
    CDeviceDravo6 offline(1, settings(), true);
    CDeviceDravo5 broadcast(0, settings(), false);
    EXPECT_TRUE(log().empty());
    // An offline generation-6 driver loads its default version's register set without asking the
    // instrument.
    EXPECT_NE(offline.getRegisterAddress(614), 0) << "the default version's register set is loaded";
}

// ---------------------------------------------------------------- reads and the cache

TEST_F(DravoDriver, CachedParametersAreReadOnceAlwaysReadOnesEveryTime) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    const std::string range = driver->getValueAsString(29, true);
    EXPECT_EQ(driver->getValueAsString(29, true), range);
    driver->getValueAsString(20, true);
    driver->getValueAsString(20, true);
    // The range is read once; the flow is read on each call.
    EXPECT_EQ(log(), (std::vector<Request>{fc3(kFlowRange, 2), fc3(kFlowIst, 2), fc3(kFlowIst, 2)}));
    // Each read of 20 also stores its answer in the dump entry.
    EXPECT_EQ(driver->getParamDump()->getValue(20), driver->getValueAsString(20, true))
        << "an always-read value refreshes its entry";
    // The first two waits belong to the range read.
    EXPECT_EQ((std::vector<unsigned>(waits.begin(), waits.begin() + 2)), (std::vector<unsigned>{20, 20}))
        << "20 ms before the reply and 20 ms after it";

    clearLog();
    // invalidateParamDump empties the cached entries: 29 is asked once more, and the call after
    // that is answered from the cache again.
    driver->invalidateParamDump();
    EXPECT_EQ(driver->getValueAsString(29, true), range)
        << "an invalidated entry is read again, not answered";
    driver->getValueAsString(29, true);
    EXPECT_EQ(log(), std::vector<Request>{fc3(kFlowRange, 2)});
}

TEST_F(DravoDriver, ThePressureUnitIsAlwaysReadOnGeneration4AndCachedOnGeneration5) {
    serve("5.4.15");
    auto gen4 = make<CDeviceDravo4>();
    // Generation 4 reads the pressure unit on every call. Generation 5 reads it once, as a
    // four-register read at 553.
    gen4->getValueAsString(188, true);
    gen4->getValueAsString(188, true);
    EXPECT_EQ(log().size(), 2u);

    auto gen5 = make<CDeviceDravo5>();
    gen5->getValueAsString(188, true);
    gen5->getValueAsString(188, true);
    EXPECT_EQ(log(), std::vector<Request>{fc3(kPressPressUnit, 4)});
}

TEST_F(DravoDriver, FunctionKindsFollowTheBitsOfFunctionsSelectedAndKind8OnlyOnGeneration6) {
    serve("6.0.10");
    // Sets FunctionsSelected directly in the simulated slave at address 1; 0x7F has bits 0 to 6
    // set.
    bus.addSlave(1).set(kFunctionsSelected, 0x7F);
    auto gen4 = make<CDeviceDravo4>();
    auto gen6 = make<CDeviceDravo6>();
    clearLog();
    // Generation 4 does not know kind 8, yet it still reads the register first.
    EXPECT_FALSE(gen4->isFunctionAvailable(8));
    EXPECT_EQ(log(), std::vector<Request>{fc3(kFunctionsSelected, 1)})
        << "read also for a kind it does not know";
    EXPECT_TRUE(gen6->isFunctionAvailable(8));
    // The cases here fit kind k being bit k − 2: 0x7F turns on kinds 2 to 8 (8 on generation 6
    // only), 0x01 turns on only kind 2, and kind 1 is never on.
    for (int kind = 2; kind <= 7; ++kind)
        EXPECT_TRUE(gen4->isFunctionAvailable(kind)) << kind;
    EXPECT_FALSE(gen6->isFunctionAvailable(1));

    bus.addSlave(1).set(kFunctionsSelected, 0x01);
    // Nothing is cached, so the new register value is seen on the next call.
    EXPECT_TRUE(gen6->isFunctionAvailable(2)) << "a controller";
    EXPECT_FALSE(gen6->isFunctionAvailable(3));
}

TEST_F(DravoDriver, AnIdTheRegisterMapLacksIsRefusedWithoutTraffic) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    try {
        // Refused with code 0 and the id in its message; setValue and writeValue are refused the
        // same way, all without traffic.
        driver->getValueAsString(999, true);
        FAIL() << "not refused";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 0);
        EXPECT_NE(e.getFirst().getMessage().find("999"), std::string::npos);
    }
    EXPECT_THROW(driver->setValue(999, "1", true), CExceptions);
    EXPECT_THROW(driver->writeValue(999, "1", true), CExceptions);
    EXPECT_TRUE(log().empty());
}

TEST_F(DravoDriver, AnUnusableReplyIsNeverCached) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    struct Case {
        const char* name;
        sim::Fault fault;
    };
    const Case cases[] = {{"cut short", sim::Fault::shortReply(5)},
                          {"silent", sim::Fault::noReply()},
                          {"bad CRC", sim::Fault::badCrc()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the dump entry of 29 forces the next read onto the line.
        driver->getParamDump()->setValue("", 29);
        clearLog();
        bus.injectFault(1, c.fault);
        // Without throwOnError, the failed read returns "0" and leaves the entry empty.
        EXPECT_EQ(driver->getValueAsString(29, false), "0");
        EXPECT_EQ(driver->getParamDump()->getValue(29), "");
        // The fault covered one request, so the second read gets a real value; that makes two
        // requests in the log.
        EXPECT_NE(driver->getValueAsString(29, false), "0") << "the next read asks again";
        EXPECT_EQ(log().size(), 2u);

        driver->getParamDump()->setValue("", 29);
        bus.injectFault(1, c.fault);
        try {
            // With throwOnError, each of these faults raises code 2 as a line fault, and nothing
            // is cached either way.
            driver->getValueAsString(29, true);
            FAIL() << "not raised";
        } catch (const CExceptions& e) {
            EXPECT_EQ(e.getFirst().getCode(), 2);
            EXPECT_TRUE(e.isLineFault());
        }
        EXPECT_EQ(driver->getParamDump()->getValue(29), "");
    }
}

TEST_F(DravoDriver, AnExceptionReplyCarriesThePortsRecordFirstAndTheDriversContextLast) {
    serve("5.4.15");
    auto driver = make<CDeviceDravo5>();
    // Reading 17 names the device, so serial 123456 appears in the driver's message.
    driver->getValueAsString(17, true);
    bus.injectFault(1, sim::Fault::exception(2));
    try {
        driver->getValueAsString(29, true);
        FAIL() << "not raised";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_FALSE(e.isLineFault()) << "the instrument answered";
        // Unlike generation 3's, this message ends after text 496.
        EXPECT_EQ(e.back().getMessage(), GetText(494) + "123456" + GetText(495) + "1" + GetText(496));
        EXPECT_EQ(e.back().getClassName(), "CDeviceDravo5");
        EXPECT_EQ(e.back().getFile(), "CDeviceDravo5");
        EXPECT_EQ(e.back().getCode(), 0);
    }
}

TEST_F(DravoDriver, AnExceptionCodeThePortHasNoTextForIsStillARefusalNotAValue) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    // 0x55 is a code the port has no text for. It still arrives as a refusal, code 2 and not a
    // line fault, and without throwOnError the read returns "0" and caches nothing.
    bus.injectFault(1, sim::Fault::exception(0x55));
    try {
        driver->getValueAsString(29, true);
        FAIL() << "not raised";
    } catch (const CExceptions& e) {
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_FALSE(e.isLineFault());
    }
    bus.injectFault(1, sim::Fault::exception(0x55));
    EXPECT_EQ(driver->getValueAsString(29, false), "0");
    EXPECT_EQ(driver->getParamDump()->getValue(29), "");
}

TEST_F(DravoDriver, ElevenSilentRequestsInARowEndInTheUnwrappedInteger) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    // From here on no request is answered.
    bus.injectFault(1, sim::Fault::noReply(0));
    for (int i = 0; i < CSerial::kShortReplyLimit; ++i)
        EXPECT_THROW(driver->getValueAsString(20, true), CExceptions) << i;
    try {
        driver->getValueAsString(20, true);
        FAIL() << "no integer";
    } catch (int code) {
        EXPECT_EQ(code, 10000);
    }
}

TEST_F(DravoDriver, ListsAndRawAddressesBypassTheCache) {
    serve("6.0.10");
    auto driver = make<CDeviceDravo6>();
    // Parameter 503 is one read of 15 registers at 585, split into nine fields.
    const auto record = driver->getValueList(503, true);
    EXPECT_EQ(record.size(), 9u) << "the live record's fields";
    // Lists of 29 and the raw read at its address each go to the line, and none of them fills the
    // dump entry for 29.
    driver->getValueList(29, true);
    driver->getValueList(29, true);
    driver->getValueAtAddress(kFlowRange, ctFloat, true);
    EXPECT_EQ(log(), (std::vector<Request>{fc3(585, 15), fc3(kFlowRange, 2), fc3(kFlowRange, 2),
                                           fc3(kFlowRange, 2)}));
    EXPECT_EQ(driver->getParamDump()->getValue(29), "");

    clearLog();
    // getValueFromDevice reads the serial registers once, and that reply names the device.
    const std::string serial = driver->getValueFromDevice(17);
    EXPECT_EQ(serial, "123456");
    EXPECT_EQ(driver->getSerialNumber(false), "123456") << "reading 17 names the device";
    EXPECT_EQ(log(), std::vector<Request>{fc3(kSerialNumber, 2)});
}

TEST_F(DravoDriver, MultiSampleShowsBothRecordsThroughTheScreen) {
    serve("6.0.10");
    auto driver = make<CDeviceDravo6>();
    // Two records, read at 585 and 600, are shown as two boxes.
    driver->showMultiSample();
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Multi Sample");
    // rfind with position 0 checks that the box text starts with text 176 and a line break.
    EXPECT_EQ(boxes[0].text.rfind(GetText(176) + "\n", 0), 0u);
    EXPECT_EQ(std::count(boxes[0].text.begin(), boxes[0].text.end(), '\n'), 10);
    EXPECT_EQ(boxes[1].caption, GetText(177));
    EXPECT_EQ(boxes[1].text.rfind(GetText(177) + "\n", 0), 0u);
    EXPECT_EQ(log(), (std::vector<Request>{fc3(585, 15), fc3(600, 20)}));
}

// ---------------------------------------------------------------- writes

TEST_F(DravoDriver, ACachedParameterIsWrittenOnlyWhenItsTextChangesAndOnlyConfirmedTextsStay) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    // The second identical text is answered from the cache, so only one frame goes out.
    EXPECT_TRUE(driver->setValue(29, "100", true));
    EXPECT_TRUE(driver->setValue(29, "100", true));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].function, 16);
    EXPECT_EQ(log()[0].start, kFlowRange);
    EXPECT_EQ(waits, (std::vector<unsigned>{64, 20})) << "32 ms per register, then 20 ms";

    clearLog();
    bus.injectFault(1, sim::Fault::wrongEcho());
    // A wrong echo returns false and the dump keeps the last confirmed text, 100. Because the
    // entry still differs from 200, the retry is sent, giving two frames in all.
    EXPECT_FALSE(driver->setValue(29, "200", true));
    EXPECT_EQ(driver->getParamDump()->getValue(29), "100") << "the unconfirmed text is not kept";
    EXPECT_TRUE(driver->setValue(29, "200", true)) << "so the retry is sent";
    EXPECT_EQ(log().size(), 2u);

    clearLog();
    bus.injectFault(1, sim::Fault::exception(4));
    // Exception 4 raises, and 200 stays in the dump.
    EXPECT_THROW(driver->setValue(29, "300", true), CExceptions);
    EXPECT_EQ(driver->getParamDump()->getValue(29), "200") << "a refused text is not kept";

    // Sent and carried out, with no reply: the cache keeps neither text, and the next read asks the
    // instrument, which holds the new one.
    clearLog();
    bus.injectFault(1, sim::Fault::noReply());
    // Without throwOnError, the missing echo returns false and empties the entry, so the read
    // after it goes out and returns 300: one write and one read in the log.
    EXPECT_FALSE(driver->setValue(29, "300", false));
    EXPECT_EQ(driver->getParamDump()->getValue(29), "");
    EXPECT_EQ(driver->getValueAsString(29, true), "300");
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1], fc3(kFlowRange, 2)) << "the read went to the instrument";
    bus.injectFault(1, sim::Fault::noReply());
    try {
        driver->setValue(29, "400", true);
        FAIL() << "a missing echo with throwOnError is raised";
    } catch (const CExceptions& e) {
        // A missing echo counts as a line fault.
        EXPECT_TRUE(e.isLineFault());
    }
    EXPECT_EQ(driver->getParamDump()->getValue(29), "") << "raised, the same";
    EXPECT_EQ(driver->getValueAsString(29, true), "400");
}

TEST_F(DravoDriver, WritesChooseFunctionCodeAndWaitByParameter) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    // A single-register parameter is written with function 6.
    EXPECT_TRUE(driver->setValue(47, "2", true));
    EXPECT_EQ(log(), (std::vector<Request>{{1, 6, kAnalogSignalIn, 1, {2}}}))
        << "single register: function 6";

    clearLog();
    EXPECT_TRUE(driver->setValue(25, "0", true));
    EXPECT_TRUE(driver->setValue(25, "0", true));
    // The set-point is never skipped as unchanged; both writes go out with function 16.
    EXPECT_EQ(log(), (std::vector<Request>{{1, 16, kFlowSoll, 2, {0, 0}}, {1, 16, kFlowSoll, 2, {0, 0}}}))
        << "the set-point is always written";

    driver->getValueAsString(29, true);
    clearLog();
    // Parameter 87 writes one word to 422 with function 16 and waits 500 then 20 ms. The range
    // read after it goes to the line again, with its own 20 and 20 ms.
    EXPECT_TRUE(driver->setValue(87, "0", true));
    driver->getValueAsString(29, true);
    EXPECT_EQ(log(), (std::vector<Request>{{1, 16, 422, 1, {0}}, fc3(kFlowRange, 2)}))
        << "a table switch empties the table's cached values";
    EXPECT_EQ(waits, (std::vector<unsigned>{500, 20, 20, 20}));

    clearLog();
    EXPECT_TRUE(driver->setValue(94, "1", true));
    // Parameter 94 waits 2000 ms, then 20 ms.
    EXPECT_EQ(waits, (std::vector<unsigned>{2000, 20}));
}

TEST_F(DravoDriver, TheWaitAfterAWriteDependsOnTheParameter) {
    serve("4.4.12");
    // Offline: getWaitTime sends nothing.
    auto driver = make<CDeviceDravo4>(1, true);
    // 500 ms for names, table selection and similar, and 2000 ms for 94. 29 and 188 fit 32 ms per
    // register, with the two and four registers their reads use.
    const std::pair<int, int> cases[] = {{41, 500},  {55, 500}, {57, 500}, {87, 500}, {88, 500}, {608, 500},
                                         {94, 2000}, {16, 32},  {29, 64},  {86, 64},  {188, 128}};
    for (const auto& [id, ms] : cases)
        EXPECT_EQ(driver->getWaitTime(id), ms) << id;
}

// A raw write is judged by every named register it reaches, wherever it starts. Every generation's
// driver refuses, before anything is sent, one that reaches the slave address (it would move the
// instrument behind the address change's back), one that leaves in LutSelect a table the half-written
// record holds, and one that reaches the first register of a table (generations 4 to 6: the tick
// tables), for every cast type the raw write takes, from the lowest and the highest start that reach
// them; a start whose registers end just below the slave address goes out. A raw write into a table
// goes out and leaves its slot marked: on generations 4 to 6 the table LutAccess points at, on
// generation 3 the slot whose flow table it reaches (a slot's first flow register included: the
// key-name write of that table is offered there).
TEST_F(DravoDriver, ARawWriteIsJudgedByEveryNamedRegisterItReaches) {
    // One instrument of each generation, at addresses 1 to 4.
    const char* versions[] = {"3.1.09", "4.4.12", "5.4.15", "6.0.10"};
    // Four instruments on one bus, one per generation, at addresses 1 to 4 with serials 123456 to
    // 123459.
    sim::BusDescription description;
    description.plant.noise = 0.0;
    for (int i = 0; i < 4; ++i) {
        sim::InstrumentConfig config;
        config.address = i + 1;
        config.version = versions[i];
        config.serial = 123456 + i;
        description.instruments.push_back(config);
    }
    instruments = description.build(bus, builtDatabase, std::make_shared<sim::SteppedClock>());
    // Registers below the address that the map does not name, as an instrument may hold them.
    for (int i = 0; i < 4; ++i)
        bus.addSlave(std::uint8_t(i + 1)).defineRange(kModbusAddress - 25, 25);
    ASSERT_TRUE(bus.start()) << bus.lastError();
    // The tables the record holds: 4, and the one two blanks of a text leave in a register.
    constexpr int kRecorded = 4;
    constexpr int kBlanks = 0x2020;
    const enumCastType casts[] = {ctInt16, ctUInt16, ctUInt32, ctFloat, ctText8, ctText50};
    // Each generation in turn, with its own driver, serial number and incomplete-table marks.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(versions[i]);
        std::unique_ptr<CDeviceNew> driver;
        switch (i) {
        case 0:
            driver = make<CDeviceDravo3>(i + 1);
            break;
        case 1:
            driver = make<CDeviceDravo4>(i + 1);
            break;
        case 2:
            driver = make<CDeviceDravo5>(i + 1);
            break;
        default:
            driver = make<CDeviceDravo6>(i + 1);
            break;
        }
        const std::string serial = std::to_string(123456 + i);
        // Names the driver, so the incomplete-table marks kept under this serial apply to it.
        driver->setSerialNumber(serial, false);
        MarkTableIncomplete(serial, kRecorded);
        MarkTableIncomplete(serial, kBlanks);
        // The slave address register is 256 on every generation.
        ASSERT_EQ(driver->getRegisterAddress(ModbusAddress), kModbusAddress);
        const int lutSelect = driver->getRegisterAddress(LutSelect);
        ASSERT_NE(lutSelect, 0);
        struct Refused {
            int start;
            std::string value;
        };
        for (const enumCastType cast : casts) {
            // Number of registers the cast covers, taken from the driver's cast table.
            const int count = driver->getCastTypes().at(cast).registerCount;
            const bool text = cast == ctText8 || cast == ctText50;
            // A text cast writes "abc" and the others write "7".
            const std::string plain = text ? "abc" : "7";
            std::vector<Refused> refused;
            // The lowest start whose registers reach 256, and 255. A count c gives 257 − c and
            // 255. For c = 1 the lower start is 256 itself, which the if drops, and the set merges
            // equal starts.
            for (int start : std::set<int>{kModbusAddress - count + 1, kModbusAddress - 1})
                if (start + count > kModbusAddress && start < kModbusAddress)
                    refused.push_back({start, plain});
            // Starts that reach LutSelect: the lowest one and the one just below it, where
            // std::max keeps LutSelect itself for count 1. RawWriteText builds a value whose word
            // lutSelect − start into the write carries table 4 or the two blanks.
            for (int start :
                 std::set<int>{lutSelect - count + 1, std::max(lutSelect - count + 1, lutSelect - 1)})
                refused.push_back(
                    {start, testsupport::RawWriteText(cast, lutSelect - start,
                                                      std::uint16_t(text ? kBlanks : kRecorded))});
            // For each register the map marks as a table block: the lowest start that reaches its
            // first register, and the start on it.
            for (const TRegisterSetMb& reg : driver->getRegisterSet())
                if (CDeviceNew::isTableBlock(reg.orderId))
                    for (int start : std::set<int>{reg.registerAddress - count + 1, reg.registerAddress})
                        refused.push_back({start, plain});
            for (const Refused& row : refused) {
                SCOPED_TRACE(std::to_string(cast) + " '" + row.value + "' at " + std::to_string(row.start));
                clearLog();
                // Each of these is refused with CExceptions before any frame goes out.
                EXPECT_THROW(driver->setValueAtAddress(row.value, std::uint16_t(row.start), cast, true),
                             CExceptions);
                EXPECT_TRUE(log().empty());
            }
            SCOPED_TRACE(std::to_string(cast) + " just below");
            clearLog();
            // Ends at 255, one below the slave address, and goes out as one frame.
            EXPECT_TRUE(driver->setValueAtAddress(plain, std::uint16_t(kModbusAddress - count), cast, true));
            ASSERT_EQ(log().size(), 1u);
            EXPECT_EQ(log()[0].start + log()[0].count, kModbusAddress);
        }
        // After all these attempts, the instrument still holds its own address.
        EXPECT_EQ(instruments[std::size_t(i)]->selectedTableWords(ModbusAddress),
                  std::vector<std::uint16_t>{std::uint16_t(i + 1)});

        // LutSelect naming a table nobody recorded goes out as a selection does: given the time the
        // instrument takes to switch tables.
        clearLog();
        // A 32-bit write at LutSelect − 1 puts 0 in the register below and 3 in LutSelect. Table 3
        // carries no mark, so the write goes.
        EXPECT_TRUE(driver->setValueAtAddress("3", std::uint16_t(lutSelect - 1), ctUInt32, true));
        ASSERT_EQ(log().size(), 1u);
        EXPECT_EQ(log()[0].values, (std::vector<std::uint16_t>{0, 3}));
        ASSERT_FALSE(waits.empty());
        // The wait after it is 2000 ms on generation 3 and 500 ms on the others.
        EXPECT_EQ(waits.front(), i == 0 ? 2000u : 500u);

        // Into a table: the slot it reaches is marked.
        std::vector<std::pair<int, int>> intoTables; // start, slot
        // Generation 3: slot 0's first flow register, and a register five into slot 2's flow
        // table, kSlotSize being the distance between slots.
        if (i == 0) {
            const int flowValues = driver->getRegisterAddress(FlowValues);
            intoTables = {{flowValues, 0}, {flowValues + 2 * CDeviceDravo3::kSlotSize + 5, 2}};
        } else {
            // Generations 4 to 6: the slot whose table the instrument's LutAccess selects.
            const int accessed = instruments[std::size_t(i)]->selectedTableWords(LutAccess).at(0);
            intoTables = {{driver->getRegisterAddress(LookupTicks) + 5, accessed}};
        }
        for (const auto& [start, slot] : intoTables) {
            SCOPED_TRACE("into a table at " + std::to_string(start));
            // Cleared first, so the mark checked afterwards comes from this write.
            ForgetTableIncomplete(serial, slot);
            clearLog();
            EXPECT_TRUE(driver->setValueAtAddress("70000", std::uint16_t(start), ctUInt32, true));
            EXPECT_TRUE(driver->tableMayBeIncomplete(slot)) << slot;
            ForgetTableIncomplete(serial, slot);
        }
        // The recorded marks are removed, so no mark for this serial is left behind.
        ForgetTableIncomplete(serial, kRecorded);
        ForgetTableIncomplete(serial, kBlanks);
    }
}

TEST_F(DravoDriver, ABroadcastWriteExpectsNoEchoAndDoesNotThrow) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>(0);
    // Address 0 gets no echo: the write returns false without raising, and the frame goes to slave
    // 0.
    EXPECT_FALSE(driver->setValue(25, "0", true)) << "nothing confirms it";
    EXPECT_EQ(log(), (std::vector<Request>{{0, 16, kFlowSoll, 2, {0, 0}}}));
    // writeRegister treats the missing echo of a broadcast like any other and raises.
    EXPECT_THROW(driver->writeRegister("1", kAnalogSignalIn, ctUInt16, true), CExceptions)
        << "the raw register write makes no exception for it";
}

TEST_F(DravoDriver, SoftResetWaits100MsForItsEchoAndNothingAfter) {
    serve("5.4.15");
    auto driver = make<CDeviceDravo5>();
    // One function-6 write of 1 to 428, and a single 100 ms wait.
    EXPECT_TRUE(driver->softReset());
    EXPECT_EQ(log(), (std::vector<Request>{{1, 6, kSoftreset, 1, {1}}}));
    EXPECT_EQ(waits, std::vector<unsigned>{100});
}

TEST_F(DravoDriver, TheFlowUnitSwitchesHowTheFlowIsDecoded) {
    serve("6.0.10");
    auto driver = make<CDeviceDravo6>();
    // Parameter 30 is the flow unit: with 1, FlowIst is cast as UInt32 and its text has no decimal
    // point; with 0, it is a float again.
    EXPECT_TRUE(driver->setValue(30, "1", true));
    EXPECT_EQ(driver->getCastType(FlowIst), ctUInt32);
    EXPECT_EQ(driver->getValueAsString(20, true).find('.'), std::string::npos);
    EXPECT_TRUE(driver->setValue(30, "0", true));
    EXPECT_EQ(driver->getCastType(FlowIst), ctFloat);
    EXPECT_TRUE(driver->writeRegister("1", kFlowUnit, ctUInt16, true));
    EXPECT_EQ(driver->getCastType(FlowIst), ctUInt32) << "by address too";
}

// ---------------------------------------------------------------- lock

class DravoDriverLocked : public DravoDriver {
protected:
    // The trace target is reset before the base TearDown leaves the program folder.
    void TearDown() override {
        platform::setTraceTarget("");
        DravoDriver::TearDown();
    }

    // Writes 29 on a locked instrument and returns the data the unlock wrote to Password.
    std::vector<std::vector<std::uint16_t>> unlockWrites(CDeviceDravo4& driver) {
        // On a locked instrument the write is refused with code 2. The unlock happens inside the
        // same call, yet the refusal is still raised.
        try {
            driver.setValue(29, "100", true);
            ADD_FAILURE() << "the refusal is not raised";
        } catch (const CExceptions& e) {
            EXPECT_EQ(e.getFirst().getCode(), 2);
        }
        std::vector<std::vector<std::uint16_t>> writes;
        // Only frames to Password count, and each must be a function-16 write.
        for (const Request& r : log())
            if (r.start == kPassword) {
                EXPECT_EQ(r.function, 16);
                writes.push_back(r.values);
            }
        return writes;
    }

    std::string traceText() const {
        std::ifstream in(tracePath());
        std::string text;
        // The simulated instrument traces its own frames into the same sink; only the program's
        // lines count here.
        for (std::string line; std::getline(in, line);)
            if (line.find("sim ") == std::string::npos)
                text += line + "\n";
        return text;
    }
    fs::path tracePath() const { return folder.folder() / "trace.log"; }
};

TEST_F(DravoDriverLocked, ARefusedWriteUnlocksOnceWithTheAccessCodeKeptSecret) {
    serve("4.4.12", true);
    platform::setTraceTarget(tracePath().string());
    auto driver = make<CDeviceDravo4>();
    // One unlock, carrying the default access code's two words.
    EXPECT_EQ(unlockWrites(*driver), (std::vector<std::vector<std::uint16_t>>{{0x2C79, 0xF5AD}}));
    // The refused write leaves no cached text.
    EXPECT_EQ(driver->getParamDump()->getValue(29), "");
    EXPECT_TRUE(driver->setValue(29, "100", true)) << "unlocked now";

    // The constructor's trace line shows the trace was on, so the absence checks below have
    // something to look in.
    ASSERT_NE(traceText().find("CDeviceNew Konstruktor"), std::string::npos) << "the trace is on";
    std::string monitor;
    for (const auto& line : driver->getInterface()->getComMonitor()->lines())
        monitor += line + "\n";
    // The code is looked for in both texts as spaced bytes, as joined hex and in decimal.
    for (const std::string& text : {monitor, traceText()}) {
        EXPECT_EQ(text.find("2C 79 F5 AD"), std::string::npos);
        EXPECT_EQ(text.find("2C79F5AD"), std::string::npos);
        EXPECT_EQ(text.find("746190253"), std::string::npos);
    }
    // 011A is 282, the FlowRange address in hex, so the write of 29 does appear.
    EXPECT_NE(monitor.find("Write Reg:011A"), std::string::npos) << "other frames are shown";
}

TEST_F(DravoDriverLocked, TheAccessCodeComesFromTheSettings) {
    // The instrument accepts 12345, and the settings key Programm/DeviceAccessCode supplies the
    // same code.
    serve("4.4.12", true, 12345);
    window.settings.writeString("Programm", "DeviceAccessCode", "12345");
    auto driver = make<CDeviceDravo4>();
    // 12345 is 0x3039, so the high word is 0 and the low word 0x3039.
    EXPECT_EQ(unlockWrites(*driver), (std::vector<std::vector<std::uint16_t>>{{0x0000, 0x3039}}));
    EXPECT_FALSE(instruments[0]->isLocked());
}

// ---------------------------------------------------------------- address change

class DravoDriverListed : public DravoDriver {
protected:
    // A generation-4 driver named by its serial number, listed at address 1.
    CDeviceNew* listed() {
        // Reading 17 names the driver before it is listed under 123456 at address 1 as type 4.
        auto owned = make<CDeviceDravo4>();
        owned->getValueAsString(17, true);
        CDeviceNew* driver = owned.get();
        EXPECT_TRUE(CDeviceContainer::getInstance()->appendDevice("123456", 1, 4, std::move(owned)));
        clearLog();
        return driver;
    }
    static int entryAddress() { return CDeviceContainer::getInstance()->getDeviceList().at(0).address; }
};

TEST_F(DravoDriverListed, AConfirmedAddressChangeMovesDriverAndListEntry) {
    serve("4.4.12");
    CDeviceNew* driver = listed();
    EXPECT_TRUE(driver->changeModbusAddress(5));
    driver->getValueAsString(20, true);
    // One function-6 write of 5 to the address register, then the read already goes to slave 5.
    EXPECT_EQ(log(), (std::vector<Request>{{1, 6, kModbusAddress, 1, {5}}, fc3(kFlowIst, 2, 5)}));
    EXPECT_EQ(driver->getModbusAddress(), 5);
    EXPECT_EQ(entryAddress(), 5);
}

TEST_F(DravoDriverListed, AnUnconfirmedAddressChangeMovesNothing) {
    serve("4.4.12");
    CDeviceNew* driver = listed();
    bus.injectFault(1, sim::Fault::noReply());
    // With the write unanswered, the change returns false.
    EXPECT_FALSE(driver->changeModbusAddress(5));
    EXPECT_EQ(driver->getModbusAddress(), 1);
    EXPECT_EQ(entryAddress(), 1);
}

// ---------------------------------------------------------------- settings section

TEST_F(DravoDriver, TheSectionIsWrittenInOrderAndFlushed) {
    serve("6.0.10");
    // An offline generation-4 driver against a 6.0.10 instrument, saved under plain "Device"
    // because no serial number was read.
    auto gen4 = make<CDeviceDravo4>(1, true);
    gen4->setDeviceIsOn(true);
    gen4->saveSettings();
    EXPECT_TRUE(log().empty()) << "generation 4 saves the text it holds";
    EXPECT_EQ(section("Device"),
              (std::vector<std::pair<std::string, std::string>>{{"interfaceName", bus.path()},
                                                                {"SoftwareVersion", "4.4.12"},
                                                                {"DeviceType", "4"},
                                                                {"ModbusAddress", "1"},
                                                                {"DeviceIsOn", "1"}}));
    // Reads the file itself, so the check shows the section was flushed.
    platform::IniFile onDisk(window.settings.fileName());
    EXPECT_EQ(onDisk.readString("Device", "DeviceType", ""), "4") << "flushed";

    // Even offline, generation 6 reads the version word once at save and stores 6.0.10.
    auto gen6 = make<CDeviceDravo6>(1, true);
    gen6->saveSettings();
    EXPECT_EQ(log(), std::vector<Request>{fc3(kSoftwareVersion, 1)});
    EXPECT_EQ(window.settings.readString("Device", "SoftwareVersion", ""), "6.0.10");
}

TEST_F(DravoDriver, Generation6SavesItsSectionAlsoWhenTheInstrumentIsGone) {
    serve("6.0.10");
    auto driver = make<CDeviceDravo6>(1, true);
    // From here on the instrument answers nothing.
    bus.injectFault(1, sim::Fault::noReply(0));
    // Saving does not raise. The version text 6.0.10 is stored, and DeviceIsOn is 0 because the
    // device was never switched on.
    EXPECT_NO_THROW(driver->saveSettings());
    EXPECT_EQ(window.settings.readString("Device", "SoftwareVersion", ""), "6.0.10");
    EXPECT_EQ(window.settings.readString("Device", "DeviceIsOn", ""), "0");
}

// ---------------------------------------------------------------- what is left to the table transfer

} // namespace

namespace {

// ---------------------------------------------------------------- the facade's address change

TEST_F(DravoDriver, TheFacadeSendsNoWriteForTheCurrentAddressAndReportsARefusedChange) {
    serve("4.4.12");
    auto driver = make<CDeviceDravo4>();
    // Grid row 1, column 1 holds the current address 1, and row 1 is the current row.
    window.grid[{1, 1}] = "1";
    window.gridCurrentRow = 1;

    // The target equals the current address, so only reads go out; the communication state is 3
    // afterwards.
    SProjectManager::GetInstance()->ChangeModbusAddress(driver.get(), 1);
    for (const Request& r : log())
        EXPECT_EQ(r.function, 3) << "the current address is not written again";
    EXPECT_EQ(window.commState, 3);

    // A wrong echo leaves the change unconfirmed: it reaches the caller, the grid keeps the old address
    // and polling resumes.
    bus.injectFault(1, sim::Fault::wrongEcho(sim::Fault::EchoField::CountOrValue, 2));
    // The wrong echo leaves the change unconfirmed and raises it to the caller; the grid keeps 1,
    // and the state returns to 3.
    EXPECT_THROW(SProjectManager::GetInstance()->ChangeModbusAddress(driver.get(), 7), CExceptions);
    EXPECT_EQ(window.gridCell(1, 1), "1");
    EXPECT_EQ(window.commState, 3);

    EXPECT_EQ(driver->getModbusAddress(), 1) << "the driver moves only on a confirmed change";

    // An address beyond the range, or one another listed instrument holds, the facade refuses itself,
    // whoever asks: nothing goes out.
    ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("100009", 9, 4, std::make_unique<FakeDevice>()));
    // 248 is beyond the range and 9 is taken: the facade refuses both before anything is sent.
    for (int refused : {248, 9}) {
        bus.clearRequestLog();
        EXPECT_THROW(SProjectManager::GetInstance()->ChangeModbusAddress(driver.get(), refused), CExceptions);
        EXPECT_TRUE(log().empty()) << refused;
    }
}

} // namespace

} // namespace drivers_CDeviceDravo_itest
