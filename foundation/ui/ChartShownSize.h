#pragma once
// A chart resized while hidden (a view rebuilt on another tab, a frame fitted before it shows) learns
// its size only when it shows, and the plotting layer chooses an axis's labels for the plot as laid
// out before: the first drawing at the new size keeps the labels of the old one (squeezed, or too
// few). Watched this way, the chart is laid out at its size on screen once it shows or is resized,
// then `scaled` may set its axes for that size, and it is drawn again (a queued replot) with labels
// chosen for it.

#include <QSize>

#include <functional>

class CChart;

void LayOutAtShownSize(CChart& chart, std::function<void()> scaled = {});

// What a test waits for before it judges a chart as drawn: the size the watch last laid the chart out
// at (empty before its first layout), and whether any chart still waits for its queued replot.
QSize LaidOutAtShownSize(const CChart& chart);
bool AnyChartReplotQueued();
