#pragma once
// The pressure loop's live tuning chart: the flow frame's twin with a pressure field; hands the
// pressure set-point to the recording.

#include "pressure/ui/TTuningChartFrame.h"

class TPressurePIDControllerView : public TTuningChartFrame {
    Q_OBJECT
public:
    TPressurePIDControllerView(QWidget* owner, TDocument* project, bool stopProject = true);

    void SetPressureSetpoint(float value) { Control().SetPressureSetpoint(value); }

protected:
    TTuningChartFrame* CreateTwin(QWidget* owner) override;
};
