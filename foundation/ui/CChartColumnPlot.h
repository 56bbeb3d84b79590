#pragma once
// The line of a series that draws one value column of a CChartColumnSource against its key column,
// without a copy of the points: a long recording's chart and table share the one copy of its numbers.
// It draws as the library's graph draws a line: the rows in the visible key range and one beyond each
// end, decimated per pixel column (first, minimum, maximum and last value) once they outnumber the
// pixels twice over, a NaN value as a gap in the line. A row whose value has the bits of the series'
// "no point" value is no point at all: the line goes straight from the row before to the row after.
// Keys are expected in ascending order (a recording's times); rows out of order are drawn all, in row
// order. Only the chart layer's sources include this header.

#include <qcustomplot.h>

#include <cstddef>
#include <cstdint>

class CChartColumnSource;

class CChartColumnPlot : public QCPAbstractPlottable {
public:
    CChartColumnPlot(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // The column drawn; nullptr: none (nothing is drawn).
    void setColumns(const CChartColumnSource* source, std::size_t column, double noPoint);
    const CChartColumnSource* source() const { return source_; }
    std::size_t column() const { return column_; }
    bool isNoPoint(double value) const;
    void setAdaptiveSampling(bool on) { adaptiveSampling_ = on; }
    bool adaptiveSampling() const { return adaptiveSampling_; }

    // Rows, and the key and value of a row.
    std::size_t rows() const;
    double key(std::size_t row) const;
    double value(std::size_t row) const;
    // The rows from one before the first key at or above lower to one after the last key at or below
    // upper (every row when the keys are out of order), widened past rows without a point.
    void visibleRows(double lower, double upper, std::size_t& begin, std::size_t& end) const;
    // The smallest and largest value (NaN: none; NaN values and rows without a point count for
    // neither), kept up to date as rows are appended and taken anew when they were replaced.
    double minimumValue() const;
    double maximumValue() const;

    // The line's points in widget pixels (NaN points are gaps), as draw() gives them to the painter.
    QVector<QPointF> linePixels() const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // Brings the value range and the key order up to the rows the source holds now.
    void sync() const;
    void drawPolyline(QCPPainter* painter, const QVector<QPointF>& lines) const;

    const CChartColumnSource* source_ = nullptr;
    std::size_t column_ = 0;
    std::uint64_t noPointBits_ = 0;
    bool adaptiveSampling_ = true;

    // What sync() has seen.
    mutable std::uint64_t revision_ = 0;
    mutable std::size_t seen_ = 0;
    mutable bool sorted_ = true;
    mutable double minValue_;
    mutable double maxValue_;
};
