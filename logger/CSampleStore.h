#pragma once
// The samples of one channel, kept compactly: each sample's time and one 8-byte cell per value; which
// of the channel's names a sample holds is its shape, kept once per block of 4096 samples while they
// all have the same one (a recording's usual case) and per sample only in a block of mixed shapes. A value
// text that is a plain decimal number ("-12.50", "3", "0,125") is kept as its digits, its number of
// decimals, its sign and its separator; one in exponent form, as the instruments give their large and
// small values ("6.999995E007", "-1,5E-006"), also as its exponent with its sign, its number of digits
// and its letter's case; so both read back byte for byte. Only a text that is no number of these
// forms (or has more digits than a cell holds) goes into the store's pool once, and its cells refer
// to it. The last value of a sample (TDataLogValue's GetLastValue) is one of its cells or, when it
// differs from every text the sample keeps, a cell of its own. A sample reads back as the
// TDataLogValue it was.
//
// Threads: none of its own; the channel's lock guards it.

#include "logger/TDataLogValue.h"
#include "platform/StableColumn.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A growing array in chunks of 4096 elements: appending never moves what is stored, and a long
// recording costs no more than its elements (a deque's small blocks each carry the heap's overhead).
template <typename T>
class CChunkedArray {
public:
    std::size_t size() const { return size_; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & kMask]; }
    void push_back(const T& value) {
        if ((size_ & kMask) == 0 && (size_ >> kShift) == chunks_.size())
            chunks_.push_back(std::make_unique<T[]>(kChunk));
        chunks_[size_ >> kShift][size_ & kMask] = value;
        ++size_;
    }
    // Drops the elements from `count` on (never grows).
    void shrink(std::size_t count) {
        if (count < size_)
            size_ = count;
    }

private:
    static constexpr std::size_t kShift = 12;
    static constexpr std::size_t kChunk = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kChunk - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

class CSampleStore {
public:
    void Append(const TDataLogValue& sample);
    std::size_t Size() const { return x_.size(); }
    void Clear();
    TDataLogValue At(std::size_t index) const;
    // The samples from `first` on.
    TDataLogValues From(std::size_t first) const;

    // The values under `names` of the samples from `first` on, as a view draws them: per sample its
    // time and, per name, the number of a decimal or exponent cell read straight from the cell (a ","
    // one only when `separator` is ","), where the text reads as the same number. Every other value
    // (an absent name, an empty text, a pooled text, a number its cell does not give exactly) is
    // left to the reader as a text, in sample and name order; its number cell holds 0. The columns
    // grow where they are (a view's table takes them over and appends the samples that follow).
    struct NumberRows {
        struct Text {
            std::size_t row = 0;
            std::size_t column = 0;
            std::string text; // empty for an absent name
        };
        CStableColumn times;
        std::vector<CStableColumn> columns; // one per name
        std::vector<Text> texts;
    };
    void ReadNumbers(std::size_t first, const std::vector<std::string>& names, char separator,
                     NumberRows& rows) const;

    // The cell of a text, and the text of a cell (exposed for the tests).
    std::uint64_t Encode(const std::string& text);
    std::string Decode(std::uint64_t cell) const;
    // The number of texts in the pool.
    std::size_t PoolSize() const { return pool_.size(); }

private:
    struct Shape {
        std::vector<std::uint32_t> names; // in name order
        // Which cell holds the last value: -1 none (an empty text), names.size() a cell of its own.
        std::int32_t lastCell = -1;
        std::uint32_t cells = 0; // cells per sample
    };
    static constexpr std::size_t kBlock = 4096; // samples whose cells share one base
    // A block's samples: all of one shape, their cells one after another from the base; or, once a
    // sample of another shape comes, each sample's shape and where its cells start.
    struct Mixed {
        std::vector<std::uint32_t> shapeOf;
        std::vector<std::uint32_t> cellOffset; // from the base
    };
    struct Block {
        std::uint64_t cellBase = 0;
        std::uint32_t shape = 0; // while mixed is null
        std::unique_ptr<Mixed> mixed;
    };

    std::uint32_t NameId(const std::string& name);
    // The id of the name at that place among a sample's names.
    std::uint32_t NameIdAt(const std::string& name, std::size_t position);
    std::uint32_t ShapeId(const std::vector<std::uint32_t>& key);
    // The shape of the sample and its first cell.
    std::uint32_t Locate(std::size_t index, std::uint64_t& start) const;

    std::vector<std::string> names_;
    std::map<std::string, std::uint32_t, std::less<>> nameIds_;
    std::vector<Shape> shapes_;
    std::map<std::vector<std::uint32_t>, std::uint32_t> shapeIds_;
    std::uint32_t lastShape_ = UINT32_MAX;
    std::vector<std::uint32_t> lastShapeKey_;
    std::vector<std::uint32_t> keyScratch_; // the shape key of the sample being appended

    CChunkedArray<double> x_;
    std::vector<Block> blocks_;
    CChunkedArray<std::uint64_t> cells_;

    std::deque<std::string> pool_;
    std::unordered_map<std::string_view, std::uint32_t> poolIds_;
};
