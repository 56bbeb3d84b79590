#pragma once
// A scrolling bar graph over the filter page's graph data: the newest bar at the right, each bar's
// height its value over the graph's scale (the largest value rounded up to a hundred), on black.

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
