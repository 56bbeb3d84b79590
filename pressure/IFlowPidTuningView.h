#pragma once
// The controls of the flow-PID tuning view as its core logic (CFlowPidTuning) sees them. The Qt view
// shows what it is given without running its own change handlers.

#include "pressure/FlowPidTuningRules.h"

#include <string>
#include <vector>

class IFlowPidTuningView {
public:
    virtual ~IFlowPidTuningView() = default;

    // EditSollwert.
    virtual std::string SetpointText() const = 0;
    virtual void SetSetpointText(const std::string& text) = 0;
    // The focus on the field, its text selected.
    virtual void FocusSetpoint() = 0;
    // lbUnit.
    virtual void SetUnitText(const std::string& text) = 0;
    // SetList's rows.
    virtual void ShowStepRows(const std::vector<std::string>& rows) = 0;
    // The four bars' ranges and captions.
    virtual void ShowBarRanges(const TPidBarRanges& ranges) = 0;
    // One edit field (0 P, 1 I, 2 D, 3 N).
    virtual void ShowPidText(int field, const std::string& text) = 0;
    // The four bars: selection end, then position.
    virtual void ShowPidBars(int p, int i, int d, int n) = 0;
    // PIDBox.
    virtual int PidBoxIndex() const = 0;
    virtual void SetPidBoxIndex(int index) = 0;
    // ComboBoxRegelModus; -1: no entry.
    virtual int ModeIndex() const = 0;
    virtual void SetModeIndex(int index) = 0;
    // The list's colour after a choice (cream).
    virtual void MarkModeChosen() = 0;
    virtual void ShowSetpointControls(const TSetpointControls& controls) = 0;
};
