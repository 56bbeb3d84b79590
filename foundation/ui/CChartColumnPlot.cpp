/*
 * Draws one value column of a CChartColumnSource as a line plot of the plotting library, reading
 * keys and values in place from the source. sync() keeps derived data current: the value range,
 * the rows where ascending key runs start, and a pyramid of block summaries. It rebuilds all of it
 * when the source's revision changes or its rows shrink, and extends it for appended rows
 * otherwise. Drawing takes the rows whose keys fall in the view (rowRanges). Where rows outnumber
 * pixels, it gathers them per pixel column and takes whole summarised blocks where they fit. The
 * same line serves filling, hit tests and the library's data interface.
 */
#include "foundation/ui/CChartColumnPlot.h"

#include "foundation/ui/CChartColumnSource.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A NaN in either coordinate marks a gap point, which breaks both the line and the fill.
bool IsGap(const QPointF& p) {
    return std::isnan(p.x()) || std::isnan(p.y());
}
} // namespace

CChartColumnPlot::CChartColumnPlot(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis), minValue_(kNaN), maxValue_(kNaN) {}

// The no-point value is kept as its bit pattern, because a NaN never compares equal with ==. Rows
// with exactly these bits are skipped, so the line joins their neighbours, while any other NaN
// breaks it.
void CChartColumnPlot::setColumns(const CChartColumnSource* source, std::size_t column, double noPoint) {
    setColumns(source, column);
    hasNoPoint_ = true;
    noPointBits_ = std::bit_cast<std::uint64_t>(noPoint);
}

// Drops everything derived from the previous column. The first sync then builds it all from row 0.
void CChartColumnPlot::setColumns(const CChartColumnSource* source, std::size_t column) {
    source_ = source;
    column_ = column;
    hasNoPoint_ = false;
    noPointBits_ = 0;
    revision_ = 0;
    seen_ = 0;
    runStarts_.clear();
    levels_.clear();
    minValue_ = maxValue_ = kNaN;
    if (source_)
        revision_ = source_->chartRevision();
}

// Brings the summaries up to date, then hands them over and leaves this plot without them, so its
// next sync starts again from row 0.
std::shared_ptr<CChartColumnPlot::Derived> CChartColumnPlot::takeDerived() {
    if (!source_)
        return nullptr;
    sync();
    auto derived = std::make_shared<Derived>();
    derived->column = column_;
    derived->seen = seen_;
    derived->runStarts = std::move(runStarts_);
    derived->levels = std::move(levels_);
    derived->minValue = minValue_;
    derived->maxValue = maxValue_;
    seen_ = 0;
    runStarts_.clear();
    levels_.clear();
    minValue_ = maxValue_ = kNaN;
    return derived;
}

// The adopted data is taken as describing the source's current revision. The next sync therefore
// extends it from its seen rows instead of rebuilding it.
void CChartColumnPlot::adoptDerived(std::shared_ptr<Derived> derived) {
    // Only for the same column and never more rows than the source holds now.
    if (!derived || !source_ || derived->column != column_ || derived->seen > rows())
        return;
    revision_ = source_->chartRevision();
    seen_ = derived->seen;
    runStarts_ = std::move(derived->runStarts);
    levels_ = std::move(derived->levels);
    minValue_ = derived->minValue;
    maxValue_ = derived->maxValue;
}

bool CChartColumnPlot::isNoPoint(double value) const {
    return hasNoPoint_ && std::bit_cast<std::uint64_t>(value) == noPointBits_;
}

// A column without a value array counts as empty, whatever the key count.
std::size_t CChartColumnPlot::rows() const {
    return source_ && source_->chartValues(column_) ? source_->chartRows() : 0;
}

double CChartColumnPlot::key(std::size_t row) const {
    return source_->chartKeys()[row];
}

double CChartColumnPlot::value(std::size_t row) const {
    return source_->chartValues(column_)[row];
}

// The derived state is mutable so that const readers can bring it up to date. A new revision, or
// fewer rows than already seen, means earlier rows may have changed, so everything is rebuilt.
// Otherwise only rows from seen_ on are read. Example: with 100 rows seen and 130 now, rows 100 to
// 129 update the range and run starts, and summarise adds whatever blocks they complete.
void CChartColumnPlot::sync() const {
    if (!source_)
        return;
    if (source_->chartRevision() != revision_ || rows() < seen_) {
        revision_ = source_->chartRevision();
        seen_ = 0;
        runStarts_.clear();
        levels_.clear();
        minValue_ = maxValue_ = kNaN;
    }
    const std::size_t rows = this->rows();
    if (seen_ == rows)
        return;
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    double lo = minValue_;
    double hi = maxValue_;
    for (std::size_t r = seen_; r < rows; ++r) {
        const double v = values[r];
        // NaN (and the no-point value, a NaN too) fails every comparison; the first number sets both.
        if (v >= v) {
            if (!(lo <= v))
                lo = std::isnan(lo) ? v : std::min(lo, v);
            if (!(hi >= v))
                hi = std::isnan(hi) ? v : std::max(hi, v);
        }
        // A key below the one before (a clock set back) begins a new ascending run.
        if (r == 0 || keys[r] < keys[r - 1])
            runStarts_.push_back(r);
    }
    rowsRead_ += rows - seen_;
    minValue_ = lo;
    maxValue_ = hi;
    seen_ = rows;
    summarise(rows);
}

// Only complete blocks are summarised. With a fan of 64 and 130 rows, level 0 holds blocks for
// rows 0–63 and 64–127. Rows 128 and 129 are read one by one until a later sync completes their
// block. No-point rows are left out of a span, and a NaN value makes lo and hi NaN, which marks a
// block that holds a gap.
void CChartColumnPlot::summarise(std::size_t rows) const {
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    constexpr std::size_t kFan = std::size_t{1} << kBlockShift;
    const auto merge = [](Span& into, const Span& block) {
        if (std::isnan(into.lo) || std::isnan(block.lo)) {
            into.lo = into.hi = kNaN;
            return;
        }
        into.lo = std::min(into.lo, block.lo);
        into.hi = std::max(into.hi, block.hi);
    };
    // The empty span has lo > hi, so a block whose rows are all no-point reads as holding no
    // point. Merging a value into it sets both ends to that value.
    const Span none{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    if (levels_.empty())
        levels_.emplace_back();
    // Level 0 from the rows of each block completed since.
    for (std::size_t b = levels_[0].size(); (b + 1) * kFan <= rows; ++b) {
        Span span = none;
        for (std::size_t r = b * kFan; r < (b + 1) * kFan; ++r) {
            const double v = values[r];
            if (isNoPoint(v))
                continue;
            merge(span, std::isnan(v) ? Span{kNaN, kNaN} : Span{v, v});
        }
        rowsRead_ += kFan;
        // A block's first and last keys are those of its first and last rows, no-point rows
        // included.
        span.firstKey = keys[b * kFan];
        span.lastKey = keys[(b + 1) * kFan - 1];
        levels_[0].push_back(span);
    }
    // Each level above from the 64 blocks below it.
    for (std::size_t level = 0; levels_[level].size() >= kFan; ++level) {
        if (level + 1 == levels_.size())
            levels_.emplace_back();
        const std::vector<Span>& below = levels_[level];
        std::vector<Span>& above = levels_[level + 1];
        for (std::size_t b = above.size(); (b + 1) * kFan <= below.size(); ++b) {
            Span span = none;
            for (std::size_t i = b * kFan; i < (b + 1) * kFan; ++i)
                merge(span, below[i]);
            span.firstKey = below[b * kFan].firstKey;
            span.lastKey = below[(b + 1) * kFan - 1].lastKey;
            above.push_back(span);
        }
    }
}

// Finds the last row of a block that carries a point. At each level it descends into the last
// child that is not empty (a NaN span counts as holding a point). It then scans that level-0
// block's rows backwards past no-point rows. It is reached only through joinBlock, so the block
// always holds a point.
std::size_t CChartColumnPlot::lastPoint(std::size_t level, std::size_t index) const {
    constexpr std::size_t kFan = std::size_t{1} << kBlockShift;
    for (; level > 0; --level) {
        std::size_t child = (index + 1) * kFan;
        while (child-- > index * kFan) {
            ++rowsRead_;
            const Span& span = levels_[level - 1][child];
            if (!(span.lo > span.hi))
                break;
        }
        index = child;
    }
    const double* values = source_->chartValues(column_);
    std::size_t r = (index + 1) * kFan;
    while (r-- > index * kFan) {
        ++rowsRead_;
        if (!isNoPoint(values[r]))
            break;
    }
    return r;
}

// True when rows begin to end - 1 lie in one ascending run, that is, when no run starts after
// begin and before end. Example: with run starts {0, 100}, ascends(64, 128) is false and
// ascends(0, 64) is true.
bool CChartColumnPlot::ascends(std::size_t begin, std::size_t end) const {
    const auto next = std::upper_bound(runStarts_.begin(), runStarts_.end(), begin);
    return next == runStarts_.end() || *next >= end;
}

std::vector<std::size_t> CChartColumnPlot::runStarts() const {
    sync();
    return runStarts_;
}

double CChartColumnPlot::minimumValue() const {
    sync();
    return minValue_;
}

double CChartColumnPlot::maximumValue() const {
    sync();
    return maxValue_;
}

// For each run, a binary search finds the rows with keys in [lower, upper]. The range is widened
// by one row each way so the line enters and leaves the view. Example: one run with keys 0 to 9,
// lower 3.5 and upper 6.2, matches rows 4 to 6 and becomes rows 3 to 7.
std::vector<CChartColumnPlot::RowRange> CChartColumnPlot::rowRanges(double lower, double upper) const {
    sync();
    std::vector<RowRange> ranges;
    const std::size_t count = rows();
    if (count == 0)
        return ranges;
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    const auto add = [&](std::size_t begin, std::size_t end) {
        // Both ends widen further over no-point rows, so the line reaches the nearest real point
        // or the data's end.
        while (begin > 0 && isNoPoint(values[begin]))
            --begin;
        while (end < count && isNoPoint(values[end - 1]))
            ++end;
        // A range that overlaps or touches the previous one merges with it, so no row is drawn
        // twice.
        if (!ranges.empty() && begin <= ranges.back().end) {
            ranges.back().begin = std::min(ranges.back().begin, begin);
            ranges.back().end = std::max(ranges.back().end, end);
        } else {
            ranges.push_back({begin, end});
        }
    };
    for (std::size_t k = 0; k < runStarts_.size(); ++k) {
        const std::size_t start = runStarts_[k];
        const std::size_t stop = k + 1 < runStarts_.size() ? runStarts_[k + 1] : count;
        const std::size_t first = static_cast<std::size_t>(std::lower_bound(keys + start, keys + stop, lower) - keys);
        const std::size_t last = static_cast<std::size_t>(std::upper_bound(keys + first, keys + stop, upper) - keys);
        add(first > 0 ? first - 1 : 0, last < count ? last + 1 : count);
        // The line from this run's last row back to the next run's first crosses the range.
        if (stop < count && keys[stop] <= upper && keys[stop - 1] >= lower)
            add(stop - 1, stop + 1);
    }
    return ranges;
}

// Example: 1000 rows whose keys span 300 pixels give 1000 ≥ 602, so the line is decimated. A pixel
// span that is NaN or too large for an int turns decimation off.
bool CChartColumnPlot::decimates(const std::vector<RowRange>& visible) const {
    if (!adaptiveSampling_ || visible.empty())
        return false;
    // As the library's graph decides: more rows than twice the pixels the keys span.
    const double* keys = source_->chartKeys();
    std::size_t count = 0;
    double lo = keys[visible.front().begin];
    double hi = keys[visible.front().end - 1];
    for (const RowRange& r : visible) {
        count += r.end - r.begin;
        lo = std::min(lo, keys[r.begin]);
        hi = std::max(hi, keys[r.end - 1]);
    }
    QCPAxis* keyAxis = mKeyAxis.data();
    const double span = std::abs(keyAxis->coordToPixel(lo) - keyAxis->coordToPixel(hi));
    if (!(2 * span + 2 < static_cast<double>(std::numeric_limits<int>::max())))
        return false;
    return count >= static_cast<std::size_t>(static_cast<int>(2 * span + 2));
}

QVector<QPointF> CChartColumnPlot::linePixels() const {
    QCPAxis* keyAxis = mKeyAxis.data();
    if (!keyAxis || !mValueAxis || rows() == 0)
        return {};
    const std::vector<RowRange> visible = rowRanges(keyAxis->range().lower, keyAxis->range().upper);
    return linePixels(visible, decimates(visible));
}

// One pixel column of keys as the decimated line gathers it: the first value where the line comes in
// from elsewhere, the minimum and the maximum, and the last value where the next row is not in the
// adjacent column.
struct CChartColumnPlot::PixelColumn {
    const CChartColumnPlot& plot;
    const double* keys;
    const double* values;
    // epsilon is the key width of one pixel.
    double epsilon;
    QVector<QPointF>& lines;

    bool open = false;
    // lastEndKey is the key of the last row of the previously closed column and decides whether
    // the next column needs an entry point.
    double startKey = 0;
    double lastEndKey = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    // inColumn counts the rows gathered. Below two, the column is drawn as its single point.
    std::size_t inColumn = 0;
    double lo = 0;
    double hi = 0;
    // The block taken last, whose last point is `last` until a row comes: found only when asked
    // for, once for a run of blocks rather than once a block.
    std::size_t lastBlockLevel = 0;
    std::size_t lastBlockIndex = 0;
    bool lastInBlock = false;

    void add(double k, double v) { lines.append(plot.coordsToPixels(k, v)); }

    // A joined block's last point is found only here, on demand, because lastPoint has to walk
    // down the pyramid.
    std::size_t lastRow() {
        if (lastInBlock) {
            last = plot.lastPoint(lastBlockLevel, lastBlockIndex);
            lastInBlock = false;
        }
        return last;
    }

    // Whether a row lies in the open column: a key set back lies elsewhere.
    bool holds(std::size_t r) {
        // A row belongs when its key lies before the column's end and is either at or after the
        // column's start or not below the last row's key. A key lower than both has been set back.
        return open && keys[r] < startKey + epsilon && (keys[r] >= keys[lastRow()] || keys[r] >= startKey);
    }

    // Whether a whole block with these summaries lies in the open column.
    bool holds(const Span& span) const {
        // Only blocks without a gap, and with their first and last keys inside the column,
        // qualify. takeBlocks also requires ascending rows, so those two keys bound all the
        // others.
        return open && !std::isnan(span.lo) && !(span.firstKey < startKey) && span.lastKey < startKey + epsilon;
    }

    void join(std::size_t r, double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        last = r;
        ++inColumn;
    }

    // inColumn grows by two so that close draws the gathered form whatever the block holds.
    void joinBlock(std::size_t level, std::size_t index, const Span& span) {
        lo = std::min(lo, span.lo);
        hi = std::max(hi, span.hi);
        lastBlockLevel = level;
        lastBlockIndex = index;
        lastInBlock = true;
        inColumn += 2;
    }

    void start(std::size_t r, double v, double columnStartKey) {
        open = true;
        first = last = r;
        lastInBlock = false;
        inColumn = 1;
        lo = hi = v;
        startKey = columnStartKey;
    }

    // Closes the open column; next is the row that does not belong to it (end: none).
    void close(std::size_t next, std::size_t end) {
        lastRow();
        if (inColumn >= 2) {
            if (lastEndKey < startKey - epsilon || lastEndKey >= startKey + epsilon)
                add(startKey + epsilon * 0.2, values[first]);
            add(startKey + epsilon * 0.25, lo);
            add(startKey + epsilon * 0.75, hi);
            if (next < end && (keys[next] > startKey + epsilon * 2 || keys[next] < startKey))
                add(startKey + epsilon * 0.8, values[last]);
        } else {
            // A lone row is drawn at its own key and value.
            add(keys[first], values[first]);
        }
        lastEndKey = keys[last];
        open = false;
    }
};

// Example with a fan of 64 and two levels: at r = 128 the 4096-row block is not aligned, so 64-row
// block 2 is tried. A block with a gap, one that leaves the column, or one that crosses a run
// start falls back to the next smaller size and finally to single rows.
std::size_t CChartColumnPlot::takeBlocks(std::size_t r, std::size_t end, std::size_t levels,
                                         PixelColumn& column) const {
    // Whole blocks at once where they start here: one without a point is passed over as its rows
    // would be, one whose keys all lie in the open column joins it as its rows would. The largest
    // block that fits is tried first.
    for (bool took = true; took && r < end;) {
        took = false;
        for (std::size_t level = levels; level-- > 0 && !took;) {
            const std::size_t shift = kBlockShift * (level + 1);
            const std::size_t size = std::size_t{1} << shift;
            const std::size_t index = r >> shift;
            // A block is tried only where r is its first row, the block ends by end, and its
            // summary already exists.
            if ((r & (size - 1)) != 0 || r + size > end || index >= levels_[level].size())
                continue;
            ++rowsRead_;
            const Span& span = levels_[level][index];
            if (!(span.lo > span.hi)) {
                if (!column.holds(span) || !ascends(r, r + size))
                    continue;
                column.joinBlock(level, index, span);
            }
            r += size;
            took = true;
        }
    }
    return r;
}

// Each range starts from a reset column. lastEndKey is set to the first row's column start, so the
// first column gets no entry point.
void CChartColumnPlot::decimateRange(std::size_t begin, std::size_t end, std::size_t levels,
                                     PixelColumn& column) const {
    const double* keys = column.keys;
    const double* values = column.values;
    column.startKey = columnStart(keys[begin]);
    column.lastEndKey = column.startKey;
    column.open = false;
    column.first = column.last = begin;
    column.lastInBlock = false;
    column.inColumn = 0;
    column.lo = column.hi = 0;
    for (std::size_t r = begin; r < end; ++r) {
        r = takeBlocks(r, end, levels, column);
        if (r >= end)
            break;
        ++rowsRead_;
        const double v = values[r];
        if (isNoPoint(v))
            continue;
        // A NaN value closes the open column and passes through as a gap point, whereas no-point
        // rows above are simply skipped and bridged.
        if (std::isnan(v)) {
            if (column.open)
                column.close(r, end);
            column.add(keys[r], v);
            continue;
        }
        if (column.holds(r)) {
            column.join(r, v);
            continue;
        }
        if (column.open)
            column.close(r, end);
        column.start(r, v, columnStart(keys[r]));
    }
    if (column.open)
        column.close(end, end);
}

// Returns the key where the key's pixel column starts. The pixel is truncated toward zero, with
// one added first on a reversed axis, so the column starts at its smaller key. Example: a key at
// pixel 103.7 gives the key of pixel 103, or of pixel 104 on a reversed axis.
double CChartColumnPlot::columnStart(double key) const {
    QCPAxis* keyAxis = mKeyAxis.data();
    const int reversedRound = keyAxis->pixelOrientation() == -1 ? 1 : 0;
    return keyAxis->pixelToCoord(static_cast<int>(keyAxis->coordToPixel(key) + reversedRound));
}

std::size_t CChartColumnPlot::summaryLevels(const std::vector<RowRange>& ranges) const {
    // The levels whose blocks are no larger than the rows per pixel column: a larger block never fits
    // in one, and trying it costs more than its rows.
    if (!blockSummaries_)
        return 0;
    std::size_t count = 0;
    for (const RowRange& range : ranges)
        count += range.end - range.begin;
    // The axis rect's width is taken as at least 1, so a plot not yet laid out does not divide by
    // zero.
    const std::size_t perColumn = count / static_cast<std::size_t>(std::max(1, mKeyAxis->axisRect()->width()));
    // Example: 1,000,000 rows over 800 pixels is 1250 rows per column. With a fan of 64 only level
    // 0 qualifies (64 rows), since level 1 blocks hold 4096.
    std::size_t levels = 0;
    while (levels < levels_.size() && (std::size_t{1} << (kBlockShift * (levels + 1))) <= perColumn)
        ++levels;
    return levels;
}

QVector<QPointF> CChartColumnPlot::linePixels(const std::vector<RowRange>& ranges, bool decimate) const {
    QVector<QPointF> lines;
    QCPAxis* keyAxis = mKeyAxis.data();
    if (!keyAxis || !mValueAxis || ranges.empty())
        return lines;
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    // Every row, or at most four points per pixel column.
    std::size_t room = 2 * ranges.size();
    if (decimate)
        room += 4 * (static_cast<std::size_t>(std::max(0, keyAxis->axisRect()->width())) + 2);
    else
        for (const RowRange& range : ranges)
            room += range.end - range.begin;
    lines.reserve(static_cast<qsizetype>(room));

    const std::size_t levels = decimate ? summaryLevels(ranges) : 0;
    // epsilon is measured as the key distance from the first row's column start to the next pixel
    // in the axis's pixel direction.
    const double startKey = columnStart(keys[ranges.front().begin]);
    const double epsilon =
        std::abs(startKey - keyAxis->pixelToCoord(keyAxis->coordToPixel(startKey) + 1.0 * keyAxis->pixelOrientation()));
    PixelColumn column{*this, keys, values, epsilon, lines};

    for (std::size_t n = 0; n < ranges.size(); ++n) {
        const std::size_t begin = ranges[n].begin;
        const std::size_t end = ranges[n].end;
        // Rows between two ranges lie outside the keys asked for: the line breaks there.
        if (n > 0)
            lines.append(QPointF(kNaN, kNaN));
        if (decimate) {
            decimateRange(begin, end, levels, column);
            continue;
        }
        rowsRead_ += end - begin;
        for (std::size_t r = begin; r < end; ++r)
            if (!isNoPoint(values[r]))
                column.add(keys[r], values[r]);
    }

    if (stepLeft_ && !lines.isEmpty())
        stepsLeft(lines);
    return lines;
}

// Each point is preceded by its own x at the previous point's y, so the line runs level and then
// jumps. Example: (0,5),(10,7) becomes (0,5),(0,5),(10,5),(10,7). After a gap the previous y is
// NaN, so the step point is itself a gap and the line resumes at the next real point.
void CChartColumnPlot::stepsLeft(QVector<QPointF>& lines) {
    // As the library's left steps: each point's key at the value before it, then at its own.
    QVector<QPointF> steps;
    steps.reserve(2 * lines.size());
    double lastY = lines.first().y();
    for (const QPointF& p : lines) {
        steps.append(QPointF(p.x(), lastY));
        steps.append(p);
        lastY = p.y();
    }
    lines.swap(steps);
}

// The fill is drawn under the line. The line is skipped when its pen has no style or is fully
// transparent.
void CChartColumnPlot::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || mKeyAxis->range().size() <= 0 || rows() == 0)
        return;
    const QVector<QPointF> lines = linePixels();
    drawFill(painter, lines);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    if (painter->pen().style() != Qt::NoPen && painter->pen().color().alpha() != 0) {
        applyDefaultAntialiasingHint(painter);
        drawPolyline(painter, lines);
    }
}

// Stretches of fewer than two points are not filled. Each polygon closes at the pixel of value 0
// under its first and last x.
void CChartColumnPlot::drawFill(QCPPainter* painter, const QVector<QPointF>& lines) const {
    // As the library's graph: each stretch without a gap filled down to the value 0.
    if (mBrush.style() == Qt::NoBrush || mBrush.color().alpha() == 0)
        return;
    painter->setBrush(mBrush);
    painter->setPen(Qt::NoPen);
    applyFillAntialiasingHint(painter);
    const double base = mValueAxis->coordToPixel(0);
    const qsizetype size = lines.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && IsGap(lines.at(i)))
            ++i;
        const qsizetype begin = i;
        while (i < size && !IsGap(lines.at(i)))
            ++i;
        if (i - begin < 2)
            continue;
        QPolygonF polygon;
        polygon.reserve(i - begin + 2);
        polygon.append(QPointF(lines.at(begin).x(), base));
        for (qsizetype p = begin; p < i; ++p)
            polygon.append(lines.at(p));
        polygon.append(QPointF(lines.at(i - 1).x(), base));
        painter->drawPolygon(polygon);
    }
}

void CChartColumnPlot::drawPolyline(QCPPainter* painter, const QVector<QPointF>& lines) const {
    // As the library's line plots: a one-pixel pen drawn cosmetic on screen (much faster, the same
    // look), fast single lines where the plot allows them, and NaN points as gaps.
    if (!painter->modes().testFlag(QCPPainter::pmVectorized) && qFuzzyCompare(painter->pen().widthF(), 1.0)) {
        QPen pen = painter->pen();
        pen.setWidth(0);
        painter->setPen(pen);
    }
    const qsizetype size = lines.size();
    if (mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) && painter->pen().style() == Qt::SolidLine &&
        !painter->modes().testFlag(QCPPainter::pmVectorized) &&
        !painter->modes().testFlag(QCPPainter::pmNoCaching)) {
        // Each segment between neighbouring points is drawn as its own line, and any segment that
        // touches a gap is skipped.
        qsizetype i = 0;
        while (i < size && IsGap(lines.at(i)))
            ++i;
        ++i;
        bool lastIsGap = false;
        for (; i < size; ++i) {
            if (!IsGap(lines.at(i))) {
                if (!lastIsGap)
                    painter->drawLine(lines.at(i - 1), lines.at(i));
                else
                    lastIsGap = false;
            } else {
                lastIsGap = true;
            }
        }
        return;
    }
    // Otherwise one polyline is drawn per stretch, split at gap points and at points with an
    // infinite y, which are left out themselves.
    qsizetype segmentStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (IsGap(lines.at(i)) || std::isinf(lines.at(i).y())) {
            painter->drawPolyline(lines.constData() + segmentStart, static_cast<int>(i - segmentStart));
            segmentStart = i + 1;
        }
    }
    painter->drawPolyline(lines.constData() + segmentStart, static_cast<int>(size - segmentStart));
}

// When a brush is set, a fill strip goes below the middle. The pen's line then runs across the
// middle, one pixel lower, reaching 5 pixels past the right edge.
void CChartColumnPlot::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    if (mBrush.style() != Qt::NoBrush) {
        applyFillAntialiasingHint(painter);
        painter->fillRect(QRectF(rect.left(), rect.top() + rect.height() / 2.0, rect.width(), rect.height() / 3.0),
                          mBrush);
    }
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y() + 1, rect.right() + 5, rect.center().y() + 1));
}

// The library's data interface sees rows in source order, set-back runs included. An index out of
// range reads as key and value 0.
int CChartColumnPlot::dataCount() const {
    return static_cast<int>(rows());
}

double CChartColumnPlot::dataMainKey(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < rows() ? key(static_cast<std::size_t>(index)) : 0.0;
}

double CChartColumnPlot::dataSortKey(int index) const {
    return dataMainKey(index);
}

double CChartColumnPlot::dataMainValue(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < rows() ? value(static_cast<std::size_t>(index)) : 0.0;
}

QCPRange CChartColumnPlot::dataValueRange(int index) const {
    const double v = dataMainValue(index);
    return QCPRange(v, v);
}

QPointF CChartColumnPlot::dataPixelPosition(int index) const {
    return coordsToPixels(dataMainKey(index), dataMainValue(index));
}

// Rows are not sorted across runs, so each run is searched on its own. The result is the smallest
// row with a key at or above sortKey (count when none), one row earlier when expandedRange is set.
int CChartColumnPlot::findBegin(double sortKey, bool expandedRange) const {
    sync();
    const std::size_t count = rows();
    if (count == 0)
        return 0;
    const double* keys = source_->chartKeys();
    std::size_t begin = count;
    for (std::size_t k = 0; k < runStarts_.size(); ++k) {
        const std::size_t stop = k + 1 < runStarts_.size() ? runStarts_[k + 1] : count;
        const auto first = static_cast<std::size_t>(std::lower_bound(keys + runStarts_[k], keys + stop, sortKey) - keys);
        if (first < stop)
            begin = std::min(begin, first);
    }
    if (expandedRange && begin > 0)
        --begin;
    return static_cast<int>(begin);
}

// The result is the largest end after rows with keys at or below sortKey over all runs (0 when
// none), one row later when expandedRange is set.
int CChartColumnPlot::findEnd(double sortKey, bool expandedRange) const {
    sync();
    const std::size_t count = rows();
    if (count == 0)
        return 0;
    const double* keys = source_->chartKeys();
    std::size_t end = 0;
    for (std::size_t k = 0; k < runStarts_.size(); ++k) {
        const std::size_t start = runStarts_[k];
        const std::size_t stop = k + 1 < runStarts_.size() ? runStarts_[k + 1] : count;
        const auto last = static_cast<std::size_t>(std::upper_bound(keys + start, keys + stop, sortKey) - keys);
        if (last > start)
            end = std::max(end, last);
    }
    if (expandedRange && end < count)
        ++end;
    return static_cast<int>(end);
}

// The rectangle's corners become a key range and a value range. Within each run, stretches of
// consecutive rows in the key range whose values lie in the value range are collected. No-point
// rows and NaN values end a stretch, and simplify merges stretches that meet.
QCPDataSelection CChartColumnPlot::selectTestRect(const QRectF& rect, bool onlySelectable) const {
    QCPDataSelection result;
    if ((onlySelectable && mSelectable == QCP::stNone) || rows() == 0 || !mKeyAxis || !mValueAxis)
        return result;
    double key1 = 0;
    double value1 = 0;
    double key2 = 0;
    double value2 = 0;
    pixelsToCoords(rect.topLeft(), key1, value1);
    pixelsToCoords(rect.bottomRight(), key2, value2);
    const QCPRange keyRange(key1, key2);
    const QCPRange valueRange(value1, value2);
    sync();
    const std::size_t count = rows();
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);
    for (std::size_t k = 0; k < runStarts_.size(); ++k) {
        const std::size_t stop = k + 1 < runStarts_.size() ? runStarts_[k + 1] : count;
        const auto first =
            static_cast<std::size_t>(std::lower_bound(keys + runStarts_[k], keys + stop, keyRange.lower) - keys);
        const auto last = static_cast<std::size_t>(std::upper_bound(keys + first, keys + stop, keyRange.upper) - keys);
        rowsRead_ += last - first;
        int segment = -1;
        for (std::size_t r = first; r < last; ++r) {
            const bool inside = !isNoPoint(values[r]) && valueRange.contains(values[r]);
            if (inside && segment < 0)
                segment = static_cast<int>(r);
            else if (!inside && segment >= 0) {
                result.addDataRange(QCPDataRange(segment, static_cast<int>(r)), false);
                segment = -1;
            }
        }
        if (segment >= 0)
            result.addDataRange(QCPDataRange(segment, static_cast<int>(last)), false);
    }
    result.simplify();
    return result;
}

// Returns -1 when the plot is not selectable as asked, is invisible or empty, or when pos lies
// outside the axis rect. Otherwise it returns the pixel distance to the nearest data point or
// drawn segment, whichever is closer. Only rows within the selection tolerance along the key axis
// are read.
double CChartColumnPlot::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || !realVisibility() || rows() == 0)
        return -1;
    QCPAxis* keyAxis = mKeyAxis.data();
    if (!keyAxis || !mValueAxis || !keyAxis->axisRect()->rect().contains(pos.toPoint()))
        return -1;
    // The rows whose line can come within the tolerance of pos, as the library's graph looks.
    const double tolerance = mParentPlot->selectionTolerance();
    double k0 = 0;
    double k1 = 0;
    double unused = 0;
    pixelsToCoords(pos - QPointF(tolerance, tolerance), k0, unused);
    pixelsToCoords(pos + QPointF(tolerance, tolerance), k1, unused);
    if (k0 > k1)
        std::swap(k0, k1);
    const std::vector<RowRange> near = rowRanges(k0, k1);
    const double* keys = source_->chartKeys();
    const double* values = source_->chartValues(column_);

    double best = std::numeric_limits<double>::max();
    std::size_t nearest = rows();
    for (const RowRange& range : near) {
        rowsRead_ += range.end - range.begin;
        for (std::size_t r = range.begin; r < range.end; ++r) {
            // NaN values have no position to measure to.
            if (std::isnan(values[r]))
                continue;
            const double distance = QCPVector2D(coordsToPixels(keys[r], values[r]) - pos).lengthSquared();
            if (distance < best) {
                best = distance;
                nearest = r;
            }
        }
    }
    // The line as drawn (decimated where the view is), also across rows without a point.
    const std::vector<RowRange> visible = rowRanges(keyAxis->range().lower, keyAxis->range().upper);
    // The segments are decimated whenever the whole view is, so a hit matches the line as drawn.
    const QVector<QPointF> line = linePixels(near, decimates(visible));
    const QCPVector2D p(pos);
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (IsGap(line.at(i)) || IsGap(line.at(i + 1)))
            continue;
        best = std::min(best, p.distanceSquaredToLine(QCPVector2D(line.at(i)), QCPVector2D(line.at(i + 1))));
    }
    // details receives the nearest row with a value, or an empty selection when there is none.
    if (details) {
        QCPDataSelection selection;
        if (nearest < rows())
            selection.addDataRange(QCPDataRange(static_cast<int>(nearest), static_cast<int>(nearest) + 1), false);
        details->setValue(selection);
    }
    return std::sqrt(best);
}

// The sign domain is not used. Example: keys 5, 6, 7, 2, 3 form runs starting at rows 0 and 3, so
// lo = min(5, 2) = 2 and hi = max(3, 7) = 7.
QCPRange CChartColumnPlot::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    sync();
    const std::size_t count = rows();
    foundRange = count > 0;
    if (!foundRange)
        return {};
    // Each run ascends: its first and last rows hold its smallest and largest key.
    const double* keys = source_->chartKeys();
    double lo = keys[0];
    double hi = keys[count - 1];
    for (std::size_t k = 0; k < runStarts_.size(); ++k) {
        lo = std::min(lo, keys[runStarts_[k]]);
        if (runStarts_[k] > 0)
            hi = std::max(hi, keys[runStarts_[k] - 1]);
    }
    return QCPRange(lo, hi);
}

// A NaN minimum means no row held a number, so no range is found. The sign domain and key range
// are not used.
QCPRange CChartColumnPlot::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    const double lo = minimumValue();
    foundRange = !std::isnan(lo);
    return foundRange ? QCPRange(lo, maximumValue()) : QCPRange();
}
