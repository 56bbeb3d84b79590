// Lookup tables and PID sets of the first-series drivers of generations 4 to 6 against simulated
// instruments on a pty: the table selection, the four blocks of 64 registers, the echo check of a
// table write, the refusal of values a register cannot hold, failed blocks that must never read as
// zeros, and the order of the PID-set writes, each checked on the simulator's request log and in
// the simulated instrument's banks.

#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/DriverWait.h"

#include "comm/CSerial.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/BuiltProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drivers_DravoLookupTables_itest {

namespace {

namespace fs = std::filesystem;

// Register addresses of the 4.4.12 and 5.4.15 maps.
constexpr std::uint16_t kLutAccess = 363;
// Index 0 tells the driver to read the table selected here and point LutAccess at it.
constexpr std::uint16_t kLutSelect = 422;
constexpr std::uint16_t kLutCount = 433;
// Writes of table 55 go to the window at kLookupTicks, while reads of table 56 come from the
// window at kFlowTicks4000.
constexpr std::uint16_t kLookupTicks = 4096;
constexpr std::uint16_t kFlowTicks4000 = 4352;
constexpr std::uint16_t kPidAccess = 411;
// By address, the flow registers are in the order Kd, Kp, Ki, N, but the PID writes go out as Kp,
// Ki, Kd, N.
constexpr std::uint16_t kKd = 412;
constexpr std::uint16_t kKp = 413;
constexpr std::uint16_t kKi = 414;
constexpr std::uint16_t kN = 415;
// The pressure access register; Kp, Ki, Kd and N follow it at 567 to 570.
constexpr std::uint16_t kPressPidAccess = 566;

// A bus-log entry in a comparable form. The defaulted == lets vectors of requests be compared, and
// operator<< lets gtest print them when a check fails.
struct Request {
    int function;
    int start;
    int count;
    std::vector<std::uint16_t> values;
    bool operator==(const Request&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Request& r) {
    out << "{fc " << r.function << ", start " << r.start << ", count " << r.count << ", values";
    for (auto v : r.values)
        out << " " << v;
    return out << "}";
}

// A register read, logged without values.
Request fc3(int start, int count) {
    return {3, start, count, {}};
}
// A single-register write, logged with count 1.
Request fc6(int start, std::uint16_t value) {
    return {6, start, 1, {value}};
}
// A multi-register write, whose count is the number of values.
Request fc16(int start, std::vector<std::uint16_t> values) {
    const int count = static_cast<int>(values.size());
    return {16, start, count, std::move(values)};
}

// Four blocks of 64 registers from the table's address.
std::vector<Request> blockReads(int address) {
    // The four reads cover registers address to address + 255.
    std::vector<Request> reads;
    for (int b = 0; b < 4; ++b)
        reads.push_back(fc3(address + 64 * b, 64));
    return reads;
}

// A table whose values tell their places apart, negative ones included.
TLutRecord sampleTable() {
    TLutRecord record;
    for (int i = 0; i < TLutRecord::kValueCount; ++i)
        record.values[static_cast<std::size_t>(i)] = static_cast<float>(37 * i - 4000);
    return record;
}

// Each value is truncated to int16 and then reinterpreted as its unsigned bit pattern: -4000
// becomes 61536.
std::vector<std::uint16_t> words(const TLutRecord& record, int first = 0, int count = 256) {
    std::vector<std::uint16_t> w;
    for (int i = first; i < first + count; ++i)
        w.push_back(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(record.values[static_cast<std::size_t>(i)])));
    return w;
}

CExceptions caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "no CExceptions was thrown";
    return CExceptions("", "", "", 0, -1);
}

// Returns the integer that call throws. Any other exception, or nothing at all, records a failure
// and returns -1.
int caughtInteger(const std::function<void()>& call) {
    try {
        call();
    } catch (int code) {
        return code;
    } catch (...) {
        ADD_FAILURE() << "something other than an integer was thrown";
        return -1;
    }
    ADD_FAILURE() << "nothing was thrown";
    return -1;
}

class DravoLookupTables : public ::testing::Test {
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

    // An instrument of that firmware at address 1 holding tables 0 to 7, and its driver.
    template <class Driver> std::unique_ptr<Driver> serve(const std::string& version) {
        sim::InstrumentConfig config;
        config.address = 1;
        config.version = version;
        config.serial = 123456;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        instruments = description.build(bus, builtDatabase, std::make_shared<sim::SteppedClock>());
        EXPECT_TRUE(bus.start()) << bus.lastError();
        auto driver = std::make_unique<Driver>(1, CInterfaceSettings(bus.path()), false);
        // Sets the table count before clearLog, so that this write never appears in a test's
        // expected log.
        driver->writeRegister("7", kLutCount, 3, true);
        clearLog();
        return driver;
    }

    sim::SimInstrument& instrument() { return *instruments.front(); }

    std::vector<Request> log() const {
        std::vector<Request> requests;
        for (const auto& r : bus.requestLog())
            requests.push_back({r.function, r.start, r.count, r.values});
        return requests;
    }

    void clearLog() {
        bus.clearRequestLog();
        waits.clear();
        screen.clear();
    }
};

// Joins two request lists, so that an expected log can be written as a prefix plus blockReads.
std::vector<Request> operator+(std::vector<Request> a, const std::vector<Request>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------- reading

TEST_F(DravoLookupTables, ATableIsReadInFourBlocksOf64AfterItsIndexWasWritten) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    std::vector<std::uint16_t> table(256, 5);
    // 0xFFFF is read back as the signed value -1.
    table[0] = 0xFFFF;
    table[200] = 1000;
    instrument().setTableWords(56, 3, table);

    const TLutRecord record = driver->readLUT(56, 3);

    // With index 3, the table is chosen by writing 3 into LutAccess with fc16. Its 256 registers
    // are then read from kFlowTicks4000 in four blocks.
    EXPECT_EQ(log(), std::vector<Request>{fc16(kLutAccess, {3})} + blockReads(kFlowTicks4000));
    EXPECT_EQ(record.values[0], -1.0f);
    EXPECT_EQ(record.values[200], 1000.0f);
    EXPECT_EQ(record.values[255], 5.0f);
    EXPECT_EQ(record.layout, 4);
    EXPECT_EQ(instrument().bankedWords(52, 0), std::vector<std::uint16_t>{3})
        << "LutAccess stays on the table";
}

TEST_F(DravoLookupTables, IndexZeroCopiesTheSelectedTableIntoTheAccessedOneFirst) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    // Selects table 2. Index 0 must then read LutSelect with fc3 and write 2 into LutAccess with
    // fc6 before the blocks are read.
    driver->writeRegister("2", kLutSelect, 3, true);
    std::vector<std::uint16_t> table(256, 0);
    table[10] = 42;
    instrument().setTableWords(56, 2, table);
    clearLog();

    const TLutRecord record = driver->readLUT(56, 0);

    EXPECT_EQ(log(),
              (std::vector<Request>{fc3(kLutSelect, 1), fc6(kLutAccess, 2)}) + blockReads(kFlowTicks4000));
    EXPECT_EQ(record.values[10], 42.0f);
}

TEST_F(DravoLookupTables, AnIdThatIsNoTableFailsAfterTheSelectionWithoutReadingABlock) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    // After the selection, id 20 fails with text 492 and then 493 with code 0, and no block is
    // read.
    const CExceptions e = caught([&] { driver->readLUT(20, 0); });
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e.getFirst().getMessage(), GetText(492));
    EXPECT_EQ(e.back().getMessage(), GetText(493));
    EXPECT_EQ(e.back().getCode(), 0);
    // Index 0 points the access at the selected table: 2 on the simulated instrument.
    EXPECT_EQ(log(), (std::vector<Request>{fc3(kLutSelect, 1), fc6(kLutAccess, 2)}));
}

TEST_F(DravoLookupTables, AFailedBlockFailsTheReadInsteadOfReadingAsZeros) {
    struct Case {
        const char* what;
        sim::Fault fault;
        bool lineFault;
    };
    // Request 1 is the selection, 2 block 0, 3 block 1, 4 block 2.
    const Case cases[] = {
        {"exception reply 2 on block 1", sim::Fault::exception(2).after(2), false},
        {"block 2 cut short", sim::Fault::shortReply(40).after(3), true},
    };
    // One driver serves both cases, and the log is cleared before each one.
    auto driver = serve<CDeviceDravo4>("4.4.12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        bus.injectFault(1, c.fault);
        const CExceptions e = caught([&] { driver->readLUT(56, 3); });
        EXPECT_EQ(e.getFirst().getCode(), 2);
        EXPECT_EQ(e.isLineFault(), c.lineFault);
        EXPECT_EQ(e.back().getMessage(), GetText(493));
        // The failed block ends the read: there are at most four requests, the selection and
        // blocks 0 to 2.
        EXPECT_LE(log().size(), 4u) << "nothing after the failed block";
    }
}

TEST_F(DravoLookupTables, TheIntegerOfTooManySilentRepliesPassesTheTableOperationsUnchanged) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    const std::vector<std::function<void()>> operations = {
        [&] { driver->readLUT(56, 3); },
        [&] { driver->receiveLUT(56, sampleTable(), 3); },
    };
    for (const auto& operation : operations) {
        bus.injectFault(1, sim::Fault::noReply(0));
        // After kShortReplyLimit silent replies, each table operation lets the integer 10000 out
        // unchanged instead of wrapping it in CExceptions. The faults are cleared before the next
        // operation.
        for (int i = 0; i < CSerial::kShortReplyLimit; ++i)
            EXPECT_THROW(driver->getValueAsString(20, true), CExceptions) << i;
        EXPECT_EQ(caughtInteger(operation), 10000);
        bus.clearFaults(1);
    }
}

// ---------------------------------------------------------------- writing

TEST_F(DravoLookupTables, ATableGoesOutInFourConfirmedBlocksEachGivenTimeToBeStored) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    const TLutRecord table = sampleTable();

    // Table 55 goes to kLookupTicks after LutAccess is set to 2. Each block is one fc16 of 64
    // words.
    driver->receiveLUT(55, table, 2);

    std::vector<Request> expected{fc16(kLutAccess, {2})};
    for (int b = 0; b < 4; ++b)
        expected.push_back(fc16(kLookupTicks + 64 * b, words(table, 64 * b, 64)));
    EXPECT_EQ(log(), expected);
    // The last eight waits are 500 ms and then 20 ms for each of the four blocks.
    const std::vector<unsigned> blockWaits(waits.end() - 8, waits.end());
    EXPECT_EQ(blockWaits, (std::vector<unsigned>{500, 20, 500, 20, 500, 20, 500, 20}));
    EXPECT_EQ(instrument().bankedWords(55, 2), words(table));
}

TEST_F(DravoLookupTables, AnUnconfirmedBlockEndsTheWriteWithCode8AndKeepsWhatWasWritten) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    const std::vector<std::uint16_t> before = instrument().bankedWords(55, 2);
    const TLutRecord table = sampleTable();
    // The selection and blocks 0 and 1 are confirmed, block 2 is echoed wrong.
    bus.injectFault(1, sim::Fault::wrongEcho().after(3));

    // Block 2 is echoed wrong, which gives text 497 with code 8. The last record names the
    // driver's receiveLUT and text 516.
    const CExceptions e = caught([&] { driver->receiveLUT(55, table, 2); });

    EXPECT_EQ(e.getFirst().getMessage(), GetText(497));
    EXPECT_EQ(e.getFirst().getCode(), 8);
    EXPECT_EQ(e.back().getMessage(), "CDeviceDravo4::receiveLUT: " + GetText(516));
    EXPECT_EQ(log().size(), 4u) << "block 3 is not sent, nothing is retried";
    const std::vector<std::uint16_t> held = instrument().bankedWords(55, 2);
    // Blocks 0 and 1 (words 0 to 127) are stored. Block 2 is not checked. Words 192 onward keep
    // their old values, because block 3 is never sent.
    EXPECT_EQ(std::vector<std::uint16_t>(held.begin(), held.begin() + 128), words(table, 0, 128));
    EXPECT_EQ(std::vector<std::uint16_t>(held.begin() + 192, held.end()),
              std::vector<std::uint16_t>(before.begin() + 192, before.end()));
}

TEST_F(DravoLookupTables, AValueNoRegisterCanHoldRefusesTheWholeTableBeforeAnythingIsSent) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    struct Case {
        float value;
        bool refused;
    };
    // What the list form sends is the value cut to a whole number.
    const Case cases[] = {{40000.0f, true}, {-32769.0f, true}, {32767.9f, false}, {-32768.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        clearLog();
        TLutRecord table = sampleTable();
        table.values[7] = c.value;
        if (!c.refused) {
            EXPECT_NO_THROW(driver->receiveLUT(56, table, 1));
            continue;
        }
        // A refusal has code 0. Its message starts with text 498 and names index 7. No request
        // goes out, not even the LutAccess write.
        const CExceptions e = caught([&] { driver->receiveLUT(56, table, 1); });
        EXPECT_EQ(e.getFirst().getCode(), 0);
        EXPECT_EQ(e.getFirst().getMessage().rfind(GetText(498), 0), 0u);
        EXPECT_NE(e.getFirst().getMessage().find("7"), std::string::npos) << "names the index";
        EXPECT_EQ(e.back().getMessage(), "CDeviceDravo4::receiveLUT: " + GetText(516));
        EXPECT_TRUE(log().empty());
    }
}

TEST_F(DravoLookupTables, ATableFromTextTakesALastValueWithoutItsSemicolon) {
    auto driver = serve<CDeviceDravo4>("4.4.12");
    std::string text;
    TLutRecord table;
    // Values run from -100 to 665, joined with semicolons, and the 256th value has no semicolon
    // after it.
    for (int i = 0; i < 256; ++i) {
        table.values[static_cast<std::size_t>(i)] = static_cast<float>(i * 3 - 100);
        text += std::to_string(i * 3 - 100) + (i < 255 ? ";" : "");
    }

    driver->receiveLUTFromText(57, text, 4);

    EXPECT_EQ(instrument().bankedWords(57, 4), words(table));
    EXPECT_TRUE(screen.boxes().empty()) << "no conversion report";
}

// ---------------------------------------------------------------- PID sets

TEST_F(DravoLookupTables, PidSetsAreWrittenSetBySetAndBothAccessValuesAreRestored) {
    auto driver = serve<CDeviceDravo5>("5.4.15");
    // Sets the two access values, 2 for flow and 3 for pressure, which the PID write must restore
    // at the end.
    driver->setValueAsInt(78, 2, true);
    driver->setValueAsInt(195, 3, true);
    clearLog();
    TPidSets flow;
    TPidSets pressure;
    for (int i = 0; i < 5; ++i) {
        // N is the same in every set: it is sent all the same.
        flow[static_cast<std::size_t>(i)] = {static_cast<std::int16_t>(10 + i),
                                             static_cast<std::int16_t>(20 + i),
                                             static_cast<std::int16_t>(30 + i), 9};
        pressure[static_cast<std::size_t>(i)] = {static_cast<std::int16_t>(-10 - i),
                                                 static_cast<std::int16_t>(40 + i),
                                                 static_cast<std::int16_t>(50 + i), 9};
    }

    // Expected order: read the flow access, then for each set write the index with fc6 followed by
    // Kp, Ki, Kd and N, then restore 2. After that, read the pressure access, then for each set
    // write the index with fc16 followed by registers 567 to 570, then restore 3. That is 1 + 25 +
    // 1 + 1 + 25 + 1 = 54 requests.
    driver->writePidSets(flow, pressure);

    std::vector<Request> expected{fc3(kPidAccess, 1)};
    for (std::uint16_t i = 0; i < 5; ++i) {
        const TPidSet& s = flow[i];
        expected.push_back(fc6(kPidAccess, i));
        expected.push_back(fc16(kKp, {static_cast<std::uint16_t>(s.Kp)}));
        expected.push_back(fc16(kKi, {static_cast<std::uint16_t>(s.Ki)}));
        expected.push_back(fc16(kKd, {static_cast<std::uint16_t>(s.Kd)}));
        expected.push_back(fc16(kN, {static_cast<std::uint16_t>(s.N)}));
    }
    expected.push_back(fc6(kPidAccess, 2));
    expected.push_back(fc3(kPressPidAccess, 1));
    for (std::uint16_t i = 0; i < 5; ++i) {
        const TPidSet& s = pressure[i];
        expected.push_back(fc16(kPressPidAccess, {i}));
        for (int k = 0; k < 4; ++k) {
            const std::int16_t v = k == 0 ? s.Kp : k == 1 ? s.Ki : k == 2 ? s.Kd : s.N;
            expected.push_back(fc16(567 + k, {static_cast<std::uint16_t>(v)}));
        }
    }
    expected.push_back(fc16(kPressPidAccess, {3}));
    EXPECT_EQ(log().size(), 54u);
    EXPECT_EQ(log(), expected);

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TPidSet& f = flow[static_cast<std::size_t>(i)];
        const TPidSet& p = pressure[static_cast<std::size_t>(i)];
        auto word = [](std::int16_t v) { return std::vector<std::uint16_t>{static_cast<std::uint16_t>(v)}; };
        // Each set lands in its own bank index. The flow Kp, Ki, Kd and N are held under ids 80,
        // 81, 79 and 82, and the pressure values under 196 to 199.
        EXPECT_EQ(instrument().bankedWords(80, i), word(f.Kp));
        EXPECT_EQ(instrument().bankedWords(81, i), word(f.Ki));
        EXPECT_EQ(instrument().bankedWords(79, i), word(f.Kd));
        EXPECT_EQ(instrument().bankedWords(82, i), word(f.N));
        EXPECT_EQ(instrument().bankedWords(196, i), word(p.Kp));
        EXPECT_EQ(instrument().bankedWords(197, i), word(p.Ki));
        EXPECT_EQ(instrument().bankedWords(198, i), word(p.Kd));
        EXPECT_EQ(instrument().bankedWords(199, i), word(p.N));
    }
    // Both access values are back at 2 and 3 after the write.
    EXPECT_EQ(instrument().bankedWords(78, 0), std::vector<std::uint16_t>{2});
    EXPECT_EQ(instrument().bankedWords(195, 0), std::vector<std::uint16_t>{3});
}

} // namespace

} // namespace drivers_DravoLookupTables_itest
