#pragma once
// One line of a CChart: (x, value) points in x order against the bottom axis and one value axis.
// Appending at the end costs a constant time; a point older than the last is put in its place. The
// series keeps its value range as points arrive, so automatic axes never walk the points. Drawn
// decimated per pixel unless that is switched off (the benchmark's reference).
//
// A series may instead draw a value column of a CChartColumnSource (drawColumns): it then holds no
// point of its own, its points are the source's rows (row i is point i), and it follows the source as
// rows are appended or replaced, once the chart is asked to replot. Its value range is taken from the
// rows as they grow. Colour, width, activity, legend and value axis behave the same in either form.

#include <QColor>
#include <QString>

#include <cstddef>
#include <limits>
#include <vector>

class CChart;
class CChartAxis;
class CChartColumnPlot;
class CChartColumnSource;
class QCPAbstractPlottable;
class QCPGraph;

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
    bool drawsColumns() const { return columns_ != nullptr; }

    // A point series only (a column series takes its rows from its source).
    void append(double x, double y);
    // Replaces all points (x in ascending order): one copy, no per-point work, with room left for the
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
    CChartSeries(CChart& chart, QCPGraph* graph, CChartAxis& bottom, CChartAxis& valueAxis, bool fastLine);
    QCPAbstractPlottable* plottable() const;
    QCPGraph* graph() const { return graph_; }
    CChartColumnPlot* columns() const { return columns_; }
    void takeValue(double y);

    CChart& chart_;
    QCPGraph* graph_; // nullptr for a column series
    CChartColumnPlot* columns_ = nullptr;
    CChartAxis* valueAxis_;
    bool fastLine_;
    bool showInLegend_ = true;
    double minValue_ = std::numeric_limits<double>::quiet_NaN();
    double maxValue_ = std::numeric_limits<double>::quiet_NaN();
};
