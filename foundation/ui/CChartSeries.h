#pragma once
// One line of a CChart against the bottom axis and one value axis. Its points are the rows of a
// CChartColumnSource: either the series' own (x, value) points, kept in x order (appending at the end
// costs a constant time; a point older than the last is put in its place), or a value column of a
// source the owner keeps (drawColumns): the series then holds no point of its own, row i is point i,
// and it follows the source as rows are appended or replaced, once the chart is asked to replot.
// Either way one plot draws it (CChartColumnPlot: decimated per pixel unless that is switched off,
// the benchmark's reference) and keeps its value range as rows arrive, so automatic axes never walk
// the points. Colour, width, activity, legend and value axis behave the same in either form.

#include <QColor>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class CChart;
class CChartAxis;
class CChartColumnPlot;
class CChartColumnSource;

struct CChartPoint {
    double x = 0;
    double y = 0;
};

class CChartSeries {
public:
    CChartSeries(const CChartSeries&) = delete;
    CChartSeries& operator=(const CChartSeries&) = delete;
    ~CChartSeries();

    CChart& chart() const { return chart_; }
    // A fast line is drawn without antialiasing.
    bool isFastLine() const { return fastLine_; }

    void setTitle(const QString& title);
    QString title() const;
    void setColor(const QColor& color);
    QColor color() const;
    void setWidth(int pixels);
    int width() const;
    // An inactive series is not drawn, but keeps its points and its axis.
    void setActive(bool active);
    bool isActive() const;
    void setShowInLegend(bool show);
    bool showInLegend() const { return showInLegend_; }
    void setValueAxis(CChartAxis& axis);
    CChartAxis& valueAxis() const { return *valueAxis_; }
    void setAdaptiveSampling(bool on);
    // Drawn as stairs (each value held until the next point) with the area below filled in the
    // series' colour: the set-point preview.
    void setFilledStairs(bool on);

    // From now on the series draws column `column` of the source, which must outlive the series or
    // be taken away by clear(); rows whose value has the bits of noPoint draw no point (the line
    // joins the rows around them), NaN values are gaps. Its own points are dropped.
    void drawColumns(const CChartColumnSource& source, std::size_t column, double noPoint);
    bool drawsColumns() const;
    // What the plot derived from its column's rows, handed from a series that goes to a new one over
    // the same rows (CChartColumnPlot::takeDerived, adoptDerived).
    std::shared_ptr<void> takeDerived();
    void adoptDerived(std::shared_ptr<void> derived);

    // The series' own points (a column series lets go of its source and takes them up again).
    void append(double x, double y);
    // Replaces all points (put in x order): one copy, no per-point work, with room left for the
    // points appended after them.
    void setPoints(const std::vector<CChartPoint>& points);
    // No points (a column series lets go of its source and draws nothing).
    void clear();
    // For a column series every row is a point, a row without one included (its value is NaN).
    std::size_t count() const;
    CChartPoint point(std::size_t index) const;
    CChartPoint last() const;
    // The smallest and largest value (NaN: none; NaN points are gaps and count for neither).
    double minimumValue() const;
    double maximumValue() const;
    // The first and last x (NaN without points).
    double firstX() const;
    double lastX() const;

private:
    friend class CChart;
    struct OwnPoints;
    CChartSeries(CChart& chart, CChartColumnPlot* plot, CChartAxis& valueAxis, bool fastLine);
    CChartColumnPlot* plottable() const { return plot_; }
    // Draws the own points again (after a column source).
    void drawOwnPoints();

    CChart& chart_;
    CChartColumnPlot* plot_;
    std::unique_ptr<OwnPoints> own_;
    CChartAxis* valueAxis_;
    bool fastLine_;
    bool showInLegend_ = true;
};
