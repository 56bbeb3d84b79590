#include "Justierung/LUT.h"

#include "Justierung/ILutProgress.h"
#include "Justierung/JustierungWait.h"
#include "Justierung/LUTid.h"
#include "devices/CDeviceNew.h"
#include "devices/TLutWalk.h"
#include "drivers/CDeviceTrelvan2.h"
#include "foundation/CExceptions.h"
#include "foundation/DateTimes.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"
#include "shell/LineLost.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// The records: 0 the tick axis (55), 1 table 57/235, 2 table 236, 3 table 229, 4 table 230, 5 table
// 56/231, 6 table 232, 7 table 233, 8 table 234.
constexpr int kTicksRecord = 0;
constexpr int kC000Record = 1;
constexpr int k4000Record = 5;
// The second series' eight tables 229 to 236, in ascending order of their temperature point.
constexpr std::array kSecondSeriesRecords{3, 4, 5, 6, 7, 8, 1, 2};

// Error records name the class and the source with its folder.
const char* const kClassName = "LUT";
const char* const kSource = "Justierung/LUT";
const char* const kGetLutFailed = "LUT::getLUT failed.";

// Text 503: the table could not be written.
constexpr int kWriteFailedText = 503;
constexpr int kUnknownErrorText = 481;
// "%s", "%d": the instrument's serial number and the slot that may now hold an incomplete table.
constexpr int kIncompleteTableText = 1699;
// "%s", "%d", "%s": the serial number, the slot left as it was, and why nothing was sent.
constexpr int kNothingWrittenText = 1756;
// A table with a value that does not fit its register.
constexpr int kUnsendableText = 498;
// A parameter the instrument did not confirm, followed by its number.
constexpr int kNotConfirmedText = 1340;

// The instrument needs this long to store a table before the next table or the parameters come.
constexpr unsigned kAfterTableMs = 1000;
constexpr unsigned kAfterGeneration3TableMs = 3000;

// Generation 3 keeps kn_sccm as the fraction of full scale times 32512.
constexpr long double kFullScale = 32512.0L;

// End marks of the first series' tables, points 254 and 255.
constexpr float kEndMark = 32512.0f;
constexpr float kTicksLastMark = 32767.0f;

struct TKeyId {
    const char* key;
    int id;
};

// Read from generations 3 to 6, in this order; generation 3 stops before "TotalScale".
constexpr TKeyId kReadKeys[] = {
    {"OffsetKomp_k0", 68}, {"OffsetKomp_k1", 69}, {"kn_Unit", 64},       {"kn_Scale", 65},
    {"GasName", 35},       {"LookupIdent", 53},   {"LookupInfo", 54},    {"SensorId", 59},
    {"Offset_k0", 66},     {"Offset_k1", 67},     {"FlowRange", 29},     {"Gas", 34},
    {"FlowUnit", 21},      {"TempCalib", 74},     {"TempOperate", 75},   {"Temp_k0", 83},
    {"Temp_k1", 84},       {"PressureIn", 76},    {"CalibPressure", 76}, {"PressureOut", 77},
    {"RefPressure", 60},   {"RefTemp", 61},       {"Density", 62},       {"Gain", 70},
    {"HeatPower", 71},     {"Dynamic", 72},       {"CutOff", 73},        {"TotalScale", 27},
    {"TotalUnit", 28},     {"PIDSelect", 88},     {"PIDAccess", 78},
};
constexpr std::size_t kGeneration3ReadKeys = 27;

// The keys a table sends to a first-series instrument. Compared exactly: the "PIDSelect" and
// "PIDAccess" that reading stores are not among them.
constexpr TKeyId kSendKeys[] = {
    {"LookupIdent", 53}, {"LookupInfo", 54},  {"SensorId", 59},  {"kn_sccm", 63},       {"kn_Unit", 64},
    {"kn_Scale", 65},    {"Offset_k0", 66},   {"Offset_k1", 67}, {"OffsetKomp_k0", 68}, {"OffsetKomp_k1", 69},
    {"FlowRange", 29},   {"GasName", 35},     {"Gas", 34},       {"FlowUnit", 21},      {"TempCalib", 74},
    {"TempOperate", 75}, {"Temp_k0", 83},     {"Temp_k1", 84},   {"CalibPressure", 76}, {"PressureIn", 76},
    {"PressureOut", 77}, {"RefPressure", 60}, {"RefTemp", 61},   {"Density", 62},       {"Gain", 70},
    {"HeatPower", 71},   {"Dynamic", 72},     {"CutOff", 73},    {"TotalScale", 27},    {"TotalUnit", 28},
    {"PidSelect", 88},   {"PidAccess", 78},
};

int sendIdOf(const std::string& key) {
    for (const TKeyId& entry : kSendKeys)
        if (key == entry.key)
            return entry.id;
    return 0;
}

constexpr const char* kCommonKeys[] = {
    "kn_Unit",    "kn_Scale",      "GasName",     "LookupIdent", "LookupInfo",  "Offset_k0", "Offset_k1",
    "FlowRange",  "Gas",           "FlowUnit",    "TempCalib",   "TempOperate", "Temp_k0",   "Temp_k1",
    "PressureIn", "CalibPressure", "PressureOut", "Gain",        "HeatPower",   "Dynamic",   "CutOff",
};
constexpr const char* kGeneration3Keys[] = {"Range", "kFFTT", "kFFT", "kFTT", "kFT"};
constexpr const char* kGeneration4To6Keys[] = {"OffsetKomp_k0", "OffsetKomp_k1", "SensorId", "RefPressure",
                                               "RefTemp",       "Density",       "kn_sccm",  "SW_Version",
                                               "TotalScale",    "TotalUnit"};

bool isFirstSeriesGeneration4To6(int type) {
    return type >= 4 && type <= 6;
}

// A product formed in extended precision and only the result rounded to single precision.
float scaled(float value, long double factor) {
    return static_cast<float>(static_cast<long double>(value) * factor);
}

// An ident is an unsigned 32-bit number; a table stamped from 2032 on reads above the signed range.
std::uint32_t identFromText(const std::string& text) {
    return static_cast<std::uint32_t>(TextToInt64(text));
}

// A double as a record cell; beyond the float range it becomes the infinity of its sign rather than
// whatever an out-of-range conversion gives.
float toCell(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax)
        return std::numeric_limits<float>::infinity();
    if (value < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float pointOf(const TCurve& curve, int point) {
    const auto it = curve.find(point);
    return it == curve.end() ? 0.0f : toCell(it->second.Value);
}

void fillRecord(TLutRecord& record, const TCurve& curve) {
    for (int i = 0; i < TLutRecord::kValueCount; ++i)
        record.values[static_cast<std::size_t>(i)] = pointOf(curve, i);
}

void step(ILutProgress* progress) {
    if (progress)
        progress->StepIt();
}

// A parameter write the instrument did not confirm is a failure like a thrown one, judged by what
// became of the write: cut by a lost line, or refused. Whatever the driver raised passes as it is.
void sendConfirmed(CDeviceNew& device, int id, const std::string& value) {
    if (!device.setValue(id, value, true))
        throw UnconfirmedWrite(&device, GetText(kNotConfirmedText) + std::to_string(id), kClassName, kSource,
                               __LINE__);
}

std::string settingOrDefault(const std::string& key, const std::string& fallback) {
    IMainWindowServices* window = MainWindow();
    return window ? window->settingsStore().readString("Just", key, fallback) : fallback;
}

// ---- lookup files

const char* const kNotFound = "not Found";

// The general form: up to 15 significant digits, the user's separator.
std::string generalText(double value) {
    return FloatToStr(value);
}

// The integer form: rounded once to the nearest integer, halves away from zero, then held within
// the instrument's full scale. What is not a number is written as 0.
std::string integerText(double value) {
    if (std::isnan(value))
        return "0";
    const double rounded = std::clamp(std::round(value), -static_cast<double>(TLutRecord::kFullScale),
                                      static_cast<double>(TLutRecord::kFullScale));
    return std::to_string(static_cast<long>(rounded));
}

// Every point of the curve, each followed by ";".
std::string listText(const TCurve& curve, std::string (*format)(double)) {
    std::string text;
    for (const auto& [point, value] : curve)
        text += format(value.Value) + ';';
    return text;
}

// Items of a list: the texts before each ";", up to the first empty one. A last text without ";" is
// no item.
template <typename Visit> void forEachItem(const std::string& text, Visit visit) {
    std::size_t start = 0;
    for (int index = 0;; ++index) {
        const std::size_t semicolon = text.find(';', start);
        if (semicolon == std::string::npos || semicolon == start)
            return;
        visit(index, text.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

// Second-series keys written after "LookupIdent", each from its parameter (added empty when absent).
constexpr const char* kSecondSeriesFileKeys[] = {
    "DataSource",   "Range",        "FlowUnit", "Gain",      "HeatPower",   "Gas",        "CalibPressure",
    "Std_Norm",     "Digits",       "Unit",     "StepInput", "ScaleFactor", "CalMaxFlow", "MaxFlowInput",
    "TheorMaxFlow", "PractMaxFlow", "ZeroCut",  "Factor",    "Divisor",     "Step",       "CalUnit"};

} // namespace

LUT::LUT() = default;

void LUT::assign(const LUT& other) {
    const int tableNumber = m_tableNumber;
    TPidRecord pidSets = m_pidSets;
    std::map<int, TCurve> secondSeriesFileCurves = std::move(m_secondSeriesFileCurves);
    *this = other;
    m_tableNumber = tableNumber;
    m_pidSets = pidSets;
    m_secondSeriesFileCurves = std::move(secondSeriesFileCurves);
}

// ---------------------------------------------------------------- parameters

std::string LUT::getParameter(const std::string& key) {
    const std::string& value = m_parameters[key];
    return value.empty() ? std::string("0") : value;
}

void LUT::setParameter(const std::string& key, const std::string& value) {
    m_parameters[key] = value;
    m_absentKeys.erase(key);
}

void LUT::setParameterFromLine(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        setParameter(std::string(), line);
    else
        setParameter(line.substr(0, equals), line.substr(equals + 1));
}

void LUT::initParameters(int deviceType) {
    m_parameters.clear();
    m_absentKeys.clear();
    if (deviceType == 3)
        for (const char* key : kGeneration3Keys)
            m_parameters[key];
    else if (isFirstSeriesGeneration4To6(deviceType))
        for (const char* key : kGeneration4To6Keys)
            m_parameters[key];
    for (const char* key : kCommonKeys)
        m_parameters[key];
}

std::string LUT::newId() {
    LUTid id;
    const std::string text = id.makeFromNow();
    m_ident = id.getId();
    m_date = id.getDate();
    m_time = id.getTime();
    return text;
}

// ---------------------------------------------------------------- curves

int LUT::recordIndexOf(int tableId) {
    switch (tableId) {
    case 55:
        return 0;
    case 57:
    case 235:
        return 1;
    case 236:
        return 2;
    case 229:
        return 3;
    case 230:
        return 4;
    case 56:
    case 231:
        return 5;
    case 232:
        return 6;
    case 233:
        return 7;
    case 234:
        return 8;
    default:
        return -1;
    }
}

TCurve LUT::getCurveByTableId(int tableId) {
    const int index = recordIndexOf(tableId);
    if (index < 0)
        return {};
    TCurve& curve = m_curves[static_cast<std::size_t>(index)];
    const TLutRecord& record = m_records[static_cast<std::size_t>(index)];
    for (int i = 0; i < TLutRecord::kCellCount; ++i)
        curve[i] = record.cell(i);
    m_pointCount = TLutRecord::kCellCount;
    return curve;
}

void LUT::setCurveByTableId(const TCurve& curve, int tableId) {
    const int index = recordIndexOf(tableId);
    if (index < 0)
        return;
    TCurve& target = m_curves[static_cast<std::size_t>(index)];
    TLutRecord& record = m_records[static_cast<std::size_t>(index)];
    for (const auto& [point, value] : curve) {
        if (point < 0)
            continue;
        target[point] = value;
        // A curve taken from getCurveByTableId carries the layout word as point 256; writing it back
        // into the cell would turn the word into the bits of a float.
        if (point < TLutRecord::kValueCount)
            record.values[static_cast<std::size_t>(point)] = static_cast<float>(value.Value);
    }
}

TCurve LUT::getFileCurve(int tableId) const {
    switch (tableId) {
    case 55:
        return m_fileCurves[0];
    case 57:
    case 235:
        return m_fileCurves[1];
    case 56:
    case 231:
        return m_fileCurves[2];
    default: {
        const auto it = m_secondSeriesFileCurves.find(tableId);
        return it == m_secondSeriesFileCurves.end() ? TCurve() : it->second;
    }
    }
}

TCurve* LUT::namedCurve(const std::string& name) {
    if (name == "FlowValues")
        return &m_flowValues;
    if (name == "LookupTicks")
        return &m_fileCurves[0];
    if (name == "FlowTicks_0xC000")
        return &m_fileCurves[1];
    if (name == "FlowTicks_0x4000")
        return &m_fileCurves[2];
    return nullptr;
}

TCurve LUT::getNamedCurve(const std::string& name) {
    TCurve* curve = namedCurve(name);
    if (!curve)
        return {};
    std::string rest = m_parameters[name];
    int point = 0;
    while (!rest.empty()) {
        const std::size_t separator = rest.find(';');
        const std::string item = rest.substr(0, separator);
        rest = separator == std::string::npos ? std::string() : rest.substr(separator + 1);
        (*curve)[point++] = TextToDouble(item);
    }
    m_pointCount = point;
    return *curve;
}

TCurve LUT::getLookupTicks() {
    return m_useInstrumentCurves ? getCurveByTableId(55) : getNamedCurve("LookupTicks");
}

TCurve LUT::getFlowTicks4000() {
    return m_useInstrumentCurves ? getCurveByTableId(56) : getNamedCurve("FlowTicks_0x4000");
}

TCurve LUT::getFlowTicksC000() {
    return m_useInstrumentCurves ? getCurveByTableId(57) : getNamedCurve("FlowTicks_0xC000");
}

// ---------------------------------------------------------------- reading

int LUT::getLUT(CDeviceNew& device, int tableNumber) {
    m_tableNumber = tableNumber;
    m_deviceType = device.getType();
    try {
        if (isFirstSeriesGeneration4To6(m_deviceType))
            readGeneration4To6(device);
        else if (m_deviceType == 3)
            readGeneration3(device);
        else if (m_deviceType == 2)
            readSecondSeries(device);
    } catch (CExceptions& e) {
        e.AddException(kGetLutFailed, kClassName, kSource, __LINE__, 0);
        throw;
    } catch (const std::exception& e) {
        throw CExceptions(std::string(kGetLutFailed) + " " + e.what(), kClassName, kSource, __LINE__, 0);
    } catch (...) {
        throw CExceptions(kGetLutFailed + GetText(kUnknownErrorText), kClassName, kSource, __LINE__, 0);
    }
    return 0;
}

void LUT::loadFromDevice(CDeviceNew& device, int tableNumber) {
    initParameters(device.getDeviceType());
    getLUT(device, tableNumber);
    readPidSets(device);
}

void LUT::readPidSets(CDeviceNew& device) {
    struct TSelector {
        int selector;
        int kp, ki, kd, n;
        TPidSets& sets;
    };
    const TSelector selectors[] = {
        {78, 80, 81, 79, 82, m_pidSets.flow},
        {195, 196, 197, 198, 199, m_pidSets.pressure},
    };
    const auto word = [&](int id) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(device.getValueAsInt(id, true)));
    };
    for (const TSelector& s : selectors) {
        const int saved = device.getValueAsInt(s.selector, true);
        for (std::size_t i = 0; i < s.sets.size(); ++i) {
            device.setValueAsFloat(s.selector, static_cast<double>(i), true);
            TPidSet& set = s.sets[i];
            set.Kp = word(s.kp);
            set.Ki = word(s.ki);
            set.Kd = word(s.kd);
            set.N = word(s.n);
        }
        device.setValueAsFloat(s.selector, saved, true);
    }
}

void LUT::readIdentity(CDeviceNew& device) {
    m_infoWord = static_cast<std::uint16_t>(TextToInt(device.getValueAsString(54, true)));
    m_ident = identFromText(device.getValueAsString(53, true));
}

void LUT::fillCurvesFromRecords(std::initializer_list<int> records) {
    for (int index : records) {
        TCurve& curve = m_curves[static_cast<std::size_t>(index)];
        const TLutRecord& record = m_records[static_cast<std::size_t>(index)];
        for (int i = 0; i < TLutRecord::kValueCount; ++i)
            curve[i] = record.values[static_cast<std::size_t>(i)];
    }
}

void LUT::readGeneration4To6(CDeviceNew& device) {
    m_parameters["kn_sccm"] = device.getValueAsString(63, true);
    m_records[kTicksRecord] = device.readLUT(55, 0);
    m_records[kC000Record] = device.readLUT(57, 0);
    m_records[k4000Record] = device.readLUT(56, 0);
    readIdentity(device);
    for (const TKeyId& entry : kReadKeys)
        m_parameters[entry.key] = device.getValueAsString(entry.id, true);
    fillCurvesFromRecords({kTicksRecord, kC000Record, k4000Record});
}

void LUT::readGeneration3(CDeviceNew& device) {
    const float knSccm = scaled(TextToFloat(device.getValueAsString(63, true)), 1.0L / kFullScale);
    m_parameters["kn_sccm"] = FloatToStr(knSccm);

    m_records[kTicksRecord] = device.readLUT(55, 0);
    m_records[kC000Record] = device.readLUT(57, 0);
    // The instrument holds one flow table; it serves both temperature points.
    m_records[k4000Record] = m_records[kC000Record];
    ConvertLutToDeviceType(m_records[kC000Record], 4);
    ConvertLutToDeviceType(m_records[k4000Record], 4);

    m_parameters["Range"] = device.getValueAsString(29, true);
    m_parameters["kFFTT"] = device.getValueAsString(113, true);
    m_parameters["kFFT"] = device.getValueAsString(114, true);
    m_parameters["kFTT"] = device.getValueAsString(115, true);
    m_parameters["kFT"] = device.getValueAsString(116, true);
    readIdentity(device);
    for (std::size_t i = 0; i < kGeneration3ReadKeys; ++i)
        m_parameters[kReadKeys[i].key] = device.getValueAsString(kReadKeys[i].id, true);
    fillCurvesFromRecords({kTicksRecord, kC000Record, k4000Record});
}

void LUT::readSecondSeries(CDeviceNew& device) {
    for (int table = 229; table <= 236; ++table)
        m_records[static_cast<std::size_t>(recordIndexOf(table))] = device.readLUT(table, 0);
    m_records[kTicksRecord] = device.readLUT(55, 0);
    for (int index : kSecondSeriesRecords)
        ConvertLutToDeviceType(m_records[static_cast<std::size_t>(index)], 4);

    const float range = TextToFloat(device.getValueAsString(29, true));
    m_parameters["FlowRange"] = FloatToStr(range);
    m_parameters["Range"] = m_parameters["FlowRange"];
    const float knSccm = scaled(range, 1.0L / kFullScale);

    auto text = [&](int id) { return device.getValueAsString(id, true); };
    m_parameters["Gain"] = "120";
    m_parameters["Gas"] = text(34);
    m_parameters["HeatPower"] = text(71);
    m_parameters["FlowUnit"] = text(21);
    m_parameters["Digits"] = text(100);
    m_parameters["Unit"] = text(99);
    m_parameters["CalUnit"] = "ln/min";
    m_parameters["StepInput"] = getParameter("Range");
    m_parameters["ScaleFactor"] = "1";
    m_parameters["CalMaxFlow"] = getParameter("Range");
    m_parameters["MaxFlowInput"] = getParameter("Range");
    m_parameters["Divisor"] = text(98);
    m_parameters["ZeroCut"] = text(238);
    m_parameters["TheorMaxFlow"] = text(237);
    m_parameters["PractMaxFlow"] = text(608);
    m_parameters["Factor"] = text(609);
    m_parameters["Step"] = text(610);
    m_parameters["Std_Norm"] = text(611);
    m_parameters["kn_sccm"] = FloatToStr(knSccm);
    m_parameters["kn_Unit"] = text(64);
    m_parameters["kn_Scale"] = text(65);
    // Only read here, never written: the temperature coefficients the instrument does not hold.
    m_parameters["Temp_k0"] = settingOrDefault("Trelvan_k0_default", "90.1359");
    m_parameters["Temp_k1"] = settingOrDefault("Trelvan_k1_default", "-0.0019728");
    m_parameters["Offset_k0"] = "1";
    m_parameters["Offset_k1"] = "1";
    m_parameters["OffsetKomp_k0"] = "0";
    m_parameters["OffsetKomp_k1"] = "0";
    m_parameters["TempCalib"] = "23";
    m_parameters["TempOperate"] = "23";

    fillCurvesFromRecords({0, 1, 2, 3, 4, 5, 6, 7, 8});
}

// ---------------------------------------------------------------- writing

void LUT::setLUT(CDeviceNew& device, int tableNumber, int useInstrumentCurves, ILutProgress* progress) {
    m_useInstrumentCurves = useInstrumentCurves;
    m_sendStarted = false;
    // Writing into another slot moves the table access: one walk, put back when the write ends.
    TLutWalk walk(device);
    try {
        const int type = device.getType();
        // Before the unlock: a table the instrument could not take leaves it untouched.
        refuseUnsendableTables(type);
        device.unlock();
        if (type == 2)
            writeSecondSeries(device);
        else if (type == 3)
            writeGeneration3(device, tableNumber);
        else if (isFirstSeriesGeneration4To6(type))
            writeGeneration4To6(device, tableNumber, progress);
        writeIdentity(device, progress);
        // Every block and the identity after them confirmed: the slot holds the whole table.
        if (m_sendStarted)
            device.noteTableWhole();
    } catch (...) {
        // On top, what the user reads first: which instrument and which slot may now hold part of a
        // table. What failed below stays in the chain.
        CExceptions chain = writeFailureChain();
        if (m_sendStarted)
            chain.AddException(incompleteTableText(device, tableNumber), kClassName, kSource, __LINE__, 0);
        else
            chain.AddException(nothingWrittenText(device, tableNumber, chain.getFirst().getMessage()),
                               kClassName, kSource, __LINE__, 0);
        throw chain;
    }
}

void LUT::refuseUnsendableTables(int type) {
    if (isFirstSeriesGeneration4To6(type)) {
        fillFirstSeriesRecords();
        markTableEnds();
        // All three tables or none: a bad value in the last must not leave the first written.
        refuseUnsendable({&m_records[kTicksRecord], &m_records[kC000Record], &m_records[k4000Record]});
    } else if (type == 3) {
        fillFirstSeriesRecords();
        TLutRecord outgoing = m_records[k4000Record];
        outgoing.layout = 4;
        ConvertLutToDeviceType(outgoing, 3);
        refuseUnsendable({&outgoing});
    }
}

void LUT::refuseUnsendable(std::initializer_list<const TLutRecord*> records) {
    for (const TLutRecord* record : records)
        for (int i = 0; i < TLutRecord::kValueCount; ++i) {
            const float value = record->values[static_cast<std::size_t>(i)];
            const double whole = std::trunc(static_cast<double>(value));
            if (std::isfinite(whole) && whole >= -32768.0 && whole <= 32767.0)
                continue;
            throw CExceptions(GetText(kUnsendableText) + " (" + std::to_string(i) + ": " + FloatToStr(value) +
                                  ")",
                              kClassName, kSource, __LINE__, 0);
        }
}

CExceptions LUT::writeFailureChain() {
    try {
        throw;
    } catch (const CExceptions& e) {
        return e;
    } catch (int code) {
        // The port's integer for an instrument that stopped answering passes the drivers unchanged:
        // a lost line like any missing reply.
        if (LineLossOf(code) != TLineLoss::None)
            return CExceptions::LineFault(GetText(kWriteFailedText) + " (" + std::to_string(code) + ")", kClassName,
                                          kSource, __LINE__);
        return CExceptions(GetText(kWriteFailedText) + GetText(kUnknownErrorText), kClassName, kSource, __LINE__,
                           0);
    } catch (const std::exception& e) {
        return CExceptions(GetText(kWriteFailedText) + " " + e.what(), kClassName, kSource, __LINE__, 0);
    } catch (...) {
        return CExceptions(GetText(kWriteFailedText) + GetText(kUnknownErrorText), kClassName, kSource,
                           __LINE__, 0);
    }
}

namespace {

std::string serialOf(CDeviceNew& device) {
    try {
        return device.getSerialNumber(false);
    } catch (...) {
        // The stored number is only a text; without it the message still names the slot.
        return {};
    }
}

// The slot as the lookup-table page lists it: table n is its entry n - 1. Table 0 (the active one,
// whichever it is) keeps its number.
long long shownSlot(int tableNumber) {
    return tableNumber > 0 ? tableNumber - 1 : tableNumber;
}

} // namespace

std::string LUT::incompleteTableText(CDeviceNew& device, int tableNumber) {
    return FormatIntegers(GetText(kIncompleteTableText), {serialOf(device), shownSlot(tableNumber)});
}

std::string LUT::nothingWrittenText(CDeviceNew& device, int tableNumber, const std::string& reason) {
    return FormatIntegers(GetText(kNothingWrittenText), {serialOf(device), shownSlot(tableNumber), reason});
}

void LUT::fillFirstSeriesRecords() {
    if (m_useInstrumentCurves) {
        fillRecord(m_records[kTicksRecord], m_curves[kTicksRecord]);
        fillRecord(m_records[kC000Record], m_curves[kC000Record]);
        fillRecord(m_records[k4000Record], m_curves[k4000Record]);
    } else {
        fillRecord(m_records[kTicksRecord], m_fileCurves[0]);
        fillRecord(m_records[kC000Record], m_fileCurves[1]);
        fillRecord(m_records[k4000Record], m_fileCurves[2]);
    }
}

void LUT::markTableEnds() {
    // The instrument finds the ends of its curves by these marks, whatever the curves held there.
    m_records[kTicksRecord].values[254] = kEndMark;
    m_records[kTicksRecord].values[255] = kTicksLastMark;
    m_records[kC000Record].values[254] = kEndMark;
    m_records[kC000Record].values[255] = -kEndMark;
    m_records[k4000Record].values[254] = kEndMark;
    m_records[k4000Record].values[255] = -kEndMark;
}

void LUT::writeGeneration4To6(CDeviceNew& device, int tableNumber, ILutProgress* progress) {
    fillFirstSeriesRecords();
    markTableEnds();
    const TLutRecord& ticks = m_records[kTicksRecord];
    const TLutRecord& c000 = m_records[kC000Record];
    const TLutRecord& x4000 = m_records[k4000Record];

    step(progress);
    m_sendStarted = true;
    device.receiveLUT(55, ticks, tableNumber);
    step(progress);
    justierung::JustierungWait(kAfterTableMs);
    device.receiveLUT(57, c000, tableNumber);
    step(progress);
    justierung::JustierungWait(kAfterTableMs);
    device.receiveLUT(56, x4000, tableNumber);
    step(progress);
    justierung::JustierungWait(kAfterTableMs);
    sendParameters(device, false);
}

void LUT::writeGeneration3(CDeviceNew& device, int tableNumber) {
    fillFirstSeriesRecords();
    m_records[k4000Record].layout = 4;
    // The table keeps its records in layout 4; only what goes out is converted.
    TLutRecord outgoing = m_records[k4000Record];
    ConvertLutToDeviceType(outgoing, 3);
    m_sendStarted = true;
    device.receiveLUT(56, outgoing, tableNumber);
    justierung::JustierungWait(kAfterGeneration3TableMs);
    sendParameters(device, true);
}

void LUT::writeSecondSeries(CDeviceNew& device) {
    auto* driver = dynamic_cast<CDeviceTrelvan2*>(&device);
    if (!driver)
        throw std::logic_error("LUT::setLUT: device type 2 without the second-series driver");
    if (m_useInstrumentCurves)
        for (int index = 0; index < kRecordCount; ++index)
            fillRecord(m_records[static_cast<std::size_t>(index)], m_curves[static_cast<std::size_t>(index)]);

    // The table keeps its records in layout 4, so that a second write or a look at its curves after
    // the write sees them in their own order; only what goes out is reversed.
    std::array<TLutRecord, 8> outgoing;
    std::array<const TLutRecord*, 8> tables{};
    for (std::size_t k = 0; k < kSecondSeriesRecords.size(); ++k) {
        TLutRecord& record = m_records[static_cast<std::size_t>(kSecondSeriesRecords[k])];
        record.layout = 4;
        outgoing[k] = record;
        ConvertLutToDeviceType(outgoing[k], 2);
        tables[k] = &outgoing[k];
    }
    m_sendStarted = true;
    driver->writeLookupTables(tables);
}

void LUT::sendParameters(CDeviceNew& device, bool generation3) {
    for (const auto& [key, value] : m_parameters) {
        const int id = sendIdOf(key);
        if (id == 0 || m_absentKeys.contains(key))
            continue;
        std::string text = value;
        // Reading divided the instrument's value by 32512; the table keeps its own text.
        if (generation3 && key == "kn_sccm")
            text = FloatToStr(static_cast<double>(TextToFloat(value)) * static_cast<double>(kFullScale));
        // Whatever went wrong, the remaining keys are not sent.
        sendConfirmed(device, id, text);
    }
}

void LUT::writeIdentity(CDeviceNew& device, ILutProgress* progress) {
    m_infoWord = static_cast<std::uint16_t>((m_infoWord & 0x3FFF) | 0x3C00);
    sendConfirmed(device, 54, std::to_string(m_infoWord));
    if (m_useInstrumentCurves == 1)
        sendConfirmed(device, 53, std::to_string(m_ident));
    step(progress);
}

// ---------------------------------------------------------------- files

std::string LUT::sectionName() const {
    return std::string("LOOKUP") + (m_sectionNumber < 10 ? "0" : "") + std::to_string(m_sectionNumber);
}

std::string LUT::getCurveText(int tableId) const {
    const int index = tableId == 55 ? -1 : recordIndexOf(tableId);
    if (index < 0)
        return {};
    // The instrument's own order (layout 2): from the top point down; point 0 is not used.
    const TCurve& curve = m_curves[static_cast<std::size_t>(index)];
    std::string text;
    for (int point = TLutRecord::kValueCount - 1; point >= 1; --point) {
        const auto it = curve.find(point);
        if (it != curve.end())
            text += integerText(it->second.Value) + ';';
    }
    return text;
}

std::string LUT::markInfoWord() {
    m_infoWord = static_cast<std::uint16_t>((m_infoWord & 0x3FFF) | 0x3C00);
    return std::to_string(m_infoWord);
}

std::string LUT::flowValuesText() const {
    TLutRecord record;
    fillRecord(record, m_curves[k4000Record]);
    record.layout = 4;
    ConvertLutToDeviceType(record, 3);
    std::string text;
    for (int i = 0; i <= 128; ++i)
        text += generalText(record.values[static_cast<std::size_t>(i)]) + ';';
    return text;
}

void LUT::writeParameterKeys(platform::ProfileFile& ini, const std::string& section) const {
    for (const auto& [key, value] : m_parameters)
        ini.writeString(section, key, value);
}

void LUT::writeToIni(const std::string& fileName, int deviceType) {
    if (deviceType < 2 || deviceType > 6)
        return;
    // A write that fails leaves the table as it was, its info word unmarked.
    const std::uint16_t infoWord = m_infoWord;
    const std::map<std::string, std::string> parameters = m_parameters;
    try {
        platform::ProfileFile::update(fileName,
                                      [&](platform::ProfileFile& ini) { writeSection(ini, deviceType); });
    } catch (...) {
        m_infoWord = infoWord;
        m_parameters = parameters;
        throw;
    }
}

void LUT::writeSection(platform::ProfileFile& ini, int deviceType) {
    const std::string section = sectionName();
    const auto write = [&](const std::string& key, const std::string& value) {
        ini.writeString(section, key, value);
    };
    if (deviceType == 2) {
        const TDateTime now = Now();
        write("Date", DateToStr(now));
        write("Time", TimeToStr(now));
        write("User", getParameter("User"));
        write("LookupInfo", markInfoWord());
        write("LookupIdent", std::to_string(m_ident));
        for (const char* key : kSecondSeriesFileKeys)
            write(key, m_parameters[key]);
        for (int k = 0; k < 8; ++k)
            write("FlowTicksTemp" + std::to_string(k), getCurveText(229 + k));
        return;
    }
    // Keys the loop writes and the lines below write again keep the loop's place with the later value.
    writeParameterKeys(ini, section);
    if (deviceType == 3) {
        write("FlowValues", flowValuesText());
        // The instrument's parameter 63 holds kn_sccm times full scale.
        const float knSccm =
            toCell(TextToDoubleEitherSeparator(getParameter("kn_sccm")) * TLutRecord::kFullScale);
        write("kn_sccm", FloatToStr(knSccm));
    } else {
        write("LookupTicks", listText(m_curves[kTicksRecord], generalText));
        write("FlowTicks_0x4000", listText(m_curves[k4000Record], integerText));
        write("FlowTicks_0xC000", listText(m_curves[kC000Record], integerText));
    }
    write("User", getParameter("User"));
    write("Date", m_date);
    write("Time", m_time);
    write("LookupInfo", markInfoWord());
    write("LookupIdent", std::to_string(m_ident));
}

bool LUT::readList(const platform::ProfileFile& ini, const std::string& section, const std::string& key,
                   TCurve& curve, TLutRecord* record) {
    const std::string text = ini.readString(section, key, kNotFound);
    if (text == kNotFound)
        return false;
    forEachItem(text, [&](int point, const std::string& item) {
        // Lists are written in the general or the integer form with the writer's separator.
        const double value = TextToDoubleEitherSeparator(item);
        curve[point] = value;
        // Cell 256 is the record's layout word; a longer list never reaches it.
        if (record && point < TLutRecord::kValueCount)
            record->values[static_cast<std::size_t>(point)] = toCell(value);
    });
    return true;
}

void LUT::readGeneration3Lists(const platform::ProfileFile& ini, const std::string& section) {
    // Generation 3 has no tick table of its own: its axis is fixed.
    TLutRecord& ticks = m_records[kTicksRecord];
    for (int i = 0; i < TLutRecord::kValueCount; ++i)
        ticks.values[static_cast<std::size_t>(i)] = static_cast<float>((i - 127) * 256);
    ticks.layout = 0;

    const std::string text = ini.readString(section, "FlowValues", kNotFound);
    if (text != kNotFound) {
        // The list holds layout 3: fractions of full scale in its first 127 cells. They are read as
        // numbers, not cut to integers, so the curve comes back from a file as it went in.
        TLutRecord& flow = m_records[kC000Record];
        flow.values.fill(0.0f);
        forEachItem(text, [&](int point, const std::string& item) {
            if (point < TLutRecord::kValueCount)
                flow.values[static_cast<std::size_t>(point)] = toCell(TextToDoubleEitherSeparator(item));
        });
        flow.layout = 3;
        m_records[k4000Record] = flow;
        ConvertLutToDeviceType(m_records[kC000Record], 4);
        ConvertLutToDeviceType(m_records[k4000Record], 4);
    }
    for (int i = 0; i < TLutRecord::kValueCount; ++i) {
        const auto cell = static_cast<std::size_t>(i);
        m_fileCurves[0][i] = ticks.values[cell];
        m_fileCurves[1][i] = m_records[kC000Record].values[cell];
        m_fileCurves[2][i] = m_records[k4000Record].values[cell];
    }
}

void LUT::readFromIni(const std::string& fileName, int deviceType) {
    const platform::ProfileFile ini = platform::ProfileFile::read(fileName);
    const std::string section = sectionName();
    initParameters(deviceType);
    // A key the section lacks reads "-1", but it is remembered as absent: a transfer of the table
    // must not write "-1" over the instrument's own value.
    for (auto& [key, value] : m_parameters) {
        value = ini.readString(section, key, kNotFound);
        if (value == kNotFound) {
            value = "-1";
            m_absentKeys.insert(key);
        }
    }

    if (deviceType == 2) {
        readList(ini, section, "LookupTicks", m_fileCurves[0], &m_records[kTicksRecord]);
        for (int table = 229; table <= 236; ++table)
            readTemperatureCurve(table, ini, section);
    } else if (deviceType == 3) {
        readGeneration3Lists(ini, section);
    } else if (isFirstSeriesGeneration4To6(deviceType)) {
        readList(ini, section, "LookupTicks", m_fileCurves[0], &m_records[kTicksRecord]);
        readList(ini, section, "FlowTicks_0x4000", m_fileCurves[2], &m_records[k4000Record]);
        readList(ini, section, "FlowTicks_0xC000", m_fileCurves[1], &m_records[kC000Record]);
    }

    m_date = ini.readString(section, "Date", "");
    m_time = ini.readString(section, "Time", "");
    m_infoWord = static_cast<std::uint16_t>(TextToInt(ini.readString(section, "LookupInfo", "")));
    // The ident is written as 32 bits and read back whole.
    m_ident = identFromText(ini.readString(section, "LookupIdent", ""));
}

void LUT::readTemperatureCurve(int tableId, const platform::ProfileFile& ini, const std::string& section) {
    if (tableId < 229 || tableId > 236)
        return;
    TCurve& curve = tableId == 231   ? m_fileCurves[2]
                    : tableId == 235 ? m_fileCurves[1]
                                     : m_secondSeriesFileCurves[tableId];
    TLutRecord& record = m_records[static_cast<std::size_t>(recordIndexOf(tableId))];
    if (!readList(ini, section, "FlowTicksTemp" + std::to_string(tableId - 229), curve, &record))
        return;
    // The list is in the instrument's order (layout 2); the record goes back into layout 4's. Point 0,
    // which the list does not carry, takes what the record held at point 255.
    std::reverse(record.values.begin(), record.values.end());
}

void LUT::writeAdjustmentReport(const std::string& fileName) const {
    std::ostringstream out;
    // Numbers as the C stream writes them by default: six significant digits and ".".
    out.imbue(std::locale::classic());
    for (const auto& [key, value] : m_parameters)
        out << key << '\t' << value << "\r\n";
    out << "Ticks    \tC000    \t4000    \r\n";
    const TLutRecord& ticks = m_records[kTicksRecord];
    const TLutRecord& c000 = m_records[kC000Record];
    const TLutRecord& x4000 = m_records[k4000Record];
    for (std::size_t i = 0; i < TLutRecord::kValueCount; ++i)
        out << ticks.values[i] << '\t' << c000.values[i] << '\t' << x4000.values[i] << "\r\n";
    const auto writeSets = [&](const TPidSets& sets, const char* kind) {
        for (std::size_t j = 0; j < sets.size(); ++j) {
            out << j << kind << " kp: " << sets[j].Kp << "\r\n";
            out << j << kind << " ki: " << sets[j].Ki << "\r\n";
            out << j << kind << " kd: " << sets[j].Kd << "\r\n";
            out << j << kind << " kn: " << sets[j].N << "\r\n";
        }
    };
    writeSets(m_pidSets.flow, "Flow");
    writeSets(m_pidSets.pressure, "Pres");

    platform::ReplacementFile file(fileName);
    if (!file.isOpen() || !file.write(platform::utf8ToCp1252(out.str())) || !file.commit())
        throw std::runtime_error("cannot write " + fileName);
}
