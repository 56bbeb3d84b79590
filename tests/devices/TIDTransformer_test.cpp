/*
 * Tests the dictionary that maps key names to order IDs, signal names to labels, units and ranges,
 * and device types to named parameter groups. Each fixture test writes a generated translation
 * table and a settings file selecting German into a temporary program folder. Labels are then read
 * from that table, so an expected label such as "de605" shows which text number backs it. SetUp
 * and TearDown reset the language manager singleton and destroy the program-wide dictionary, so no
 * language or dictionary state carries from one test into the next. The last test reads the
 * shipped table instead of a generated one.
 */
#include "devices/TIDTransformer.h"

#include "foundation/SLanguageManager.h"
#include "support/FakeScreenServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace devices_TIDTransformer_test {

namespace {

// Texts 1 to lastText: text n reads "de<n>" in German and "en<n>" in English; numbers beyond
// lastText have no row and read as "".
std::string fixtureTable(int lastText) {
    // Row 1 is fixed as "Sprache"/"Language" rather than "de1"/"en1", so the loop starts at 2;
    // fixtureTable(3), for example, yields rows 1, 2 ("de2"/"en2") and 3 ("de3"/"en3").
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Texts>\n";
    xml += "  <ROW><NR>1</NR><DE>Sprache</DE><EN>Language</EN></ROW>\n";
    for (int n = 2; n <= lastText; ++n) {
        const std::string nr = std::to_string(n);
        xml += "  <ROW><NR>" + nr + "</NR><DE>de" + nr + "</DE><EN>en" + nr + "</EN></ROW>\n";
    }
    // The closing tag is appended after the loop, so a lastText below 2 still gives a well-formed
    // table holding row 1 alone.
    return xml + "</Texts>\n";
}

// Gives each test its own temporary program folder holding a translation table and a settings file
// that selects German.
class TIDTransformerTest : public ::testing::Test {
protected:
    // 1602 is the highest text number the tests read (the AnalogInput label "de1602"), so the
    // default table has a row behind every label the dictionary asks for.
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        useTable(1602);
    }
    // Destroying the program-wide dictionary here lets the create/destroy test begin with none in
    // place, whatever an earlier test left behind.
    void TearDown() override {
        DestroyIDTransformer();
        SLanguageManager::DeleteInstance();
    }

    // Deletes the language manager before rewriting the files, so a test can switch to a shorter
    // table; useTable(1075) leaves texts 1076 to 1079 without rows, and GetText then returns ""
    // for them.
    void useTable(int lastText) {
        SLanguageManager::DeleteInstance();
        program.write("Resources/Languages/Translation.xml", fixtureTable(lastText));
        program.writeSettings("[LanguageSelected]\nLanguage=DE\n");
    }

    // The folder the translation table and settings are written into for the length of one test.
    TempProgramFolder program;
};

// Concatenates the parameters of every group of a device type in group order, keeping repeats, so
// a caller can compare the total count with the count of distinct names.
std::vector<std::string> allGroupNames(const TIDTransformer& dictionary, int deviceType) {
    std::vector<std::string> names;
    for (const std::string& label : dictionary.GetGroups(deviceType))
        for (const std::string& name : dictionary.GetGroupParameters(label, deviceType))
            names.push_back(name);
    return names;
}

// One row of an expected name-to-order-ID table; several names may share an id.
struct NamedId {
    const char* name;
    int id;
};

// Every key name and its order ID; the non-ASCII names are spelt as their UTF-8 bytes.
const NamedId kAllOrderIds[] = {
    {"SensorTestMode", 0},
    {"ModbusAddress", 16},
    {"SerialNumber", 17},
    {"SoftwareVersion", 18},
    {"HardwareVersion", 19},
    {"FlowIst", 20},
    {"FlowEinheit", 21},
    {"Temperatur", 22},
    {"TempUnit", 23},
    {"FlowSoll", 25},
    {"Setpoint", 25},
    {"Totalisator", 26},
    {"Skalierungsfaktor Totalisatorsumme", 27},
    {"Totalisatoreinheit", 28},
    {"FlowRange", 29},
    {"Einheit Ticks/SCCM", 30},
    {"TypeCode1", 31},
    {"TypeCode2", 32},
    {"R\xC3\xBC"
     "ckw\xC3\xA4rtsfluss Detektion",
     33},
    {"DetectorMode", 33},
    {"Gas/Medium Short", 34},
    {"GasName", 35},
    {"Alarm", 36},
    {"HardwareError", 37},
    {"HardwareErrorReset", 38},
    {"ControlMode", 39},
    {"ModbusHiLoSwap", 40},
    {"TagName", 41},
    {"AlarmDelay", 42},
    {"ProfibusAddress", 43},
    {"FunctionsSelected", 45},
    {"FunctionsAvailable", 46},
    {"AnalogSignalIn", 47},
    {"AnalogSignalOut", 48},
    {"PowerUpSetpoint", 49},
    {"PowerUp", 50},
    {"LutAccess", 52},
    {"LookupIdent", 53},
    {"LookupInfo", 54},
    {"LookupTicks", 55},
    {"FlowTicks_0x4000", 56},
    {"FlowTicks_0xC000", 57},
    {"LutCount", 58},
    {"SensorId", 59},
    {"RefPressure", 60},
    {"RefTemp", 61},
    {"Density", 62},
    {"kn_sccm", 63},
    {"kn_Unit", 64},
    {"kn_Scale", 65},
    {"Offset_k0", 66},
    {"Offset_k1", 67},
    {"OffsetComp_k0", 68},
    {"OffsetComp_k1", 69},
    {"Gain", 70},
    {"HeatPower", 71},
    {"Messdynamik Limitierung", 72},
    {"Cutoff", 73},
    {"TempCalib", 74},
    {"TempOperate", 75},
    {"PressureIn", 76},
    {"PressureOut", 77},
    {"PidAccess", 78},
    {"Kd", 79},
    {"Kp", 80},
    {"Ki", 81},
    {"N", 82},
    {"Temp_k0", 83},
    {"Temp_k1", 84},
    {"Password", 86},
    {"LutSelect", 87},
    {"PidSelect", 88},
    {"ControlS", 89},
    {"AnalogInput", 91},
    {"PwmSignal", 92},
    {"VentilAuslastung", 92},
    {"Softreset", 94},
    {"PressUnit", 95},
    {"FlowValues", 96},
    {"VoltageOutActive", 101},
    {"VoltageInActive", 102},
    {"SetAnalogOut", 103},
    {"CurrentInUserMin", 104},
    {"CurrentInUserMax", 105},
    {"VoltageInUserMin", 106},
    {"VoltageInUserMax", 107},
    {"CurrentOutUserMin", 108},
    {"CurrentOutUserMax", 109},
    {"VoltageOutUserMin", 110},
    {"VoltageOutUserMax", 111},
    {"Baudrate", 112},
    {"kFFTT", 113},
    {"kFFT", 114},
    {"kFTT", 115},
    {"kFT", 116},
    {"FilterType", 117},
    {"FilterFactor", 118},
    {"TickFilter", 119},
    {"MeasureFilter", 120},
    {"FilterSamplesFirst", 121},
    {"FilterBand", 122},
    {"FilterSamplesNext", 123},
    {"FilterChange", 124},
    {"TotalisatorN", 125},
    {"ResolutionFlow", 126},
    {"SensorReg8Default", 127},
    {"SensorReg9Default", 128},
    {"SensorReg1", 129},
    {"SensorReg2", 130},
    {"SensorReg3", 131},
    {"SensorReg4", 132},
    {"SensorReg5", 133},
    {"SensorReg6", 134},
    {"SensorReg7", 135},
    {"SensorReg8", 136},
    {"SensorReg9", 137},
    {"SensorReg10", 138},
    {"SensorReg11", 139},
    {"SensorReg12", 140},
    {"SensorReg13", 141},
    {"SensorReg14", 142},
    {"SensorReg15", 143},
    {"SensorReg16", 144},
    {"SensorReg17", 145},
    {"SensorReg18", 146},
    {"SensorReg19", 147},
    {"SensorReg20", 148},
    {"SensorReg0", 149},
    {"Pwm1", 150},
    {"Pwm2", 151},
    {"PwmFull", 152},
    {"PwmLin", 153},
    {"ValvePulse", 154},
    {"AdcAnalogIn", 155},
    {"AdcCurrent_k0", 156},
    {"AdcCurrent_k1", 157},
    {"AdcVoltage_k0", 158},
    {"AdcVoltage_k1", 159},
    {"DacCurrent_k0", 160},
    {"DacCurrent_k1", 161},
    {"DacVoltage_k0", 162},
    {"DacVoltage_k1", 163},
    {"FilterPPart", 164},
    {"SensorSN", 165},
    {"SensorTicks", 166},
    {"SensorTicksFiltered", 167},
    {"TempTicks", 168},
    {"FlowWithoutFilter", 169},
    {"Out", 170},
    {"OutOld", 171},
    {"Scale_k0_Kd", 172},
    {"Scale_k0_Ki", 173},
    {"Scale_k0_Kp", 174},
    {"Scale_k0_N", 175},
    {"Scale_k1_Kd", 176},
    {"Scale_k1_Ki", 177},
    {"Scale_k1_Kp", 178},
    {"Scale_k1_N", 179},
    {"Scaled_Kd", 180},
    {"Scaled_Ki", 181},
    {"Scaled_Kp", 182},
    {"Scaled_N", 183},
    {"Pressure", 184},
    {"Press_Scale_max", 185},
    {"Press_Scale_min", 186},
    {"Press_Setpoint", 187},
    {"Press_PressUnit", 188},
    {"Press_FlowLimit", 189},
    {"Press_Mode", 190},
    {"Press_WorkMode", 191},
    {"Press_PIDSelect", 192},
    {"Press_k0", 193},
    {"Press_k1", 194},
    {"Press_PIDAccess", 195},
    {"Press_Kp", 196},
    {"Press_Ki", 197},
    {"Press_Kd", 198},
    {"Press_N", 199},
    {"Press_Tag", 200},
    {"EepromUpdate", 201},
    {"SetDac", 202},
    {"EepromMode", 203},
    {"PasswordLevel2", 204},
    {"AnalogInvert", 205},
    {"EepromSize", 206},
    {"FlowRange_Aktiv", 207},
    {"FlowUnit_Aktiv", 208},
    {"Gas_Aktiv", 209},
    {"TotalisatorMode", 210},
    {"ReverseFlowDetection", 211},
    {"knsccm_Aktiv", 212},
    {"AnalogIn", 213},
    {"FilterThreshold", 214},
    {"FilterMode", 215},
    {"PasswordCalibOem", 216},
    {"Offset_k1_Aktiv", 217},
    {"Offset_k0_Aktiv", 218},
    {"kFFTT_Aktiv", 219},
    {"kFFT_Aktiv", 220},
    {"kFTT_Aktiv", 221},
    {"kFT_Aktiv", 222},
    {"Temp_k0_Aktiv", 223},
    {"Temp_k1_Aktiv", 224},
    {"ThetaCalib", 225},
    {"TempIntervall", 226},
    {"TempResolution", 227},
    {"FlowFlash", 228},
};

} // namespace

// Checks lookup of each name against its expected id, and that the dictionary lists exactly these
// names and no others.
TEST_F(TIDTransformerTest, TheOrderIdTableHoldsExactlyTheKeyNames) {
    const TIDTransformer dictionary;
    std::set<std::string> expected;
    for (const NamedId& entry : kAllOrderIds) {
        SCOPED_TRACE(entry.name);
        // SensorTestMode has id 0, which is also the answer for unknown names, so its presence is
        // proved only by the name list compared below.
        EXPECT_EQ(dictionary.GetOrderID(entry.name), entry.id);
        expected.insert(entry.name);
    }
    // Guards the expected table itself: a name written twice would shrink the set below 207.
    ASSERT_EQ(expected.size(), 207u);
    const std::vector<std::string> names = dictionary.GetOrderIDNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // The size check is kept beside the set comparison because a name listed twice by the
    // dictionary would vanish in the set.
    EXPECT_EQ(names.size(), 207u);
    // The names must come back in ascending std::string order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(TIDTransformerTest, OrderIdLookupIsExactAndAnswersZeroForUnknownNames) {
    const TIDTransformer dictionary;
    // Aliases share an id (FlowSoll and Setpoint give 25, PwmSignal and VentilAuslastung give 92);
    // a trailing space, lower case, umlauts spelt as "ue"/"ae" or a dropped slash all give 0, so
    // lookup neither trims, folds case nor normalises.
    const NamedId cases[] = {
        {"FlowSoll", 25},
        {"Setpoint", 25},
        {"R\xC3\xBC"
         "ckw\xC3\xA4rtsfluss Detektion",
         33},
        {"DetectorMode", 33},
        {"PwmSignal", 92},
        {"VentilAuslastung", 92},
        {"Gas/Medium Short", 34},
        {"Einheit Ticks/SCCM", 30},
        {"SensorTestMode", 0},
        {"FlowIst ", 0},
        {"flowist", 0},
        {"Rueckwaertsfluss Detektion", 0},
        {"GasMedium Short", 0},
        {"EinheitTicksSCCM", 0},
        {"", 0},
    };
    for (const NamedId& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dictionary.GetOrderID(c.name), c.id);
    }
}

// The eleven names are in byte order: "Press_Setpoint" precedes "Pressure" because '_' (0x5F)
// sorts below 'u' (0x75), and "Neues Signal" falls between "FlowSoll" and "Press_Setpoint".
TEST_F(TIDTransformerTest, SignalNamesComeInByteOrderWithThePlaceholderAmongThem) {
    const TIDTransformer dictionary;
    const std::vector<std::string> expected = {
        "AnalogInput",    "FlowIst",     "FlowSoll",         "Neues Signal",
        "Press_Setpoint", "Pressure",    "SensorTicks",      "SensorTicksFiltered",
        "Temperatur",     "Totalisator", "VentilAuslastung",
    };
    EXPECT_EQ(dictionary.GetParameterNames(), expected);
    // The count is one lower than the eleven names listed above.
    EXPECT_EQ(dictionary.GetSignalNameCount(), 10);
}

// Most signals take their label from a numbered text in the current language; Totalisator,
// SensorTicks and SensorTicksFiltered use their own name as the label. GetNameByLabel must invert
// each mapping.
TEST_F(TIDTransformerTest, LabelsAreNumberedTextsOrFixedTexts) {
    const TIDTransformer dictionary;
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {"Neues Signal", "de604"},
        {"FlowIst", "de605"},
        {"FlowSoll", "de608"},
        {"Temperatur", "de606"},
        {"VentilAuslastung", "de607"},
        {"Press_Setpoint", "de837"},
        {"Pressure", "de609"},
        {"AnalogInput", "de1602"},
        {"Totalisator", "Totalisator"},
        {"SensorTicks", "SensorTicks"},
        {"SensorTicksFiltered", "SensorTicksFiltered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dictionary.GetLabel(c.name), c.label);
        EXPECT_EQ(dictionary.GetNameByLabel(c.label), c.name);
    }
}

// "Setpoint" has an order ID but is no signal, so like an unknown or empty name it gets an empty
// label, a zero unit, a zero range and an empty custom range.
TEST_F(TIDTransformerTest, UnknownNamesAndLabelsGetTheNeutralAnswersAndLeaveNoTrace) {
    const TIDTransformer dictionary;
    for (const char* name : {"FlowIst ", "Setpoint", "Unbekannt", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dictionary.GetLabel(name), "");
        EXPECT_EQ(dictionary.GetUnit(name), (TUnit{0, "", ""}));
        EXPECT_EQ(dictionary.GetMinMax(name), TMinMax(0, 0.0, 0.0));
        EXPECT_EQ(dictionary.GetCustomMinMax(name), (TCustomMinMax{"", ""}));
    }
    // A label that matches no signal comes back as the string "0", not as an empty string.
    EXPECT_EQ(dictionary.GetNameByLabel("Keiner hat das"), "0");
    // AnalogInput is a name whose label is "de1602", so looking it up as a label misses.
    EXPECT_EQ(dictionary.GetNameByLabel("AnalogInput"), "0") << "names are not labels";
    // After all the failed lookups the list still holds eleven names and the count stays at 10, so
    // a miss adds no entry.
    EXPECT_EQ(dictionary.GetParameterNames().size(), 11u) << "a failed lookup adds no label";
    EXPECT_EQ(dictionary.GetSignalNameCount(), 10);
}

// The dictionary is not const here because UpdateLabels changes it; labels read at construction
// stay German until it is called.
TEST_F(TIDTransformerTest, LabelsFollowALanguageSwitchOnlyAfterUpdateLabels) {
    TIDTransformer dictionary;
    EXPECT_EQ(dictionary.GetLabel("FlowIst"), "de605");

    SetLanguage("EN");
    EXPECT_EQ(dictionary.GetLabel("FlowIst"), "de605");
    dictionary.UpdateLabels();
    EXPECT_EQ(dictionary.GetLabel("FlowIst"), "en605");
    EXPECT_EQ(dictionary.GetLabel("AnalogInput"), "en1602");
    EXPECT_EQ(dictionary.GetNameByLabel("en837"), "Press_Setpoint");
    // After the update the former German label no longer resolves, so the old labels are replaced
    // rather than kept beside the new ones.
    EXPECT_EQ(dictionary.GetNameByLabel("de837"), "0");
}

// Expected unit, range and custom range of every signal; where the unit's first field is 1, its
// third field names a key in the order-ID table (FlowEinheit, Press_PressUnit,
// Totalisatoreinheit).
TEST_F(TIDTransformerTest, UnitsRangesAndCustomRangesOfTheSignals) {
    const TIDTransformer dictionary;
    struct Case {
        const char* name;
        TUnit unit;
        TMinMax range;
        TCustomMinMax custom;
    };
    const Case cases[] = {
        {"FlowIst", {1, "Fluss Einheit", "FlowEinheit"}, {1, 0, 0}, {"None", "FlowRange"}},
        {"FlowSoll", {1, "Fluss Einheit", "FlowEinheit"}, {1, 0, 0}, {"None", "FlowRange"}},
        {"Temperatur",
         {0,
          "\xC2\xB0"
          "C",
          "None"},
         {0, 0, 60},
         {"None", "None"}},
        {"VentilAuslastung", {0, "%", "None"}, {0, 0, 100}, {"None", "None"}},
        {"SensorTicks", {0, "", "None"}, {0, 0, 32000}, {"", ""}},
        {"SensorTicksFiltered", {0, "", "None"}, {0, 0, 32000}, {"", ""}},
        {"Pressure",
         {1, "Druck Einheit", "Press_PressUnit"},
         {1, 0, 0},
         {"Press_Scale_min", "Press_Scale_max"}},
        // No range of its own: the range comes from its custom range alone.
        {"Press_Setpoint",
         {1, "Druck Einheit", "Press_PressUnit"},
         {0, 0, 0},
         {"Press_Scale_min", "Press_Scale_max"}},
        {"AnalogInput", {0, "V", "None"}, {0, 0, 10}, {"None", "None"}},
        {"Totalisator", {1, "Totalisatoreinheit", "Totalisatoreinheit"}, {2, 0, 10}, {"None", "None"}},
        {"Neues Signal", {}, {}, {}},
    };
    // The placeholder "Neues Signal" must give default-constructed values, the same as an unknown
    // name; SensorTicks has empty custom-range strings where others have "None".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dictionary.GetUnit(c.name), c.unit);
        EXPECT_EQ(dictionary.GetMinMax(c.name), c.range);
        EXPECT_EQ(dictionary.GetCustomMinMax(c.name), c.custom);
    }
}

// Device type 3 has the five groups from texts 1074 to 1078, types 4 to 6 add 1079, and every
// other type, negative ones included, has none.
TEST_F(TIDTransformerTest, GroupsOfEachDeviceTypeAreTheirTextsInOrder) {
    const TIDTransformer dictionary;
    const std::vector<std::string> five = {"de1074", "de1075", "de1076", "de1077", "de1078"};
    const std::vector<std::string> six = {"de1074", "de1075", "de1076", "de1077", "de1078", "de1079"};
    EXPECT_EQ(dictionary.GetGroups(3), five);
    for (int type : {4, 5, 6})
        EXPECT_EQ(dictionary.GetGroups(type), six) << "type " << type;
    for (int type : {-1, 0, 1, 2, 7})
        EXPECT_TRUE(dictionary.GetGroups(type).empty()) << "type " << type;
}

// Equal list and set sizes show that no parameter appears in two groups of one type, and each name
// must have a nonzero order ID unless it is SensorTestMode, whose ID is 0.
TEST_F(TIDTransformerTest, GroupTablesHoldEveryEntryOnceAndOnlyNamesWithAnOrderId) {
    const TIDTransformer dictionary;
    struct Case {
        int type;
        std::size_t entries;
    };
    for (const Case c : {Case{3, 75}, Case{4, 177}, Case{5, 177}, Case{6, 177}}) {
        SCOPED_TRACE(c.type);
        const std::vector<std::string> names = allGroupNames(dictionary, c.type);
        EXPECT_EQ(names.size(), c.entries);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), c.entries);
        for (const std::string& name : names)
            EXPECT_TRUE(name == "SensorTestMode" || dictionary.GetOrderID(name) != 0) << name;
    }
}

// In type 4 the group under text 1076 holds 88 parameters, TagName among them, while the group
// under 1074 holds 40 without it.
TEST_F(TIDTransformerTest, SensorAndGasGroupOfTheNewerGenerationsRunsFromFlowRangeToFilterSamplesFirst) {
    const TIDTransformer dictionary;
    const std::vector<std::string> sensor = dictionary.GetGroupParameters("de1076", 4);
    ASSERT_EQ(sensor.size(), 88u);
    EXPECT_EQ(sensor.front(), "FlowRange");
    EXPECT_EQ(sensor.back(), "FilterSamplesFirst");
    EXPECT_NE(std::find(sensor.begin(), sensor.end(), "TagName"), sensor.end());
    const std::vector<std::string> device = dictionary.GetGroupParameters("de1074", 4);
    EXPECT_EQ(std::find(device.begin(), device.end(), "TagName"), device.end());
    EXPECT_EQ(device.size(), 40u);

    const std::vector<std::string> measured = {"FlowIst", "Temperatur", "Einheit Ticks/SCCM",
                                               "R\xC3\xBC"
                                               "ckw\xC3\xA4rtsfluss Detektion",
                                               "Messdynamik Limitierung"};
    // Type 3 and type 6 share the same five measured values in the same order.
    EXPECT_EQ(dictionary.GetGroupParameters("de1075", 3), measured);
    EXPECT_EQ(dictionary.GetGroupParameters("de1075", 6), measured);
    EXPECT_EQ(dictionary.GetGroupParameters("de1077", 3),
              (std::vector<std::string>{"Totalisator", "Skalierungsfaktor Totalisatorsumme",
                                        "Totalisatoreinheit"}));
    EXPECT_TRUE(dictionary.GetGroupParameters("de1079", 3).empty())
        << "generation 3 has no pressure controller";
    // While German is selected an English label finds nothing, so groups are matched only by the
    // label in the current language.
    EXPECT_TRUE(dictionary.GetGroupParameters("en1076", 4).empty());
}

// Unlike signal labels, group labels follow SetLanguage with no UpdateLabels call: GetGroups
// returns English labels right away, they find the same parameters as before, and the German ones
// find nothing.
TEST_F(TIDTransformerTest, GroupsAreFoundUnderTheirLabelsAfterALanguageSwitch) {
    const TIDTransformer dictionary;
    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        SetLanguage("DE");
        const std::vector<std::string> labels = dictionary.GetGroups(type);
        std::vector<std::vector<std::string>> before;
        for (const std::string& label : labels)
            before.push_back(dictionary.GetGroupParameters(label, type));

        SetLanguage("EN");
        const std::vector<std::string> english = dictionary.GetGroups(type);
        ASSERT_EQ(english.size(), labels.size());
        for (std::size_t k = 0; k < english.size(); ++k) {
            EXPECT_NE(english[k], labels[k]);
            EXPECT_EQ(dictionary.GetGroupParameters(english[k], type), before[k]) << english[k];
            EXPECT_TRUE(dictionary.GetGroupParameters(labels[k], type).empty()) << labels[k];
        }
    }
}

// With texts 1076 to 1079 missing, four groups share the label "" and a lookup under it returns
// all four joined in the order filled.
TEST_F(TIDTransformerTest, GroupsWithoutTextsShareTheEmptyLabelInFillingOrder) {
    useTable(1075); // texts 1076 to 1079 missing
    const TIDTransformer dictionary;
    EXPECT_EQ(dictionary.GetGroups(4), (std::vector<std::string>{"de1074", "de1075", "", "", "", ""}));

    // Filled 1077, 1076, 1078, 1079: totaliser first, pressure controller last.
    const std::vector<std::string> shared = dictionary.GetGroupParameters("", 4);
    // 4 + 88 + 23 + 17 = 132 parameters; with 40 under 1074 and 5 under 1075 that is 177, the
    // total for type 4 in the test above.
    ASSERT_EQ(shared.size(), 4u + 88u + 23u + 17u);
    EXPECT_EQ(shared.front(), "Totalisator");
    EXPECT_EQ(shared[4], "FlowRange");
    // Index 92 = 4 + 88 is the first entry of the group for 1078.
    EXPECT_EQ(shared[4 + 88], "Setpoint");
    EXPECT_EQ(shared.back(), "Press_Tag");
    EXPECT_EQ(dictionary.GetGroupParameters("de1074", 4).size(), 40u);
}

// For device type 0 the lookup shows one message box with caption text 104, body text 140 and an
// OK button; the fake screen services record every box shown while they exist.
TEST_F(TIDTransformerTest, NoDeviceShowsOneBoxOtherTypesWithoutGroupsStaySilent) {
    const TIDTransformer dictionary;
    FakeScreenServices screen;

    EXPECT_TRUE(dictionary.GetGroupParameters("de1074", 0).empty());
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].caption, "de104");
    EXPECT_EQ(screen.boxes()[0].text, "de140");
    EXPECT_EQ(screen.boxes()[0].buttons, MsgButtons::Ok);

    // Other types without groups return nothing and show no box, with a real or an empty label;
    // the count of boxes stays at one.
    for (int type : {1, 2, 7, -1}) {
        EXPECT_TRUE(dictionary.GetGroupParameters("de1074", type).empty()) << type;
        EXPECT_TRUE(dictionary.GetGroupParameters("", type).empty()) << type;
    }
    EXPECT_EQ(screen.boxes().size(), 1u);
}

// IDTransformer() throws std::logic_error before CreateIDTransformer and after
// DestroyIDTransformer; a second create returns the same instance rather than replacing it.
TEST_F(TIDTransformerTest, TheProgramDictionaryExistsBetweenCreateAndDestroy) {
    EXPECT_THROW(IDTransformer(), std::logic_error);
    TIDTransformer& built = CreateIDTransformer();
    EXPECT_EQ(&IDTransformer(), &built);
    EXPECT_EQ(&CreateIDTransformer(), &built) << "a second create keeps the one there";
    EXPECT_EQ(IDTransformer().GetOrderID("Setpoint"), 25);
    EXPECT_EQ(IDTransformer().GetLabel("FlowIst"), "de605");
    DestroyIDTransformer();
    EXPECT_THROW(IDTransformer(), std::logic_error);
}

// The shipped text table, read beside the test executable.
TEST(TIDTransformerTexts, TheTextTableHoldsEveryTextInGermanAndEnglish) {
    // Every text number the dictionary reads in the fixture tests: the box caption and body, the
    // signal labels and the six group labels.
    const std::vector<int> numbers = {104, 140,  604,  605,  606,  607,  608, 609,
                                      837, 1074, 1075, 1076, 1077, 1078, 1079};
    // This test has no fixture, so it resets the language manager itself before and after, leaving
    // no selected language behind.
    SLanguageManager::DeleteInstance();
    for (const char* language : {"DE", "EN"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        // Confirms the switch took effect before the texts are read.
        ASSERT_EQ(SLanguageManager::GetLanguage(), language);
        for (int number : numbers) {
            const std::string text = GetText(number);
            EXPECT_FALSE(text.empty()) << number;
            // A text containing "String not found" counts as missing as well as an empty one.
            EXPECT_EQ(text.find("String not found"), std::string::npos) << number;
        }

        // Groups and signals are found by their labels, so no two may read alike.
        const TIDTransformer dictionary;
        std::set<std::string> groups;
        for (int type : {3, 4})
            for (const std::string& label : dictionary.GetGroups(type))
                groups.insert(label);
        // Type 4's six labels include type 3's five, so six distinct entries means all six texts
        // read differently.
        EXPECT_EQ(groups.size(), 6u);
        // A round trip from each name through its label and back must return the name, so no two
        // signal labels may read alike.
        for (const std::string& name : dictionary.GetParameterNames())
            EXPECT_EQ(dictionary.GetNameByLabel(dictionary.GetLabel(name)), name);
    }
    SLanguageManager::DeleteInstance();
}

} // namespace devices_TIDTransformer_test
