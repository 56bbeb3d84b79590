#pragma once
// The legend of a CChart: one line per series shown in the legend, with the series' title or its last
// value, optionally a check box that switches the series on and off, the text in the series' colour
// or the legend's own, at the plot's top-right corner or at a widget pixel position, on a white
// ground that lets 30 % of the chart show through.

#include <QColor>
#include <QPoint>
#include <QRect>

#include <optional>

class CChart;
class CChartSeries;

class CChartLegend {
public:
    enum class Style {
        Series,     // the series' titles
        LastValues, // each series' last value and its title
    };

    CChartLegend(const CChartLegend&) = delete;
    CChartLegend& operator=(const CChartLegend&) = delete;

    // Whether the legend is to be shown; it is drawn only while it has a line (no empty box).
    void setVisible(bool visible);
    bool isVisible() const;
    bool isDrawn() const;
    void setStyle(Style style);
    Style style() const { return style_; }
    void setCheckBoxes(bool on);
    bool hasCheckBoxes() const { return checkBoxes_; }
    void setSeriesColoredFont(bool on);
    bool hasSeriesColoredFont() const { return seriesColored_; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    void setFontSize(int points);
    int fontSize() const;
    // Share of the chart that shows through the legend's ground, in percent (30 unless set).
    void setTransparency(int percent);
    int transparency() const { return transparency_; }
    // Top-left corner in widget pixels; nothing: the plot's top-right corner.
    void setPosition(std::optional<QPoint> topLeft);
    std::optional<QPoint> position() const;

    // Moves the legend out of the plot, for the life of the chart: into a row of its own between the
    // title and the plot, at the row's right end, so that it covers no point whatever the value range.
    // The position set no longer applies.
    void placeAbovePlot();
    bool isAbovePlot() const { return abovePlot_; }

    // As last laid out, in widget pixels: the whole legend, and the check box of a series' line
    // (empty when the series has no line or there are no check boxes).
    QRect rect() const;
    QRect checkBoxRect(const CChartSeries& series) const;

private:
    friend class CChart;
    friend class CChartSeries;
    explicit CChartLegend(CChart& chart);
    // Rebuilds the lines after series came, went or left the legend.
    void syncItems();
    void applyBrush();
    void applyShown();

    CChart& chart_;
    Style style_ = Style::Series;
    bool checkBoxes_ = false;
    bool visible_ = false;
    bool seriesColored_ = false;
    QColor textColor_ = Qt::black;
    int transparency_ = 30;
    bool abovePlot_ = false;
};
