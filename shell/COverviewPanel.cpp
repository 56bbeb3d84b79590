/*
 * Reads the selected instrument into one TOverviewValue and supplies the overview's flow-colour
 * rule. ForDevice reads the versions, set-point and tag name. For a device with the controller
 * function it looks up the control mode in a fixed rule table, which picks the mode text, warning,
 * set-point control state, unit and, on a pressure controller in a pressure mode, the pressure
 * scale. FlowColour compares the flow against a percentage band around the set-point.
 */
#include "shell/COverviewPanel.h"

#include "comm/enumOrderID.h"
#include "devices/CDeviceNew.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"

#include <cctype>

namespace {

constexpr int kControllerFunction = 2;
constexpr int kPressureControllerFunction = 4;
constexpr int kModeCaption = 975;
constexpr int kModeWarning = 976;
constexpr int kUnknownMode = 103;

// What a control mode does to the controller group.
struct TModeRule {
    int mode;
    int text;
    bool warning;
    bool entry; // set-point controls enabled (pressure modes: on a pressure controller only)
    bool pressure;
};

// Modes 5 and 6 are the only pressure modes. Modes 2, 10 and 20 to 23 show the warning and disable
// the set-point controls, while modes 0 and 1 enable them without a warning.
constexpr TModeRule kModeRules[] = {
    {0, 800, false, true, false},  {1, 801, false, true, false},  {2, 802, true, false, false},
    {10, 803, true, false, false}, {20, 804, true, false, false}, {21, 805, true, false, false},
    {22, 806, true, false, false}, {23, 807, true, false, false}, {5, 797, true, true, true},
    {6, 798, true, true, true},
};

// Linear search; a mode missing from the table gives null, which ForDevice handles as an unknown
// mode.
const TModeRule* ruleOf(int mode) {
    for (const TModeRule& rule : kModeRules)
        if (rule.mode == mode)
            return &rule;
    return nullptr;
}

} // namespace

int COverviewPanel::LeadingInteger(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        // Accumulates in 64 bits so the check below catches the step past INT_MAX before the cast.
        // For example "12.3" gives 12 and "x1" gives 0.
        value = value * 10 + (c - '0');
        if (value > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

std::string COverviewPanel::ModeText(int modeTextNumber) {
    return GetText(kModeCaption) + GetText(modeTextNumber);
}

std::string COverviewPanel::ModeWarningText() {
    return GetText(kModeWarning);
}

// The unit holds an empty string rather than nothing, so the window clears the unit label instead
// of keeping the old one.
TOverviewValue COverviewPanel::Blank() {
    TOverviewValue value;
    value.hasDevice = true;
    value.unit = std::string();
    return value;
}

TOverviewValue COverviewPanel::ForDevice(CDeviceNew* device) {
    TOverviewValue value;
    if (!device)
        return value;
    value.hasDevice = true;
    value.software = device->formatVersion(LeadingInteger(device->getValueAsString(SoftwareVersion, true)));
    value.hardware = device->formatVersion(LeadingInteger(device->getValueAsString(HardwareVersion, true)));
    value.setpoint = device->getValueAsString(FlowSoll, true);
    const int type = device->getType();
    // Only device types 4 to 6 show their tag name, prefixed with a space. Other types get a
    // single space.
    value.tagName = type >= 4 && type <= 6 ? " " + device->getValueAsString(TagName, true) : " ";

    // Without the controller function, controllerGroup stays false and only the flow unit is set.
    if (!device->isFunctionAvailable(kControllerFunction)) {
        value.unit = device->getValueAsString(FlowEinheit, true);
        return value;
    }
    value.controllerGroup = true;
    const bool pressureController = device->isFunctionAvailable(kPressureControllerFunction);
    const int mode = device->getValueAsInt(ControlMode, true);
    const TModeRule* rule = ruleOf(mode);
    if (!rule) {
        // A mode this program does not know: the texts are set but hidden, the unit stays.
        value.modeTextNumber = kUnknownMode;
        value.modeText = ModeText(kUnknownMode);
        value.warningText = ModeWarningText();
        return value;
    }
    if (rule->pressure && pressureController) {
        value.pressScaleMax = static_cast<float>(device->getValueAsFloat(Press_Scale_max, true));
        value.pressScaleMin = static_cast<float>(device->getValueAsFloat(Press_Scale_min, true));
        value.pressureMode = true;
        value.flowTop = kFlowTopPressure;
    }
    value.modeTextNumber = rule->text;
    value.modeText = ModeText(rule->text);
    value.modeTextVisible = true;
    value.warningText = ModeWarningText();
    value.warningVisible = rule->warning;
    // Pressure modes enable the controls only on a pressure controller. Mode 5 on a plain
    // controller, for example, disables them and keeps the flow unit and flowTop 73.
    value.setpointControlsEnabled = rule->pressure ? pressureController : rule->entry;
    value.unit = rule->pressure && pressureController ? device->getValueAsString(Press_PressUnit, true)
                                                      : device->getValueAsString(FlowEinheit, true);
    return value;
}

COverviewPanel::EFlowColour COverviewPanel::FlowColour(bool setpointOkEnabled, bool commTimerOn,
                                                       const std::string& flowText,
                                                       const std::string& setpointText,
                                                       int hysteresisPercent) {
    if (!setpointOkEnabled || !commTimerOn)
        return EFlowColour::Unchanged;
    double flowValue = 0.0;
    double setpointValue = 0.0;
    if (!TryStrToFloat(flowText, flowValue) || !TryStrToFloat(setpointText, setpointValue))
        return EFlowColour::White;
    const float flow = static_cast<float>(flowValue);
    const float setpoint = static_cast<float>(setpointValue);
    // Example: set-point 100 and hysteresis 5 give a band of 0.05 and limits of about 105 and 95,
    // so a flow of 106 or 94 is red and 100 is white.
    const float band = static_cast<float>(hysteresisPercent) * 0.01f;
    const float upper = setpoint * (1.0f + band);
    const float lower = setpoint * (1.0f - band);
    return flow > upper || flow < lower ? EFlowColour::Red : EFlowColour::White;
}
