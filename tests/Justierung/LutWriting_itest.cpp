// Writing a lookup table into simulated instruments of every series: the unlock, the tables with
// their pauses and end marks, the parameters in key order, the info word and ident, the progress
// steps, and a refused or failed write ending the whole write with text 503 and nothing after it.

#include "LutSimFixture.h"

#include "Justierung/ILutProgress.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/LineLost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Justierung_LutWriting_itest {

namespace {

using namespace lutsim;

// Register addresses of the 5.4.15 map.
constexpr std::uint16_t kLutCount = 370;
constexpr std::uint16_t kLutAccess = 363;
constexpr std::uint16_t kLutSelect = 422;
constexpr std::uint16_t kPassword = 420;
constexpr std::uint16_t kLookupIdent = 364;
constexpr std::uint16_t kLookupInfo = 366;
constexpr std::uint16_t kTicks = 4096;
constexpr std::uint16_t kTicks4000 = 4352;
constexpr std::uint16_t kTicksC000 = 4608;
constexpr std::uint16_t kPressureIn = 407;
constexpr std::uint16_t kGain = 395;
constexpr std::uint16_t kDynamic = 399;
constexpr std::uint16_t kCutOff = 401;

// The access code 746190253 as one unsigned 32-bit value.
const std::vector<std::uint16_t> kAccessCode{0x2C79, 0xF5AD};

class CountingProgress : public ILutProgress {
public:
    void StepIt() override { ++steps; }
    int steps = 0;
};

// A ";" list of 256 numbers, each followed by ";".
std::string listText(int seed) {
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += std::to_string(seed + 11 * i - 1400) + ";";
    return text;
}

TCurve curveOf(int seed) {
    TCurve curve;
    for (int i = 0; i < 256; ++i)
        curve[i] = seed + 11 * i - 1400;
    return curve;
}

std::vector<std::uint16_t> wordsOf(const TCurve& curve) {
    std::vector<std::uint16_t> words;
    for (const auto& [i, point] : curve)
        words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(point.Value)));
    return words;
}

std::vector<std::pair<int, int>> functionsAndStarts(const std::vector<Request>& requests) {
    std::vector<std::pair<int, int>> result;
    for (const Request& r : requests)
        result.emplace_back(r.function, r.start);
    return result;
}

// The write's end: the access put back on the selected table (LutAccess := LutSelect).
const std::vector<std::pair<int, int>> kPutBack{{3, kLutSelect}, {6, kLutAccess}};

// The unlock and the three tables, each behind its selection.
std::vector<std::pair<int, int>> unlockAndTables() {
    std::vector<std::pair<int, int>> expected{{16, kPassword}};
    for (int table : {kTicks, kTicksC000, kTicks4000}) {
        expected.emplace_back(16, kLutAccess);
        for (int block = 0; block < 4; ++block)
            expected.emplace_back(16, table + 64 * block);
    }
    return expected;
}

class WritingGeneration5 : public FirstSeriesLut {
protected:
    // The record on top of a failed write into table 2, in the user's language: the pages list that
    // table as entry 1.
    std::string incompleteSlot2() {
        return FormatIntegers(GetText(1699), {driver->getSerialNumber(false), 1LL});
    }

    void prepare() {
        serve("5.4.15");
        connect<CDeviceDravo5>();
        driver->writeRegister("7", kLutCount, 3, true);
        bus.clearRequestLog();
        SetDecimalSeparator('.');
    }

    void shortenWaits() {
        justierung::SetJustierungWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
    }

    std::vector<unsigned> waits;
};

TEST_F(WritingGeneration5, FileCurvesGoOutWithEndMarksAndPausesThenTheParametersAndTheInfoWord) {
    prepare();
    LUT lut;
    lut.setParameter("LookupTicks", listText(0));
    lut.setParameter("FlowTicks_0x4000", listText(40));
    lut.setParameter("FlowTicks_0xC000", listText(-40));
    for (const char* name : {"LookupTicks", "FlowTicks_0x4000", "FlowTicks_0xC000"})
        lut.getNamedCurve(name);
    lut.setParameter("CalibPressure", "1.5");
    lut.setParameter("PressureIn", "2");
    lut.setParameter("Gain", "3");
    for (const char* key : {"Comment", "User", "PIDSelect"})
        lut.setParameter(key, "7");
    lut.setIdent(200000);
    lut.setInfoWord(0x0001);
    CountingProgress progress;

    lut.setLUT(*driver, 2, 0, &progress);

    const std::vector<Request> requests = log();
    const std::vector<sim::ModbusRequest> raw = bus.requestLog();
    std::vector<std::pair<int, int>> expected = unlockAndTables();
    // Key order: CalibPressure, Gain, PressureIn; no LookupIdent key, and flag 0: no 53.
    expected.insert(expected.end(), {{16, kPressureIn}, {16, kGain}, {16, kPressureIn}, {16, kLookupInfo}});
    expected.insert(expected.end(), kPutBack.begin(), kPutBack.end());
    ASSERT_EQ(functionsAndStarts(requests), expected);
    EXPECT_EQ(requests[0].values, kAccessCode);
    for (std::size_t table = 1; table < 3; ++table) {
        SCOPED_TRACE(table);
        const auto pause = raw[1 + 5 * table].time - raw[5 * table].time;
        EXPECT_GE(pause, std::chrono::milliseconds(1000));
    }
    EXPECT_GE(raw[16].time - raw[15].time, std::chrono::milliseconds(1000));
    EXPECT_EQ(requests[16].values, sim::encodeNumber(1.5, kFloat, 2));
    EXPECT_EQ(requests[17].values, sim::encodeNumber(3, kFloat, 2));
    EXPECT_EQ(requests[18].values, sim::encodeNumber(2, kFloat, 2));
    EXPECT_EQ(requests[19].values, sim::encodeText("15361", kText8, 4));
    EXPECT_EQ(instrument().bankedWords(76, 2), sim::encodeNumber(2, kFloat, 2));
    EXPECT_EQ(progress.steps, 5);
    EXPECT_EQ(lut.getInfoWord(), 0x3C01);
    EXPECT_EQ(lut.getUseInstrumentCurves(), 0);

    const std::pair<int, std::vector<std::uint16_t>> marks[] = {
        {55, {32512, 32767}},
        {56, {32512, static_cast<std::uint16_t>(-32512)}},
        {57, {32512, static_cast<std::uint16_t>(-32512)}}};
    const std::pair<int, int> seeds[] = {{55, 0}, {56, 40}, {57, -40}};
    for (std::size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(seeds[t].first);
        std::vector<std::uint16_t> expectedWords = wordsOf(curveOf(seeds[t].second));
        expectedWords[254] = marks[t].second[0];
        expectedWords[255] = marks[t].second[1];
        EXPECT_EQ(instrument().bankedWords(seeds[t].first, 2), expectedWords);
    }
}

TEST_F(WritingGeneration5, WithTheFlagTheIdentFollowsTheInfoWord) {
    prepare();
    shortenWaits();
    LUT lut;
    lut.setCurveByTableId(curveOf(0), 55);
    lut.setCurveByTableId(curveOf(40), 56);
    lut.setCurveByTableId(curveOf(-40), 57);
    lut.setIdent(2151809024u);
    lut.setInfoWord(0xFFFF);

    lut.setLUT(*driver, 2, 1, nullptr);

    const std::vector<Request> requests = log();
    std::vector<std::pair<int, int>> expected = unlockAndTables();
    expected.insert(expected.end(), {{16, kLookupInfo}, {16, kLookupIdent}});
    expected.insert(expected.end(), kPutBack.begin(), kPutBack.end());
    ASSERT_EQ(functionsAndStarts(requests), expected);
    EXPECT_EQ(requests[16].values, sim::encodeText("16383", kText8, 4));
    EXPECT_EQ(requests[17].values, sim::encodeNumber(2151809024.0, kUInt32, 2));
    EXPECT_EQ(lut.getInfoWord(), 16383);
    EXPECT_EQ(waits, (std::vector<unsigned>{1000, 1000, 1000}));
    std::vector<std::uint16_t> ticks = wordsOf(curveOf(0));
    ticks[254] = 32512;
    ticks[255] = 32767;
    EXPECT_EQ(instrument().bankedWords(55, 2), ticks);
}

TEST_F(WritingGeneration5, AParameterOrClosingWriteThatFailsEndsTheWriteWithWhatBecameOfIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> keys;
        sim::Fault fault;
        std::vector<std::pair<int, int>> after;
        // The first record: the parameter the instrument did not confirm (text 1340 and its id), or
        // empty for the driver's own record; whether it says the line was lost.
        std::string unconfirmed;
        bool lineLost;
    };
    // The unlock and the tables are the first 16 requests.
    const Case cases[] = {
        {"a wrong echo on the third parameter",
         {{"CutOff", "0.7"}, {"Dynamic", "40"}, {"Gain", "2"}, {"HeatPower", "3"}, {"RefTemp", "25"}},
         sim::Fault::wrongEcho().after(18),
         {{16, kCutOff}, {16, kDynamic}, {16, kGain}},
         GetText(1340) + "70",
         false},
        {"an exception reply on the second parameter",
         {{"CutOff", "0.7"}, {"Dynamic", "40"}, {"Gain", "2"}},
         sim::Fault::exception(2).after(17),
         {{16, kCutOff}, {16, kDynamic}},
         "",
         false},
        {"a wrong echo on the info word", {}, sim::Fault::wrongEcho().after(16), {{16, kLookupInfo}},
         GetText(1340) + "54", false},
        // The instrument may have taken the value: a lost line, never an unknown failure.
        {"no reply to the second parameter",
         {{"CutOff", "0.7"}, {"Dynamic", "40"}, {"Gain", "2"}},
         sim::Fault::noReply(3).after(17),
         {{16, kCutOff}, {16, kDynamic}},
         "",
         true},
    };
    prepare();
    shortenWaits();
    ASSERT_FALSE(GetText(1340).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LUT lut;
        lut.setCurveByTableId(curveOf(0), 55);
        for (const auto& [key, value] : c.keys)
            lut.setParameter(key, value);
        bus.clearRequestLog();
        bus.injectFault(1, c.fault);

        const CExceptions e = caught([&] { lut.setLUT(*driver, 2, 1, nullptr); });

        EXPECT_NE(e.getFirst().getMessage(), GetText(503) + GetText(481));
        EXPECT_EQ(LineWasLost(e), c.lineLost);
        if (!c.unconfirmed.empty()) {
            ASSERT_EQ(e.size(), 2u);
            EXPECT_EQ(e.getFirst().getMessage(), c.unconfirmed);
            EXPECT_EQ(e.getFirst().getClassName(), "LUT");
            EXPECT_EQ(e.getFirst().getFile(), "Justierung/LUT");
            EXPECT_EQ(e.getFirst().getCode(), 0);
        }
        EXPECT_EQ(e.back().getMessage(), incompleteSlot2());
        std::vector<std::pair<int, int>> expected = unlockAndTables();
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        // A reply that did not come leaves the put-back to the next table-bound access.
        if (!c.lineLost)
            expected.insert(expected.end(), kPutBack.begin(), kPutBack.end());
        std::vector<std::pair<int, int>> sent = functionsAndStarts(log());
        if (c.lineLost && sent.size() > expected.size())
            sent.resize(expected.size());
        EXPECT_EQ(sent, expected) << "nothing after the failed write but the put-back";
        bus.clearFaults(1);
        // The slot may hold part of a table, whatever the failure.
        EXPECT_TRUE(driver->tableMayBeIncomplete(2));
    }
}

TEST_F(WritingGeneration5, ATableTheInstrumentRefusesKeepsTheDriversChainUnderTheIncompleteSlotsRecord) {
    prepare();
    shortenWaits();
    LUT lut;
    lut.setParameter("Gain", "2");
    // The unlock, the selection and block 0 pass; block 1 of the tick axis is refused.
    bus.injectFault(1, sim::Fault::exception(2).after(3));

    const CExceptions e = caught([&] { lut.setLUT(*driver, 2, 1, nullptr); });

    EXPECT_EQ(e.getFirst().getCode(), 2);
    ASSERT_GE(e.size(), 2u);
    // What the user reads first names the instrument and the slot left with part of a table.
    EXPECT_EQ(e.back().getMessage(), incompleteSlot2());
    EXPECT_NE(e.back().getMessage().find(driver->getSerialNumber(false)), std::string::npos);
    EXPECT_EQ(e.back().getClassName(), "LUT");
    EXPECT_EQ(e.back().getFile(), "Justierung/LUT");
    EXPECT_EQ(functionsAndStarts(log()),
              (std::vector<std::pair<int, int>>{{16, kPassword}, {16, kLutAccess}, {16, kTicks}, {16, kTicks + 64},
                                                kPutBack[0], kPutBack[1]}))
        << "no further table, no parameter; the access put back";
}

TEST_F(WritingGeneration5, ATableWithAValueNoRegisterHoldsSendsNothingAndSaysNothingWasWritten) {
    prepare();
    shortenWaits();
    // The bad value sits in the last of the three tables: the first two must not go out either.
    TCurve bad = curveOf(0);
    bad[10] = 40000;
    LUT lut;
    lut.setCurveByTableId(bad, 56);
    bus.clearRequestLog();

    const CExceptions e = caught([&] { lut.setLUT(*driver, 2, 1, nullptr); });

    EXPECT_TRUE(log().empty()) << "not even the unlock";
    EXPECT_FALSE(lut.sendStarted());
    const std::string reason = GetText(498) + " (10: 40000)";
    EXPECT_EQ(e.getFirst().getMessage(), reason);
    EXPECT_EQ(e.back().getMessage(),
              FormatIntegers(GetText(1756), {driver->getSerialNumber(false), 1LL, reason}));
}

// ---------------------------------------------------------------- generation 3

class WritingGeneration3 : public FirstSeriesLut {};

TEST_F(WritingGeneration3, OnlyTheFlowTableGoesOutAndTheParametersFollowAfterThreeSeconds) {
    constexpr int kFlowValues = 2088;
    constexpr int kSlot = 298;
    serve("3.1.09");
    connect<CDeviceDravo3>();
    SetDecimalSeparator('.');
    LUT lut;
    lut.initParameters(3);
    lut.getLUT(*driver, 0);
    lut.setParameter("kn_sccm", "0.001");
    const TCurve before = lut.getCurveByTableId(56);
    bus.clearRequestLog();

    lut.setLUT(*driver, 0, 1, nullptr);

    const std::vector<Request> requests = log();
    const std::vector<sim::ModbusRequest> raw = bus.requestLog();
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i].function == 16 && requests[i].start >= kFlowValues &&
            (requests[i].start - kFlowValues) % kSlot < 258)
            frames.push_back(i);
    ASSERT_EQ(frames.size(), 43u);
    EXPECT_EQ(frames.back() - frames.front(), 42u) << "one run of frames";
    const int slot = (requests[frames.front()].start - kFlowValues) / kSlot;
    for (std::size_t i = 0; i < frames.front(); ++i)
        EXPECT_EQ(requests[i].start, 313) << "only unlocks before the table";
    ASSERT_GT(requests.size(), frames.back() + 1);
    EXPECT_GE(raw[frames.back() + 1].time - raw[frames.back()].time, std::chrono::milliseconds(3000));

    EXPECT_FLOAT_EQ(static_cast<float>(sim::decodeNumber(instrument().bankedWords(63, slot), kFloat)),
                    static_cast<float>(static_cast<double>(0.001f) * 32512.0));
    EXPECT_EQ(lut.getParameter("kn_sccm"), "0.001");
    // The table keeps its records in layout 4: its curves read the same after the write.
    EXPECT_EQ(lut.getRecord(5).layout, 4);
    EXPECT_EQ(lut.getCurveByTableId(56), before);
}

// ---------------------------------------------------------------- a section of a production data file

class TransferGeneration4 : public FirstSeriesLut {};

// A section that holds only the gas, the range, the unit and the curves: the transfer writes those and
// leaves every other calibration value of the instrument as it was (nothing "-1").
TEST_F(TransferGeneration4, KeysTheSectionDoesNotHoldAreNotWritten) {
    serve("4.4.12");
    connect<CDeviceDravo4>();
    SetDecimalSeparator('.');
    const std::filesystem::path dat = program.workFolder() / "400412D04.dat";
    {
        std::ofstream out(dat, std::ios::binary);
        out << "[DATA1]\r\nFlowRange=100\r\n[LOOKUP01]\r\nGas=7\r\nFlowRange=50\r\nFlowUnit=3\r\n"
            << "LookupTicks=" << listText(0) << "\r\nFlowTicks_0x4000=" << listText(40)
            << "\r\nFlowTicks_0xC000=" << listText(-40) << "\r\n";
    }
    LUT lut;
    lut.setNumber(1);
    lut.readFromIni(dat.string(), 4);
    EXPECT_TRUE(lut.holdsParameter("Gas"));
    EXPECT_FALSE(lut.holdsParameter("Density"));
    EXPECT_EQ(lut.getParameters().at("Density"), "-1") << "an absent key still reads -1";

    lut.setLUT(*driver, 1, 0, nullptr);

    std::set<int> written;
    for (const Request& r : log())
        if (r.function == 16)
            written.insert(r.start);
    const auto address = [&](int id) {
        const auto reg = instrument().registerOf(id);
        EXPECT_TRUE(reg.has_value()) << id;
        return reg ? static_cast<int>(reg->address) : -1;
    };
    // The keys the instrument's map holds, by order id, that the section lacks.
    const std::pair<const char*, int> absent[] = {
        {"SensorId", 59}, {"kn_sccm", 63},      {"kn_Unit", 64},     {"kn_Scale", 65},     {"Offset_k0", 66},
        {"Offset_k1", 67}, {"OffsetKomp_k0", 68}, {"OffsetKomp_k1", 69}, {"TempCalib", 74}, {"TempOperate", 75},
        {"Temp_k0", 83},   {"Temp_k1", 84},      {"PressureIn", 76},  {"PressureOut", 77}, {"RefPressure", 60},
        {"RefTemp", 61},   {"Density", 62},      {"Gain", 70},        {"HeatPower", 71},   {"Dynamic", 72},
        {"CutOff", 73},    {"TotalScale", 27},   {"TotalUnit", 28},   {"GasName", 35},
    };
    for (const auto& [key, id] : absent) {
        SCOPED_TRACE(key);
        if (instrument().registerOf(id)) {
            EXPECT_FALSE(written.contains(address(id)));
        }
    }
    for (int id : {34, 29, 21})
        EXPECT_TRUE(written.contains(address(id))) << id;
    for (int table : {kTicks, kTicks4000, kTicksC000})
        EXPECT_TRUE(written.contains(table)) << table;
    EXPECT_EQ(sim::decodeNumber(instrument().bankedWords(29, 1), kFloat), 50.0);
    EXPECT_EQ(lut.getParameters().at("Density"), "-1") << "the table still reads -1 for it";
}

// ---------------------------------------------------------------- second series

class WritingSecondSeries : public SecondSeriesLut {};

TEST_F(WritingSecondSeries, TheEightTablesGoOutReversedWithAValidChecksumAndNoIdentity) {
    serve();
    connect();
    LUT lut;
    lut.getLUT(*driver, 1);
    for (int k = 0; k < 8; ++k) {
        TCurve curve;
        for (int i = 0; i < 256; ++i)
            curve[i] = 200 * k + 3 * i - 600;
        lut.setCurveByTableId(curve, 229 + k);
    }
    lut.setIdent(1234);
    line->clearLineLog();

    lut.setLUT(*driver, 1, 1, nullptr);

    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(229 + k);
        for (int p = 0; p < 255; ++p)
            ASSERT_EQ(imagePoint(k, p), 200 * k + 3 * (255 - p) - 600) << p;
    }
    const std::vector<std::uint8_t> image = line->instrument().image().bytes();
    const std::uint16_t checksum = CDeviceTrelvan2::imageChecksum(image.data());
    EXPECT_EQ(image[0x1044], checksum >> 8);
    EXPECT_EQ(image[0x1045], checksum & 0xFF);
    const std::vector<std::string> lines = loggedLines();
    ASSERT_EQ(lines.size(), 4u) << "the image and its checksum only: 53 and 54 send nothing";
    EXPECT_EQ(lines[0], "REEPROM=1044");
    EXPECT_EQ(lines[1], "WEEPROM=0FFF");
    // The table keeps its records in layout 4: its curves read the same after the write.
    EXPECT_EQ(lut.getRecord(LUT::recordIndexOf(231)).layout, 4);
    EXPECT_EQ(lut.getCurveByTableId(231).at(10).Value, 200 * 2 + 30 - 600);
}

} // namespace

} // namespace Justierung_LutWriting_itest
