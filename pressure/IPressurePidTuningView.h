#pragma once
// The controls of the pressure-PID tuning view as its core logic (CPressurePidTuning) sees them. The
// two set-point fields are numbered 0 (EditSollwert) and 1 (EditSollwert2). The Qt view shows what it
// is given without running its own change handlers.

#include "pressure/FlowPidTuningRules.h"

#include <string>
#include <vector>

class IPressurePidTuningView {
public:
    virtual ~IPressurePidTuningView() = default;

    virtual std::string FieldText(int field) const = 0;
    virtual void SetFieldText(int field, const std::string& text) = 0;
    // The focus on the field, its text selected.
    virtual void FocusField(int field) = 0;
    // lblPControlSUnit and lblPControlS2Unit.
    virtual void SetUnitText(const std::string& text) = 0;
    // SetList's rows.
    virtual void ShowStepRows(const std::vector<std::string>& rows) = 0;
    // The bars' ranges and captions; the N controls stay hidden.
    virtual void ShowBarRanges(const TPidBarRanges& ranges) = 0;
    // One edit field (0 P, 1 I, 2 D, 3 N: txtN).
    virtual void ShowPidText(int field, const std::string& text) = 0;
    // The four bars: selection end, then position.
    virtual void ShowPidBars(int p, int i, int d, int n) = 0;
    // PIDBox.
    virtual int PidBoxIndex() const = 0;
    virtual void SetPidBoxIndex(int index) = 0;
};
