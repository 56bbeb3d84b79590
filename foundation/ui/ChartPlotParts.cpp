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

struct PainterAccess : QCPAxis {
    static QCPAxisPainterPrivate*& of(QCPAxis* axis) { return axis->*&PainterAccess::mAxisPainter; }
    static bool& marginValid(QCPAxis* axis) { return axis->*&PainterAccess::mCachedMarginValid; }
};

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that is not below the given one.
double ReadableStepAtLeast(double step) {
    if (!(step > 0) || !std::isfinite(step))
        return step;
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (double mantissa : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (mantissa * power >= step * (1 - 1e-9))
            return mantissa * power;
    return 10 * power;
}

// Steps are widened by whole multiples so the ticks stay on the grid the step defines.
double CappedStep(double step, double span) {
    const double ticks = span / step;
    return ticks > kMaxTicks ? step * std::ceil(ticks / kMaxTicks) : step;
}

// How many steps fit on the axis as last laid out when each label takes `extent` pixels along it
// and keeps a gap to the next; kMaxTicks while the axis has no length yet.
double StepsThatFit(const QCPAxis* axis, int extent) {
    if (!axis || !axis->axisRect())
        return kMaxTicks;
    const bool vertical = axis->orientation() == Qt::Vertical;
    const int length = vertical ? axis->axisRect()->height() : axis->axisRect()->width();
    if (length <= 0)
        return kMaxTicks;
    // n steps put n + 1 labels on the axis, the outer two centred on its ends.
    const double steps = std::floor(static_cast<double>(length) / (extent + kLabelGap));
    return std::clamp(steps, 1.0, kMaxTicks);
}

// A step no finer than the labels allow: at most as many ticks as fit side by side on the axis.
double StepWithinAxis(double step, const QCPRange& range, const QCPAxis* axis, int extent) {
    if (!(step > 0) || !std::isfinite(step) || !(range.size() > 0))
        return step;
    // Whole steps only: a part of a step at the end holds no further label.
    const double steps = std::floor(range.size() / step + 1e-9);
    const double fit = StepsThatFit(axis, extent);
    return steps > fit ? step * std::ceil(steps / fit) : step;
}

// The pixels the widest of these labels takes along the axis: its width on a horizontal axis, its
// height on a vertical one.
int LabelExtent(const QCPAxis* axis, std::initializer_list<QString> labels) {
    const QFontMetrics metrics(axis ? axis->tickLabelFont() : QFont());
    if (axis && axis->orientation() == Qt::Vertical)
        return metrics.height();
    int widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
}

} // namespace

int AxisMargin(QCPAxis* axis) {
    return axis && axis->visible() ? MarginAccess::of(axis) : 0;
}

// ---------------------------------------------------------------- axis painter

CChartAxisPainter::CChartAxisPainter(QCustomPlot* plot) : QCPAxisPainterPrivate(plot) {}

void CChartAxisPainter::keepRoom(QSize* size) const {
    if (!size || labelsSize <= 0)
        return;
    if (QCPAxis::orientation(type) == Qt::Vertical)
        size->setWidth(std::max(size->width(), labelsSize));
    else
        size->setHeight(std::max(size->height(), labelsSize));
}

void CChartAxisPainter::placeTickLabel(QCPPainter* painter, double position, int distanceToAxis,
                                       const QString& text, QSize* tickLabelsSize) {
    // The library leaves out a label its widget would cut: a label at either end of a plot that lies
    // close to the widget's edge (a stacked chart's time axis) moves in just far enough to show whole.
    if (QCPAxis::orientation(type) == Qt::Horizontal && tickLabelSide == QCPAxis::lsOutside &&
        qFuzzyIsNull(tickLabelRotation) && !text.isEmpty()) {
        const int width =
            QFontMetrics(tickLabelFont).boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, text).width();
        const double least = viewportRect.left() + width / 2.0 + 2;
        const double most = viewportRect.right() - width / 2.0 - 2;
        if (least <= most)
            position = std::clamp(position, least, most);
    }
    QCPAxisPainterPrivate::placeTickLabel(painter, position, distanceToAxis, text, tickLabelsSize);
    keepRoom(tickLabelsSize);
}

void CChartAxisPainter::getMaxTickLabelSize(const QFont& font, const QString& text,
                                            QSize* tickLabelsSize) const {
    QCPAxisPainterPrivate::getMaxTickLabelSize(font, text, tickLabelsSize);
    keepRoom(tickLabelsSize);
}

CChartAxisPainter* InstallAxisPainter(QCPAxis* axis) {
    QCPAxisPainterPrivate*& slot = PainterAccess::of(axis);
    if (auto* ours = dynamic_cast<CChartAxisPainter*>(slot))
        return ours;
    auto* fresh = new CChartAxisPainter(axis->parentPlot());
    const QCPAxisPainterPrivate* old = slot;
    fresh->type = old->type;
    fresh->basePen = old->basePen;
    fresh->lowerEnding = old->lowerEnding;
    fresh->upperEnding = old->upperEnding;
    fresh->labelPadding = old->labelPadding;
    fresh->labelFont = old->labelFont;
    fresh->labelColor = old->labelColor;
    fresh->label = old->label;
    fresh->tickLabelPadding = old->tickLabelPadding;
    fresh->tickLabelRotation = old->tickLabelRotation;
    fresh->tickLabelSide = old->tickLabelSide;
    fresh->substituteExponent = old->substituteExponent;
    fresh->numberMultiplyCross = old->numberMultiplyCross;
    fresh->tickLengthIn = old->tickLengthIn;
    fresh->tickLengthOut = old->tickLengthOut;
    fresh->subTickLengthIn = old->subTickLengthIn;
    fresh->subTickLengthOut = old->subTickLengthOut;
    fresh->tickPen = old->tickPen;
    fresh->subTickPen = old->subTickPen;
    fresh->tickLabelFont = old->tickLabelFont;
    fresh->tickLabelColor = old->tickLabelColor;
    fresh->axisRect = old->axisRect;
    fresh->viewportRect = old->viewportRect;
    fresh->offset = old->offset;
    fresh->abbreviateDecimalPowers = old->abbreviateDecimalPowers;
    fresh->reversedEndings = old->reversedEndings;
    delete old;
    slot = fresh;
    InvalidateAxisMargin(axis);
    return fresh;
}

void InvalidateAxisMargin(QCPAxis* axis) {
    PainterAccess::marginValid(axis) = false;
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
            standardLeft->setOffset(minimumOffsets.value(standardLeft, 0));
            need = standardLeft->visible() ? standardLeft->offset() + AxisMargin(standardLeft) : 0;
        }
        for (const auto& [axis, offset] : customLeft) {
            axis->setOffset(std::max(offset, minimumOffsets.value(axis, 0)));
            outermost = std::max(outermost, offset);
            if (axis->visible())
                need = std::max(need, axis->offset() + AxisMargin(axis));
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

void CChartAxisRect::draw(QCPPainter* painter) {
    QCPAxisRect::draw(painter);
    if (!loweredFrame)
        return;
    const QRect r = rect();
    painter->setAntialiasing(false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(kFrameShadow, 1));
    painter->drawLine(QLineF(r.left(), r.top(), r.right(), r.top()));
    painter->drawLine(QLineF(r.left(), r.top(), r.left(), r.bottom()));
    painter->setPen(QPen(kFrameLight, 1));
    painter->drawLine(QLineF(r.left() + 1, r.bottom(), r.right(), r.bottom()));
    painter->drawLine(QLineF(r.right(), r.top() + 1, r.right(), r.bottom()));
}

// ---------------------------------------------------------------- tickers

double CChartValueTicker::getTickStep(const QCPRange& range) {
    const int labelExtent = LabelExtent(axis, {QString::number(range.lower), QString::number(range.upper)});
    if (fixedStep > 0)
        return StepWithinAxis(CappedStep(fixedStep, range.size()), range, axis, labelExtent);
    const double step = StepWithinAxis(QCPAxisTicker::getTickStep(range), range, axis, labelExtent);
    if (labelsSeparation <= 0 || !axis || !axis->axisRect())
        return step;
    const bool vertical = axis->orientation() == Qt::Vertical;
    const int length = vertical ? axis->axisRect()->height() : axis->axisRect()->width();
    if (length <= 0)
        return step;
    const QFontMetrics metrics(axis->tickLabelFont());
    const int extent = vertical ? metrics.height()
                                : std::max(metrics.horizontalAdvance(QString::number(range.lower)),
                                           metrics.horizontalAdvance(QString::number(range.upper)));
    // Centre to centre, and never touching.
    const double least = range.size() * std::max(labelsSeparation, extent + 2) / length;
    const double readable = std::max(step, ReadableStepAtLeast(least));
    // A readable step beyond the range labels one end only (0 of 0 .. 80 by steps of 100): the range
    // is the step then, so both ends are labelled, when they lie on its grid and their labels do not
    // touch.
    const double span = range.size();
    if (readable > span * (1 + 1e-9) && length >= extent + 2 &&
        std::abs(std::remainder(range.lower, span)) <= span * 1e-9)
        return span;
    return readable;
}

CChartDateTimeTicker::CChartDateTimeTicker() {
    setDateTimeSpec(Qt::UTC);
}

bool CChartDateTimeTicker::showsFractions() const {
    return format.contains(QLatin1Char('z'));
}

void CChartDateTimeTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                                    int precision, QVector<double>& ticks, QVector<double>* subTicks,
                                    QVector<QString>* tickLabels) {
    QCPRange seconds((range.lower - kDaysTo1970) * kSecondsPerDay, (range.upper - kDaysTo1970) * kSecondsPerDay);
    if (fixedStepDays > 0) {
        // A fixed step counts from the range's left end, wherever the window starts: that end always
        // carries a label, and the right one too when the range is whole steps long (a tenth of a
        // millisecond more lets the days' rounding not drop it).
        QCPAxisTickerDateTime::setTickOrigin(seconds.lower);
        seconds.upper += 1e-4;
    } else {
        QCPAxisTickerDateTime::setTickOrigin(0.0);
    }
    QCPAxisTickerDateTime::generate(seconds, locale, formatChar, precision, ticks, subTicks, tickLabels);
    for (double& t : ticks)
        t = t / kSecondsPerDay + kDaysTo1970;
    if (subTicks)
        for (double& t : *subTicks)
            t = t / kSecondsPerDay + kDaysTo1970;
}

double CChartDateTimeTicker::getTickStep(const QCPRange& range) {
    // The range is in seconds here; a label of its end stands for all (they share one format).
    const int labelExtent = LabelExtent(axis, {getTickLabel(range.upper, QLocale(), QChar(), 0)});
    if (fixedStepDays > 0) {
        mDateStrategy = dsNone;
        // Labels of whole seconds a step below one second apart would repeat a time.
        const double step = fixedStepDays * kSecondsPerDay;
        return StepWithinAxis(CappedStep(showsFractions() ? step : std::max(step, 1.0), range.size()), range,
                              axis, labelExtent);
    }
    const double step = QCPAxisTickerDateTime::getTickStep(range);
    const double within = StepWithinAxis(step, range, axis, labelExtent);
    // A step widened beyond the library's choice no longer lies on its calendar grid.
    if (within != step)
        mDateStrategy = dsNone;
    return within;
}

QString CChartDateTimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    // A label of whole seconds names the nearest one (a window's end a millisecond before a whole
    // second is that second).
    const qint64 ms = showsFractions() ? qRound64(tick * 1000.0) : qRound64(tick) * 1000;
    const QDateTime wallClock = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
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
