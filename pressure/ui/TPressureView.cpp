/*
 * Flow-kind chart frame; its detached twin reuses this frame's project, built with stopProject
 * false.
 */
#include "pressure/ui/TPressureView.h"

TPressureView::TPressureView(QWidget* owner, TDocument* project, bool stopProject)
    : TTuningChartFrame(owner, project, Kind::Flow, stopProject) {}

TTuningChartFrame* TPressureView::CreateTwin(QWidget* owner) {
    return new TPressureView(owner, Control().Document(), false);
}
