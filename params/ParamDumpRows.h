#pragma once
// What a parameter set's grid view shows, without the screen: the tree (the set's serial number, then
// the dictionary's parameter groups of its device type) and the key-and-value rows of one group.
// Rows of a per-table parameter are keyed name_j (j the table from 1), of a per-PID-set one
// name_m (generation 3, m = sub-index + 1) or name_j_m (generations 4 to 6).

#include <string>
#include <utility>
#include <vector>

class TDocParamDump;

struct ParamDumpRow {
    std::string key;
    std::string value;
    bool operator==(const ParamDumpRow&) const = default;
};

// The root node's text: the set's SerialNumber (17).
std::string ParamDumpRootText(const TDocParamDump& dump);
// The group labels of the set's device type, in the dictionary's order; none for other types.
std::vector<std::string> ParamDumpGroups(const TDocParamDump& dump);
// The rows of the group with that label. A parameter the set does not hold is one row "None" with an
// empty value.
std::vector<ParamDumpRow> ParamDumpGroupRows(const TDocParamDump& dump, const std::string& groupLabel);
