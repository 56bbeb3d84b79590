// The lookup tables of the generation-3 driver against a simulated 3.1.09 instrument on a pty: the
// fixed ticks axis, the slot's flow table in 43 frames of three floats, slot 0 standing for the
// active slot, the unlock before a write, and how failures arrive (text 509 after everything);
// checked on the simulator's request log and in the instrument's slots.

#include "drivers/CDeviceDravo3.h"
#include "drivers/DriverWait.h"

#include "comm/CSerial.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/BuiltProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace drivers_Dravo3LookupTables_itest {

namespace {

namespace fs = std::filesystem;

// Register addresses of the 3.1.09 map: FlowValues of slot 0 (A0), the slot distance, Password.
constexpr int kFlowValues = 2088;
// Slot n's flow values start at kFlowValues + kSlot * n. Slot 2, for example, starts at 2088 +
// 596.
constexpr int kSlot = 298;
constexpr int kPassword = 313;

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

// The access code 746190253 as one unsigned 32-bit value.
const Request kUnlock{16, kPassword, 2, {0x2C79, 0xF5AD}};

// The high word goes first: 1.5f has the bits 0x3FC00000 and gives the words 0x3FC0 and 0x0000.
void appendFloat(std::vector<std::uint16_t>& words, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    words.push_back(static_cast<std::uint16_t>(bits >> 16));
    words.push_back(static_cast<std::uint16_t>(bits & 0xFFFF));
}

// The 258 registers of a slot's flow table holding values 0 to 128 of the record.
std::vector<std::uint16_t> slotWords(const TLutRecord& record) {
    // Only values 0 to 128 are sent, as 129 floats of two words each, which is 258 registers.
    // Values 129 to 255 have no registers.
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 129; ++i)
        appendFloat(words, record.values[static_cast<std::size_t>(i)]);
    return words;
}

// scale * i - 3.25 gives a different value at every index, with a negative value at index 0.
TLutRecord sampleTable(float scale) {
    TLutRecord record;
    for (int i = 0; i < TLutRecord::kValueCount; ++i)
        record.values[static_cast<std::size_t>(i)] = scale * static_cast<float>(i) - 3.25f;
    return record;
}

// Returns the thrown CExceptions. If nothing is thrown, it records a failure and returns a
// placeholder so that the following checks still run.
CExceptions caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const CExceptions& e) {
        return e;
    }
    ADD_FAILURE() << "no CExceptions was thrown";
    return CExceptions("", "", "", 0, -1);
}

class Dravo3LookupTables : public ::testing::Test {
protected:
    BuiltProgramFolder program;
    const fs::path& builtDatabase = program.builtDatabase;
    TempProgramFolder& folder = program.folder;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<unsigned> waits;
    std::unique_ptr<CDeviceDravo3> driver;

    void SetUp() override {
        program.enter(window.settings);
        // Driver waits are recorded in milliseconds instead of being slept, so tests can check the
        // pause after each frame.
        drivers::SetDriverWaitForTesting([this](unsigned ms) { waits.push_back(ms); });

        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "3.1.09";
        config.serial = 123456;
        sim::BusDescription description;
        description.instruments = {config};
        description.plant.noise = 0.0;
        // Zero noise and a stepped clock keep the simulated instrument's values fixed between
        // requests.
        instruments = description.build(bus, builtDatabase, std::make_shared<sim::SteppedClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();
        // Offline: the active slot is 0 and nothing was sent.
        driver = std::make_unique<CDeviceDravo3>(1, CInterfaceSettings(bus.path()), true);
        clearLog();
    }

    void TearDown() override {
        // The driver goes first, while the bus it talks to is still running, and the wait hook is
        // removed before the next test.
        driver.reset();
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    sim::SimInstrument& instrument() { return *instruments.front(); }

    std::vector<Request> log() const {
        std::vector<Request> requests;
        for (const auto& r : bus.requestLog())
            requests.push_back({r.function, r.start, r.count, r.values});
        return requests;
    }

    // Resets everything a test checks: the request log, the recorded waits and the screen's boxes.
    void clearLog() {
        bus.clearRequestLog();
        waits.clear();
        screen.clear();
    }
};

// 43 reads of 6 registers each, that is three floats a frame, cover the 258 registers of a slot.
// For slot 2 the first read starts at 2088 + 596 and the last at 6 * 42 further on.
std::vector<Request> frameReads(int slot) {
    std::vector<Request> reads;
    for (int f = 0; f < 43; ++f)
        reads.push_back({3, kFlowValues + kSlot * slot + 6 * f, 6, {}});
    return reads;
}

// Ids 96, 56 and 57 all read the same flow values of slot 2. Each frame is followed by a 150 ms
// wait, values 129 to 255 come back as 0, and the layout is 3.
TEST_F(Dravo3LookupTables, EveryFlowTableIdReadsTheSlotsFlowValuesIn43FramesOfThree) {
    const TLutRecord held = sampleTable(0.5f);
    instrument().setTableWords(96, 2, slotWords(held));
    for (int id : {96, 56, 57}) {
        SCOPED_TRACE(id);
        clearLog();
        const TLutRecord record = driver->readLUT(id, 2);
        EXPECT_EQ(log(), frameReads(2));
        EXPECT_EQ(log().front().start, kFlowValues + 596);
        EXPECT_EQ(log().back().start, kFlowValues + 848);
        EXPECT_EQ(waits, std::vector<unsigned>(43, 150));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(record.values[static_cast<std::size_t>(i)],
                      i <= 128 ? held.values[static_cast<std::size_t>(i)] : 0.0f)
                << i;
        EXPECT_EQ(record.layout, 3);
    }
}

TEST_F(Dravo3LookupTables, SlotZeroStandsForTheActiveSlot) {
    // Makes slot 3 active, so that a read of slot 0 goes to slot 3's registers.
    ASSERT_TRUE(driver->setValue(52, "3", true));
    clearLog();
    driver->readLUT(96, 0);
    EXPECT_EQ(log(), frameReads(3));
}

TEST_F(Dravo3LookupTables, TheTicksAxisIsFixedAndNeverTransferred) {
    // The axis is computed, not read: it starts at -32512 and steps by 256. Index 127 is -32512 +
    // 256 * 127 = 0, and index 255 is 32768.
    const TLutRecord axis = driver->readLUT(55, 4);
    EXPECT_EQ(axis.values[0], -32512.0f);
    EXPECT_EQ(axis.values[1], -32256.0f);
    EXPECT_EQ(axis.values[127], 0.0f);
    EXPECT_EQ(axis.values[255], 32768.0f);
    EXPECT_EQ(axis.layout, 3);

    driver->receiveLUT(55, sampleTable(2.0f), 1);
    EXPECT_EQ(log(), std::vector<Request>{kUnlock}) << "a write of the axis only unlocks";
}

TEST_F(Dravo3LookupTables, AWriteUnlocksThenSendsValues0To128InFramesOfThreeFloats) {
    const TLutRecord table = sampleTable(1.5f);
    // The write unlocks first and then sends 43 frames of six words to slot 1 at kFlowValues +
    // kSlot + 6 * f. The slot then holds all 258 words.
    driver->receiveLUT(96, table, 1);

    std::vector<Request> expected{kUnlock};
    const std::vector<std::uint16_t> words = slotWords(table);
    for (int f = 0; f < 43; ++f)
        expected.push_back({16, kFlowValues + kSlot + 6 * f, 6,
                            std::vector<std::uint16_t>(words.begin() + 6 * f, words.begin() + 6 * f + 6)});
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(instrument().bankedWords(96, 1), words);
}

TEST_F(Dravo3LookupTables, AnUnconfirmedFrameEndsTheWriteWithCode8AndKeepsTheFramesBeforeIt) {
    const std::vector<std::uint16_t> before = instrument().bankedWords(96, 1);
    const TLutRecord table = sampleTable(1.5f);
    // The unlock and frames 0 to 9 are confirmed, frame 10 is echoed wrong.
    bus.injectFault(1, sim::Fault::wrongEcho().after(11));

    driver->openWriteNotes();
    const CExceptions e = caught([&] { driver->receiveLUT(96, table, 1); });
    const std::vector<TWriteNote> notes = driver->closeWriteNotes();

    // Every frame is noted under the flow table it writes, the one echoed wrong as not confirmed.
    std::vector<TWriteNote> frames;
    for (const TWriteNote& note : notes)
        if (note.orderId == FlowValues)
            frames.push_back(note);
    ASSERT_EQ(frames.size(), 11u);
    for (std::size_t f = 0; f < 10; ++f)
        EXPECT_EQ(frames[f].outcome, TWriteOutcome::Confirmed) << f;
    EXPECT_NE(frames.back().outcome, TWriteOutcome::Confirmed);
    EXPECT_EQ(notes.back().orderId, FlowValues);

    // Two records: text 497 with code 8, then text 509 as the last record.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e.getFirst().getMessage(), GetText(497));
    EXPECT_EQ(e.getFirst().getCode(), 8);
    EXPECT_EQ(e.back().getMessage(), GetText(509));
    // The unlock plus 11 frames make 12 requests, so frame 11 is never sent.
    EXPECT_EQ(log().size(), 12u) << "nothing after the unconfirmed frame";
    const std::vector<std::uint16_t> held = instrument().bankedWords(96, 1);
    const std::vector<std::uint16_t> sent = slotWords(table);
    // Frames 0 to 9 are words 0 to 59. Words 60 to 65 belong to the frame with the wrong echo and
    // are not checked. Everything from word 66 keeps its old value.
    EXPECT_EQ(std::vector<std::uint16_t>(held.begin(), held.begin() + 60),
              std::vector<std::uint16_t>(sent.begin(), sent.begin() + 60));
    EXPECT_EQ(std::vector<std::uint16_t>(held.begin() + 66, held.end()),
              std::vector<std::uint16_t>(before.begin() + 66, before.end()));
}

TEST_F(Dravo3LookupTables, AnIdThatIsNoTableArrivesAsTwoRecords) {
    // A read of id 20 fails with text 492 and then 509, before any request is sent.
    const CExceptions read = caught([&] { driver->readLUT(20, 1); });
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.getFirst().getMessage(), GetText(492));
    EXPECT_EQ(read.back().getMessage(), GetText(509));
    EXPECT_TRUE(log().empty());

    // A write of id 20 still sends the unlock before it fails with text 498 and then 509.
    const CExceptions write = caught([&] { driver->receiveLUT(20, TLutRecord{}, 1); });
    ASSERT_EQ(write.size(), 2u);
    EXPECT_EQ(write.getFirst().getMessage(), GetText(498));
    EXPECT_EQ(write.back().getMessage(), GetText(509));
    EXPECT_EQ(log(), std::vector<Request>{kUnlock});
}

TEST_F(Dravo3LookupTables, AFrameThatDidNotArriveFailsTheReadInsteadOfReadingAsZeros) {
    // The sixth frame read arrives cut short to 9 bytes. The read fails with a line fault of code
    // 2 after 6 requests, instead of filling the missing frames with zeros.
    bus.injectFault(1, sim::Fault::shortReply(9).after(5));
    const CExceptions e = caught([&] { driver->readLUT(96, 1); });
    EXPECT_EQ(e.getFirst().getCode(), 2);
    EXPECT_TRUE(e.isLineFault());
    EXPECT_EQ(e.back().getMessage(), GetText(509));
    EXPECT_EQ(log().size(), 6u);
}

TEST_F(Dravo3LookupTables, ThePortGivingUpBecomesOneRecordOfTheTableTransfer) {
    bus.injectFault(1, sim::Fault::noReply(0));
    // kShortReplyLimit silent reads in a row make the port give up.
    for (int i = 0; i < CSerial::kShortReplyLimit; ++i)
        EXPECT_THROW(driver->getValueAsString(20, true), CExceptions) << i;
    const CExceptions e = caught([&] { driver->readLUT(96, 1); });
    ASSERT_EQ(e.size(), 1u);
    // Once the port has given up, the table read reports a single record, made of text 509
    // followed by text 481.
    EXPECT_EQ(e.getFirst().getMessage(), GetText(509) + GetText(481));
}

TEST_F(Dravo3LookupTables, ATableFromTextTakesNaNsAndEmptyFieldsAsZeroAndALastValueWithoutItsSemicolon) {
    // NaN in either spelling and the empty field become 0, and the last value counts without a
    // trailing semicolon. Indices 5 onward stay as in a default TLutRecord.
    driver->receiveLUTFromText(96, "NAN;2;;-NaN;3.5", 2);

    TLutRecord expected;
    expected.values[1] = 2.0f;
    expected.values[4] = 3.5f;
    EXPECT_EQ(instrument().bankedWords(96, 2), slotWords(expected));
    EXPECT_TRUE(screen.boxes().empty()) << "no conversion report";
}

} // namespace

} // namespace drivers_Dravo3LookupTables_itest
