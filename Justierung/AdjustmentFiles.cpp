#include "Justierung/AdjustmentFiles.h"

#include "Justierung/CJustierung.h"
#include "Justierung/LUT.h"
#include "Justierung/TDocLookup.h"
#include "devices/CDeviceContainer.h"
#include "foundation/DateTimes.h"
#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/TextConversions.h"
#include "foundation/TextHelpers.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"

#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

using TAttributes = std::vector<std::pair<std::string, std::string>>;

// Attribute values come from the table, the points and the operator: escaped so that a note with
// a quote or an ampersand still leaves a well-formed file.
std::string Escape(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ElementLine(const std::string& name, const std::string& separator, const TAttributes& attributes,
                        bool blankAfterName) {
    std::string line = "<" + name;
    if (blankAfterName)
        line += ' ';
    for (const auto& [key, value] : attributes)
        line += separator + key + "=\"" + Escape(value) + "\" ";
    return line + "/>";
}

// Written as general number text, read back and written again, as the points' values always were;
// what is no finite number becomes "0".
std::string PointNumberText(double value) {
    if (!std::isfinite(value))
        return "0";
    return FloatToStr(TextToDoubleSilent(FloatToStr(value)));
}

std::string ValueList(const TCurve& curve) {
    std::string text;
    for (const auto& [index, value] : curve) {
        (void)index;
        const double v = static_cast<double>(value);
        const long long whole = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<long long>(v) : 0;
        text += std::to_string(whole) + ';';
    }
    return text;
}

std::string DeviceTypeName(int type) {
    switch (type) {
    case 2:
        return "Trelvan";
    case 3:
        return "Dravo3";
    case 4:
        return "Dravo4";
    case 5:
        return "Dravo5";
    case 6:
        return "Dravo6";
    default:
        return "unknown_device_type";
    }
}

std::string EndValue(LUT& table) {
    const double range = TextToDouble(table.getParameter("FlowRange"));
    const double dynamic = TextToDouble(table.getParameter("Dynamic"));
    if (dynamic == 0)
        return "0";
    return PointNumberText(range / dynamic);
}

std::string BuildInput(CJustierung& engine) {
    LUT& table = *engine.target();
    TDocLookup& document = engine.document();
    const auto keep = [&](const char* key) { return KeepAlphanumeric(table.getParameter(key)); };
    const auto normal = [&](const char* key) { return NormalizeDecimalSeparator(table.getParameter(key)); };
    const auto plain = [&](const char* key) { return table.getParameter(key); };
    const TDateTime now = Now();
    const std::string date = DateToStr(now);

    std::vector<std::string> lines;
    const auto add = [&](int level, const std::string& text) {
        lines.push_back(std::string(level, '\t') + text);
    };

    add(0, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<!-- Do not edit file -->\n"
           "<Adjustment_Input xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"> ");
    add(1,
        ElementLine("General", "\t",
                    {{"DeviceType", DeviceTypeName(CDeviceContainer::getInstance()->getSelectedDeviceType())},
                     {"Date", date},
                     {"Time", TimeToStr(now)},
                     {"User", keep("User")},
                     {"DataSource", plain("DataSource")},
                     {"softwareVersion", "1.1.1.1"}},
                    false));
    add(1, "<Configuration Algorithm=\"1\" Reporting=\"0\"/>");
    add(1, "<!-- From Device  -->");
    add(1, "<LUT_FROM_DEVICE>");
    add(2, ElementLine("Predefined", "\t",
                       {{"CalMaxFlow", normal("FlowRange")},
                        {"CalUnit", "ln/min"},
                        {"LookupIdent", std::to_string(static_cast<std::int32_t>(table.getIdent()))},
                        {"LookupInfo", plain("LookupInfo")},
                        {"SensorId", plain("SensorId")}},
                       false));
    add(2, "<Settings Calculation=\"Lookup standard\"/>");
    add(2, ElementLine("Gas", "\t",
                       {{"GasName", keep("GasName")},
                        {"Gas", keep("Gas")},
                        {"FlowUnit", plain("kn_Unit")},
                        {"Dynamic", normal("Dynamic")}},
                       false));
    TAttributes temp;
    for (const char* key : {"RefTemp", "TempCalib", "TempOperate", "Temp_k0", "Temp_k1"})
        temp.emplace_back(key, normal(key));
    add(2, ElementLine("Temp", "\t", temp, false));
    TAttributes pressure;
    for (const char* key : {"CalibPressure", "PressureIn", "PressureOut", "RefPressure"})
        pressure.emplace_back(key, normal(key));
    add(2, ElementLine("Pressure", "\t", pressure, false));
    TAttributes calibration{{"kn_sccm", normal("kn_sccm")}, {"kn_Unit", plain("kn_Unit")}};
    for (const char* key : {"kn_Scale", "Offset_k0", "Offset_k1", "OffsetKomp_k0", "OffsetKomp_k1", "CutOff"})
        calibration.emplace_back(key, normal(key));
    add(2, ElementLine("Calibration", "\t", calibration, true));
    // Each flow curve goes out under the name the reader takes back into the same curve.
    const std::pair<const char*, TCurve*> curves[] = {{"FlowTicks_0x4000", &engine.flowCurveA()},
                                                      {"FlowTicks_0xC000", &engine.flowCurveB()},
                                                      {"LookupTicks", &engine.axisCurve()}};
    for (const auto& [name, curve] : curves) {
        add(2, std::string("<") + name + ">");
        add(2, ValueList(*curve));
        add(2, std::string("</") + name + ">");
    }
    add(1, "</LUT_FROM_DEVICE>");
    add(1, "<!-- Part of the operator producing measurement data from DUT and Ref -->");
    add(1, "<Operator_Part>");
    add(2, ElementLine("General", "\t\t",
                       {{"SerialNumber", plain("SerialNumber")},
                        {"Media", keep("GasName")},
                        {"Range", plain("FlowRange")},
                        {"EndValue", EndValue(table)},
                        {"Unit", plain("kn_Unit")},
                        {"ShowRangeAs", "0"},
                        {"OperatorsName", plain("User")},
                        {"CreationDate", date}},
                       false));
    add(2, "<Entries>");
    TPropertyValue rangeValue;
    document.GetProperty(TDocLookup::PropRange, rangeValue);
    // In double precision: 2 % of 30 is written 0.6, not single precision's 0.599999964237213.
    const double range = std::get<double>(rangeValue);
    for (const TListElement& point : document.GetElementList()) {
        add(3, ElementLine("Line", "",
                           {{"Nominal", PointNumberText(point.GetNominal() * range * 0.01)},
                            {"DUT", PointNumberText(point.GetDUT())},
                            {"Reference", PointNumberText(point.GetReference())},
                            {"Pressure", PointNumberText(point.GetPressure())},
                            {"Temperature", PointNumberText(point.GetTemperature())},
                            {"PressureOut", PointNumberText(point.GetPressureOut())},
                            {"PressureAmb", PointNumberText(point.GetPressureAmb())},
                            {"Humidity", PointNumberText(point.GetHumidity())},
                            {"RefInstr", point.GetRefInstr()},
                            {"Note", point.GetNote()}},
                           true));
    }
    add(2, "</Entries>");
    add(1, "</Operator_Part>");
    add(0, "</Adjustment_Input>");

    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return platform::utf8ToCp1252(text);
}

bool IsListCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '.' || c == '-' || c == ' ';
}

} // namespace

bool WriteAdjustmentInput(CJustierung& engine, const std::string& path) {
    try {
        const std::string bytes = BuildInput(engine);
        platform::ReplacementFile file{std::filesystem::path(path)};
        return file.isOpen() && file.write(bytes) && file.commit();
    } catch (...) {
        return false;
    }
}

void ParseAdjustmentCurve(CJustierung& engine, const std::string& list, const std::string& name) {
    TCurve* target = name == "LookupTicks"        ? &engine.axisCurve()
                     : name == "FlowTicks_0x4000" ? &engine.flowCurveA()
                     : name == "FlowTicks_0xC000" ? &engine.flowCurveB()
                                                  : nullptr;
    if (!target)
        return;
    int k = 0;
    std::string token;
    for (char c : list) {
        if (c == ';') {
            (*target)[k++] = static_cast<Stelle>(TextToDouble(token));
            token.clear();
        } else if (IsListCharacter(c)) {
            token += c;
        } else if (c != '\n' && c != '\t') {
            return;
        }
    }
}

bool VariantEqualsText(const std::optional<std::string>& variant, const std::optional<std::string>& text) {
    return variant == text;
}

bool ReadAdjustmentOutput(CJustierung& engine, const std::string& path) {
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        pugi::xml_document document; // released on every way out
        if (!document.load_file(path.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi))
            return false;
        const pugi::xml_node root = document.document_element();
        const auto localName = [](const pugi::xml_node& node) {
            const std::string name = node.name();
            const std::size_t colon = name.find(':');
            return colon == std::string::npos ? name : name.substr(colon + 1);
        };
        if (!root || localName(root) != "Adjustment_Output")
            return false;
        pugi::xml_node part;
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && localName(child) == "ZELK_PART") {
                part = child;
                break;
            }
        if (!part)
            return false;
        std::size_t count = 0;
        for (pugi::xml_node child = part.first_child(); child; child = child.next_sibling())
            ++count;
        if (count != 4)
            return false;
        bool axis = false;
        bool flowA = false;
        bool flowB = false;
        for (pugi::xml_node child = part.first_child(); child; child = child.next_sibling()) {
            switch (child.type()) {
            case pugi::node_element: {
                const std::string name = child.name();
                if (name == "General") {
                    const pugi::xml_attribute type = child.attribute("DeviceType");
                    if (type && VariantEqualsText(std::string(type.value()), std::string()))
                        return false;
                } else if (name == "FlowTicks_0x4000" || name == "FlowTicks_0xC000" ||
                           name == "LookupTicks") {
                    ParseAdjustmentCurve(engine, child.child_value(), name);
                    (name == "LookupTicks" ? axis : name == "FlowTicks_0x4000" ? flowA : flowB) = true;
                }
                break;
            }
            case pugi::node_pcdata:
                Screen().beep();
                break;
            case pugi::node_cdata:
            case pugi::node_comment:
                break;
            default:
                return false;
            }
        }
        return axis && flowA && flowB;
    } catch (...) {
        return false;
    }
}
