#pragma once
// The flow loop's live tuning chart: hands the flow set-point, the thread-state word of the hold and
// a valve write to the recording.

#include "pressure/ui/TTuningChartFrame.h"

class TPressureView : public TTuningChartFrame {
    Q_OBJECT
public:
    TPressureView(QWidget* owner, TDocument* project, bool stopProject = true);

    // The flow set-point; the pressure set-point becomes none (-6e7).
    void SetFlowSetpoint(float value) { Control().SetFlowSetpoint(value); }
    void SetThreadState(int state) { Control().SetThreadState(state); }
    int GetThreadState() const { return const_cast<TPressureView*>(this)->Control().GetThreadState(); }
    void QueueDeviceWrite(const std::string& serial, const std::string& value, int orderId) {
        Control().QueueDeviceWrite(serial, value, orderId);
    }

protected:
    TTuningChartFrame* CreateTwin(QWidget* owner) override;
};
