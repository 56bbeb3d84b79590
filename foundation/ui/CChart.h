#pragma once
// The program's chart: a plot with a bottom axis (date-times by default: days since 30 December 1899,
// local time), a left and a right value axis and custom value axes further out on the left, line
// series of (time, value) points, a legend, colour lines, export as a bitmap file and copy as a
// picture. Views build on this layer and never on the plotting library, whose header only the
// layer's sources include.
//
// Every change asks for a queued replot: a burst of changes in one turn of the event loop costs one
// repaint. Charts that ask together are replotted in ask order over as many turns as a short budget
// per turn needs, so the event loop's timers never wait for all of them at once. Series keep any
// number of points and are drawn decimated per pixel, each through the layer's one line plot.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class CChartAxis;
class CChartColorLine;
class CChartLegend;
class CChartSeries;
class QCustomPlot;
class QCPTextElement;
class QMouseEvent;

namespace chartparts {
class CChartAxisRect;
}

class CChart : public QWidget {
    Q_OBJECT
public:
    // The distance between custom axes, and from the first one to the plot.
    static constexpr int kCustomAxisSpacing = 50;

    explicit CChart(QWidget* parent = nullptr);
    ~CChart() override;

    CChartAxis& bottomAxis();
    CChartAxis& leftAxis();
    CChartAxis& rightAxis();
    // A new value axis 50 k pixels outside the plot's left edge (k counting the custom axes from 1);
    // the left margin grows by 50 pixels. Custom axes stay until the chart is destroyed.
    CChartAxis& addCustomLeftAxis();
    int customAxisCount() const;
    CChartAxis& customAxis(int index); // from 0

    // Space in pixels between the widget's edges and what the axes need.
    void setMargins(int left, int top, int right, int bottom);
    int marginLeft() const;
    int marginTop() const;
    int marginRight() const;
    int marginBottom() const;

    // The chart's title above the plot; empty: none.
    void setTitle(const QString& title);
    QString title() const;

    // A new series on the bottom and the left axis, listed in the legend, active.
    CChartSeries& addSeries(const QString& title, const QColor& color, bool fastLine = false);
    int seriesCount() const;
    CChartSeries& series(int index);
    int indexOf(const CChartSeries& series) const;
    // Deletes every series (their legend lines go with them; colour lines and axes stay).
    void removeAllSeries();

    CChartLegend& legend();

    // A new colour line: active, black, solid, draggable, on no axis until given one.
    CChartColorLine& addColorLine();
    void removeColorLine(CChartColorLine& line);

    // The point under a widget position: the point nearest the mouse of the nearest active series
    // whose drawn line passes within a few pixels (the plotting library's own hit test).
    struct Hit {
        CChartSeries* series = nullptr;
        std::size_t index = 0;
        double x = 0;
        double y = 0;
    };
    std::optional<Hit> pointAt(const QPoint& position) const;

    // The frame around the plot area: none (the default) or lowered.
    enum class Bevel { None, Lowered };
    void setInnerBevel(Bevel bevel);
    Bevel innerBevel() const;

    // The chart at its size as a picture; a Windows bitmap file (false when it cannot be written); the
    // picture on the clipboard (Linux has no metafile, so an image; false without a clipboard), taken
    // without the frame, which is lowered afterwards.
    QImage toImage();
    bool saveBmp(const QString& path);
    bool copyToClipboard();

    // The plot area in widget pixels, as last laid out.
    QRect plotRect() const;

    void requestReplot();
    // Lays out and draws now (what a queued replot does when its turn comes).
    void replotNow();

signals:
    // The mouse came near a series' line (its point under the mouse) or left it.
    void seriesMouseEnter(CChartSeries* series, std::size_t pointIndex);
    void seriesMouseLeave(CChartSeries* series);
    // A colour line was dragged to a new value.
    void colorLineMoved(CChartColorLine* line);
    void replotted();

private:
    friend class CChartAxis;
    friend class CChartSeries;
    friend class CChartLegend;
    friend class CChartColorLine;

    QCustomPlot* plot() const { return plot_; }
    chartparts::CChartAxisRect* axisRect() const { return rect_; }
    // The data range of the active series drawn against the axis (keys for the bottom axis).
    bool dataRange(const CChartAxis& axis, double& lo, double& hi) const;
    void applyScaling();
    void onMouseMove(QMouseEvent* event);
    void onMousePress(QMouseEvent* event);
    void onMouseRelease(QMouseEvent* event);
    // One turn of the queued replots.
    static void replotQueuedCharts();

    QCustomPlot* plot_ = nullptr;
    chartparts::CChartAxisRect* rect_ = nullptr;
    QCPTextElement* titleElement_ = nullptr;
    std::unique_ptr<CChartAxis> bottom_;
    std::unique_ptr<CChartAxis> left_;
    std::unique_ptr<CChartAxis> right_;
    std::vector<std::unique_ptr<CChartAxis>> custom_;
    std::vector<std::unique_ptr<CChartSeries>> series_;
    std::vector<std::unique_ptr<CChartColorLine>> lines_;
    std::unique_ptr<CChartLegend> legend_;
    CChartSeries* hovered_ = nullptr;
    CChartColorLine* dragged_ = nullptr;
    bool replotQueued_ = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
