#include "logger/CSampleStore.h"

#include "platform/MemoryPages.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>

namespace {

// A cell is one of three kinds.
// A plain decimal number ("-12.50", "3", "0,125"), top bit clear: bit 62 the separator (0 ".", 1 ","),
// bit 61 the minus sign, bits 56-60 the number of decimals, bits 0-55 the digits as an integer.
// A pool entry: bits 63 set and 62 clear, its number in the low 32 bits.
// A number in exponent form ("6.999995E007", "-1.5E-006", "1,5e+3"), bits 63 and 62 set: bit 61 the
// separator, bit 60 the minus sign, bits 55-59 the mantissa's decimals, bit 54 a lower-case "e",
// bits 52-53 the exponent's sign as written (0 none, 1 "+", 2 "-"), bits 50-51 the number of the
// exponent's digits as written less one (leading zeros included), bits 40-49 the exponent's value,
// bits 0-39 the mantissa's digits as an integer.
constexpr std::uint64_t kPoolBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kCommaBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kMinusBit = std::uint64_t{1} << 61;
constexpr int kDecimalsShift = 56;
constexpr std::uint64_t kDigitsMask = (std::uint64_t{1} << kDecimalsShift) - 1;
constexpr std::size_t kMaxDigits = 16; // 10^16 fits in 56 bits
constexpr std::size_t kMaxDecimals = 31;

constexpr std::uint64_t kExponentBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kExpCommaBit = std::uint64_t{1} << 61;
constexpr std::uint64_t kExpMinusBit = std::uint64_t{1} << 60;
constexpr int kExpDecimalsShift = 55;
constexpr std::uint64_t kLowerCaseBit = std::uint64_t{1} << 54;
constexpr int kExpSignShift = 52;
constexpr int kExpWidthShift = 50;
constexpr int kExpValueShift = 40;
constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << kExpValueShift) - 1;
constexpr std::size_t kMaxMantissaDigits = 12; // 10^12 fits in 40 bits
constexpr std::size_t kMaxExponentWidth = 4;
constexpr int kMaxExponent = 1023; // 10 bits

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsPooled(std::uint64_t cell) {
    return (cell & kPoolBit) && !(cell & kExponentBit);
}

bool IsExponent(std::uint64_t cell) {
    return (cell & kPoolBit) && (cell & kExponentBit);
}

// A number text's part before any exponent: "-"?, whole digits without a leading zero (a lone "0"
// excepted), and a separator with at least one digit after it, up to `end`.
struct Mantissa {
    bool minus = false;
    bool comma = false;
    std::size_t decimals = 0;
    std::uint64_t digits = 0;
};

bool ReadMantissa(std::string_view text, std::size_t maxDigits, Mantissa& mantissa) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        mantissa.minus = true;
        ++i;
    }
    const std::size_t wholeStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const std::size_t whole = i - wholeStart;
    if (whole == 0 || (whole > 1 && text[wholeStart] == '0'))
        return false;
    if (i < text.size()) {
        if (text[i] == ',')
            mantissa.comma = true;
        else if (text[i] != '.')
            return false;
        ++i;
        const std::size_t fractionStart = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        mantissa.decimals = i - fractionStart;
        if (mantissa.decimals == 0 || i != text.size() || mantissa.decimals > kMaxDecimals)
            return false;
    }
    std::size_t significant = 0;
    for (std::size_t j = wholeStart; j < text.size(); ++j) {
        if (!IsDigit(text[j]))
            continue;
        if (mantissa.digits == 0 && text[j] == '0')
            continue;
        if (++significant > maxDigits)
            return false;
        mantissa.digits = mantissa.digits * 10 + static_cast<std::uint64_t>(text[j] - '0');
    }
    return true;
}

// The cell of a plain decimal text; false for any other text.
bool DecimalCell(std::string_view text, std::uint64_t& cell) {
    Mantissa m;
    if (!ReadMantissa(text, kMaxDigits, m))
        return false;
    cell = (m.minus ? kMinusBit : 0) | (m.comma ? kCommaBit : 0) |
           (static_cast<std::uint64_t>(m.decimals) << kDecimalsShift) | m.digits;
    return true;
}

// The cell of a number in exponent form: a mantissa as above, "E" or "e", an optional sign and one
// to four digits; false for any other text, or one whose parts do not fit a cell.
bool ExponentCell(std::string_view text, std::uint64_t& cell) {
    const std::size_t letter = text.find_first_of("Ee");
    if (letter == std::string_view::npos)
        return false;
    Mantissa m;
    if (!ReadMantissa(text.substr(0, letter), kMaxMantissaDigits, m))
        return false;
    std::size_t i = letter + 1;
    std::uint64_t sign = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '+' ? 1 : 2;
        ++i;
    }
    const std::size_t width = text.size() - i;
    if (width == 0 || width > kMaxExponentWidth)
        return false;
    int exponent = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return false;
        exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > kMaxExponent)
        return false;
    cell = kPoolBit | kExponentBit | (m.comma ? kExpCommaBit : 0) | (m.minus ? kExpMinusBit : 0) |
           (static_cast<std::uint64_t>(m.decimals) << kExpDecimalsShift) |
           (text[letter] == 'e' ? kLowerCaseBit : 0) | (sign << kExpSignShift) |
           (static_cast<std::uint64_t>(width - 1) << kExpWidthShift) |
           (static_cast<std::uint64_t>(exponent) << kExpValueShift) | m.digits;
    return true;
}

// Digits with `decimals` of them after the separator, a leading "0" where none stands before it.
std::string MantissaText(std::uint64_t digits, std::size_t decimals, bool comma, bool minus) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, digits).ptr;
    std::string text(buffer, end);
    if (text.size() < decimals + 1)
        text.insert(0, decimals + 1 - text.size(), '0');
    if (decimals > 0)
        text.insert(text.size() - decimals, 1, comma ? ',' : '.');
    if (minus)
        text.insert(0, 1, '-');
    return text;
}

std::string DecimalText(std::uint64_t cell) {
    return MantissaText(cell & kDigitsMask, static_cast<std::size_t>((cell >> kDecimalsShift) & 31),
                        (cell & kCommaBit) != 0, (cell & kMinusBit) != 0);
}

std::string ExponentText(std::uint64_t cell) {
    std::string text = MantissaText(cell & kMantissaMask, static_cast<std::size_t>((cell >> kExpDecimalsShift) & 31),
                                    (cell & kExpCommaBit) != 0, (cell & kExpMinusBit) != 0);
    text += (cell & kLowerCaseBit) ? 'e' : 'E';
    const auto sign = (cell >> kExpSignShift) & 3;
    if (sign != 0)
        text += sign == 1 ? '+' : '-';
    char buffer[8];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>((cell >> kExpValueShift) & 1023)).ptr;
    const auto width = static_cast<std::size_t>((cell >> kExpWidthShift) & 3) + 1;
    const auto written = static_cast<std::size_t>(end - buffer);
    if (written < width)
        text.append(width - written, '0');
    text.append(buffer, end);
    return text;
}

// digits × 10^power when the digits and the power of ten are exact doubles: their product or quotient
// is then the correctly rounded value of the text, as a reader of the text gives it.
bool ExactNumber(std::uint64_t digits, int power, bool minus, double& number) {
    constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kLargest = static_cast<int>(std::size(kPowers)) - 1;
    if (digits > kExactDigits || power > kLargest || power < -kLargest)
        return false;
    const double value = static_cast<double>(digits);
    number = power >= 0 ? value * kPowers[power] : value / kPowers[-power];
    if (minus)
        number = -number;
    return true;
}

// The number of a decimal or exponent cell read straight from it, where that is exact and its
// separator is `separator` (a "." one always).
bool CellNumber(std::uint64_t cell, char separator, double& number) {
    if (IsPooled(cell))
        return false;
    if (IsExponent(cell)) {
        if ((cell & kExpCommaBit) && separator != ',')
            return false;
        int exponent = static_cast<int>((cell >> kExpValueShift) & 1023);
        if (((cell >> kExpSignShift) & 3) == 2)
            exponent = -exponent;
        const int decimals = static_cast<int>((cell >> kExpDecimalsShift) & 31);
        return ExactNumber(cell & kMantissaMask, exponent - decimals, (cell & kExpMinusBit) != 0, number);
    }
    if ((cell & kCommaBit) && separator != ',')
        return false;
    const int decimals = static_cast<int>((cell >> kDecimalsShift) & 31);
    return ExactNumber(cell & kDigitsMask, -decimals, (cell & kMinusBit) != 0, number);
}

} // namespace

std::uint64_t CSampleStore::Encode(const std::string& text) {
    std::uint64_t cell = 0;
    if (DecimalCell(text, cell) || ExponentCell(text, cell))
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
    if (IsPooled(cell))
        return pool_[static_cast<std::uint32_t>(cell)];
    if (IsExponent(cell))
        return ExponentText(cell);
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

std::uint32_t CSampleStore::NameIdAt(const std::string& name, std::size_t position) {
    // Consecutive samples mostly have the same names: the previous sample's name at the same place is
    // tried before the look-up.
    if (lastShape_ != UINT32_MAX && position + 1 < lastShapeKey_.size()) {
        const std::uint32_t id = lastShapeKey_[position];
        if (names_[id] == name)
            return id;
    }
    return NameId(name);
}

std::uint32_t CSampleStore::ShapeId(const std::vector<std::uint32_t>& key) {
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
    lastShapeKey_ = key;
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
        std::vector<std::uint32_t>& key = keyScratch_;
        key.clear();
        std::int32_t k = 0;
        for (const auto& [name, text] : values) {
            key.push_back(NameIdAt(name, static_cast<std::size_t>(k)));
            cells_.push_back(Encode(text));
            if (lastCell == own && text == last)
                lastCell = k;
            ++k;
        }
        if (lastCell == own)
            cells_.push_back(Encode(last));
        key.push_back(static_cast<std::uint32_t>(lastCell + 1));
        const std::uint32_t shape = ShapeId(key);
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
    // A view's table takes these columns over as they are; the rows filled now are backed at once.
    rows.times.reserve(count);
    BackPagesForWriting(rows.times.data(), count * sizeof(double));
    for (auto& column : rows.columns) {
        column.reserve(count);
        BackPagesForWriting(column.data(), count * sizeof(double));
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
            // Appended rather than assigned: the columns are not zeroed first.
            double number = 0.0;
            if (cells[c] < 0) {
                rows.texts.push_back({row, c, {}});
            } else {
                const std::uint64_t cell = cells_[start + static_cast<std::uint64_t>(cells[c])];
                if (!CellNumber(cell, separator, number)) {
                    number = 0.0;
                    rows.texts.push_back({row, c, Decode(cell)});
                }
            }
            rows.columns[c].push_back(number);
        }
    }
}
