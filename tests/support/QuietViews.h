#pragma once
// Views that show nothing, for tests that look at a logic's model or at the boxes instead: the grid's
// side of polling, and the fields of the flow-PID and pressure-PID tuning windows.

#include "pressure/IFlowPidTuningView.h"
#include "pressure/IPressurePidTuningView.h"
#include "shell/IPollView.h"

#include <string>
#include <vector>

class NullPollView : public IPollView {
public:
    void setOverviewText(const std::string&, const std::string&) override {}
    std::string setpointFieldText() const override { return ""; }
    void setPollingImageTag(int) override {}
    bool alarmImageShown() const override { return false; }
    void showAlarmImage(bool) override {}
    void setParameterTabImage(int) override {}
    CAlarmLedState* alarmPage() override { return nullptr; }
    void showPage(int) override {}
    void setpointPolled(const std::string&) override {}
};

// The step list, the PID bars and PIDBox both tuning windows have.
class NullPidSetView : public virtual IPidSetView {
public:
    void ShowStepRows(const std::vector<std::string>&) override {}
    void ShowBarRanges(const TPidBarRanges&) override {}
    void ShowPidText(int, const std::string&) override {}
    void ShowPidBars(int, int, int, int) override {}
    int PidBoxIndex() const override { return 0; }
    void SetPidBoxIndex(int) override {}
};

class NullFlowPidTuningView : public IFlowPidTuningView, public NullPidSetView {
public:
    std::string SetpointText() const override { return {}; }
    void SetSetpointText(const std::string&) override {}
    void FocusSetpoint() override {}
    void SetUnitText(const std::string&) override {}
    int ModeIndex() const override { return 0; }
    void SetModeIndex(int) override {}
    void MarkModeChosen() override {}
    void ShowSetpointControls(const TSetpointControls&) override {}
};

class NullPressurePidTuningView : public IPressurePidTuningView, public NullPidSetView {
public:
    std::string FieldText(int) const override { return {}; }
    void SetFieldText(int, const std::string&) override {}
    void FocusField(int) override {}
    void SetUnitText(const std::string&) override {}
};
