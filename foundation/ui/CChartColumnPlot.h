#pragma once
// The line of a series that draws one value column of a CChartColumnSource against its key column,
// without a copy of the points: a long recording's chart and table share the one copy of its numbers.
// It draws as the library's graph draws a line (its line thinning and polyline drawing follow the
// library's QCPGraph of version 2.1.0, the one the build links): the rows in the visible key range
// and one beyond each end, decimated per pixel column (first, minimum, maximum and last value) once
// they outnumber the pixels twice over, a NaN value as a gap in the line. A row whose value has the
// bits of the series' "no point" value is no point at all: the line goes straight from the row before
// to the row after. Optionally each value is held until the next row (left steps) and the area down
// to the value 0 is filled with the brush, as the library's graph does.
//
// Keys are expected in ascending order (a recording's times), but a clock set back starts a new
// ascending run: the runs are kept as rows arrive, each is searched on its own, and rows out of order
// are drawn all, in row order (the line goes back where the keys do), decimated or not, a row only
// ever merged into the pixel column it lies in. So the cost of a replot follows the rows in view, not
// the rows in the table.
//
// As rows arrive the plot keeps the smallest and largest value of each block of 64 rows, and of each
// 64 such blocks, and so on up. A decimated replot takes a whole block into a pixel column at once
// where all its keys lie in that column (and it holds no gap), so it reads the blocks a window covers
// and only the rows where a pixel column begins or ends: the whole time axis of 17 million rows costs
// what the screen's width does. It draws the same points as reading every row.
//
// The plot offers the library's one-dimensional data interface, so the library's own hit test
// (QCustomPlot::plottableAt) finds its line, across rows without a point too, and the row nearest the
// mouse. Only the chart layer's sources (and their tests) include this header.

#include <qcustomplot.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CChartColumnSource;

class CChartColumnPlot : public QCPAbstractPlottable, public QCPPlottableInterface1D {
public:
    CChartColumnPlot(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // The column drawn; nullptr: none (nothing is drawn). Without noPoint every row is a point.
    void setColumns(const CChartColumnSource* source, std::size_t column, double noPoint);
    void setColumns(const CChartColumnSource* source, std::size_t column);
    const CChartColumnSource* source() const { return source_; }
    std::size_t column() const { return column_; }
    bool isNoPoint(double value) const;
    void setAdaptiveSampling(bool on) { adaptiveSampling_ = on; }
    bool adaptiveSampling() const { return adaptiveSampling_; }
    // Each value held until the next row's key (the set-point preview's stairs).
    void setStepLeft(bool on) { stepLeft_ = on; }
    bool stepLeft() const { return stepLeft_; }

    // Rows, and the key and value of a row.
    std::size_t rows() const;
    double key(std::size_t row) const;
    double value(std::size_t row) const;
    // The rows that draw the line between the keys lower and upper, in row order: per ascending run
    // from one before its first key at or above lower to one after its last key at or below upper,
    // widened past rows without a point, and the step between two runs where it crosses the range.
    struct RowRange {
        std::size_t begin;
        std::size_t end;
    };
    std::vector<RowRange> rowRanges(double lower, double upper) const;
    // The rows where an ascending run of keys begins (the first is row 0).
    std::vector<std::size_t> runStarts() const;
    // The smallest and largest value (NaN: none; NaN values and rows without a point count for
    // neither), kept up to date as rows are appended and taken anew when they were replaced.
    double minimumValue() const;
    double maximumValue() const;
    // Rows (and block summaries) read since the plot was made, to show that drawing and finding cost
    // what is in view.
    std::uint64_t rowsRead() const { return rowsRead_; }
    // Whether a decimated drawing reads the block summaries (on, the default) or every row in view.
    void setBlockSummaries(bool on) { blockSummaries_ = on; }

    // The line's points in widget pixels (NaN points are gaps), as draw() gives them to the painter.
    QVector<QPointF> linePixels() const;

    // What the plot has derived from its column's rows (the key runs, the block summaries, the value
    // range, the rows seen). A plot made anew over the same rows, moved to another source object,
    // adopts it and reads none of those rows again.
    struct Derived;
    std::shared_ptr<Derived> takeDerived();
    void adoptDerived(std::shared_ptr<Derived> derived);

    // The library's one-dimensional data interface over the rows.
    QCPPlottableInterface1D* interface1D() override { return this; }
    int dataCount() const override;
    double dataMainKey(int index) const override;
    double dataSortKey(int index) const override;
    double dataMainValue(int index) const override;
    QCPRange dataValueRange(int index) const override;
    QPointF dataPixelPosition(int index) const override;
    bool sortKeyIsMainKey() const override { return true; }
    QCPDataSelection selectTestRect(const QRectF& rect, bool onlySelectable) const override;
    // Over keys out of order: from the first row any run finds to the last, so whoever walks
    // [findBegin, findEnd) and looks at the keys meets every row of the range.
    int findBegin(double sortKey, bool expandedRange = true) const override;
    int findEnd(double sortKey, bool expandedRange = true) const override;

    // The distance of the drawn line from pos (the library's tolerance around it); details: the row
    // nearest pos. A line not drawn (the series switched off) is never found.
    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // Brings the value range and the key runs up to the rows the source holds now.
    void sync() const;
    // Whether the rows in view are decimated per pixel column.
    bool decimates(const std::vector<RowRange>& visible) const;
    QVector<QPointF> linePixels(const std::vector<RowRange>& ranges, bool decimate) const;
    void drawFill(QCPPainter* painter, const QVector<QPointF>& lines) const;
    // The smallest and largest value of a block of rows; lo > hi: no row of it is a point; both NaN:
    // a row holds a NaN value (a gap in the line). Beside them the keys of the block's first and last
    // rows, so that a replot learns where a block lies without reading its rows.
    struct Span {
        double lo;
        double hi;
        double firstKey = 0;
        double lastKey = 0;
    };
    static constexpr std::size_t kBlockShift = 6; // 64 rows, or 64 blocks of the level below
    // Brings the block summaries up to the complete blocks of `rows` rows.
    void summarise(std::size_t rows) const;
    // The last row of block `index` of `level` that is a point (the block holds one).
    std::size_t lastPoint(std::size_t level, std::size_t index) const;
    // Whether the keys of rows [begin, end) ascend (no run starts after begin).
    bool ascends(std::size_t begin, std::size_t end) const;
    // The decimated line: one pixel column gathered at a time, whole blocks taken where they fit.
    struct PixelColumn;
    void decimateRange(std::size_t begin, std::size_t end, std::size_t levels, PixelColumn& column) const;
    // Past whole blocks from row r on (joined to the open column or passed over); the row after them.
    std::size_t takeBlocks(std::size_t r, std::size_t end, std::size_t levels, PixelColumn& column) const;
    // How many levels of block summaries a decimated drawing of these rows may take.
    std::size_t summaryLevels(const std::vector<RowRange>& ranges) const;
    // The key where the pixel column holding key starts.
    double columnStart(double key) const;
    static void stepsLeft(QVector<QPointF>& lines);
    void drawPolyline(QCPPainter* painter, const QVector<QPointF>& lines) const;

    const CChartColumnSource* source_ = nullptr;
    std::size_t column_ = 0;
    bool hasNoPoint_ = false;
    std::uint64_t noPointBits_ = 0;
    bool adaptiveSampling_ = true;
    bool stepLeft_ = false;
    bool blockSummaries_ = true;

    // What sync() has seen.
    mutable std::uint64_t revision_ = 0;
    mutable std::size_t seen_ = 0;
    mutable std::vector<std::size_t> runStarts_;
    mutable std::vector<std::vector<Span>> levels_; // level k: blocks of 64^(k+1) rows
    mutable double minValue_;
    mutable double maxValue_;
    mutable std::uint64_t rowsRead_ = 0;
};

struct CChartColumnPlot::Derived {
    std::size_t column = 0;
    std::size_t seen = 0;
    std::vector<std::size_t> runStarts;
    std::vector<std::vector<Span>> levels;
    double minValue = 0;
    double maxValue = 0;
};
