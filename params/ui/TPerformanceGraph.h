#pragma once
// A scrolling line graph over the filter page's graph data, on black with a green grid: the newest
// value at the right edge, two pixels per value, each value's height its share of the graph's scale
// (the largest value rounded up to a hundred). The values are deviations from a running average
// placed at half the scale, so a steady flow runs along the brighter middle line.

#include "params/CParamFilterLogic.h"

#include <QWidget>

class TPerformanceGraph : public QWidget {
    Q_OBJECT
public:
    TPerformanceGraph(const CParamFilterLogic::Graph& data, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CParamFilterLogic::Graph& data_;
};
