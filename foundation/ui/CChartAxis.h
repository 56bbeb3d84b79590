#pragma once
// One axis of a CChart: the bottom axis (date-times or plain numbers) or a value axis (left, right or
// custom). The chart owns its axes; views keep references and compare them by address (two series
// "share an axis" when they hold the same object).
//
// The range the program sets or reads is kept as given; only what is drawn is made valid (an empty or
// reversed range is widened), so a range written back into a file is the one that was set.

#include <QColor>
#include <QString>
#include <QStringList>

class CChart;
class QCPAxis;

class CChartAxis {
public:
    enum class Side { Bottom, Left, Right };
    enum class Scaling {
        Fixed,            // the range set
        Automatic,        // the range of the points of the active series drawn against the axis
        AutomaticMaximum, // the minimum set, the maximum of those points
    };

    CChartAxis(const CChartAxis&) = delete;
    CChartAxis& operator=(const CChartAxis&) = delete;
    ~CChartAxis();

    Side side() const { return side_; }
    // The axis line's distance from the plot's edge, negative outside: 0 for the standard axes,
    // -50 k for custom axis k.
    int position() const { return position_; }
    // Where the axis line is drawn: its x in widget pixels (y for the bottom axis), as last laid out.
    int linePixel() const;
    // A value's widget pixel along the axis and back, as last laid out.
    double toPixel(double value) const;
    double fromPixel(double pixel) const;

    void setVisible(bool visible);
    bool isVisible() const;
    // Vertical axes draw their titles turned by 90 degrees.
    void setTitle(const QString& title);
    QString title() const;
    void setTitleColor(const QColor& color);
    QColor titleColor() const;
    void setLabelColor(const QColor& color);
    QColor labelColor() const;
    void setLabelFontSize(int points);
    void setLabelsVisible(bool visible);
    void setLineColor(const QColor& color);
    void setGrid(bool visible, const QColor& color = QColor(192, 192, 192));

    // Setting the range makes the axis fixed. Setting one end keeps the scaling (an automatic axis
    // recomputes it at its next use).
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    // The range in effect: an automatic axis first takes it from the points.
    double minimum();
    double maximum();
    void setScaling(Scaling scaling);
    Scaling scaling() const { return scaling_; }

    // The distance between ticks (days on a date-time axis); 0: chosen to suit the range. Too small a
    // step for the range is multiplied until at most a hundred ticks fit.
    void setIncrement(double increment);
    double increment() const { return increment_; }

    // Number axes: neighbouring labels at least this many pixels apart, centre to centre, and never
    // touching; an automatic step grows to the next readable one that keeps them so (0: the plotting
    // library's spacing).
    void setLabelsSeparation(int pixels);
    int labelsSeparation() const { return labelsSeparation_; }
    // The axis line keeps at least this distance from the plot (a custom axis stays at its place
    // when that is further out).
    void setMinimumOffset(int pixels);
    int minimumOffset() const { return minimumOffset_; }
    // The room kept for the tick labels across the axis, in pixels (their width on a value axis),
    // however narrow the labels are: the title does not move with the labels' width below it.
    void setLabelsSize(int pixels);
    int labelsSize() const { return labelsSize_; }

    // Bottom axis only: date-time labels (the default) or plain numbers.
    void setDateTime(bool dateTime);
    bool isDateTime() const { return dateTime_; }
    // A date-time label format of QLocale (default LongTimeFormat()).
    void setDateTimeFormat(const QString& format);
    QString dateTimeFormat() const;
    // The user's long time format without its time-zone field (values are local wall-clock times).
    static QString LongTimeFormat();

    // The tick labels as last laid out.
    QStringList tickLabels() const;

private:
    friend class CChart;
    friend class CChartSeries;
    friend class CChartColorLine;
    CChartAxis(CChart& chart, QCPAxis* axis, Side side, int position);
    QCPAxis* qcp() const { return axis_; }
    // An automatic axis takes its range from the points now.
    void applyScaling();
    // Hands the valid form of the range to the plot.
    void pushRange();
    void installTicker();

    CChart& chart_;
    QCPAxis* axis_;
    Side side_;
    int position_;
    double minimum_ = 0;
    double maximum_ = 0;
    Scaling scaling_ = Scaling::Fixed;
    double increment_ = 0;
    int labelsSeparation_ = 0;
    int minimumOffset_ = 0;
    int labelsSize_ = 0;
    bool dateTime_ = false;
    QString format_;
};
