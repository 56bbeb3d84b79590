#pragma once
// The samples of one channel, kept compactly: each sample's time, which of the channel's names it
// holds (a shape shared by every sample with the same names), and one 8-byte cell per value. A value
// text that is a plain decimal number ("-12.50", "3", "0,125") is kept as its digits, its number of
// decimals, its sign and its separator, so it reads back byte for byte; any other text goes into the
// store's pool once and its cells refer to it. The last value of a sample (TDataLogValue's
// GetLastValue) is one of its cells or, when it differs from every text the sample keeps, a cell of
// its own. A sample reads back as the TDataLogValue it was.
//
// Threads: none of its own; the channel's lock guards it.

#include "logger/TDataLogValue.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CSampleStore {
public:
    void Append(const TDataLogValue& sample);
    std::size_t Size() const { return shapeOf_.size(); }
    void Clear();
    TDataLogValue At(std::size_t index) const;
    // The samples from `first` on.
    TDataLogValues From(std::size_t first) const;

    // The cell of a text, and the text of a cell (exposed for the tests).
    std::uint64_t Encode(const std::string& text);
    std::string Decode(std::uint64_t cell) const;

private:
    struct Shape {
        std::vector<std::uint32_t> names; // in name order
        // Which cell holds the last value: -1 none (an empty text), names.size() a cell of its own.
        std::int32_t lastCell = -1;
    };
    static constexpr std::size_t kBlock = 4096; // samples whose cells share one base

    std::uint32_t NameId(const std::string& name);
    std::uint32_t ShapeId(std::vector<std::uint32_t> key);

    std::vector<std::string> names_;
    std::map<std::string, std::uint32_t, std::less<>> nameIds_;
    std::vector<Shape> shapes_;
    std::map<std::vector<std::uint32_t>, std::uint32_t> shapeIds_;
    std::uint32_t lastShape_ = UINT32_MAX;
    std::vector<std::uint32_t> lastShapeKey_;

    std::deque<double> x_;
    std::deque<std::uint32_t> shapeOf_;
    std::deque<std::uint32_t> cellOffset_; // from the base of its block
    std::vector<std::uint64_t> blockBase_;
    std::deque<std::uint64_t> cells_;

    std::deque<std::string> pool_;
    std::unordered_map<std::string_view, std::uint32_t> poolIds_;
};
