/*
 * Drives the plot's QCPLegend from a few settings: each setter stores its value, pushes what the
 * legend object itself holds (font, ground brush, visibility, position in the plot area) and asks
 * the chart to replot, while style, check boxes and text colours are only kept in members and read
 * back through the getters. Whether the legend is drawn combines the wished visibility with
 * whether it has any line, so applyShown runs again after syncItems rebuilds the lines from the
 * chart's series. placeAbovePlot moves the legend, once, from the plot area's inset layout into a
 * layout row of its own.
 */
#include "foundation/ui/CChartLegend.h"

#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/ChartPlotParts.h"

#include <algorithm>

CChartLegend::CChartLegend(CChart& chart) : chart_(chart) {
    QCPLegend* legend = chart_.plot()->legend;
    // Hidden at first: visible_ starts false and no series has a line yet, so applyShown decides
    // later.
    legend->setVisible(false);
    legend->setBorderPen(QPen(Qt::gray));
    // The ground comes from the default transparency_ of 30, which gives alpha 178.
    applyBrush();
}

void CChartLegend::setVisible(bool visible) {
    visible_ = visible;
    applyShown();
    chart_.requestReplot();
}

bool CChartLegend::isVisible() const {
    return visible_;
}

bool CChartLegend::isDrawn() const {
    return chart_.plot()->legend->visible();
}

void CChartLegend::applyShown() {
    QCPLegend* legend = chart_.plot()->legend;
    // Drawn only when wished and at least one line exists: visible_ true with every series left
    // out of the legend still hides it, so no empty box shows.
    legend->setVisible(visible_ && legend->itemCount() > 0);
}

void CChartLegend::setStyle(Style style) {
    style_ = style;
    chart_.requestReplot();
}

void CChartLegend::setCheckBoxes(bool on) {
    checkBoxes_ = on;
    chart_.requestReplot();
}

void CChartLegend::setSeriesColoredFont(bool on) {
    seriesColored_ = on;
    chart_.requestReplot();
}

void CChartLegend::setTextColor(const QColor& color) {
    textColor_ = color;
    chart_.requestReplot();
}

void CChartLegend::setFontSize(int points) {
    QCPLegend* legend = chart_.plot()->legend;
    QFont font = legend->font();
    // Sizes below one point become one (0 or -3 gives 1).
    font.setPointSize(std::max(1, points));
    legend->setFont(font);
    chart_.requestReplot();
}

int CChartLegend::fontSize() const {
    return chart_.plot()->legend->font().pointSize();
}

void CChartLegend::setTransparency(int percent) {
    // Clamped to 0..100, so applyBrush always gets an alpha within 0..255.
    transparency_ = std::clamp(percent, 0, 100);
    applyBrush();
    chart_.requestReplot();
}

void CChartLegend::applyBrush() {
    // Integer arithmetic: 30 % gives 255 * 70 / 100 = 178, 0 % gives 255 (opaque) and 100 % gives
    // 0.
    chart_.plot()->legend->setBrush(QColor(255, 255, 255, 255 * (100 - transparency_) / 100));
}

void CChartLegend::setPosition(std::optional<QPoint> topLeft) {
    chart_.axisRect()->legendPosition = topLeft;
    chart_.requestReplot();
}

std::optional<QPoint> CChartLegend::position() const {
    return chart_.axisRect()->legendPosition;
}

void CChartLegend::placeAbovePlot() {
    // A second call does nothing, since the legend was already taken out of the plot area.
    if (abovePlot_)
        return;
    abovePlot_ = true;
    QCPLegend* legend = chart_.plot()->legend;
    chartparts::CChartAxisRect* plotArea = chart_.axisRect();
    // The legend leaves the inset layout and the plot area's own pointer to it is cleared, which
    // is why a position set later no longer applies.
    plotArea->insetLayout()->take(legend);
    plotArea->legend = nullptr;
    QCPLayoutGrid* layout = chart_.plot()->plotLayout();
    int row = 0;
    // Finds the layout row whose first cell is the plot area; inserting a row at that index pushes
    // the plot down, so the legend row sits directly above it.
    while (row < layout->rowCount() && !(layout->hasElement(row, 0) && layout->element(row, 0) == plotArea))
        ++row;
    // The row: an empty cell that takes the width the legend leaves, then the legend at its own size.
    auto* strip = new QCPLayoutGrid;
    layout->insertRow(row);
    layout->addElement(row, 0, strip);
    // A tiny stretch factor keeps the row at the legend's own height and leaves the rest of the
    // height to the plot.
    layout->setRowStretchFactor(row, 0.001);
    strip->addElement(0, 1, legend);
    strip->setColumnStretchFactor(0, 1.0);
    strip->setColumnStretchFactor(1, 0.001);
    // No bottom margin, so the legend row lies right against the plot.
    strip->setMargins(QMargins(5, 5, 5, 0));
    chart_.requestReplot();
}

QRect CChartLegend::rect() const {
    return chart_.plot()->legend->outerRect();
}

QRect CChartLegend::checkBoxRect(const CChartSeries& series) const {
    QCPLegend* legend = chart_.plot()->legend;
    for (int i = 0; i < legend->itemCount(); ++i) {
        // Items of any other type fail the cast and are skipped.
        auto* line = dynamic_cast<chartparts::CChartLegendItem*>(legend->item(i));
        if (line && line->series() == &series)
            return line->checkBoxRect();
    }
    // An empty rect when the series has no line in the legend.
    return {};
}

void CChartLegend::syncItems() {
    QCPLegend* legend = chart_.plot()->legend;
    // The lines are removed and built anew in the chart's series order, with only the series shown
    // in the legend getting one.
    legend->clearItems();
    for (int i = 0; i < chart_.seriesCount(); ++i) {
        CChartSeries& series = chart_.series(i);
        if (series.showInLegend())
            legend->addItem(new chartparts::CChartLegendItem(legend, &series));
    }
    applyShown();
}
