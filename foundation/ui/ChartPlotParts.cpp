#include "foundation/ui/ChartPlotParts.h"

#include "foundation/NumberRoutines.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartLegend.h"
#include "foundation/ui/CChartSeries.h"

#include <algorithm>
#include <cmath>

namespace chartparts {

namespace {

// The library computes an axis's margin in a protected member; reaching it through a derived class's
// member pointer is the one way short of subclassing every axis.
struct MarginAccess : QCPAxis {
    static int of(QCPAxis* axis) { return (axis->*&MarginAccess::calculateMargin)(); }
};

// Steps are widened by whole multiples so the ticks stay on the grid the step defines.
double CappedStep(double step, double span) {
    const double ticks = span / step;
    return ticks > kMaxTicks ? step * std::ceil(ticks / kMaxTicks) : step;
}

} // namespace

int AxisMargin(QCPAxis* axis) {
    return axis && axis->visible() ? MarginAccess::of(axis) : 0;
}

// ---------------------------------------------------------------- plot area

CChartAxisRect::CChartAxisRect(QCustomPlot* plot) : QCPAxisRect(plot, true) {
    standardLeft = axis(QCPAxis::atLeft);
}

int CChartAxisRect::calculateAutoMargin(QCP::MarginSide side) {
    switch (side) {
    case QCP::msLeft: {
        int need = 0;
        int outermost = 0;
        if (standardLeft) {
            standardLeft->setOffset(0);
            need = AxisMargin(standardLeft);
        }
        for (const auto& [axis, offset] : customLeft) {
            axis->setOffset(offset);
            outermost = std::max(outermost, offset);
            if (axis->visible())
                need = std::max(need, offset + AxisMargin(axis));
        }
        // The chart's margin already holds the custom axes' offsets; only what an axis needs beyond
        // the outermost offset is added.
        return marginLeft + std::max(0, need - outermost);
    }
    case QCP::msRight:
        return marginRight + QCPAxisRect::calculateAutoMargin(side);
    case QCP::msTop:
        return marginTop + QCPAxisRect::calculateAutoMargin(side);
    case QCP::msBottom:
        return marginBottom + QCPAxisRect::calculateAutoMargin(side);
    default:
        return QCPAxisRect::calculateAutoMargin(side);
    }
}

void CChartAxisRect::update(UpdatePhase phase) {
    if (phase == upLayout && legend) {
        QCPLayoutInset* inset = insetLayout();
        for (int i = 0; i < inset->elementCount(); ++i) {
            if (inset->elementAt(i) != legend)
                continue;
            // The inset layout's own area: the plot area less its margins.
            const QRect r = rect().marginsRemoved(inset->margins());
            if (legendPosition && r.width() > 0 && r.height() > 0) {
                // The inset layout places by fractions of the plot area; half a pixel keeps the
                // truncation back to pixels on the wanted one.
                inset->setInsetPlacement(i, QCPLayoutInset::ipFree);
                inset->setInsetRect(i, QRectF((legendPosition->x() - r.x() + 0.5) / r.width(),
                                              (legendPosition->y() - r.y() + 0.5) / r.height(), 0, 0));
            } else {
                inset->setInsetPlacement(i, QCPLayoutInset::ipBorderAligned);
                inset->setInsetAlignment(i, Qt::AlignRight | Qt::AlignTop);
            }
        }
    }
    QCPAxisRect::update(phase);
}

// ---------------------------------------------------------------- tickers

double CChartValueTicker::getTickStep(const QCPRange& range) {
    if (fixedStep > 0)
        return CappedStep(fixedStep, range.size());
    return QCPAxisTicker::getTickStep(range);
}

CChartDateTimeTicker::CChartDateTimeTicker() {
    setDateTimeSpec(Qt::UTC);
}

void CChartDateTimeTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                                    int precision, QVector<double>& ticks, QVector<double>* subTicks,
                                    QVector<QString>* tickLabels) {
    const QCPRange seconds((range.lower - kDaysTo1970) * kSecondsPerDay,
                           (range.upper - kDaysTo1970) * kSecondsPerDay);
    QCPAxisTickerDateTime::generate(seconds, locale, formatChar, precision, ticks, subTicks, tickLabels);
    for (double& t : ticks)
        t = t / kSecondsPerDay + kDaysTo1970;
    if (subTicks)
        for (double& t : *subTicks)
            t = t / kSecondsPerDay + kDaysTo1970;
}

double CChartDateTimeTicker::getTickStep(const QCPRange& range) {
    if (fixedStepDays > 0) {
        mDateStrategy = dsNone;
        return CappedStep(fixedStepDays * kSecondsPerDay, range.size());
    }
    return QCPAxisTickerDateTime::getTickStep(range);
}

QString CChartDateTimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const QDateTime wallClock = QDateTime::fromMSecsSinceEpoch(qRound64(tick * 1000.0), Qt::UTC);
    return QLocale().toString(wallClock, format);
}

// ---------------------------------------------------------------- legend line

namespace {
constexpr int kBoxTextGap = 4;

int BoxSide(const QFont& font) {
    return std::max(8, QFontMetrics(font).height() - 4);
}
} // namespace

CChartLegendItem::CChartLegendItem(QCPLegend* legend, CChartSeries* series)
    : QCPAbstractLegendItem(legend), series_(series) {}

QString CChartLegendItem::text() const {
    const CChartLegend& legend = series_->chart().legend();
    if (legend.style() == CChartLegend::Style::LastValues && series_->count() > 0)
        return QString::fromStdString(FloatToStr(series_->last().y)) + ' ' + series_->title();
    return series_->title();
}

QRect CChartLegendItem::checkBoxRect() const {
    if (!series_->chart().legend().hasCheckBoxes())
        return {};
    const int side = BoxSide(mParentLegend->font());
    return QRect(mRect.x(), mRect.y() + (mRect.height() - side) / 2, side, side);
}

QSize CChartLegendItem::minimumOuterSizeHint() const {
    const QFont font = mParentLegend->font();
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (series_->chart().legend().hasCheckBoxes()) {
        width += BoxSide(font) + kBoxTextGap;
        height = std::max(height, BoxSide(font));
    }
    return QSize(width + mMargins.left() + mMargins.right(), height + mMargins.top() + mMargins.bottom());
}

void CChartLegendItem::draw(QCPPainter* painter) {
    const CChartLegend& legend = series_->chart().legend();
    painter->setFont(mParentLegend->font());
    int textLeft = mRect.x();
    if (legend.hasCheckBoxes()) {
        const QRect box = checkBoxRect();
        painter->setPen(QPen(Qt::black));
        painter->setBrush(Qt::white);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        if (series_->isActive()) {
            const QRectF b = QRectF(box).adjusted(2, 2, -2, -2);
            painter->setPen(QPen(Qt::black, 1.5));
            painter->drawPolyline(QVector<QPointF>{
                {b.left(), b.center().y()}, {b.left() + b.width() * 0.4, b.bottom()}, {b.right(), b.top()}});
        }
        textLeft += box.width() + kBoxTextGap;
    }
    painter->setPen(QPen(legend.hasSeriesColoredFont() ? series_->color() : legend.textColor()));
    painter->drawText(QRect(textLeft, mRect.y(), mRect.right() - textLeft + 1, mRect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text());
}

} // namespace chartparts
