#include "pressure/ui/TPressurePIDControllerView.h"

TPressurePIDControllerView::TPressurePIDControllerView(QWidget* owner, TDocument* project)
    : TTuningChartFrame(owner, project, Kind::Pressure) {}

TTuningChartFrame* TPressurePIDControllerView::CreateTwin(QWidget* owner) {
    return new TPressurePIDControllerView(owner, Control().Document());
}
