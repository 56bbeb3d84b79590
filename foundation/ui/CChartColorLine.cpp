/*
 * Keeps a straight-line item of the plot at one value of a chart axis. Each setter stores its
 * value or changes the item's pen, then asks the chart for a replot. place() maps the value and
 * axis onto the item's two end points and hides the item unless the line is active and has an
 * axis.
 */
#include "foundation/ui/CChartColorLine.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/ChartPlotParts.h"

#include <algorithm>
#include <limits>

// A new line is drawn black, solid and one pixel wide until its pen is changed.
CChartColorLine::CChartColorLine(CChart& chart, QCPItemStraightLine* item) : chart_(chart), item_(item) {
    item_->setPen(QPen(Qt::black, 1, Qt::SolidLine));
}

CChartColorLine::~CChartColorLine() = default;

// place queues no replot itself; each setter that calls it does.
void CChartColorLine::place() {
    item_->setVisible(active_ && axis_);
    if (!axis_)
        return;
    // Along the line the position is a fraction of the plot area, so the line spans it whatever the
    // other axis shows.
    const bool vertical = axis_->side() == CChartAxis::Side::Bottom;
    QCPAxis* keyAxis = chart_.bottomAxis().qcp();
    // A vertical line's value is a key on the bottom axis and its y is a ratio, so the left axis
    // serves only as the value axis the item needs.
    QCPAxis* valueAxis = vertical ? chart_.leftAxis().qcp() : axis_->qcp();
    for (QCPItemPosition* p : {item_->point1, item_->point2}) {
        p->setAxes(keyAxis, valueAxis);
        p->setTypeX(vertical ? QCPItemPosition::ptPlotCoords : QCPItemPosition::ptAxisRectRatio);
        p->setTypeY(vertical ? QCPItemPosition::ptAxisRectRatio : QCPItemPosition::ptPlotCoords);
    }
    // Example: value 3 on a value axis gives end points (0, 3) and (1, 3), a line from the plot's
    // left edge to its right edge at 3.
    if (vertical) {
        item_->point1->setCoords(value_, 0);
        item_->point2->setCoords(value_, 1);
    } else {
        item_->point1->setCoords(0, value_);
        item_->point2->setCoords(1, value_);
    }
}

void CChartColorLine::setAxis(CChartAxis* axis) {
    axis_ = axis;
    place();
    chart_.requestReplot();
}

void CChartColorLine::setValue(double value) {
    value_ = value;
    place();
    chart_.requestReplot();
}

void CChartColorLine::setColor(const QColor& color) {
    QPen pen = item_->pen();
    pen.setColor(color);
    item_->setPen(pen);
    chart_.requestReplot();
}

QColor CChartColorLine::color() const {
    return item_->pen().color();
}

void CChartColorLine::setPenStyle(Qt::PenStyle style) {
    QPen pen = item_->pen();
    pen.setStyle(style);
    item_->setPen(pen);
    chart_.requestReplot();
}

Qt::PenStyle CChartColorLine::penStyle() const {
    return item_->pen().style();
}

// Negative widths become 0, which in Qt is a cosmetic one-pixel pen.
void CChartColorLine::setWidth(int pixels) {
    QPen pen = item_->pen();
    pen.setWidth(std::max(0, pixels));
    item_->setPen(pen);
    chart_.requestReplot();
}

void CChartColorLine::setActive(bool active) {
    active_ = active;
    place();
    chart_.requestReplot();
}

// A hidden line reports the largest double, so a nearest-line search never picks it. Otherwise the
// item's own hit test gives the distance, with selectability ignored.
double CChartColorLine::distanceTo(const QPointF& position) const {
    if (!item_->visible())
        return std::numeric_limits<double>::max();
    return item_->selectTest(position, false);
}
