/*
 * Constructs the pressure-kind chart frame; its detached twin shares this frame's project, built
 * with stopProject false.
 */
#include "pressure/ui/TPressurePIDControllerView.h"

TPressurePIDControllerView::TPressurePIDControllerView(QWidget* owner, TDocument* project, bool stopProject)
    : TTuningChartFrame(owner, project, Kind::Pressure, stopProject) {}

TTuningChartFrame* TPressurePIDControllerView::CreateTwin(QWidget* owner) {
    return new TPressurePIDControllerView(owner, Control().Document(), false);
}
