#pragma once
// The controls of the pressure-PID tuning view as its core logic (CPressurePidTuning) sees them. The
// two set-point fields are numbered 0 (EditSollwert) and 1 (EditSollwert2). The Qt view shows what it
// is given without running its own change handlers.

#include "pressure/FlowPidTuningRules.h"
#include "pressure/IPidSetView.h"

#include <string>
#include <vector>

class IPressurePidTuningView : public virtual IPidSetView {
public:
    virtual ~IPressurePidTuningView() = default;

    virtual std::string FieldText(int field) const = 0;
    virtual void SetFieldText(int field, const std::string& text) = 0;
    // The focus on the field, its text selected.
    virtual void FocusField(int field) = 0;
    // lblPControlSUnit and lblPControlS2Unit.
    virtual void SetUnitText(const std::string& text) = 0;
    // The step list, the PID bars and PIDBox: IPidSetView (the N controls stay hidden; field 3 is
    // txtN).
};
