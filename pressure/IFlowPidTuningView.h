#pragma once
// The controls of the flow-PID tuning view as its core logic (CFlowPidTuning) sees them. The Qt view
// shows what it is given without running its own change handlers.

#include "pressure/FlowPidTuningRules.h"
#include "pressure/IPidSetView.h"

#include <string>
#include <vector>

class IFlowPidTuningView : public virtual IPidSetView {
public:
    virtual ~IFlowPidTuningView() = default;

    // EditSollwert.
    virtual std::string SetpointText() const = 0;
    virtual void SetSetpointText(const std::string& text) = 0;
    // The focus on the field, its text selected.
    virtual void FocusSetpoint() = 0;
    // lbUnit.
    virtual void SetUnitText(const std::string& text) = 0;
    // The step list, the PID bars and PIDBox: IPidSetView.

    // ComboBoxRegelModus; -1: no entry.
    virtual int ModeIndex() const = 0;
    virtual void SetModeIndex(int index) = 0;
    // The list's colour after a choice (cream).
    virtual void MarkModeChosen() = 0;
    virtual void ShowSetpointControls(const TSetpointControls& controls) = 0;
};
