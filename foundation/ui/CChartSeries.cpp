/*
 * Each series owns an OwnPoints column and points its CChartColumnPlot either at that column or at
 * column `column` of an outside source; drawsColumns tells which by comparing the plot's source
 * with own_. Appending and setting points first put the own column back on the plot, while
 * drawColumns frees the own storage and hands the plot the outside column. Style setters change
 * the plot's pen, brush or visibility and ask the chart to replot. Counts, points and value ranges
 * are read from the plot, so both forms answer them the same way.
 */
#include "foundation/ui/CChartSeries.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColumnPlot.h"
#include "foundation/ui/CChartColumnSource.h"
#include "foundation/ui/CChartLegend.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The series' own points as one key and one value column, in key order.
struct CChartSeries::OwnPoints : CChartVectorColumn {
    void append(double x, double y) {
        // An x equal to or beyond the last key is appended after any points of the same x; the
        // revision stays, since rows were only added at the end.
        if (keys.empty() || x >= keys.back()) {
            keys.push_back(x);
            values.push_back(y);
            return;
        }
        // Before the points of the same x, where the library's data container put it.
        const auto at = std::lower_bound(keys.begin(), keys.end(), x) - keys.begin();
        keys.insert(keys.begin() + at, x);
        values.insert(values.begin() + at, y);
        // Rows from `at` onward have shifted, so figures kept over the old rows must be taken
        // anew.
        ++revision;
    }
    void set(const std::vector<CChartPoint>& points) {
        // Room for half as many points again: the points that follow are appended in place, so the
        // first of them does not copy the whole list (the list grows geometrically once that is used).
        std::vector<CChartPoint> sorted;
        const std::vector<CChartPoint>* from = &points;
        const auto before = [](const CChartPoint& a, const CChartPoint& b) { return a.x < b.x; };
        // Already sorted input is read in place; otherwise a copy is sorted, and stable_sort keeps
        // points of equal x in the order they were given.
        if (!std::is_sorted(points.begin(), points.end(), before)) {
            sorted = points;
            std::stable_sort(sorted.begin(), sorted.end(), before);
            from = &sorted;
        }
        // clear raises the revision, so a set always counts as a replacement of the rows.
        clear();
        // For 1000 points this reserves room for 1500.
        keys.reserve(from->size() + from->size() / 2);
        values.reserve(from->size() + from->size() / 2);
        for (const CChartPoint& p : *from) {
            keys.push_back(p.x);
            values.push_back(p.y);
        }
    }
    // No points; the room stays for the next refill.
    void clear() {
        keys.clear();
        values.clear();
        ++revision;
    }
    void release() {
        // Assigning empty vectors frees their storage, which clear would keep; the own points are
        // not needed while an outside source is drawn.
        keys = {};
        values = {};
        ++revision;
    }
};

CChartSeries::CChartSeries(CChart& chart, CChartColumnPlot* plot, CChartAxis& valueAxis, bool fastLine)
    : chart_(chart), plot_(plot), own_(std::make_unique<OwnPoints>()), valueAxis_(&valueAxis), fastLine_(fastLine) {
    // A new series draws its own, empty, points.
    plot_->setColumns(own_.get(), 0);
}

CChartSeries::~CChartSeries() = default;

void CChartSeries::setTitle(const QString& title) {
    plot_->setName(title);
    chart_.requestReplot();
}

QString CChartSeries::title() const {
    return plot_->name();
}

void CChartSeries::setColor(const QColor& color) {
    QPen pen = plot_->pen();
    pen.setColor(color);
    plot_->setPen(pen);
    chart_.requestReplot();
}

QColor CChartSeries::color() const {
    return plot_->pen().color();
}

void CChartSeries::setWidth(int pixels) {
    QPen pen = plot_->pen();
    // Negative widths become 0.
    pen.setWidth(std::max(0, pixels));
    plot_->setPen(pen);
    chart_.requestReplot();
}

int CChartSeries::width() const {
    return plot_->pen().width();
}

void CChartSeries::setActive(bool active) {
    plot_->setVisible(active);
    chart_.requestReplot();
}

bool CChartSeries::isActive() const {
    return plot_->visible();
}

void CChartSeries::setShowInLegend(bool show) {
    // An unchanged flag leaves the legend's lines as they are.
    if (show == showInLegend_)
        return;
    showInLegend_ = show;
    // The legend's lines are rebuilt, since the set of series that have one has changed.
    chart_.legend().syncItems();
    chart_.requestReplot();
}

void CChartSeries::setValueAxis(CChartAxis& axis) {
    valueAxis_ = &axis;
    plot_->setValueAxis(axis.qcp());
    chart_.requestReplot();
}

void CChartSeries::setAdaptiveSampling(bool on) {
    plot_->setAdaptiveSampling(on);
    chart_.requestReplot();
}

void CChartSeries::drawOwnPoints() {
    // setColumns is called only when switching back from an outside source, not on every append.
    if (plot_->source() != own_.get())
        plot_->setColumns(own_.get(), 0);
}

void CChartSeries::append(double x, double y) {
    drawOwnPoints();
    own_->append(x, y);
    chart_.requestReplot();
}

void CChartSeries::setPoints(const std::vector<CChartPoint>& points) {
    drawOwnPoints();
    own_->set(points);
    chart_.requestReplot();
}

void CChartSeries::drawColumns(const CChartColumnSource& source, std::size_t column, double noPoint) {
    // The own points are freed first; drawsColumns then holds, because the plot's source is no
    // longer own_.
    own_->release();
    plot_->setColumns(&source, column, noPoint);
    chart_.requestReplot();
}

std::shared_ptr<void> CChartSeries::takeDerived() {
    // A series over its own points has nothing derived to hand on and returns nullptr.
    return drawsColumns() ? plot_->takeDerived() : nullptr;
}

void CChartSeries::adoptDerived(std::shared_ptr<void> derived) {
    // The pointer must come from takeDerived of a column series; the static cast does not check
    // its type.
    if (drawsColumns())
        plot_->adoptDerived(std::static_pointer_cast<CChartColumnPlot::Derived>(std::move(derived)));
}

bool CChartSeries::drawsColumns() const {
    return plot_->source() != own_.get();
}

void CChartSeries::clear() {
    own_->clear();
    // Putting the own (now empty) column back is what lets a column series go of its source.
    plot_->setColumns(own_.get(), 0);
    chart_.requestReplot();
}

double CChartSeries::minimumValue() const {
    return plot_->minimumValue();
}

double CChartSeries::maximumValue() const {
    return plot_->maximumValue();
}

std::size_t CChartSeries::count() const {
    return plot_->rows();
}

CChartPoint CChartSeries::point(std::size_t index) const {
    return {plot_->key(index), plot_->value(index)};
}

CChartPoint CChartSeries::last() const {
    // The last row that holds a point.
    for (std::size_t r = plot_->rows(); r > 0; --r)
        if (!plot_->isNoPoint(plot_->value(r - 1)))
            return {plot_->key(r - 1), plot_->value(r - 1)};
    return {};
}

double CChartSeries::firstX() const {
    // NaN rather than a key when there are no rows.
    return plot_->rows() == 0 ? std::numeric_limits<double>::quiet_NaN() : plot_->key(0);
}

double CChartSeries::lastX() const {
    return plot_->rows() == 0 ? std::numeric_limits<double>::quiet_NaN() : plot_->key(plot_->rows() - 1);
}

void CChartSeries::setFilledStairs(bool on) {
    plot_->setStepLeft(on);
    QColor fill = color();
    // The fill is the current colour at alpha 90 of 255, taken at this call; a later setColor does
    // not change it.
    fill.setAlpha(90);
    plot_->setBrush(on ? QBrush(fill) : QBrush(Qt::NoBrush));
    chart_.requestReplot();
}
