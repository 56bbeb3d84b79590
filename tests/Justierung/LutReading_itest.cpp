// Reading a lookup table from simulated instruments of every series: the records and curves, the
// parameters under their keys, ident and info word, the PID sets with their selectors given back,
// and how failures arrive (one chain ending in the table's record, whatever was read kept).

#include "LutSimFixture.h"

#include "comm/CSerial.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace Justierung_LutReading_itest {

namespace {

using namespace lutsim;

// Register addresses of the 5.4.15 map.
constexpr std::uint16_t kLutCount = 370;
// The flow PID selector: each of the five sets is chosen through it with function 6, and its four
// values are then read from 412 to 415.
constexpr std::uint16_t kPidAccess = 411;
// The pressure PID selector, written with function 16 rather than 6; the values of the chosen set
// are read from 567 to 570.
constexpr std::uint16_t kPressPidAccess = 566;

// A read of count registers from start, with no values, in the Request form that the log
// comparisons use.
Request fc3(int start, int count) {
    return {3, start, count, {}};
}

// A generation-5 instrument whose table 2 is selected and filled: tables 55, 57 and 56, kn_sccm
// 12.5, PressureIn 2.5, the ident and the info word.
class ReadingGeneration5 : public FirstSeriesLut {
protected:
    // The ident goes into table word 53 as an unsigned 32-bit value, so a test can pass one above
    // the signed range.
    void prepare(std::uint32_t ident = 200000) {
        serve("5.4.15");
        // Each table is filled from tableWords seeded with its own number, so the three records
        // can be told apart.
        instrument().setTableWords(55, 2, tableWords(55));
        instrument().setTableWords(57, 2, tableWords(57));
        instrument().setTableWords(56, 2, tableWords(56));
        instrument().setTableWords(63, 2, sim::encodeNumber(12.5, kFloat, 2));
        instrument().setTableWords(76, 2, sim::encodeNumber(2.5, kFloat, 2));
        instrument().setTableWords(53, 2, sim::encodeNumber(ident, kUInt32, 2));
        // The info word is stored as the text "70000"; the reading test expects only its low 16
        // bits, 70000 & 0xFFFF = 4464.
        instrument().setTableWords(54, 2, sim::encodeText("70000", kText8, 4));
        connect<CDeviceDravo5>();
        driver->writeRegister("7", kLutCount, 3, true);
        // Value 87 is set to the table number that the tests pass to getLUT.
        driver->setValueAsFloat(87, 2, true);
        // As the lookup documents do before they read.
        driver->syncLutSelect();
        // From here on, the log holds only the requests of the test itself.
        bus.clearRequestLog();
    }
};

TEST_F(ReadingGeneration5, TheRecordsAreTheSlavesTablesOfTheSelectedSlotInLayout4) {
    prepare();
    LUT lut;

    // getLUT returns 0 when the read succeeds.
    EXPECT_EQ(lut.getLUT(*driver, 2), 0);

    EXPECT_EQ(lut.getDeviceType(), 5);
    EXPECT_EQ(lut.getTableNumber(), 2);
    // Record 0 holds table 55, record 1 holds table 57 and record 5 holds table 56; the curve of a
    // table is looked up by its id.
    const std::pair<int, int> records[] = {{0, 55}, {1, 57}, {5, 56}};
    for (const auto& [index, table] : records) {
        SCOPED_TRACE(table);
        EXPECT_EQ(valuesOf(lut.getRecord(index)), asFloats(tableWords(table)));
        EXPECT_EQ(lut.getRecord(index).layout, 4);
        const TCurve curve = lut.getCurveByTableId(table);
        EXPECT_EQ(curve.at(100).Value, static_cast<double>(asFloats(tableWords(table))[100]));
    }
}

TEST_F(ReadingGeneration5, TheParametersIdentAndInfoWordComeFromTheSlotAndOtherKeysStay) {
    prepare();
    LUT lut;
    // Keys set before the read must still hold their values after it, as checked at the end.
    lut.setParameter("Comment", "kept");
    lut.setParameter("Range", "kept too");

    lut.getLUT(*driver, 2);

    EXPECT_EQ(lut.getParameter("kn_sccm"), "12.5");
    EXPECT_EQ(lut.getParameter("CalibPressure"), "2.5");
    EXPECT_EQ(lut.getParameter("PressureIn"), "2.5");
    // FlowRange and GasName are not written by prepare, so these values come from the simulated
    // instrument itself.
    EXPECT_EQ(lut.getParameter("FlowRange"), "100");
    EXPECT_EQ(lut.getParameter("GasName"), "Nitrogen");
    EXPECT_EQ(lut.getParameter("LookupIdent"), "200000");
    EXPECT_EQ(lut.getIdent(), 200000u);
    EXPECT_EQ(lut.getInfoWord(), 70000 & 0xFFFF);
    EXPECT_EQ(lut.getParameter("Comment"), "kept");
    EXPECT_EQ(lut.getParameter("Range"), "kept too");
    EXPECT_EQ(lut.getParameters().count("PIDAccess"), 1u);
    // Any message box shown during the read fails the test and reports its text.
    for (const auto& box : screen.boxes())
        ADD_FAILURE() << box.text;
}

// A table stamped from 2032 on has an ident above the signed range; it is read whole all the same.
TEST_F(ReadingGeneration5, AnIdentAboveTheSignedRangeIsReadWhole) {
    // 2151809024 is above 2^31 = 2147483648, so a signed 32-bit read would turn it negative.
    prepare(2151809024u);
    LUT lut;

    lut.getLUT(*driver, 2);

    EXPECT_EQ(lut.getIdent(), 2151809024u);
    EXPECT_EQ(lut.getParameter("LookupIdent"), "2151809024");
    for (const auto& box : screen.boxes())
        ADD_FAILURE() << box.text;
}

TEST_F(ReadingGeneration5, LoadingAlsoReadsTheTenPidSetsAndGivesTheSelectorsBack) {
    prepare();
    TPidSets flow;
    TPidSets pressure;
    // Set i of flow is {100+i, -20-i, 30+i, 4+i} and set i of pressure is {500+i, 60+i, -70-i,
    // 8+i}; the negative members check that the sign survives.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto n = static_cast<std::int16_t>(i);
        flow[i] = {static_cast<std::int16_t>(100 + n), static_cast<std::int16_t>(-20 - n),
                   static_cast<std::int16_t>(30 + n), static_cast<std::int16_t>(4 + n)};
        pressure[i] = {static_cast<std::int16_t>(500 + n), static_cast<std::int16_t>(60 + n),
                       static_cast<std::int16_t>(-70 - n), static_cast<std::int16_t>(8 + n)};
    }
    driver->writePidSets(flow, pressure);
    // The selectors are set to 3 and 1 before loading, so the log and the banked words can show
    // that both are given back afterwards.
    driver->setValueAsFloat(78, 3, true);
    driver->setValueAsFloat(195, 1, true);
    bus.clearRequestLog();
    LUT lut;

    lut.loadFromDevice(*driver, 2);

    EXPECT_EQ(lut.getPidSets(), (LUT::TPidRecord{flow, pressure}));
    EXPECT_EQ(lut.getParameters().count("SW_Version"), 1u) << "declared for the type first";

    // The expected order is: read the selector, then for each set write its index and read its
    // four values, then write the old selector back.
    std::vector<Request> expected{fc3(kPidAccess, 1)};
    for (std::uint16_t i = 0; i < 5; ++i) {
        expected.push_back({6, kPidAccess, 1, {i}});
        for (int address : {413, 414, 412, 415}) // Kp, Ki, Kd, N
            expected.push_back(fc3(address, 1));
    }
    expected.push_back({6, kPidAccess, 1, {3}});
    expected.push_back(fc3(kPressPidAccess, 1));
    for (std::uint16_t i = 0; i < 5; ++i) {
        expected.push_back({16, kPressPidAccess, 1, {i}});
        for (int address : {567, 568, 569, 570})
            expected.push_back(fc3(address, 1));
    }
    expected.push_back({16, kPressPidAccess, 1, {1}});
    const std::vector<Request> all = log();
    ASSERT_GE(all.size(), expected.size());
    // Only the tail of the log is compared, because loadFromDevice also reads the table first.
    EXPECT_EQ(std::vector<Request>(all.end() - static_cast<long>(expected.size()), all.end()), expected);
    EXPECT_EQ(instrument().bankedWords(78, 0), std::vector<std::uint16_t>{3});
    EXPECT_EQ(instrument().bankedWords(195, 0), std::vector<std::uint16_t>{1});
}

// after(1) lets the first request through, which is the read of kn_sccm; the second request gets
// exception code 2.
TEST_F(ReadingGeneration5, AnExceptionReplyEndsTheChainWithTheTablesRecordAndKeepsWhatWasRead) {
    prepare();
    LUT lut;
    lut.setParameter("Gain", "before");
    // kn_sccm is read first; the selection for table 55 is refused.
    bus.injectFault(1, sim::Fault::exception(2).after(1));

    const CExceptions e = caught([&] { lut.getLUT(*driver, 2); });

    // The first record carries the instrument's exception code, and the last is the table's own
    // record with code 0.
    EXPECT_EQ(e.getFirst().getCode(), 2);
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e.back().getMessage(), "LUT::getLUT failed.");
    EXPECT_EQ(e.back().getClassName(), "LUT");
    EXPECT_EQ(e.back().getFile(), "Justierung/LUT");
    EXPECT_EQ(e.back().getCode(), 0);
    // A value read before the failure is kept, and a key the read never reached keeps its old
    // value.
    EXPECT_EQ(lut.getParameter("kn_sccm"), "12.5");
    EXPECT_EQ(lut.getParameter("Gain"), "before");
    EXPECT_EQ(lut.getDeviceType(), 5);
}

TEST_F(ReadingGeneration5, ThePortsIntegerBecomesOneRecordWithTheUnknownErrorText) {
    prepare();
    bus.injectFault(1, sim::Fault::noReply(0));
    // Every call goes without a reply; after kShortReplyLimit of them, the failure in getLUT
    // arrives as the port's integer. The expectations below show it as a single record with text
    // 481 appended.
    for (int i = 0; i < CSerial::kShortReplyLimit; ++i)
        EXPECT_THROW(driver->getValueAsString(20, true), CExceptions) << i;
    LUT lut;

    const CExceptions e = caught([&] { lut.getLUT(*driver, 2); });

    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.getFirst().getMessage(), "LUT::getLUT failed." + GetText(481));
    EXPECT_EQ(e.getFirst().getClassName(), "LUT");
    EXPECT_EQ(e.getFirst().getFile(), "Justierung/LUT");
}

// ---------------------------------------------------------------- generation 3

class ReadingGeneration3 : public FirstSeriesLut {};

TEST_F(ReadingGeneration3, KnSccmIsScaledAndTheOneFlowTableServesBothTemperaturePoints) {
    serve("3.1.09");
    // Fractions of full scale for entries 0 to 128, in every slot so the active one has them too.
    std::vector<std::uint16_t> words;
    // Entry k is the float k/128 stored high word first, and it is put into every one of the five
    // slots so that the active slot has it too.
    for (int k = 0; k <= 128; ++k) {
        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(k) / 128.0f);
        words.push_back(static_cast<std::uint16_t>(bits >> 16));
        words.push_back(static_cast<std::uint16_t>(bits & 0xFFFF));
    }
    for (int slot = 0; slot < 5; ++slot) {
        instrument().setSlotValue(slot, 63, "12.5");
        instrument().setTableWords(96, slot, words);
    }
    connect<CDeviceDravo3>();
    LUT lut;
    lut.initParameters(3);

    lut.getLUT(*driver, 0);

    // 12.5 / 32512 = 0.000384473…, so the stored kn_sccm is divided by 32512 on reading.
    EXPECT_EQ(lut.getParameter("kn_sccm"), "0.000384473416488618");
    // Generation 3 has one flow table, so record 5 is a copy of record 1.
    EXPECT_EQ(lut.getRecord(5), lut.getRecord(1));
    EXPECT_EQ(lut.getRecord(1).layout, 4);
    // 2540 = 10/128 × 32512: the fraction of entry 10 is scaled by 32512 and placed at index 138,
    // and its negative is placed at index 116.
    EXPECT_EQ(lut.getRecord(1).values[128 + 10], 2540.0f);
    EXPECT_EQ(lut.getRecord(1).values[126 - 10], -2540.0f);
    EXPECT_EQ(lut.getCurveByTableId(56).at(138).Value, 2540.0);
    // These keys do not exist for generation 3, while the keys in the next list must be present.
    for (const char* key : {"TotalScale", "TotalUnit", "PIDSelect", "PIDAccess"})
        EXPECT_EQ(lut.getParameters().count(key), 0u) << key;
    for (const char* key : {"Range", "kFFTT", "kn_sccm", "OffsetKomp_k0", "OffsetKomp_k1", "SensorId",
                            "RefPressure", "RefTemp", "Density", "CutOff"})
        EXPECT_EQ(lut.getParameters().count(key), 1u) << key;
    EXPECT_EQ(lut.getParameter("SensorId"), CDeviceDravo3::kSensorId);
}

// ---------------------------------------------------------------- second series

class ReadingSecondSeries : public SecondSeriesLut {};

TEST_F(ReadingSecondSeries, TheEightTablesAreReadInLayout4WithTheSeriesParameters) {
    serve();
    auto& instrument = line->instrument();
    for (int k = 0; k < 8; ++k)
        for (int p = 0; p < 256; ++p) {
            // Point p of table 229 + k holds 100k − 7p + 50, stored as two bytes with the most
            // significant first at k·0x200 + 2p.
            const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(100 * k - 7 * p + 50));
            instrument.writeImage(
                static_cast<std::size_t>(k * 0x200 + 2 * p),
                {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)});
        }
    // The stored checksum makes the image valid before the driver reads it.
    instrument.storeChecksum();
    connect();

    struct Case {
        const char* what;
        const char* k0;
        const char* k1;
        const char* expectedK0;
        const char* expectedK1;
    };
    // Without [Just] settings, the defaults 90.1359 and −0.0019728 are expected; with them, the
    // configured values are expected.
    const Case cases[] = {
        {"without [Just]", nullptr, nullptr, "90.1359", "-0.0019728"},
        {"with [Just]", "91.5", "-0.002", "91.5", "-0.002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the second case writes the settings, so the first case sees none of them.
        if (c.k0) {
            window.settings.writeString("Just", "Trelvan_k0_default", c.k0);
            window.settings.writeString("Just", "Trelvan_k1_default", c.k1);
        }
        LUT lut;

        lut.getLUT(*driver, 1);

        EXPECT_EQ(lut.getDeviceType(), 2);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(229 + k);
            // Record value i comes from image point 255 − i, which means the tables are read in
            // reverse order.
            const TLutRecord& record = lut.getRecord(LUT::recordIndexOf(229 + k));
            EXPECT_EQ(record.layout, 4);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(record.values[static_cast<std::size_t>(i)],
                          static_cast<float>(imagePoint(k, 255 - i)))
                    << i;
        }
        for (const char* key : {"FlowRange", "Range", "StepInput", "CalMaxFlow", "MaxFlowInput"})
            EXPECT_EQ(lut.getParameter(key), "100") << key;
        EXPECT_EQ(lut.getParameter("Gain"), "120");
        EXPECT_EQ(lut.getParameter("CalUnit"), "ln/min");
        EXPECT_EQ(lut.getParameter("Gas"), "N2");
        // 100 / 32512: the flow range divided by the same 32512 scale.
        EXPECT_EQ(lut.getParameter("kn_sccm"), FloatToStr(static_cast<float>(100.0L / 32512.0L)));
        EXPECT_EQ(lut.getParameter("Temp_k0"), c.expectedK0);
        EXPECT_EQ(lut.getParameter("Temp_k1"), c.expectedK1);
        // The ident stays 0 because this series does not read it.
        EXPECT_EQ(lut.getIdent(), 0u) << "not read for this series";
    }
}

} // namespace

} // namespace Justierung_LutReading_itest
