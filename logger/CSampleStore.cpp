#include "logger/CSampleStore.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>

namespace {

// A cell: the top bit set for a pool entry (its number in the low 32 bits); otherwise a decimal
// number: bit 62 the separator (0 ".", 1 ","), bit 61 the minus sign, bits 56-60 the number of
// decimals, bits 0-55 the digits as an integer.
constexpr std::uint64_t kPoolBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kCommaBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kMinusBit = std::uint64_t{1} << 61;
constexpr int kDecimalsShift = 56;
constexpr std::uint64_t kDigitsMask = (std::uint64_t{1} << kDecimalsShift) - 1;
constexpr std::size_t kMaxDigits = 16; // 10^16 fits in 56 bits
constexpr std::size_t kMaxDecimals = 31;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The cell of a text that is "-"?, whole digits without a leading zero (a lone "0" excepted), and a
// separator with at least one digit after it; false for any other text.
bool DecimalCell(std::string_view text, std::uint64_t& cell) {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        bits |= kMinusBit;
        ++i;
    }
    const std::size_t wholeStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const std::size_t whole = i - wholeStart;
    if (whole == 0 || (whole > 1 && text[wholeStart] == '0'))
        return false;
    std::size_t decimals = 0;
    if (i < text.size()) {
        if (text[i] == ',')
            bits |= kCommaBit;
        else if (text[i] != '.')
            return false;
        ++i;
        const std::size_t fractionStart = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        decimals = i - fractionStart;
        if (decimals == 0 || i != text.size() || decimals > kMaxDecimals)
            return false;
    }
    std::uint64_t digits = 0;
    std::size_t significant = 0;
    for (std::size_t j = wholeStart; j < text.size(); ++j) {
        if (!IsDigit(text[j]))
            continue;
        if (digits == 0 && text[j] == '0')
            continue;
        if (++significant > kMaxDigits)
            return false;
        digits = digits * 10 + static_cast<std::uint64_t>(text[j] - '0');
    }
    cell = bits | (static_cast<std::uint64_t>(decimals) << kDecimalsShift) | digits;
    return true;
}

std::string DecimalText(std::uint64_t cell) {
    const auto decimals = static_cast<std::size_t>((cell >> kDecimalsShift) & 31);
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, cell & kDigitsMask).ptr;
    std::string digits(buffer, end);
    if (digits.size() < decimals + 1)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0)
        digits.insert(digits.size() - decimals, 1, (cell & kCommaBit) ? ',' : '.');
    if (cell & kMinusBit)
        digits.insert(0, 1, '-');
    return digits;
}

// The number of a decimal cell when its digits and its power of ten are exact doubles: their quotient
// is then the correctly rounded value of the text, as a reader of the text gives it.
bool DecimalNumber(std::uint64_t cell, double& number) {
    constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto decimals = static_cast<std::size_t>((cell >> kDecimalsShift) & 31);
    const std::uint64_t digits = cell & kDigitsMask;
    if (digits > kExactDigits || decimals >= std::size(kPowers))
        return false;
    number = static_cast<double>(digits) / kPowers[decimals];
    if (cell & kMinusBit)
        number = -number;
    return true;
}

} // namespace

std::uint64_t CSampleStore::Encode(const std::string& text) {
    std::uint64_t cell = 0;
    if (DecimalCell(text, cell))
        return cell;
    const auto found = poolIds_.find(text);
    if (found != poolIds_.end())
        return kPoolBit | found->second;
    const auto id = static_cast<std::uint32_t>(pool_.size());
    pool_.push_back(text);
    poolIds_.emplace(pool_.back(), id);
    return kPoolBit | id;
}

std::string CSampleStore::Decode(std::uint64_t cell) const {
    if (cell & kPoolBit)
        return pool_[static_cast<std::uint32_t>(cell)];
    return DecimalText(cell);
}

std::uint32_t CSampleStore::NameId(const std::string& name) {
    const auto found = nameIds_.find(name);
    if (found != nameIds_.end())
        return found->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.push_back(name);
    nameIds_.emplace(name, id);
    return id;
}

std::uint32_t CSampleStore::ShapeId(std::vector<std::uint32_t> key) {
    // Consecutive samples mostly have the same names.
    if (lastShape_ != UINT32_MAX && key == lastShapeKey_)
        return lastShape_;
    auto found = shapeIds_.find(key);
    if (found == shapeIds_.end()) {
        Shape shape;
        shape.lastCell = static_cast<std::int32_t>(key.back()) - 1;
        shape.names.assign(key.begin(), key.end() - 1);
        shape.cells = static_cast<std::uint32_t>(shape.names.size()) +
                      (static_cast<std::size_t>(shape.lastCell) == shape.names.size() ? 1 : 0);
        shapes_.push_back(std::move(shape));
        found = shapeIds_.emplace(key, static_cast<std::uint32_t>(shapes_.size() - 1)).first;
    }
    lastShape_ = found->second;
    lastShapeKey_ = std::move(key);
    return lastShape_;
}

void CSampleStore::Append(const TDataLogValue& sample) {
    const TDataLogMap& values = sample.GetValues();
    const std::string& last = sample.GetLastValue();
    const std::size_t index = x_.size();
    const std::size_t inBlock = index % kBlock;
    const std::uint64_t cellsBefore = cells_.size();
    const auto own = static_cast<std::int32_t>(values.size());
    // The last value is the cell of the first text equal to it; an empty one needs none.
    std::int32_t lastCell = last.empty() ? -1 : own;
    try {
        std::vector<std::uint32_t> key;
        key.reserve(values.size() + 1);
        std::int32_t k = 0;
        for (const auto& [name, text] : values) {
            key.push_back(NameId(name));
            cells_.push_back(Encode(text));
            if (lastCell == own && text == last)
                lastCell = k;
            ++k;
        }
        if (lastCell == own)
            cells_.push_back(Encode(last));
        key.push_back(static_cast<std::uint32_t>(lastCell + 1));
        const std::uint32_t shape = ShapeId(std::move(key));
        if (inBlock == 0) {
            Block block;
            block.cellBase = cellsBefore;
            block.shape = shape;
            blocks_.push_back(std::move(block));
        } else if (!blocks_.back().mixed && shape != blocks_.back().shape) {
            // The first sample of another shape: from here on the block keeps each sample's.
            Block& block = blocks_.back();
            auto mixed = std::make_unique<Mixed>();
            mixed->shapeOf.reserve(kBlock);
            mixed->cellOffset.reserve(kBlock);
            const std::uint32_t cells = shapes_[block.shape].cells;
            for (std::size_t j = 0; j < inBlock; ++j) {
                mixed->shapeOf.push_back(block.shape);
                mixed->cellOffset.push_back(static_cast<std::uint32_t>(j * cells));
            }
            block.mixed = std::move(mixed);
        }
        x_.push_back(sample.GetX());
        if (Mixed* mixed = blocks_.back().mixed.get()) {
            mixed->shapeOf.push_back(shape);
            mixed->cellOffset.push_back(static_cast<std::uint32_t>(cellsBefore - blocks_.back().cellBase));
        }
    } catch (...) {
        // Nothing half-appended stays.
        cells_.shrink(cellsBefore);
        x_.shrink(index);
        blocks_.resize((index + kBlock - 1) / kBlock);
        if (!blocks_.empty())
            if (Mixed* mixed = blocks_.back().mixed.get()) {
                mixed->shapeOf.resize(std::min(mixed->shapeOf.size(), inBlock));
                mixed->cellOffset.resize(std::min(mixed->cellOffset.size(), inBlock));
            }
        throw;
    }
}

std::uint32_t CSampleStore::Locate(std::size_t index, std::uint64_t& start) const {
    const Block& block = blocks_[index / kBlock];
    const std::size_t inBlock = index % kBlock;
    if (const Mixed* mixed = block.mixed.get()) {
        start = block.cellBase + mixed->cellOffset[inBlock];
        return mixed->shapeOf[inBlock];
    }
    start = block.cellBase + inBlock * std::uint64_t{shapes_[block.shape].cells};
    return block.shape;
}

void CSampleStore::Clear() {
    *this = CSampleStore();
}

TDataLogValue CSampleStore::At(std::size_t index) const {
    if (index >= x_.size())
        throw std::out_of_range("sample index");
    std::uint64_t start = 0;
    const Shape& shape = shapes_[Locate(index, start)];
    TDataLogValue sample;
    sample.x_ = x_[index];
    for (std::size_t j = 0; j < shape.names.size(); ++j)
        sample.values_.emplace_hint(sample.values_.end(), names_[shape.names[j]], Decode(cells_[start + j]));
    if (shape.lastCell >= 0)
        sample.lastValue_ = Decode(cells_[start + static_cast<std::uint64_t>(shape.lastCell)]);
    return sample;
}

TDataLogValues CSampleStore::From(std::size_t first) const {
    TDataLogValues samples;
    if (first >= Size())
        return samples;
    samples.reserve(Size() - first);
    for (std::size_t i = first; i < Size(); ++i)
        samples.push_back(At(i));
    return samples;
}

void CSampleStore::ReadNumbers(std::size_t first, const std::vector<std::string>& names, char separator,
                               NumberRows& rows) const {
    rows.times.clear();
    rows.columns.assign(names.size(), {});
    rows.texts.clear();
    if (first >= Size())
        return;
    const std::size_t count = Size() - first;
    // Room for half as many rows again: a view's table takes these columns over and appends the
    // samples that follow in place, so the first of them does not copy every column.
    const std::size_t room = count + count / 2;
    rows.times.reserve(room);
    for (auto& column : rows.columns) {
        column.reserve(room);
        column.resize(count);
    }
    // Per shape, the cell of each asked name (-1: the shape lacks it), found on first use.
    std::vector<std::vector<std::int32_t>> cellOfName(shapes_.size());
    std::vector<std::uint32_t> askedIds(names.size(), UINT32_MAX);
    for (std::size_t c = 0; c < names.size(); ++c)
        if (const auto found = nameIds_.find(names[c]); found != nameIds_.end())
            askedIds[c] = found->second;
    for (std::size_t row = 0; row < count; ++row) {
        const std::size_t index = first + row;
        rows.times.push_back(x_[index]);
        std::uint64_t start = 0;
        const std::uint32_t shapeId = Locate(index, start);
        std::vector<std::int32_t>& cells = cellOfName[shapeId];
        if (cells.empty() && !names.empty()) {
            const Shape& shape = shapes_[shapeId];
            cells.assign(names.size(), -1);
            for (std::size_t c = 0; c < names.size(); ++c)
                for (std::size_t j = 0; j < shape.names.size(); ++j)
                    if (shape.names[j] == askedIds[c])
                        cells[c] = static_cast<std::int32_t>(j);
        }
        for (std::size_t c = 0; c < names.size(); ++c) {
            double& number = rows.columns[c][row];
            if (cells[c] < 0) {
                rows.texts.push_back({row, c, {}});
                continue;
            }
            const std::uint64_t cell = cells_[start + static_cast<std::uint64_t>(cells[c])];
            const bool readable = !(cell & kPoolBit) && (!(cell & kCommaBit) || separator == ',');
            if (!readable || !DecimalNumber(cell, number))
                rows.texts.push_back({row, c, Decode(cell)});
        }
    }
}
