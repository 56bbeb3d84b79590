#pragma once
// Which column definitions of a lookup document the column property window shows, and where: one row
// per definition flagged as a property, in ascending column order, leaving out those whose key name
// contains "Reference", "DUT" or "Error" (case-sensitive; measured, not set by hand). Rows are 22
// pixels apart from a top of 10; the window is 22 x (rows + 1) + 15 pixels high.

#include <cstdint>
#include <map>
#include <vector>

class TListRowElement;

class CLookupPropertyRows {
public:
    static constexpr int Left = 10;

    // The definitions to show, in order; they point into the map.
    static std::vector<TListRowElement*> Choose(std::map<std::int32_t, TListRowElement>& columns);
    static constexpr int RowHeight = 22;
    static int RowTop(int index) { return 10 + RowHeight * index; }
    static int WindowHeight(int rows) { return 22 * (rows + 1) + 15; }
};
