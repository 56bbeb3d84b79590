#include "foundation/ui/CChartColumnPlot.h"

#include "foundation/ui/CChartColumnSource.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

CChartColumnPlot::CChartColumnPlot(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis), minValue_(kNaN), maxValue_(kNaN) {}

void CChartColumnPlot::setColumns(const CChartColumnSource* source, std::size_t column, double noPoint) {
    source_ = source;
    column_ = column;
    noPointBits_ = std::bit_cast<std::uint64_t>(noPoint);
    revision_ = 0;
    seen_ = 0;
    sorted_ = true;
    minValue_ = maxValue_ = kNaN;
    if (source_)
        revision_ = source_->chartRevision();
}

bool CChartColumnPlot::isNoPoint(double value) const {
    return std::bit_cast<std::uint64_t>(value) == noPointBits_;
}

std::size_t CChartColumnPlot::rows() const {
    return source_ && source_->chartValues(column_) ? source_->chartRows() : 0;
}

double CChartColumnPlot::key(std::size_t row) const {
    return source_->chartKeys()[row];
}

double CChartColumnPlot::value(std::size_t row) const {
    return source_->chartValues(column_)[row];
}

void CChartColumnPlot::sync() const {
    if (!source_)
        return;
    if (source_->chartRevision() != revision_ || rows() < seen_) {
        revision_ = source_->chartRevision();
        seen_ = 0;
        sorted_ = true;
        minValue_ = maxValue_ = kNaN;
    }
    const std::size_t rows = this->rows();
    if (seen_ == rows)
        return;
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    double lo = minValue_;
    double hi = maxValue_;
    for (std::size_t r = seen_; r < rows; ++r) {
        const double v = values[r];
        // NaN (and the no-point value, a NaN too) fails every comparison; the first number sets both.
        if (v >= v) {
            if (!(lo <= v))
                lo = std::isnan(lo) ? v : std::min(lo, v);
            if (!(hi >= v))
                hi = std::isnan(hi) ? v : std::max(hi, v);
        }
    }
    if (sorted_)
        sorted_ = std::is_sorted(keys + (seen_ > 0 ? seen_ - 1 : 0), keys + rows);
    minValue_ = lo;
    maxValue_ = hi;
    seen_ = rows;
}

double CChartColumnPlot::minimumValue() const {
    sync();
    return minValue_;
}

double CChartColumnPlot::maximumValue() const {
    sync();
    return maxValue_;
}

void CChartColumnPlot::visibleRows(double lower, double upper, std::size_t& begin, std::size_t& end) const {
    sync();
    const std::size_t count = rows();
    begin = 0;
    end = count;
    if (count == 0 || !sorted_)
        return;
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    begin = static_cast<std::size_t>(std::lower_bound(keys, keys + count, lower) - keys);
    if (begin > 0)
        --begin;
    while (begin > 0 && isNoPoint(values[begin]))
        --begin;
    end = static_cast<std::size_t>(std::upper_bound(keys, keys + count, upper) - keys);
    if (end < count)
        ++end;
    while (end < count && isNoPoint(values[end - 1]))
        ++end;
}

QVector<QPointF> CChartColumnPlot::linePixels() const {
    QVector<QPointF> lines;
    QCPAxis* keyAxis = mKeyAxis.data();
    QCPAxis* valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis || rows() == 0)
        return lines;
    std::size_t begin = 0;
    std::size_t end = 0;
    visibleRows(keyAxis->range().lower, keyAxis->range().upper, begin, end);
    if (begin >= end)
        return lines;
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    const auto add = [&](double k, double v) { lines.append(coordsToPixels(k, v)); };

    // As the library's graph decides: more rows than twice the pixels the keys span.
    std::size_t maxCount = std::numeric_limits<std::size_t>::max();
    if (adaptiveSampling_) {
        const double span = std::abs(keyAxis->coordToPixel(keys[begin]) - keyAxis->coordToPixel(keys[end - 1]));
        if (2 * span + 2 < static_cast<double>(std::numeric_limits<int>::max()))
            maxCount = static_cast<std::size_t>(static_cast<int>(2 * span + 2));
    }
    if (!adaptiveSampling_ || end - begin < maxCount) {
        lines.reserve(static_cast<qsizetype>(end - begin));
        for (std::size_t r = begin; r < end; ++r)
            if (!isNoPoint(values[r]))
                add(keys[r], values[r]);
        return lines;
    }

    // Per pixel column of keys: the first value where the line comes in from further back, the
    // minimum and the maximum, and the last value where the next column is not the adjacent one.
    lines.reserve(static_cast<qsizetype>(4 * maxCount));
    const int reversedFactor = keyAxis->pixelOrientation();
    const int reversedRound = reversedFactor == -1 ? 1 : 0;
    const auto columnStart = [&](double k) {
        return keyAxis->pixelToCoord(static_cast<int>(keyAxis->coordToPixel(k) + reversedRound));
    };
    double startKey = columnStart(keys[begin]);
    const double epsilon =
        std::abs(startKey - keyAxis->pixelToCoord(keyAxis->coordToPixel(startKey) + 1.0 * reversedFactor));
    double lastEndKey = startKey;
    bool open = false;
    std::size_t first = begin;
    std::size_t last = begin;
    std::size_t inColumn = 0;
    double lo = 0;
    double hi = 0;
    // Closes the open column; next is the row that does not belong to it (end: none).
    const auto close = [&](std::size_t next) {
        if (inColumn >= 2) {
            if (lastEndKey < startKey - epsilon)
                add(startKey + epsilon * 0.2, values[first]);
            add(startKey + epsilon * 0.25, lo);
            add(startKey + epsilon * 0.75, hi);
            if (next < end && keys[next] > startKey + epsilon * 2)
                add(startKey + epsilon * 0.8, values[last]);
        } else {
            add(keys[first], values[first]);
        }
        lastEndKey = keys[last];
        open = false;
    };
    for (std::size_t r = begin; r < end; ++r) {
        const double v = values[r];
        if (isNoPoint(v))
            continue;
        if (std::isnan(v)) {
            if (open)
                close(r);
            lines.append(QPointF(kNaN, kNaN));
            continue;
        }
        if (open && keys[r] < startKey + epsilon) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            last = r;
            ++inColumn;
            continue;
        }
        if (open)
            close(r);
        open = true;
        first = last = r;
        inColumn = 1;
        lo = hi = v;
        startKey = columnStart(keys[r]);
    }
    if (open)
        close(end);
    return lines;
}

void CChartColumnPlot::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || mKeyAxis->range().size() <= 0 || rows() == 0)
        return;
    const QVector<QPointF> lines = linePixels();
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    if (painter->pen().style() != Qt::NoPen && painter->pen().color().alpha() != 0) {
        applyDefaultAntialiasingHint(painter);
        drawPolyline(painter, lines);
    }
}

void CChartColumnPlot::drawPolyline(QCPPainter* painter, const QVector<QPointF>& lines) const {
    // As the library's line plots: a one-pixel pen drawn cosmetic on screen (much faster, the same
    // look), fast single lines where the plot allows them, and NaN points as gaps.
    if (!painter->modes().testFlag(QCPPainter::pmVectorized) && qFuzzyCompare(painter->pen().widthF(), 1.0)) {
        QPen pen = painter->pen();
        pen.setWidth(0);
        painter->setPen(pen);
    }
    const auto gap = [](const QPointF& p) { return std::isnan(p.x()) || std::isnan(p.y()); };
    const qsizetype size = lines.size();
    if (mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) && painter->pen().style() == Qt::SolidLine &&
        !painter->modes().testFlag(QCPPainter::pmVectorized) &&
        !painter->modes().testFlag(QCPPainter::pmNoCaching)) {
        qsizetype i = 0;
        while (i < size && gap(lines.at(i)))
            ++i;
        ++i;
        bool lastIsGap = false;
        for (; i < size; ++i) {
            if (!gap(lines.at(i))) {
                if (!lastIsGap)
                    painter->drawLine(lines.at(i - 1), lines.at(i));
                else
                    lastIsGap = false;
            } else {
                lastIsGap = true;
            }
        }
        return;
    }
    qsizetype segmentStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (gap(lines.at(i)) || std::isinf(lines.at(i).y())) {
            painter->drawPolyline(lines.constData() + segmentStart, static_cast<int>(i - segmentStart));
            segmentStart = i + 1;
        }
    }
    painter->drawPolyline(lines.constData() + segmentStart, static_cast<int>(size - segmentStart));
}

void CChartColumnPlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y() + 1, rect.right() + 5, rect.center().y() + 1));
}

double CChartColumnPlot::selectTest(const QPointF&, bool, QVariant*) const {
    return -1; // the chart finds the point under the mouse itself
}

QCPRange CChartColumnPlot::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = rows() > 0;
    if (!foundRange)
        return {};
    return QCPRange(key(0), key(rows() - 1));
}

QCPRange CChartColumnPlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    const double lo = minimumValue();
    foundRange = !std::isnan(lo);
    return foundRange ? QCPRange(lo, maximumValue()) : QCPRange();
}
