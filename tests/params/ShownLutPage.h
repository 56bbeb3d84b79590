#pragma once
// What the lookup-table page shows: the entries with their marks, the selected one and the buttons it
// offers, as its model holds them (ShownOf) or as a form draws them.

#include "params/CParamLutDatenLogic.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ShownLutPage {
    std::vector<std::pair<std::string, bool>> entries;
    int selected = -1;
    bool activate = false;
    bool remove = false;
    bool copy = false;
    bool rename = false;
    bool transfer = false;
    bool operator==(const ShownLutPage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownLutPage& shown) {
    for (const auto& [text, checked] : shown.entries)
        out << (checked ? "[x] " : "[ ] ") << text << "; ";
    return out << "selected " << shown.selected << ", buttons " << shown.activate << shown.remove << shown.copy
               << shown.rename << shown.transfer;
}

inline ShownLutPage ShownOf(const CParamLutDatenLogic& page) {
    ShownLutPage shown;
    for (const auto& entry : page.clbLookupActivateDeviceLUT)
        shown.entries.emplace_back(entry.text, entry.checked);
    shown.selected = page.clbItemIndex;
    shown.activate = page.btnLookupActivateEnabled;
    shown.remove = page.btnLookupDeleteEnabled;
    shown.copy = page.btnCopieEnabled;
    shown.rename = page.btnRenameEnabled;
    shown.transfer = page.UploadUsable();
    return shown;
}
