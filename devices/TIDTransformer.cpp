/*
 * Fills the parameter dictionary from constant tables kept in an anonymous namespace and answers
 * lookups against its own copies. The constructor fetches the labels first, then copies units,
 * ranges, custom ranges and order IDs into std::map members and flattens the two group tables into
 * vectors of (text number, name); after that only labels_ changes. The unit, range and order-ID
 * lookups are map finds that fall back to a value-initialised answer, while label lookups take a
 * shared lock against UpdateLabels, which swaps in a freshly built map under an exclusive one.
 * Group queries turn text numbers into labels through GetText at call time. One instance lives in
 * a file-local pointer that CreateIDTransformer, DestroyIDTransformer and IDTransformer manage.
 */
#include "devices/TIDTransformer.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Text numbers for the message box that GetGroupParameters shows when asked for device type 0: the
// caption, then the message.
constexpr int kNoDeviceCaptionText = 104;
constexpr int kNoDeviceText = 140;
// Key of the placeholder row; it is stored among the labelled names, and GetSignalNameCount
// subtracts one to leave it out.
constexpr const char* kPlaceholderSignal = "Neues Signal";

// A label is either a numbered text, fetched in the current language, or a fixed text (number 0).
struct LabelSpec {
    // The key the label is stored under in labels_.
    const char* name;
    // Number passed to GetText; 0 selects fixed instead, so a row with 0 must carry a non-null
    // fixed text, since std::string cannot be built from a null pointer.
    int text;
    const char* fixed;
};

// Eleven rows; UpdateLabels turns them into labels_, a std::map, so listings come out sorted by
// key bytes rather than in this order, e.g. "AnalogInput" first and "Press_Setpoint" before
// "Pressure" because '_' sorts before 'u'.
const LabelSpec kLabels[] = {
    {kPlaceholderSignal, 604, nullptr},
    {"FlowIst", 605, nullptr},
    {"FlowSoll", 608, nullptr},
    {"Temperatur", 606, nullptr},
    {"VentilAuslastung", 607, nullptr},
    {"Press_Setpoint", 837, nullptr},
    {"Pressure", 609, nullptr},
    {"AnalogInput", 1602, nullptr},
    {"Totalisator", 0, "Totalisator"},
    {"SensorTicks", 0, "SensorTicks"},
    {"SensorTicksFiltered", 0, "SensorTicksFiltered"},
};

// One row of the order-ID table: a key name as spelled and the enumerator it maps to; the
// constructor copies each row into orderIds_.
struct OrderIdSpec {
    const char* name;
    enumOrderID id;
};

// The key names as register files, the device database and the logger's signal set-ups spell them.
// Three parameters have two names each.
const OrderIdSpec kOrderIds[] = {
    {"SensorTestMode", SensorTestMode},
    {"ModbusAddress", ModbusAddress},
    {"SerialNumber", SerialNumber},
    {"SoftwareVersion", SoftwareVersion},
    {"HardwareVersion", HardwareVersion},
    {"FlowIst", FlowIst},
    {"FlowEinheit", FlowEinheit},
    {"Temperatur", Temperatur},
    {"TempUnit", TempUnit},
    {"FlowSoll", FlowSoll},
    {"Setpoint", Setpoint},
    {"Totalisator", Totalisator},
    {"Skalierungsfaktor Totalisatorsumme", SkalierungsfaktorTotalisatorsumme},
    {"Totalisatoreinheit", Totalisatoreinheit},
    {"FlowRange", FlowRange},
    {"Einheit Ticks/SCCM", EinheitTicksSCCM},
    {"TypeCode1", TypeCode1},
    {"TypeCode2", TypeCode2},
    {"R\u00FCckw\u00E4rtsfluss Detektion", RueckwaertsflussDetektion},
    {"DetectorMode", DetectorMode},
    {"Gas/Medium Short", GasMediumShort},
    {"GasName", GasName},
    {"Alarm", Alarm},
    {"HardwareError", HardwareError},
    {"HardwareErrorReset", HardwareErrorReset},
    {"ControlMode", ControlMode},
    {"ModbusHiLoSwap", ModbusHiLoSwap},
    {"TagName", TagName},
    {"AlarmDelay", AlarmDelay},
    {"ProfibusAddress", ProfibusAddress},
    {"FunctionsSelected", FunctionsSelected},
    {"FunctionsAvailable", FunctionsAvailable},
    {"AnalogSignalIn", AnalogSignalIn},
    {"AnalogSignalOut", AnalogSignalOut},
    {"PowerUpSetpoint", PowerUpSetpoint},
    {"PowerUp", PowerUp},
    {"LutAccess", LutAccess},
    {"LookupIdent", LookupIdent},
    {"LookupInfo", LookupInfo},
    {"LookupTicks", LookupTicks},
    {"FlowTicks_0x4000", FlowTicks_0x4000},
    {"FlowTicks_0xC000", FlowTicks_0xC000},
    {"LutCount", LutCount},
    {"SensorId", SensorId},
    {"RefPressure", RefPressure},
    {"RefTemp", RefTemp},
    {"Density", Density},
    {"kn_sccm", kn_sccm},
    {"kn_Unit", kn_Unit},
    {"kn_Scale", kn_Scale},
    {"Offset_k0", Offset_k0},
    {"Offset_k1", Offset_k1},
    {"OffsetComp_k0", OffsetComp_k0},
    {"OffsetComp_k1", OffsetComp_k1},
    {"Gain", Gain},
    {"HeatPower", HeatPower},
    {"Messdynamik Limitierung", MessdynamikLimitierung},
    {"Cutoff", Cutoff},
    {"TempCalib", TempCalib},
    {"TempOperate", TempOperate},
    {"PressureIn", PressureIn},
    {"PressureOut", PressureOut},
    {"PidAccess", PidAccess},
    {"Kd", Kd},
    {"Kp", Kp},
    {"Ki", Ki},
    {"N", N},
    {"Temp_k0", Temp_k0},
    {"Temp_k1", Temp_k1},
    {"Password", Password},
    {"LutSelect", LutSelect},
    {"PidSelect", PidSelect},
    {"ControlS", ControlS},
    {"AnalogInput", AnalogInput},
    {"PwmSignal", PwmSignal},
    {"VentilAuslastung", VentilAuslastung},
    {"Softreset", Softreset},
    {"PressUnit", PressUnit},
    {"FlowValues", FlowValues},
    {"VoltageOutActive", VoltageOutActive},
    {"VoltageInActive", VoltageInActive},
    {"SetAnalogOut", SetAnalogOut},
    {"CurrentInUserMin", CurrentInUserMin},
    {"CurrentInUserMax", CurrentInUserMax},
    {"VoltageInUserMin", VoltageInUserMin},
    {"VoltageInUserMax", VoltageInUserMax},
    {"CurrentOutUserMin", CurrentOutUserMin},
    {"CurrentOutUserMax", CurrentOutUserMax},
    {"VoltageOutUserMin", VoltageOutUserMin},
    {"VoltageOutUserMax", VoltageOutUserMax},
    {"Baudrate", Baudrate},
    {"kFFTT", kFFTT},
    {"kFFT", kFFT},
    {"kFTT", kFTT},
    {"kFT", kFT},
    {"FilterType", FilterType},
    {"FilterFactor", FilterFactor},
    {"TickFilter", TickFilter},
    {"MeasureFilter", MeasureFilter},
    {"FilterSamplesFirst", FilterSamplesFirst},
    {"FilterBand", FilterBand},
    {"FilterSamplesNext", FilterSamplesNext},
    {"FilterChange", FilterChange},
    {"TotalisatorN", TotalisatorN},
    {"ResolutionFlow", ResolutionFlow},
    {"SensorReg8Default", SensorReg8Default},
    {"SensorReg9Default", SensorReg9Default},
    {"SensorReg1", SensorReg1},
    {"SensorReg2", SensorReg2},
    {"SensorReg3", SensorReg3},
    {"SensorReg4", SensorReg4},
    {"SensorReg5", SensorReg5},
    {"SensorReg6", SensorReg6},
    {"SensorReg7", SensorReg7},
    {"SensorReg8", SensorReg8},
    {"SensorReg9", SensorReg9},
    {"SensorReg10", SensorReg10},
    {"SensorReg11", SensorReg11},
    {"SensorReg12", SensorReg12},
    {"SensorReg13", SensorReg13},
    {"SensorReg14", SensorReg14},
    {"SensorReg15", SensorReg15},
    {"SensorReg16", SensorReg16},
    {"SensorReg17", SensorReg17},
    {"SensorReg18", SensorReg18},
    {"SensorReg19", SensorReg19},
    {"SensorReg20", SensorReg20},
    {"SensorReg0", SensorReg0},
    {"Pwm1", Pwm1},
    {"Pwm2", Pwm2},
    {"PwmFull", PwmFull},
    {"PwmLin", PwmLin},
    {"ValvePulse", ValvePulse},
    {"AdcAnalogIn", AdcAnalogIn},
    {"AdcCurrent_k0", AdcCurrent_k0},
    {"AdcCurrent_k1", AdcCurrent_k1},
    {"AdcVoltage_k0", AdcVoltage_k0},
    {"AdcVoltage_k1", AdcVoltage_k1},
    {"DacCurrent_k0", DacCurrent_k0},
    {"DacCurrent_k1", DacCurrent_k1},
    {"DacVoltage_k0", DacVoltage_k0},
    {"DacVoltage_k1", DacVoltage_k1},
    {"FilterPPart", FilterPPart},
    {"SensorSN", SensorSN},
    {"SensorTicks", SensorTicks},
    {"SensorTicksFiltered", SensorTicksFiltered},
    {"TempTicks", TempTicks},
    {"FlowWithoutFilter", FlowWithoutFilter},
    {"Out", Out},
    {"OutOld", OutOld},
    {"Scale_k0_Kd", Scale_k0_Kd},
    {"Scale_k0_Ki", Scale_k0_Ki},
    {"Scale_k0_Kp", Scale_k0_Kp},
    {"Scale_k0_N", Scale_k0_N},
    {"Scale_k1_Kd", Scale_k1_Kd},
    {"Scale_k1_Ki", Scale_k1_Ki},
    {"Scale_k1_Kp", Scale_k1_Kp},
    {"Scale_k1_N", Scale_k1_N},
    {"Scaled_Kd", Scaled_Kd},
    {"Scaled_Ki", Scaled_Ki},
    {"Scaled_Kp", Scaled_Kp},
    {"Scaled_N", Scaled_N},
    {"Pressure", Pressure},
    {"Press_Scale_max", Press_Scale_max},
    {"Press_Scale_min", Press_Scale_min},
    {"Press_Setpoint", Press_Setpoint},
    {"Press_PressUnit", Press_PressUnit},
    {"Press_FlowLimit", Press_FlowLimit},
    {"Press_Mode", Press_Mode},
    {"Press_WorkMode", Press_WorkMode},
    {"Press_PIDSelect", Press_PIDSelect},
    {"Press_k0", Press_k0},
    {"Press_k1", Press_k1},
    {"Press_PIDAccess", Press_PIDAccess},
    {"Press_Kp", Press_Kp},
    {"Press_Ki", Press_Ki},
    {"Press_Kd", Press_Kd},
    {"Press_N", Press_N},
    {"Press_Tag", Press_Tag},
    {"EepromUpdate", EepromUpdate},
    {"SetDac", SetDac},
    {"EepromMode", EepromMode},
    {"PasswordLevel2", PasswordLevel2},
    {"AnalogInvert", AnalogInvert},
    {"EepromSize", EepromSize},
    {"FlowRange_Aktiv", FlowRange_Aktiv},
    {"FlowUnit_Aktiv", FlowUnit_Aktiv},
    {"Gas_Aktiv", Gas_Aktiv},
    {"TotalisatorMode", TotalisatorMode},
    {"ReverseFlowDetection", ReverseFlowDetection},
    {"knsccm_Aktiv", knsccm_Aktiv},
    {"AnalogIn", AnalogIn},
    {"FilterThreshold", FilterThreshold},
    {"FilterMode", FilterMode},
    {"PasswordCalibOem", PasswordCalibOem},
    {"Offset_k1_Aktiv", Offset_k1_Aktiv},
    {"Offset_k0_Aktiv", Offset_k0_Aktiv},
    {"kFFTT_Aktiv", kFFTT_Aktiv},
    {"kFFT_Aktiv", kFFT_Aktiv},
    {"kFTT_Aktiv", kFTT_Aktiv},
    {"kFT_Aktiv", kFT_Aktiv},
    {"Temp_k0_Aktiv", Temp_k0_Aktiv},
    {"Temp_k1_Aktiv", Temp_k1_Aktiv},
    {"ThetaCalib", ThetaCalib},
    {"TempIntervall", TempIntervall},
    {"TempResolution", TempResolution},
    {"FlowFlash", FlowFlash},
};

// Groups in the order they are filled; within a group, the names in the order the pages show them.
struct GroupSpec {
    // Text number of the group's label, turned into a label with GetText only when groups are
    // queried.
    int text;
    // Each name becomes one GroupEntry tagged with this group's text number.
    std::vector<const char*> names;
};

// Six groups, filled in the order 1075, 1077, 1076, 1078, 1079, 1074; GetGroups lists the labels
// by ascending number instead, so the two orders differ.
const GroupSpec kGroupsGen4to6[] = {
    {1075,
     {
         "FlowIst",
         "Temperatur",
         "Einheit Ticks/SCCM",
         "R\u00FCckw\u00E4rtsfluss Detektion",
         "Messdynamik Limitierung",
     }},
    {1077,
     {
         "Totalisator",
         "TotalisatorN",
         "Skalierungsfaktor Totalisatorsumme",
         "Totalisatoreinheit",
     }},
    {1076,
     {
         "FlowRange",
         "FlowEinheit",
         "Gas/Medium Short",
         "GasName",
         "Temp_k0",
         "Temp_k1",
         "TempCalib",
         "kn_sccm",
         "kn_Unit",
         "kn_Scale",
         "Offset_k0",
         "Offset_k1",
         "OffsetComp_k0",
         "OffsetComp_k1",
         "Gain",
         "ResolutionFlow",
         "FilterBand",
         "FilterSamplesNext",
         "FilterChange",
         "FilterPPart",
         "TickFilter",
         "FilterFactor",
         "FilterType",
         "SensorReg0",
         "SensorReg1",
         "SensorReg2",
         "SensorReg3",
         "SensorReg4",
         "SensorReg5",
         "SensorReg6",
         "SensorReg7",
         "SensorReg8",
         "SensorReg9",
         "SensorReg10",
         "SensorReg11",
         "SensorReg12",
         "SensorReg13",
         "SensorReg14",
         "SensorReg15",
         "SensorReg16",
         "SensorReg17",
         "SensorReg18",
         "SensorReg19",
         "SensorReg20",
         "SensorSN",
         "SensorId",
         "Density",
         "SensorReg8Default",
         "SensorReg9Default",
         "SensorTestMode",
         "HeatPower",
         "LookupIdent",
         "LookupInfo",
         "PressureIn",
         "PressureOut",
         "TempOperate",
         "Cutoff",
         "RefPressure",
         "RefTemp",
         "TempUnit",
         "PressUnit",
         "TagName",
         "FlowTicks_0x4000",
         "FlowTicks_0xC000",
         "LookupTicks",
         "PwmFull",
         "PwmLin",
         "Pwm1",
         "Pwm2",
         "ValvePulse",
         "LutSelect",
         "LutAccess",
         "PidAccess",
         "AdcAnalogIn",
         "AdcCurrent_k0",
         "AdcCurrent_k1",
         "AdcVoltage_k0",
         "AdcVoltage_k1",
         "DacVoltage_k0",
         "DacVoltage_k1",
         "DacCurrent_k0",
         "DacCurrent_k1",
         "SensorTicks",
         "SensorTicksFiltered",
         "TempTicks",
         "FlowWithoutFilter",
         "MeasureFilter",
         "FilterSamplesFirst",
     }},
    {1078,
     {
         "Setpoint",    "AnalogInput", "PwmSignal",   "ControlMode", "Kp",          "Ki",
         "Kd",          "N",           "PidSelect",   "Out",         "OutOld",      "Scale_k0_Kd",
         "Scale_k1_Kd", "Scale_k0_Kp", "Scale_k1_Kp", "Scale_k0_Ki", "Scale_k1_Ki", "Scale_k0_N",
         "Scale_k1_N",  "Scaled_Kp",   "Scaled_Ki",   "Scaled_Kd",   "Scaled_N",
     }},
    {1079,
     {
         "Pressure",
         "Press_Scale_min",
         "Press_Scale_max",
         "Press_Setpoint",
         "Press_PressUnit",
         "Press_FlowLimit",
         "Press_Mode",
         "Press_WorkMode",
         "Press_PIDSelect",
         "Press_k0",
         "Press_k1",
         "Press_PIDAccess",
         "Press_Kp",
         "Press_Ki",
         "Press_Kd",
         "Press_N",
         "Press_Tag",
     }},
    {1074,
     {
         "LutCount",
         "Alarm",
         "HardwareError",
         "AlarmDelay",
         "ModbusAddress",
         "SerialNumber",
         "HardwareVersion",
         "SoftwareVersion",
         "EepromUpdate",
         "TypeCode1",
         "TypeCode2",
         "SetAnalogOut",
         "SetDac",
         "Password",
         "Softreset",
         "HardwareErrorReset",
         "EepromMode",
         "FunctionsSelected",
         "AnalogSignalOut",
         "AnalogSignalIn",
         "VoltageInActive",
         "VoltageOutActive",
         "CurrentInUserMin",
         "CurrentInUserMax",
         "VoltageInUserMin",
         "VoltageInUserMax",
         "CurrentOutUserMin",
         "CurrentOutUserMax",
         "VoltageOutUserMin",
         "VoltageOutUserMax",
         "PasswordLevel2",
         "FunctionsAvailable",
         "PowerUp",
         "PowerUpSetpoint",
         "DetectorMode",
         "ModbusHiLoSwap",
         "AnalogInvert",
         "EepromSize",
         "Baudrate",
         "ProfibusAddress",
     }},
};

// Five groups with no 1079 group, which is why GetGroups stops at 1078 for device type 3; several
// lists are shorter than their generation 4 to 6 counterparts, e.g. the 1077 group lacks
// "TotalisatorN".
const GroupSpec kGroupsGen3[] = {
    {1075,
     {
         "FlowIst",
         "Temperatur",
         "Einheit Ticks/SCCM",
         "R\u00FCckw\u00E4rtsfluss Detektion",
         "Messdynamik Limitierung",
     }},
    {1077,
     {
         "Totalisator",
         "Skalierungsfaktor Totalisatorsumme",
         "Totalisatoreinheit",
     }},
    {1076,
     {
         "FlowRange",     "FlowEinheit",   "Gas/Medium Short", "Temp_k0",       "Temp_k1",
         "TempCalib",     "kn_sccm",       "Offset_k0",        "Offset_k1",     "Gain",
         "LookupIdent",   "LookupInfo",    "PressureIn",       "PressureOut",   "TempOperate",
         "Cutoff",        "TempUnit",      "PressUnit",        "FlowValues",    "ValvePulse",
         "LutSelect",     "AdcAnalogIn",   "AdcCurrent_k0",    "AdcCurrent_k1", "AdcVoltage_k0",
         "AdcVoltage_k1", "DacCurrent_k0", "DacCurrent_k1",    "kFFTT",         "kFFT",
         "kFTT",          "kFT",
     }},
    {1078,
     {
         "Setpoint",
         "AnalogInput",
         "PwmSignal",
         "ControlMode",
         "Kp",
         "Ki",
         "Kd",
         "N",
         "ControlS",
         "PidSelect",
     }},
    {1074,
     {
         "LutCount",        "Alarm",
         "HardwareError",   "AlarmDelay",
         "ModbusAddress",   "SerialNumber",
         "HardwareVersion", "SoftwareVersion",
         "EepromUpdate",    "TypeCode1",
         "TypeCode2",       "SetAnalogOut",
         "SetDac",          "Password",
         "Softreset",       "HardwareErrorReset",
         "EepromMode",      "FunctionsSelected",
         "AnalogSignalOut", "AnalogSignalIn",
         "PasswordLevel2",  "FunctionsAvailable",
         "PowerUp",         "PowerUpSetpoint",
         "DetectorMode",
     }},
};

// The single dictionary behind CreateIDTransformer, DestroyIDTransformer and IDTransformer; null
// before the first creation and after a destruction. As a namespace-scope object it is also
// destroyed at program exit if DestroyIDTransformer was never called.
std::unique_ptr<TIDTransformer> theDictionary;

} // namespace

// Labels are fetched first through UpdateLabels, then the fixed tables are filled; these tables
// are assigned here and never written again, which is why their lookups take no lock.
TIDTransformer::TIDTransformer() {
    UpdateLabels();

    // Rows whose first value is 1 name a parameter (FlowEinheit, Press_PressUnit,
    // Totalisatoreinheit) as their third value; rows with 0 carry "None" there, and both
    // SensorTicks rows have an empty second text.
    units_ = {
        {"FlowIst", {1, "Fluss Einheit", "FlowEinheit"}},
        {"FlowSoll", {1, "Fluss Einheit", "FlowEinheit"}},
        {"Temperatur", {0, "\u00B0C", "None"}},
        {"VentilAuslastung", {0, "%", "None"}},
        {"SensorTicks", {0, "", "None"}},
        {"SensorTicksFiltered", {0, "", "None"}},
        {"Pressure", {1, "Druck Einheit", "Press_PressUnit"}},
        {"Press_Setpoint", {1, "Druck Einheit", "Press_PressUnit"}},
        {"AnalogInput", {0, "V", "None"}},
        {"Totalisator", {1, "Totalisatoreinheit", "Totalisatoreinheit"}},
    };

    // "Press_Setpoint" has no range of its own: the charts take it from its custom range.
    ranges_ = {
        {"FlowIst", {1, 0.0, 0.0}},         {"FlowSoll", {1, 0.0, 0.0}},
        {"Temperatur", {0, 0.0, 60.0}},     {"VentilAuslastung", {0, 0.0, 100.0}},
        {"SensorTicks", {0, 0.0, 32000.0}}, {"SensorTicksFiltered", {0, 0.0, 32000.0}},
        {"Pressure", {1, 0.0, 0.0}},        {"AnalogInput", {0, 0.0, 10.0}},
        {"Totalisator", {2, 0.0, 10.0}},
    };

    // The pairs hold parameter names or "None"; FlowIst and FlowSoll pair "None" with FlowRange.
    // SensorTicks and SensorTicksFiltered have a range but no row here, so GetCustomMinMax gives
    // them the neutral answer.
    customRanges_ = {
        {"FlowIst", {"None", "FlowRange"}},
        {"FlowSoll", {"None", "FlowRange"}},
        {"Temperatur", {"None", "None"}},
        {"VentilAuslastung", {"None", "None"}},
        {"Pressure", {"Press_Scale_min", "Press_Scale_max"}},
        {"Press_Setpoint", {"Press_Scale_min", "Press_Scale_max"}},
        {"AnalogInput", {"None", "None"}},
        {"Totalisator", {"None", "None"}},
    };

    // std::map::emplace leaves an existing key alone, so a name listed twice would keep its first
    // row; the map also reorders the names by bytes, the order GetOrderIDNames later returns.
    for (const OrderIdSpec& spec : kOrderIds)
        orderIds_.emplace(spec.name, spec.id);

    // Flattens each group into entries tagged with its text number, keeping group order and then
    // name order, e.g. for generations 4 to 6 the first entry is (1075, "FlowIst") and the last
    // (1074, "ProfibusAddress").
    for (const GroupSpec& group : kGroupsGen4to6)
        for (const char* name : group.names)
            groupsGen4to6_.push_back({group.text, name});
    for (const GroupSpec& group : kGroupsGen3)
        for (const char* name : group.names)
            groupsGen3_.push_back({group.text, name});
}

// Builds the new map without the lock, so GetText never runs while labelMutex_ is held; the
// exclusive lock covers only the move, so readers see either the whole old set or the whole new
// one.
void TIDTransformer::UpdateLabels() {
    std::map<std::string, std::string> labels;
    for (const LabelSpec& spec : kLabels)
        labels[spec.name] = spec.text != 0 ? GetText(spec.text) : std::string(spec.fixed);
    std::unique_lock lock(labelMutex_);
    labels_ = std::move(labels);
}

// A single find, unlocked because orderIds_ is only written in the constructor; the fallback is
// the value-initialised enumerator.
enumOrderID TIDTransformer::GetOrderID(const std::string& name) const {
    auto it = orderIds_.find(name);
    return it != orderIds_.end() ? it->second : enumOrderID{0};
}

// Reserves the exact count, then walks the map, so names come out sorted by bytes, e.g.
// "AdcAnalogIn" before "Alarm" since 'd' sorts before 'l'.
std::vector<std::string> TIDTransformer::GetOrderIDNames() const {
    std::vector<std::string> names;
    names.reserve(orderIds_.size());
    for (const auto& [name, id] : orderIds_)
        names.push_back(name);
    return names;
}

// Value-initialised TUnit for a key without a row, e.g. "Press_Scale_min".
TUnit TIDTransformer::GetUnit(const std::string& name) const {
    auto it = units_.find(name);
    return it != units_.end() ? it->second : TUnit{};
}

// A key without a row, such as "Press_Setpoint" or "TempUnit", gets a value-initialised TMinMax{}.
TMinMax TIDTransformer::GetMinMax(const std::string& name) const {
    auto it = ranges_.find(name);
    return it != ranges_.end() ? it->second : TMinMax{};
}

// Value-initialised TCustomMinMax for keys without a row, "SensorTicks" among them.
TCustomMinMax TIDTransformer::GetCustomMinMax(const std::string& name) const {
    auto it = customRanges_.find(name);
    return it != customRanges_.end() ? it->second : TCustomMinMax{};
}

// Shared lock: many readers at once, none while UpdateLabels swaps the map; the label is returned
// by value, so it stays valid after the lock is released.
std::string TIDTransformer::GetLabel(const std::string& name) const {
    std::shared_lock lock(labelMutex_);
    auto it = labels_.find(name);
    return it != labels_.end() ? it->second : std::string();
}

// Linear scan in key byte order under the shared lock; when several names share a label, the one
// earliest by bytes wins, e.g. if two texts both come back empty, "" yields the smaller of their
// keys.
std::string TIDTransformer::GetNameByLabel(const std::string& label) const {
    std::shared_lock lock(labelMutex_);
    for (const auto& [name, text] : labels_)
        if (text == label)
            return name;
    return "0";
}

// Names in key byte order, so the placeholder sits between "FlowSoll" and "Press_Setpoint", not
// first as in kLabels.
std::vector<std::string> TIDTransformer::GetParameterNames() const {
    std::shared_lock lock(labelMutex_);
    std::vector<std::string> names;
    names.reserve(labels_.size());
    for (const auto& [name, text] : labels_)
        names.push_back(name);
    return names;
}

// Relies on the placeholder always being in labels_: UpdateLabels writes all 11 rows of kLabels,
// so this gives 10.
int TIDTransformer::GetSignalNameCount() const {
    std::shared_lock lock(labelMutex_);
    return static_cast<int>(labels_.size()) - 1;
}

// Example: type 3 gives texts 1074 to 1078, five labels; type 5 gives 1074 to 1079, six; type 2 or
// 7 an empty list. Labels come in ascending text number, not in the order the group tables are
// filled.
std::vector<std::string> TIDTransformer::GetGroups(int deviceType) const {
    int last = 0;
    if (deviceType == 3)
        last = 1078;
    else if (deviceType >= 4 && deviceType <= 6)
        last = 1079;
    else
        return {};
    std::vector<std::string> labels;
    for (int text = 1074; text <= last; ++text)
        labels.push_back(GetText(text));
    return labels;
}

std::vector<std::string> TIDTransformer::GetGroupParameters(const std::string& groupLabel,
                                                            int deviceType) const {
    // Picks the flattened table by device type; type 0 alone gets a message box, and every other
    // type outside 3 to 6 returns empty without one.
    const std::vector<GroupEntry>* table = nullptr;
    if (deviceType == 3) {
        table = &groupsGen3_;
    } else if (deviceType >= 4 && deviceType <= 6) {
        table = &groupsGen4to6_;
    } else {
        if (deviceType == 0)
            Screen().messageBox(GetText(kNoDeviceText), GetText(kNoDeviceCaptionText), MsgButtons::Ok,
                                MsgIcon::None);
        return {};
    }

    // Groups whose texts are missing all read as the empty label and so answer together.
    std::map<int, bool> matches; // group text -> its current label is groupLabel
    // Caches one comparison per group text, so GetText runs once per group rather than once per
    // entry.
    for (const GroupEntry& entry : *table)
        if (!matches.contains(entry.groupText))
            matches[entry.groupText] = GetText(entry.groupText) == groupLabel;

    std::vector<std::string> names;
    // Second pass keeps table order: the entries of every matching group, in the order the groups
    // were filled.
    for (const GroupEntry& entry : *table)
        if (matches[entry.groupText])
            names.push_back(entry.name);
    return names;
}

// Builds only when no dictionary exists; after DestroyIDTransformer it builds a new one, with
// labels in whatever language is current then.
TIDTransformer& CreateIDTransformer() {
    if (!theDictionary)
        theDictionary = std::make_unique<TIDTransformer>();
    return *theDictionary;
}

// Later IDTransformer calls throw until CreateIDTransformer runs again, and references handed out
// earlier become invalid.
void DestroyIDTransformer() {
    theDictionary.reset();
}

// Never creates: unlike CreateIDTransformer it only hands out a dictionary that already exists.
TIDTransformer& IDTransformer() {
    if (!theDictionary)
        throw std::logic_error("the parameter dictionary is used before it was built");
    return *theDictionary;
}
