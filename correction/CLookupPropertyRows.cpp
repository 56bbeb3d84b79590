/*
 * Picks the column definitions the property window lists: flagged properties whose name contains
 * none of "Reference", "DUT" or "Error", in the map's ascending key order.
 */
#include "correction/CLookupPropertyRows.h"

#include "Justierung/TListRowElement.h"

#include <string>

std::vector<TListRowElement*> CLookupPropertyRows::Choose(std::map<std::int32_t, TListRowElement>& columns) {
    std::vector<TListRowElement*> rows;
    for (auto& [number, definition] : columns) {
        if (!definition.IsProperty())
            continue;
        const std::string& name = definition.GetName();
        if (name.find("Reference") != std::string::npos || name.find("DUT") != std::string::npos ||
            name.find("Error") != std::string::npos)
            continue;
        // These pointers survive later insertions into the std::map, but erasing an element
        // invalidates its pointer.
        rows.push_back(&definition);
    }
    return rows;
}
