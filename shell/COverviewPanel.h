#pragma once
// What the overview page (tsDevice) shows for the selected first-series instrument, read in one go
// and handed to the window as one value: versions, set-point, tag name and, for a controller, the
// control mode with its rule for the set-point controls and the pressure-control state. Also the
// rule that colours the overview's flow red outside the hysteresis band. No Qt; main thread.

#include <optional>
#include <string>

class CDeviceNew;

struct TOverviewValue {
    // Always set, also without a device: pressure mode off, the flow row at its usual height.
    bool pressureMode = false;
    int flowTop = 73;

    // The rest only with a device.
    bool hasDevice = false;
    std::string software; // edSoftware
    std::string hardware; // edHardware
    std::string setpoint; // EditSollwert
    std::string tagName;  // txtTagName
    bool controllerGroup = false;
    // lbUnit; none leaves it as it was.
    std::optional<std::string> unit;

    // Controller group only (controllerGroup true).
    std::string modeText;   // LabelPressCont
    int modeTextNumber = 0; // the mode's own text in modeText, for a later change of language
    bool modeTextVisible = false;
    std::string warningText; // LabelControllModeWarning
    bool warningVisible = false;
    bool setpointControlsEnabled = true;
    // Set in pressure mode: the pressure set-point's scale.
    float pressScaleMax = 0.0f;
    float pressScaleMin = 0.0f;
};

class COverviewPanel {
public:
    // The overview of the device (nullptr: only the always-set part). Reads the instrument and lets
    // its failures through.
    static TOverviewValue ForDevice(CDeviceNew* device);
    // The overview of an instrument nothing was read of: every field it reads empty, no controller
    // group.
    static TOverviewValue Blank();
    // LabelPressCont's text for the mode's own text number, and the warning beside it, in the
    // program's language.
    static std::string ModeText(int modeTextNumber);
    static std::string ModeWarningText();

    enum class EFlowColour { Unchanged, White, Red };
    // The flow's colour for the 500 ms timer: unchanged while the set-point can't be entered or the
    // communication timer is off; white for texts that are no numbers; red outside set-point
    // +/- hysteresis percent, all in 32-bit floats.
    static EFlowColour FlowColour(bool setpointOkEnabled, bool commTimerOn, const std::string& flowText,
                                  const std::string& setpointText, int hysteresisPercent);

    // The value of the text's leading decimal digits; 0 when it starts with none.
    static int LeadingInteger(const std::string& text);

    static constexpr int kFlowTop = 73;
    static constexpr int kFlowTopPressure = 43;
};
