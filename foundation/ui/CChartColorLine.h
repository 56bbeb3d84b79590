#pragma once
// A colour line of a CChart: a straight line across the plot at one value of an axis (horizontal on a
// value axis, vertical on the bottom axis), with its own pen. It is drawn while it is active and has
// an axis; a draggable line follows the mouse and reports its new value (CChart::colorLineMoved).

#include <QColor>
#include <QPointF>

class CChart;
class CChartAxis;
class QCPItemStraightLine;

class CChartColorLine {
public:
    CChartColorLine(const CChartColorLine&) = delete;
    CChartColorLine& operator=(const CChartColorLine&) = delete;
    ~CChartColorLine();

    void setAxis(CChartAxis* axis);
    CChartAxis* axis() const { return axis_; }
    void setValue(double value);
    double value() const { return value_; }
    void setColor(const QColor& color);
    QColor color() const;
    void setPenStyle(Qt::PenStyle style);
    Qt::PenStyle penStyle() const;
    void setWidth(int pixels);
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setDraggable(bool draggable) { draggable_ = draggable; }
    bool isDraggable() const { return draggable_; }

    // Distance in pixels from a widget position to the drawn line (a large number when not drawn).
    double distanceTo(const QPointF& position) const;

private:
    friend class CChart;
    CChartColorLine(CChart& chart, QCPItemStraightLine* item);
    void place();

    CChart& chart_;
    QCPItemStraightLine* item_;
    CChartAxis* axis_ = nullptr;
    double value_ = 0;
    bool active_ = true;
    bool draggable_ = true;
};
