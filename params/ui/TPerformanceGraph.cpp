#include "params/ui/TPerformanceGraph.h"

#include <QPainter>
#include <QPolygonF>

namespace {

// Pixels between two samples, and between the grid's vertical lines.
constexpr int kSampleWidth = 2;
constexpr int kGridSpacing = 20;
const QColor kGrid(0, 80, 0);
const QColor kCentre(0, 160, 0);

} // namespace

TPerformanceGraph::TPerformanceGraph(const CParamFilterLogic::Graph& data, QWidget* parent)
    : QWidget(parent), data_(data) {}

void TPerformanceGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int w = width();
    const int h = height();
    if (w < 2 || h < 2)
        return;
    // A value's row: 0 at the bottom edge, the scale at the top edge.
    const double scale = data_.Scale();
    auto rowOf = [&](double value) { return (h - 1) - value * (h - 1) / scale; };

    painter.setPen(kGrid);
    for (int quarter = 1; quarter < 4; ++quarter) {
        const int y = h * quarter / 4;
        painter.drawLine(0, y, w - 1, y);
    }
    for (int x = w - 1; x >= 0; x -= kGridSpacing)
        painter.drawLine(x, 0, x, h - 1);
    // No deviation from the average lies on the middle line.
    painter.setPen(kCentre);
    const int centre = static_cast<int>(rowOf(scale / 2));
    painter.drawLine(0, centre, w - 1, centre);

    // The newest sample at the right edge, older ones to the left.
    QPolygonF line;
    double x = w - 1;
    for (auto it = data_.values.rbegin(); it != data_.values.rend() && x >= -kSampleWidth; ++it) {
        line.prepend(QPointF(x, rowOf(*it)));
        x -= kSampleWidth;
    }
    if (line.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::yellow, 1.5));
    if (line.size() == 1)
        painter.drawPoint(line.front());
    else
        painter.drawPolyline(line);
}
