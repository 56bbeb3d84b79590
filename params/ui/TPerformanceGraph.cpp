#include "params/ui/TPerformanceGraph.h"

#include <QPainter>

TPerformanceGraph::TPerformanceGraph(const CParamFilterLogic::Graph& data, QWidget* parent)
    : QWidget(parent), data_(data) {}

void TPerformanceGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int scale = data_.Scale();
    const int h = height();
    const int barWidth = 2;
    int x = width() - barWidth;
    painter.setPen(QColor(0, 90, 0));
    painter.drawLine(0, h / 2, width(), h / 2);
    for (auto it = data_.values.rbegin(); it != data_.values.rend() && x >= 0; ++it, x -= barWidth) {
        const int bar = static_cast<int>(static_cast<long long>(*it) * h / scale);
        painter.fillRect(x, h - bar, barWidth - 1 > 0 ? barWidth - 1 : 1, bar, Qt::yellow);
    }
}
