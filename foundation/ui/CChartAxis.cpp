/*
 * Wraps one plotting-library axis for CChart. Each setter changes the library axis and asks the
 * chart for a queued replot. The range stays in minimum_ and maximum_ exactly as given, and only
 * its drawable form reaches the library, through pushRange. Automatic scaling takes the data range
 * from the chart in applyScaling, which runs when the range is read and when the axis becomes
 * fixed. Ticks come from a ticker object that installTicker builds again whenever the increment,
 * label separation, date-time mode or format changes.
 */
#include "foundation/ui/CChartAxis.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/ChartPlotParts.h"

#include <algorithm>
#include <cmath>

// The stored range starts as whatever the library axis already shows. The ticker installed here is
// the number ticker, since dateTime_ starts false.
CChartAxis::CChartAxis(CChart& chart, QCPAxis* axis, Side side, int position)
    : chart_(chart), axis_(axis), side_(side), position_(position), format_(LongTimeFormat()) {
    minimum_ = axis->range().lower;
    maximum_ = axis->range().upper;
    chartparts::InstallAxisPainter(axis_);
    installTicker();
}

CChartAxis::~CChartAxis() = default;

// Left axes lie offset pixels left of the axis rect, and right and bottom axes lie offset pixels
// beyond it. The final 0 is reached only by a Side value outside the three named.
int CChartAxis::linePixel() const {
    const QCPAxisRect* rect = axis_->axisRect();
    switch (side_) {
    case Side::Left:
        return rect->left() - axis_->offset();
    case Side::Right:
        return rect->right() + axis_->offset();
    case Side::Bottom:
        return rect->bottom() + axis_->offset();
    }
    return 0;
}

double CChartAxis::toPixel(double value) const {
    return axis_->coordToPixel(value);
}

double CChartAxis::fromPixel(double pixel) const {
    return axis_->pixelToCoord(pixel);
}

void CChartAxis::setVisible(bool visible) {
    axis_->setVisible(visible);
    chart_.requestReplot();
}

bool CChartAxis::isVisible() const {
    return axis_->visible();
}

void CChartAxis::setTitle(const QString& title) {
    axis_->setLabel(title);
    chart_.requestReplot();
}

QString CChartAxis::title() const {
    return axis_->label();
}

void CChartAxis::setTitleColor(const QColor& color) {
    axis_->setLabelColor(color);
    chart_.requestReplot();
}

QColor CChartAxis::titleColor() const {
    return axis_->labelColor();
}

void CChartAxis::setLabelColor(const QColor& color) {
    axis_->setTickLabelColor(color);
    chart_.requestReplot();
}

QColor CChartAxis::labelColor() const {
    return axis_->tickLabelColor();
}

// Sizes below 1 point are raised to 1, so 0 or a negative size still gives a usable font.
void CChartAxis::setLabelFontSize(int points) {
    QFont font = axis_->tickLabelFont();
    font.setPointSize(std::max(1, points));
    axis_->setTickLabelFont(font);
    chart_.requestReplot();
}

void CChartAxis::setLabelsVisible(bool visible) {
    axis_->setTickLabels(visible);
    chart_.requestReplot();
}

void CChartAxis::setLineColor(const QColor& color) {
    axis_->setBasePen(QPen(color));
    axis_->setTickPen(QPen(color));
    axis_->setSubTickPen(QPen(color));
    chart_.requestReplot();
}

void CChartAxis::setGrid(bool visible, const QColor& color) {
    axis_->grid()->setVisible(visible);
    axis_->grid()->setPen(QPen(color, 0, Qt::DotLine));
    chart_.requestReplot();
}

void CChartAxis::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    scaling_ = Scaling::Fixed;
    pushRange();
}

// Only this end is stored and pushed. On an Automatic axis applyScaling replaces it at the next
// read, while AutomaticMaximum keeps a minimum set here.
void CChartAxis::setMinimum(double minimum) {
    minimum_ = minimum;
    pushRange();
}

void CChartAxis::setMaximum(double maximum) {
    maximum_ = maximum;
    pushRange();
}

// Not const, because reading an automatic axis recomputes and pushes its range, which can queue a
// replot.
double CChartAxis::minimum() {
    applyScaling();
    return minimum_;
}

double CChartAxis::maximum() {
    applyScaling();
    return maximum_;
}

void CChartAxis::setScaling(Scaling scaling) {
    // A fixed axis keeps the range it had while it was automatic.
    if (scaling == Scaling::Fixed)
        applyScaling();
    scaling_ = scaling;
    chart_.requestReplot();
}

// Without data (dataRange returns false) the last range stays. Automatic takes both ends from the
// points; AutomaticMaximum takes only the upper end.
void CChartAxis::applyScaling() {
    if (scaling_ == Scaling::Fixed)
        return;
    double lo = 0;
    double hi = 0;
    if (!chart_.dataRange(*this, lo, hi))
        return;
    if (scaling_ == Scaling::Automatic)
        minimum_ = lo;
    maximum_ = hi;
    pushRange();
}

// Works on copies, so the stored range stays as the program gave it. Example: a reversed 10..2 is
// drawn as 2..10. An empty 50..50 on a number axis widens by max(5, 1) each way to 45..55, and
// 0..0 widens to -1..1. Non-finite ends are not pushed at all.
void CChartAxis::pushRange() {
    double lo = minimum_;
    double hi = maximum_;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    if (lo > hi)
        std::swap(lo, hi);
    // The test is relative to hi, so 1e6 and 1e6 + 1e-7 also count as empty, because their
    // difference is below 1e6 * 1e-12.
    if (!(hi - lo > std::abs(hi) * 1e-12)) {
        // An empty range still shows where its value lies.
        const double half = dateTime_ ? 1.0 / chartparts::kSecondsPerDay : std::max(std::abs(lo) * 0.1, 1.0);
        lo -= half;
        hi += half;
    }
    // The automatic scaling pushes its range as each replot begins: only a range that moved asks
    // for another replot, or the chart would be drawn again on every turn of the event loop.
    if (axis_->range().lower == lo && axis_->range().upper == hi)
        return;
    axis_->setRange(lo, hi);
    chart_.requestReplot();
}

// NaN, infinities and negative steps all become 0, the automatic step.
void CChartAxis::setIncrement(double increment) {
    increment_ = std::isfinite(increment) ? std::max(0.0, increment) : 0.0;
    installTicker();
}

void CChartAxis::setLabelsSeparation(int pixels) {
    labelsSeparation_ = std::max(0, pixels);
    installTicker();
}

void CChartAxis::setMinimumOffset(int pixels) {
    minimumOffset_ = std::max(0, pixels);
    // Left axes are placed by the plot area (custom ones at their own distance); the others are
    // alone on their side.
    chart_.axisRect()->minimumOffsets.insert(axis_, minimumOffset_);
    if (side_ != Side::Left)
        axis_->setOffset(minimumOffset_);
    chart_.requestReplot();
}

// The painter returned by InstallAxisPainter takes the new label room. The axis margin is
// invalidated so that the next replot lays out that room.
void CChartAxis::setLabelsSize(int pixels) {
    labelsSize_ = std::max(0, pixels);
    chartparts::InstallAxisPainter(axis_)->labelsSize = labelsSize_;
    chartparts::InvalidateAxisMargin(axis_);
    chart_.requestReplot();
}

void CChartAxis::setDateTime(bool dateTime) {
    dateTime_ = dateTime;
    installTicker();
}

void CChartAxis::setDateTimeFormat(const QString& format) {
    format_ = format;
    installTicker();
}

QString CChartAxis::dateTimeFormat() const {
    return format_;
}

// A fresh ticker replaces the old one each time and carries every current setting, so the order of
// the setters does not matter. The date-time ticker takes the step in days and the format; the
// number ticker takes the step and the label separation.
void CChartAxis::installTicker() {
    if (dateTime_) {
        auto ticker = QSharedPointer<chartparts::CChartDateTimeTicker>::create();
        ticker->fixedStepDays = increment_;
        ticker->format = format_;
        ticker->axis = axis_;
        axis_->setTicker(ticker);
    } else {
        auto ticker = QSharedPointer<chartparts::CChartValueTicker>::create();
        ticker->fixedStep = increment_;
        ticker->axis = axis_;
        ticker->labelsSeparation = labelsSeparation_;
        axis_->setTicker(ticker);
    }
    chart_.requestReplot();
}

// Example: a format "HH:mm:ss t" loses its unquoted t and the space before it, giving "HH:mm:ss".
// A t inside quotes stays, and the quote marks themselves are kept.
QString CChartAxis::LongTimeFormat() {
    // The time zone field would name UTC: the values are wall-clock times drawn as UTC.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            continue;
        }
        result += c;
    }
    return result.trimmed();
}

QStringList CChartAxis::tickLabels() const {
    return axis_->tickVectorLabels();
}
