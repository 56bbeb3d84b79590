#pragma once
// The plotting library's pieces that the chart layer replaces with its own: the plot area that places
// custom value axes a fixed distance outside the plot and keeps the legend at a pixel position, the
// tickers of value and date-time axes, and the legend line with its check box. Only the chart layer's
// sources include this header (it pulls in the library's large one).

#include <qcustomplot.h>

#include <optional>

class CChartSeries;

namespace chartparts {

// Date-times are days since 30 December 1899 in local wall-clock time; the library's date-time ticker
// counts seconds since 1970. Wall-clock seconds are drawn as if they were UTC, so no time zone or
// daylight-saving change ever shifts a label.
constexpr double kDaysTo1970 = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// More ticks than this on one axis would only paint labels over each other (and a tiny fixed step
// over a long range would make millions): the step is then multiplied until it fits.
constexpr double kMaxTicks = 100.0;
// Nor more than fit side by side on the axis as laid out: each label's extent plus this gap.
constexpr int kLabelGap = 8;
// The lowered frame around the plot area.
inline const QColor kFrameShadow{128, 128, 128};
inline const QColor kFrameLight{224, 224, 224};

// The protected margin of an axis (the room its line, labels and title take outside the plot).
int AxisMargin(QCPAxis* axis);

// The axis painter that keeps a room of at least labelsSize pixels across the axis for the tick
// labels (their width on a vertical axis), so narrow labels leave the title where wide ones would.
class CChartAxisPainter : public QCPAxisPainterPrivate {
public:
    explicit CChartAxisPainter(QCustomPlot* plot);
    int labelsSize = 0;

protected:
    void placeTickLabel(QCPPainter* painter, double position, int distanceToAxis, const QString& text,
                        QSize* tickLabelsSize) override;
    void getMaxTickLabelSize(const QFont& font, const QString& text, QSize* tickLabelsSize) const override;

private:
    void keepRoom(QSize* tickLabelsSize) const;
};

// Puts our painter in the axis's place (taking over what the library's one was set to) and returns it.
CChartAxisPainter* InstallAxisPainter(QCPAxis* axis);
// The axis computes its margin anew at the next layout.
void InvalidateAxisMargin(QCPAxis* axis);

// The plot area. Left-side axes other than the standard one sit at fixed offsets (50 k pixels for
// custom axis k); the left margin is the chart's own margin (which grows by 50 per custom axis) plus
// whatever the widest of those axes needs beyond its offset. A legend with a custom position is
// placed at that widget pixel position whatever the plot area's size.
class CChartAxisRect : public QCPAxisRect {
public:
    explicit CChartAxisRect(QCustomPlot* plot);

    QCPAxis* standardLeft = nullptr;
    // Offsets of the extra left axes, in the order they were added (the standard axis sits at 0).
    std::vector<std::pair<QCPAxis*, int>> customLeft;
    // The chart's margins: space outside everything the axes need.
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    // The legend at this widget position (nothing: the library's top-right corner).
    QCPLegend* legend = nullptr;
    std::optional<QPoint> legendPosition;
    // Left axes keep at least this distance from the plot (custom axes never come nearer than their
    // own place).
    QHash<QCPAxis*, int> minimumOffsets;
    // A lowered frame around the plot area: dark above and left, light below and right.
    bool loweredFrame = false;

protected:
    void update(UpdatePhase phase) override;
    int calculateAutoMargin(QCP::MarginSide side) override;
    void draw(QCPPainter* painter) override;
};

// Value axes: the library's readable steps, or a fixed increment, either kept to as many labels as
// fit side by side on the axis's present length. With a labels separation, an
// automatic step grows to the next readable one (1, 2, 2.5 or 5 times a power of ten) that keeps
// neighbouring labels that many pixels apart, centre to centre and never touching, on the axis's
// present length.
class CChartValueTicker : public QCPAxisTicker {
public:
    double fixedStep = 0; // 0: automatic
    QCPAxis* axis = nullptr;
    int labelsSeparation = 0; // pixels between neighbouring labels' centres; 0: the library's spacing

protected:
    double getTickStep(const QCPRange& range) override;
};

// Date-time axes over days since 1899 with a label format of the user's locale. Fixed or automatic,
// the step keeps its labels side by side on the axis's present length. A fixed step counts from the
// range's left end (a window that starts anywhere is labelled at its start), and is at least a second
// when the labels show whole seconds.
class CChartDateTimeTicker : public QCPAxisTickerDateTime {
public:
    CChartDateTimeTicker();
    double fixedStepDays = 0; // 0: automatic
    QString format;
    QCPAxis* axis = nullptr;

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    bool showsFractions() const;
};

// One legend line: an optional check box that switches its series, the series' title or last value,
// in the series' colour or the legend's own.
class CChartLegendItem : public QCPAbstractLegendItem {
public:
    CChartLegendItem(QCPLegend* legend, CChartSeries* series);
    CChartSeries* series() const { return series_; }
    // The check box's place, in widget pixels, once the legend has been laid out.
    QRect checkBoxRect() const;

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QString text() const;
    CChartSeries* series_;
};

} // namespace chartparts
