#pragma once
// The progress display of a correction frame's measurement (Panel1 with Label4 inside): what the
// measurement state machines show while they are stepped. The Qt frame implements it; tests record.

#include <string>

class IMeasurementPanel {
public:
    virtual ~IMeasurementPanel() = default;
    virtual void setPanelVisible(bool visible) = 0;
    virtual void setPanelCaption(const std::string& caption) = 0;
    // Label4: its caption is the template of the sample number while no measurement runs.
    virtual std::string sampleLabel() const = 0;
    virtual void setSampleLabel(const std::string& text) = 0;
    // The grid shows the document's points again, with the measured row current.
    virtual void pointMeasured(int index) { (void)index; }
    // The frame's hourglass while a run of the reference correction waits or measures.
    virtual void setBusy(bool busy) { (void)busy; }
};
