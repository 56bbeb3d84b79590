#include "foundation/ui/CChart.h"

#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartColorLine.h"
#include "foundation/ui/CChartColumnPlot.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/ChartPlotParts.h"
#include "foundation/ui/ChartShownSize.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// How near the mouse must come to a line, in pixels.
constexpr int kHitTolerance = 5;

// A turn of the event loop replots queued charts until this many milliseconds have passed (at least
// one chart); the rest wait for the next turn.
constexpr qint64 kReplotTurnBudgetMs = 5;

// The charts waiting for their replot, in the order they asked (user-interface thread only), and
// whether a turn to replot them is posted.
std::deque<QPointer<CChart>> queuedCharts;
bool replotTurnPosted = false;

void PostReplotTurn(void (*turn)()) {
    if (replotTurnPosted)
        return;
    replotTurnPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), turn, Qt::QueuedConnection);
}

} // namespace

CChart::CChart(QWidget* parent) : QWidget(parent) {
    // Listeners may queue the notices or spy on them.
    qRegisterMetaType<CChartSeries*>();
    qRegisterMetaType<CChartColorLine*>();
    plot_ = new QCustomPlot(this);
    plot_->setAutoAddPlottableToLegend(false);
    plot_->setLocale(QLocale()); // value labels with the user's decimal separator
    plot_->setMouseTracking(true);
    plot_->setSelectionTolerance(kHitTolerance);

    // Our plot area in place of the library's, keeping the legend it made.
    QCPAxisRect* original = plot_->axisRect();
    original->insetLayout()->take(plot_->legend);
    plot_->plotLayout()->remove(original);
    rect_ = new chartparts::CChartAxisRect(plot_);
    plot_->plotLayout()->addElement(0, 0, rect_);
    plot_->xAxis = rect_->axis(QCPAxis::atBottom);
    plot_->yAxis = rect_->axis(QCPAxis::atLeft);
    plot_->xAxis2 = rect_->axis(QCPAxis::atTop);
    plot_->yAxis2 = rect_->axis(QCPAxis::atRight);
    rect_->insetLayout()->addElement(plot_->legend, Qt::AlignRight | Qt::AlignTop);
    rect_->insetLayout()->setMargins(QMargins(5, 5, 5, 5));
    rect_->legend = plot_->legend;

    bottom_.reset(new CChartAxis(*this, plot_->xAxis, CChartAxis::Side::Bottom, 0));
    bottom_->setDateTime(true);
    left_.reset(new CChartAxis(*this, plot_->yAxis, CChartAxis::Side::Left, 0));
    right_.reset(new CChartAxis(*this, plot_->yAxis2, CChartAxis::Side::Right, 0));
    legend_.reset(new CChartLegend(*this));

    connect(plot_, &QCustomPlot::beforeReplot, this, [this] { applyScaling(); });
    connect(plot_, &QCustomPlot::afterReplot, this, [this] { emit replotted(); });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { onMouseMove(e); });
    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { onMousePress(e); });
    connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { onMouseRelease(e); });
    connect(plot_, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
                auto* line = dynamic_cast<chartparts::CChartLegendItem*>(item);
                if (line && legend_->hasCheckBoxes())
                    line->series()->setActive(!line->series()->isActive());
            });
    // The plotting library's widget keeps the mouse's events from its parents, the right-click's
    // context menu among them: the chart passes that one on, so a right-click on the plot opens the
    // menu of whatever holds the chart, as anywhere else on it.
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, plot_->mapTo(this, at), plot_->mapToGlobal(at));
        QCoreApplication::sendEvent(this, &event);
    });
    plot_->resize(size());
}

CChart::~CChart() {
    // The plot goes first: the wrappers' destructors do not touch what they wrap.
    delete plot_;
    plot_ = nullptr;
}

void CChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The plot replots into buffers of its size as it is resized: a chart without room (a stacked view
    // not laid out yet) keeps the plot as last laid out, and it takes the chart's size once it has one.
    if (!rect().isEmpty())
        plot_->setGeometry(rect());
}

CChartAxis& CChart::bottomAxis() {
    return *bottom_;
}
CChartAxis& CChart::leftAxis() {
    return *left_;
}
CChartAxis& CChart::rightAxis() {
    return *right_;
}

CChartAxis& CChart::addCustomLeftAxis() {
    const int offset = kCustomAxisSpacing * (static_cast<int>(custom_.size()) + 1);
    QCPAxis* axis = rect_->addAxis(QCPAxis::atLeft);
    axis->grid()->setVisible(false);
    rect_->customLeft.emplace_back(axis, offset);
    rect_->marginLeft += kCustomAxisSpacing;
    custom_.emplace_back(new CChartAxis(*this, axis, CChartAxis::Side::Left, -offset));
    requestReplot();
    return *custom_.back();
}

int CChart::customAxisCount() const {
    return static_cast<int>(custom_.size());
}
CChartAxis& CChart::customAxis(int index) {
    return *custom_.at(static_cast<std::size_t>(index));
}

void CChart::setMargins(int left, int top, int right, int bottom) {
    rect_->marginLeft = left;
    rect_->marginTop = top;
    rect_->marginRight = right;
    rect_->marginBottom = bottom;
    requestReplot();
}

int CChart::marginLeft() const {
    return rect_->marginLeft;
}
int CChart::marginTop() const {
    return rect_->marginTop;
}
int CChart::marginRight() const {
    return rect_->marginRight;
}
int CChart::marginBottom() const {
    return rect_->marginBottom;
}

void CChart::setTitle(const QString& title) {
    if (title.isEmpty()) {
        if (titleElement_) {
            plot_->plotLayout()->remove(titleElement_);
            plot_->plotLayout()->simplify();
            titleElement_ = nullptr;
        }
    } else if (titleElement_) {
        titleElement_->setText(title);
    } else {
        plot_->plotLayout()->insertRow(0);
        titleElement_ = new QCPTextElement(plot_, title);
        plot_->plotLayout()->addElement(0, 0, titleElement_);
    }
    requestReplot();
}

QString CChart::title() const {
    return titleElement_ ? titleElement_->text() : QString();
}

CChartSeries& CChart::addSeries(const QString& title, const QColor& color, bool fastLine) {
    auto* plot = new CChartColumnPlot(bottom_->qcp(), left_->qcp());
    plot->setName(title);
    plot->setPen(QPen(color, 1));
    plot->setAntialiased(!fastLine);
    plot->setAdaptiveSampling(true);
    series_.emplace_back(new CChartSeries(*this, plot, *left_, fastLine));
    legend_->syncItems();
    requestReplot();
    return *series_.back();
}

int CChart::seriesCount() const {
    return static_cast<int>(series_.size());
}
CChartSeries& CChart::series(int index) {
    return *series_.at(static_cast<std::size_t>(index));
}

int CChart::indexOf(const CChartSeries& series) const {
    for (std::size_t i = 0; i < series_.size(); ++i)
        if (series_[i].get() == &series)
            return static_cast<int>(i);
    return -1;
}

void CChart::removeAllSeries() {
    hovered_ = nullptr;
    plot_->legend->clearItems();
    for (auto& s : series_)
        plot_->removePlottable(s->plottable());
    series_.clear();
    legend_->syncItems();
    requestReplot();
}

CChartLegend& CChart::legend() {
    return *legend_;
}

CChartColorLine& CChart::addColorLine() {
    auto* item = new QCPItemStraightLine(plot_);
    item->setClipAxisRect(rect_);
    item->point1->setAxisRect(rect_);
    item->point2->setAxisRect(rect_);
    lines_.emplace_back(new CChartColorLine(*this, item));
    lines_.back()->place();
    requestReplot();
    return *lines_.back();
}

void CChart::removeColorLine(CChartColorLine& line) {
    if (dragged_ == &line)
        dragged_ = nullptr;
    auto it = std::find_if(lines_.begin(), lines_.end(), [&](const auto& l) { return l.get() == &line; });
    if (it == lines_.end())
        return;
    plot_->removeItem((*it)->item_);
    lines_.erase(it);
    requestReplot();
}

bool CChart::dataRange(const CChartAxis& axis, double& lo, double& hi) const {
    bool any = false;
    for (const auto& s : series_) {
        if (!s->isActive() || s->count() == 0)
            continue;
        double l = 0;
        double h = 0;
        if (&axis == bottom_.get()) {
            // The earliest and the latest key: after a clock set back the last row is not the latest.
            bool found = false;
            const QCPRange keys = s->plottable()->getKeyRange(found);
            if (!found)
                continue;
            l = keys.lower;
            h = keys.upper;
        } else if (&s->valueAxis() == &axis) {
            l = s->minimumValue();
            h = s->maximumValue();
        } else {
            continue;
        }
        if (std::isnan(l) || std::isnan(h))
            continue;
        lo = any ? std::min(lo, l) : l;
        hi = any ? std::max(hi, h) : h;
        any = true;
    }
    return any;
}

void CChart::applyScaling() {
    // Called as a replot begins: the ranges set here are drawn by that replot, so they ask for none.
    const bool asked = replotQueued_;
    replotQueued_ = true;
    bottom_->applyScaling();
    left_->applyScaling();
    right_->applyScaling();
    for (auto& axis : custom_)
        axis->applyScaling();
    replotQueued_ = asked;
}

std::optional<CChart::Hit> CChart::pointAt(const QPoint& position) const {
    // The library's own hit test: the nearest drawn line within the tolerance, and its row nearest
    // the mouse.
    int index = -1;
    const QCPAbstractPlottable* found = plot_->plottableAt(QPointF(position), false, &index);
    if (!found || index < 0)
        return std::nullopt;
    for (const auto& s : series_) {
        if (s->plottable() != found)
            continue;
        const auto row = static_cast<std::size_t>(index);
        if (row >= s->count())
            return std::nullopt;
        const CChartPoint point = s->point(row);
        return Hit{s.get(), row, point.x, point.y};
    }
    return std::nullopt;
}

void CChart::onMouseMove(QMouseEvent* event) {
    if (dragged_) {
        CChartAxis* axis = dragged_->axis();
        if (axis) {
            const double pixel =
                axis->side() == CChartAxis::Side::Bottom ? event->position().x() : event->position().y();
            dragged_->setValue(axis->fromPixel(pixel));
            emit colorLineMoved(dragged_);
        }
        return;
    }
    const auto hit = pointAt(event->position().toPoint());
    CChartSeries* now = hit ? hit->series : nullptr;
    if (now == hovered_)
        return;
    if (hovered_)
        emit seriesMouseLeave(hovered_);
    hovered_ = now;
    if (hit)
        emit seriesMouseEnter(hit->series, hit->index);
}

void CChart::onMousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    double bestDistance = 4.0;
    for (auto& line : lines_) {
        if (!line->isDraggable())
            continue;
        const double distance = line->distanceTo(event->position());
        if (distance <= bestDistance) {
            bestDistance = distance;
            dragged_ = line.get();
        }
    }
}

void CChart::onMouseRelease(QMouseEvent*) {
    dragged_ = nullptr;
}

QImage CChart::toImage() {
    // Also right for a chart that was never shown: its plot learns its size here.
    if (plot_->size() != size())
        plot_->resize(size());
    plot_->setViewport(QRect(QPoint(0, 0), size()));
    replotNow();
    return plot_->toPixmap(width(), height()).toImage();
}

bool CChart::saveBmp(const QString& path) {
    return toImage().save(path, "BMP");
}

void CChart::setInnerBevel(Bevel bevel) {
    rect_->loweredFrame = bevel == Bevel::Lowered;
    requestReplot();
}

CChart::Bevel CChart::innerBevel() const {
    return rect_->loweredFrame ? Bevel::Lowered : Bevel::None;
}

bool CChart::copyToClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    setInnerBevel(Bevel::None);
    clipboard->setImage(toImage());
    setInnerBevel(Bevel::Lowered);
    return true;
}

QRect CChart::plotRect() const {
    return rect_->rect();
}

void CChart::requestReplot() {
    if (replotQueued_)
        return;
    replotQueued_ = true;
    queuedCharts.emplace_back(this);
    PostReplotTurn(&CChart::replotQueuedCharts);
}

void CChart::replotQueuedCharts() {
    replotTurnPosted = false;
    QElapsedTimer turn;
    turn.start();
    // Only the charts queued before this turn: one that asks again while it is drawn waits for the
    // next turn.
    for (std::size_t left = queuedCharts.size(); left > 0 && !queuedCharts.empty(); --left) {
        const QPointer<CChart> chart = queuedCharts.front();
        queuedCharts.pop_front();
        if (!chart)
            continue;
        chart->replotQueued_ = false;
        chart->plot_->replot(QCustomPlot::rpRefreshHint);
        if (turn.elapsed() >= kReplotTurnBudgetMs)
            break;
    }
    if (!queuedCharts.empty())
        PostReplotTurn(&CChart::replotQueuedCharts);
}

bool AnyChartReplotQueued() {
    return !queuedCharts.empty();
}

void CChart::replotNow() {
    plot_->replot(QCustomPlot::rpQueuedRefresh);
}
