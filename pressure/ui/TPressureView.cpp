#include "pressure/ui/TPressureView.h"

TPressureView::TPressureView(QWidget* owner, TDocument* project) : TTuningChartFrame(owner, project, Kind::Flow) {}

TTuningChartFrame* TPressureView::CreateTwin(QWidget* owner) {
    return new TPressureView(owner, Control().Document());
}
