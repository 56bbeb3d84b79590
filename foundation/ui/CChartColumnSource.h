#pragma once
// Columns of numbers that a chart series can draw without a copy of its own: one column of keys (the
// times, held once for every series) and any number of value columns of the same length. The owner
// keeps the numbers; a series asks for them when it draws, so the columns may grow or be replaced at
// any time between two draws. The revision changes whenever rows are replaced rather than appended,
// so whoever keeps figures over the rows (a series' value range) knows to take them anew.

#include <cstddef>
#include <cstdint>
#include <vector>

class CChartColumnSource {
public:
    virtual ~CChartColumnSource() = default;

    // Rows in every column.
    virtual std::size_t chartRows() const = 0;
    // The keys and the values of a column, each chartRows() long (nullptr without rows); nullptr for
    // a column the source does not hold (a series of it then has no rows).
    virtual const double* chartKeys() const = 0;
    virtual const double* chartValues(std::size_t column) const = 0;
    // Changes when rows were replaced or dropped; appending rows leaves it.
    virtual std::uint64_t chartRevision() const = 0;
};

// One key and one value column held in two vectors, with the revision its holder raises when it
// replaces rows (a series' own points, and a column made by hand).
struct CChartVectorColumn : CChartColumnSource {
    std::vector<double> keys;
    std::vector<double> values;
    std::uint64_t revision = 1;

    std::size_t chartRows() const override { return keys.size(); }
    const double* chartKeys() const override { return keys.data(); }
    const double* chartValues(std::size_t column) const override { return column == 0 ? values.data() : nullptr; }
    std::uint64_t chartRevision() const override { return revision; }
};
