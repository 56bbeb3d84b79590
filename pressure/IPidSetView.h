#pragma once
// The controls both PID tuning views share, as their core logics see them: the step list, the four
// PID bars with their edit fields and the PID set list. The Qt views show what they are given without
// running their own change handlers. The tuning view interfaces add their set-point controls.

#include "pressure/FlowPidTuningRules.h"

#include <string>
#include <vector>

class IPidSetView {
public:
    virtual ~IPidSetView() = default;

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
};
