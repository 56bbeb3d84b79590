#include "foundation/ui/CChartSeries.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnPlot.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/ChartPlotParts.h"

#include <algorithm>
#include <cmath>

CChartSeries::CChartSeries(CChart& chart, QCPGraph* graph, CChartAxis&, CChartAxis& valueAxis, bool fastLine)
    : chart_(chart), graph_(graph), valueAxis_(&valueAxis), fastLine_(fastLine) {}

CChartSeries::~CChartSeries() = default;

void CChartSeries::setTitle(const QString& title) {
    plottable()->setName(title);
    chart_.requestReplot();
}

QString CChartSeries::title() const {
    return plottable()->name();
}

void CChartSeries::setColor(const QColor& color) {
    QPen pen = plottable()->pen();
    pen.setColor(color);
    plottable()->setPen(pen);
    chart_.requestReplot();
}

QColor CChartSeries::color() const {
    return plottable()->pen().color();
}

void CChartSeries::setWidth(int pixels) {
    QPen pen = plottable()->pen();
    pen.setWidth(std::max(0, pixels));
    plottable()->setPen(pen);
    chart_.requestReplot();
}

int CChartSeries::width() const {
    return plottable()->pen().width();
}

void CChartSeries::setActive(bool active) {
    plottable()->setVisible(active);
    chart_.requestReplot();
}

bool CChartSeries::isActive() const {
    return plottable()->visible();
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
    plottable()->setValueAxis(axis.qcp());
    chart_.requestReplot();
}

void CChartSeries::setAdaptiveSampling(bool on) {
    if (graph_)
        graph_->setAdaptiveSampling(on);
    else
        columns_->setAdaptiveSampling(on);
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

void CChartSeries::drawColumns(const CChartColumnSource& source, std::size_t column, double noPoint) {
    if (!columns_) {
        // The column line takes the graph's place with everything the user sees of it.
        auto* plot = new CChartColumnPlot(graph_->keyAxis(), graph_->valueAxis());
        plot->setName(graph_->name());
        plot->setPen(graph_->pen());
        plot->setVisible(graph_->visible());
        plot->setAntialiased(graph_->antialiased());
        plot->setAdaptiveSampling(graph_->adaptiveSampling());
        plot->setLayer(graph_->layer());
        chart_.plot()->removeGraph(graph_);
        graph_ = nullptr;
        columns_ = plot;
    }
    columns_->setColumns(&source, column, noPoint);
    chart_.requestReplot();
}

QCPAbstractPlottable* CChartSeries::plottable() const {
    if (graph_)
        return graph_;
    return columns_;
}

void CChartSeries::clear() {
    if (columns_)
        columns_->setColumns(nullptr, 0, 0.0);
    else
        graph_->data()->clear();
    minValue_ = maxValue_ = std::numeric_limits<double>::quiet_NaN();
    chart_.requestReplot();
}

double CChartSeries::minimumValue() const {
    return columns_ ? columns_->minimumValue() : minValue_;
}

double CChartSeries::maximumValue() const {
    return columns_ ? columns_->maximumValue() : maxValue_;
}

std::size_t CChartSeries::count() const {
    if (columns_)
        return columns_->rows();
    return static_cast<std::size_t>(graph_->data()->size());
}

CChartPoint CChartSeries::point(std::size_t index) const {
    if (columns_)
        return {columns_->key(index), columns_->value(index)};
    const auto it = graph_->data()->constBegin() + static_cast<qsizetype>(index);
    return {it->key, it->value};
}

CChartPoint CChartSeries::last() const {
    if (columns_) {
        // The last row that holds a point, as a point series would have it.
        for (std::size_t r = columns_->rows(); r > 0; --r)
            if (!columns_->isNoPoint(columns_->value(r - 1)))
                return {columns_->key(r - 1), columns_->value(r - 1)};
        return {};
    }
    if (graph_->data()->isEmpty())
        return {};
    const auto it = graph_->data()->constEnd() - 1;
    return {it->key, it->value};
}

double CChartSeries::firstX() const {
    if (columns_)
        return columns_->rows() == 0 ? std::numeric_limits<double>::quiet_NaN() : columns_->key(0);
    return graph_->data()->isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                     : graph_->data()->constBegin()->key;
}

double CChartSeries::lastX() const {
    if (columns_)
        return columns_->rows() == 0 ? std::numeric_limits<double>::quiet_NaN()
                                     : columns_->key(columns_->rows() - 1);
    return graph_->data()->isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                     : (graph_->data()->constEnd() - 1)->key;
}

void CChartSeries::setFilledStairs(bool on) {
    if (!graph_)
        return;
    graph_->setLineStyle(on ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
    QColor fill = color();
    fill.setAlpha(90);
    graph_->setBrush(on ? QBrush(fill) : QBrush(Qt::NoBrush));
}
