// The lookup-table model on its own: parameters by key, curve lists, curves by table id and the
// layout word behind them, assign, the declared keys per device type and the flag that chooses
// between instrument and file curves. Tables come from a first-series instrument without a line
// whose texts, tables and PID sets the test sets.

#include "Justierung/JustierungWait.h"
#include "Justierung/LUT.h"

#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "support/FakeDevice.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Justierung_LUT_test {

namespace {

// Generation 5 without a line: texts by id ("1" when not set), tables by id in layout 4, and PID
// values that tell set and selector apart.
class TableDevice : public FakeDevice {
public:
    // Type 5 stands for the first-series generation that the tables are read from.
    TableDevice() { setType(5); }

    // Orders 79 to 82 answer orderId * 10 plus the value selected under 78, so with selection 3,
    // order 80 gives 803. Orders 196 to 199 answer minus orderId minus the selection under 195, so
    // with selection 1, order 196 gives -197. Any other order gives its text, or "1".
    std::string getValueAsString(int orderId, bool) override {
        if (orderId >= 79 && orderId <= 82)
            return std::to_string(orderId * 10 + selected[78]);
        if (orderId >= 196 && orderId <= 199)
            return std::to_string(-orderId - selected[195]);
        const auto it = texts.find(orderId);
        return it == texts.end() ? std::string("1") : it->second;
    }
    int getValueAsInt(int orderId, bool) override {
        // The two selectors return what was last written to them. Every other order is parsed from
        // its text.
        if (orderId == 78 || orderId == 195)
            return selected[orderId];
        return TextToInt(getValueAsString(orderId, true));
    }
    bool setValueAsFloat(int orderId, double value, bool) override {
        // Written values are kept, so the test can see which selector the table chose and what it
        // put back afterwards.
        selected[orderId] = static_cast<int>(value);
        return true;
    }
    // Value i of the record for table order t is t * 1000 + i, so table 56 point 255 is 56255. The
    // layout word is always 4.
    TLutRecord readLUT(int tableOrderId, int) override {
        TLutRecord record;
        for (int i = 0; i < TLutRecord::kValueCount; ++i)
            record.values[static_cast<std::size_t>(i)] = static_cast<float>(tableOrderId * 1000 + i);
        record.layout = 4;
        return record;
    }

    std::map<int, std::string> texts;
    // Unset selectors read 0, because map operator[] inserts a default entry.
    std::map<int, int> selected;
};

class LutModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The adjustment pauses are replaced by a no-op, so loading a table spends no time.
        justierung::SetJustierungWaitForTesting([](unsigned) {});
    }
    void TearDown() override { justierung::SetJustierungWaitForTesting(nullptr); }

    // A table read from the instrument.
    LUT readTable() {
        LUT lut;
        lut.loadFromDevice(device, 2);
        return lut;
    }

    FakeScreenServices screen;
    TableDevice device;
};

// Reading a key that is absent returns "0" and leaves the key declared with an empty value, so a
// read changes the map.
TEST_F(LutModel, AnAbsentKeyReads0AndIsThenDeclaredEmpty) {
    LUT lut;
    EXPECT_EQ(lut.getParameter("Gas"), "0");
    ASSERT_EQ(lut.getParameters().count("Gas"), 1u);
    EXPECT_EQ(lut.getParameters().at("Gas"), "");

    lut.setParameter("Gas", "N2");
    EXPECT_EQ(lut.getParameter("Gas"), "N2");
}

// The line is split at its first '=', so "a=b=c" gives key "a" and value "b=c". A line with no '='
// gives an empty key and the whole line as its value.
TEST_F(LutModel, ALineIsSplitAtItsFirstEqualsSign) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Gas=N2", "Gas", "N2"}, {"a=b=c", "a", "b=c"}, {"Gas=", "Gas", ""}, {"plain", "", "plain"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LUT lut;
        lut.setParameterFromLine(c.line);
        EXPECT_EQ(lut.getParameters(), (std::map<std::string, std::string>{{c.key, c.value}}));
    }
}

// Each of these four names turns its text into a curve indexed from 0. A trailing ';' adds
// nothing, an empty text gives no points, and "NaN" reads as 0. The point count is set to the
// number of points.
TEST_F(LutModel, ListTextsBecomeCurvesWithTheirPointCount) {
    struct Case {
        const char* text;
        std::vector<double> points;
    };
    const Case cases[] = {
        {"10;20;30", {10, 20, 30}},
        {"10;20;30;", {10, 20, 30}},
        {"", {}},
        {"-1.5;NaN;7", {-1.5, 0, 7}},
    };
    // The separator is fixed to '.' so that "-1.5" is read as a number.
    SetDecimalSeparator('.');
    for (const char* name : {"LookupTicks", "FlowTicks_0x4000", "FlowTicks_0xC000", "FlowValues"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.text);
            LUT lut;
            lut.setParameter(name, c.text);
            const TCurve curve = lut.getNamedCurve(name);
            std::vector<double> points;
            for (const auto& [i, value] : curve) {
                EXPECT_EQ(i, static_cast<int>(points.size()));
                points.push_back(value);
            }
            EXPECT_EQ(points, c.points);
            EXPECT_EQ(lut.getPointCount(), static_cast<int>(c.points.size()));
        }
    }
    LUT lut;
    // This name is not one of the curve names, so its list text gives an empty curve and no box.
    lut.setParameter("Ticks_0xE000", "1;2;");
    EXPECT_TRUE(lut.getNamedCurve("Ticks_0xE000").empty());
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(LutModel, ACurveByTableIdCarriesItsRecordAndTheLayoutWordAsPoint256) {
    // Ids 231 and 56 give the same curve, as do 235 and 57. Each curve has 257 points: the 256
    // values of the record (point 0 is 56000, so these come from table order 56), plus the layout
    // word as point 256. That point holds the word's bits as a float, which is why bit_cast gives
    // 4 back.
    LUT lut = readTable();

    const TCurve byAlias = lut.getCurveByTableId(231);
    EXPECT_EQ(lut.getPointCount(), 257);
    const TCurve byId = lut.getCurveByTableId(56);
    EXPECT_EQ(byAlias, byId);
    EXPECT_EQ(lut.getCurveByTableId(235), lut.getCurveByTableId(57));
    ASSERT_EQ(byId.size(), 257u);
    EXPECT_EQ(byId.at(0).Value, 56000.0);
    EXPECT_EQ(byId.at(255).Value, 56255.0);
    EXPECT_EQ(std::bit_cast<std::int32_t>(static_cast<float>(byId.at(256).Value)), 4);

    // An id with no table gives an empty curve.
    EXPECT_TRUE(lut.getCurveByTableId(100).empty());
}

// Every point is changed, including point 256, yet the record keeps layout 4. Point 10 becomes
// 56010 * 0.5 + 1 = 28006.
TEST_F(LutModel, ACurveOf257PointsSetBackLeavesTheLayoutWord) {
    LUT lut = readTable();
    TCurve curve = lut.getCurveByTableId(56);
    // What an adjustment does to the whole curve it was given.
    for (auto& [i, point] : curve)
        point.Value = point.Value * 0.5 + 1.0;

    lut.setCurveByTableId(curve, 56);

    EXPECT_EQ(lut.getRecord(5).layout, 4);
    EXPECT_EQ(lut.getRecord(5).values[10], 28006.0f);
    EXPECT_EQ(lut.getCurveByTableId(231).at(10).Value, 28006.0);

    // An unknown id changes nothing, so point 0 keeps 56000 * 0.5 + 1 = 28001.
    lut.setCurveByTableId({{0, 7.0}}, 99);
    EXPECT_EQ(lut.getRecord(5).values[0], 28001.0f) << "an unknown id sets nothing";
}

// assign copies the parameters, the records and the device type. The destination keeps its own
// table number (4) and its own PID sets, which here are empty.
TEST_F(LutModel, AssignKeepsTheTableNumberAndThePidSetsOfTheDestination) {
    const LUT source = readTable();
    ASSERT_NE(source.getPidSets(), LUT::TPidRecord{});
    LUT target;
    target.setTableNumber(4);

    target.assign(source);

    EXPECT_EQ(target.getTableNumber(), 4);
    EXPECT_EQ(target.getPidSets(), LUT::TPidRecord{});
    EXPECT_EQ(target.getParameters(), source.getParameters());
    EXPECT_EQ(target.getRecord(5), source.getRecord(5));
    EXPECT_EQ(target.getDeviceType(), 5);
    // The copy is made because the call is not made on the const source.
    EXPECT_EQ(target.getCurveByTableId(57), LUT(source).getCurveByTableId(57));
}

// Before each set, the selector is set to that set's number, and the four values are then read.
// Flow set i is orders 80, 79, 81 and 82, giving {800+i, 790+i, 810+i, 820+i}. Pressure set i is
// orders 196, 198, 197 and 199.
TEST_F(LutModel, PidSetsAreReadSetBySetAndTheSelectorsGetTheirValuesBack) {
    device.selected[78] = 3;
    device.selected[195] = 1;

    const LUT lut = readTable();

    const LUT::TPidRecord sets = lut.getPidSets();
    for (std::int16_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sets.flow[static_cast<std::size_t>(i)],
                  (TPidSet{static_cast<std::int16_t>(800 + i), static_cast<std::int16_t>(790 + i),
                           static_cast<std::int16_t>(810 + i), static_cast<std::int16_t>(820 + i)}));
        EXPECT_EQ(sets.pressure[static_cast<std::size_t>(i)],
                  (TPidSet{static_cast<std::int16_t>(-196 - i), static_cast<std::int16_t>(-198 - i),
                           static_cast<std::int16_t>(-197 - i), static_cast<std::int16_t>(-199 - i)}));
    }
    // Once the sets are read, each selector is given back the value it had before: 3 and 1.
    EXPECT_EQ(device.selected[78], 3);
    EXPECT_EQ(device.selected[195], 1);
}

// initParameters replaces everything, so the "Comment" set beforehand is gone. Every declared key
// has an empty value. Types 4 and 6 share one key set, type 3 has its own extra keys, and types 2
// and 7 get only the common keys.
TEST_F(LutModel, EachDeviceTypeDeclaresItsKeys) {
    const std::set<std::string> common{
        "kn_Unit",    "kn_Scale",      "GasName",     "LookupIdent", "LookupInfo",  "Offset_k0", "Offset_k1",
        "FlowRange",  "Gas",           "FlowUnit",    "TempCalib",   "TempOperate", "Temp_k0",   "Temp_k1",
        "PressureIn", "CalibPressure", "PressureOut", "Gain",        "HeatPower",   "Dynamic",   "CutOff"};
    auto with = [&](std::set<std::string> keys) {
        keys.insert(common.begin(), common.end());
        return keys;
    };
    const std::set<std::string> generation4To6 =
        with({"OffsetKomp_k0", "OffsetKomp_k1", "SensorId", "RefPressure", "RefTemp", "Density", "kn_sccm",
              "SW_Version", "TotalScale", "TotalUnit"});
    struct Case {
        int type;
        std::set<std::string> keys;
    };
    const Case cases[] = {
        {3, with({"Range", "kFFTT", "kFFT", "kFTT", "kFT"})},
        {4, generation4To6},
        {6, generation4To6},
        {2, common},
        {7, common},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LUT lut;
        lut.setParameter("Comment", "gone after the declaration");
        lut.initParameters(c.type);
        std::set<std::string> keys;
        for (const auto& [key, value] : lut.getParameters()) {
            keys.insert(key);
            EXPECT_EQ(value, "") << key;
        }
        EXPECT_EQ(keys, c.keys);
    }
}

// Keys sort by their byte values, which are compared as unsigned. Upper case comes before lower
// case, "Gas" comes before "GasName", and the multi-byte "Ä" comes last.
TEST_F(LutModel, KeysAreOrderedByTheirBytes) {
    LUT lut;
    for (const char* key : {"kn_sccm", "Zeta", "Gain", "Ä", "GasName", "Gas"})
        lut.setParameter(key, "1");
    std::vector<std::string> keys;
    for (const auto& [key, value] : lut.getParameters())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Gain", "Gas", "GasName", "Zeta", "kn_sccm", "Ä"}));
}

// Right after a read from the instrument the flag is 1, and the getters answer from the records.
// Point 1 is 55001, 56001 and 57001 for the three tables, whatever the texts say.
TEST_F(LutModel, TheFlagChoosesBetweenInstrumentCurvesAndParameterTexts) {
    LUT lut = readTable();
    lut.setParameter("LookupTicks", "1;2;3;");
    lut.setParameter("FlowTicks_0x4000", "4;5;");
    lut.setParameter("FlowTicks_0xC000", "6;");
    EXPECT_EQ(lut.getUseInstrumentCurves(), 1);
    EXPECT_EQ(lut.getLookupTicks().at(1).Value, 55001.0);
    EXPECT_EQ(lut.getFlowTicks4000().at(1).Value, 56001.0);
    EXPECT_EQ(lut.getFlowTicksC000().at(1).Value, 57001.0);

    // A table written from its file curves keeps the flag 0 and answers from its texts.
    lut.setLUT(device, 2, 0, nullptr);

    // After setLUT is given 0, the same getters parse the parameter texts instead.
    EXPECT_EQ(lut.getUseInstrumentCurves(), 0);
    EXPECT_EQ(lut.getLookupTicks(), (TCurve{{0, 1.0}, {1, 2.0}, {2, 3.0}}));
    EXPECT_EQ(lut.getFlowTicks4000(), (TCurve{{0, 4.0}, {1, 5.0}}));
    EXPECT_EQ(lut.getFlowTicksC000(), (TCurve{{0, 6.0}}));
}

} // namespace

} // namespace Justierung_LUT_test
