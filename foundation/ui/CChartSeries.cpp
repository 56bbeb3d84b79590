#include "foundation/ui/CChartSeries.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/ChartPlotParts.h"

#include <algorithm>
#include <cmath>

CChartSeries::CChartSeries(CChart& chart, QCPGraph* graph, CChartAxis&, CChartAxis& valueAxis, bool fastLine)
    : chart_(chart), graph_(graph), valueAxis_(&valueAxis), fastLine_(fastLine) {}

CChartSeries::~CChartSeries() = default;

void CChartSeries::setTitle(const QString& title) {
    graph_->setName(title);
    chart_.requestReplot();
}

QString CChartSeries::title() const {
    return graph_->name();
}

void CChartSeries::setColor(const QColor& color) {
    QPen pen = graph_->pen();
    pen.setColor(color);
    graph_->setPen(pen);
    chart_.requestReplot();
}

QColor CChartSeries::color() const {
    return graph_->pen().color();
}

void CChartSeries::setWidth(int pixels) {
    QPen pen = graph_->pen();
    pen.setWidth(std::max(0, pixels));
    graph_->setPen(pen);
    chart_.requestReplot();
}

int CChartSeries::width() const {
    return graph_->pen().width();
}

void CChartSeries::setActive(bool active) {
    graph_->setVisible(active);
    chart_.requestReplot();
}

bool CChartSeries::isActive() const {
    return graph_->visible();
}

void CChartSeries::setShowInLegend(bool show) {
    if (show == showInLegend_)
        return;
    showInLegend_ = show;
    chart_.legend().syncItems();
    chart_.requestReplot();
}

void CChartSeries::setValueAxis(CChartAxis& axis) {
    valueAxis_ = &axis;
    graph_->setValueAxis(axis.qcp());
    chart_.requestReplot();
}

void CChartSeries::setAdaptiveSampling(bool on) {
    graph_->setAdaptiveSampling(on);
    chart_.requestReplot();
}

void CChartSeries::takeValue(double y) {
    if (std::isnan(y))
        return;
    if (std::isnan(minValue_)) {
        minValue_ = maxValue_ = y;
        return;
    }
    minValue_ = std::min(minValue_, y);
    maxValue_ = std::max(maxValue_, y);
}

void CChartSeries::append(double x, double y) {
    graph_->addData(x, y);
    takeValue(y);
    chart_.requestReplot();
}

void CChartSeries::setPoints(const std::vector<CChartPoint>& points) {
    // Room for half as many points again: the points that follow are appended in place, so the
    // first of them does not copy the whole list (the list grows geometrically once that is used).
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(points.size() + points.size() / 2));
    minValue_ = maxValue_ = std::numeric_limits<double>::quiet_NaN();
    for (const CChartPoint& p : points) {
        data.append(QCPGraphData(p.x, p.y));
        takeValue(p.y);
    }
    const bool sorted = std::is_sorted(points.begin(), points.end(),
                                       [](const CChartPoint& a, const CChartPoint& b) { return a.x < b.x; });
    graph_->data()->set(data, sorted);
    chart_.requestReplot();
}

void CChartSeries::clear() {
    graph_->data()->clear();
    minValue_ = maxValue_ = std::numeric_limits<double>::quiet_NaN();
    chart_.requestReplot();
}

std::size_t CChartSeries::count() const {
    return static_cast<std::size_t>(graph_->data()->size());
}

CChartPoint CChartSeries::point(std::size_t index) const {
    const auto it = graph_->data()->constBegin() + static_cast<qsizetype>(index);
    return {it->key, it->value};
}

CChartPoint CChartSeries::last() const {
    if (graph_->data()->isEmpty())
        return {};
    const auto it = graph_->data()->constEnd() - 1;
    return {it->key, it->value};
}

double CChartSeries::firstX() const {
    return graph_->data()->isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                     : graph_->data()->constBegin()->key;
}

double CChartSeries::lastX() const {
    return graph_->data()->isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                     : (graph_->data()->constEnd() - 1)->key;
}

void CChartSeries::setFilledStairs(bool on) {
    graph_->setLineStyle(on ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
    QColor fill = color();
    fill.setAlpha(90);
    graph_->setBrush(on ? QBrush(fill) : QBrush(Qt::NoBrush));
}
