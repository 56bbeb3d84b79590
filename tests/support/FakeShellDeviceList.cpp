/*
 * Records each removal and runs onRemove before the search, so removing a name that is not listed
 * is still recorded and still fires the hook; only then does the entry leave the list.
 */
#include "support/FakeShellDeviceList.h"

#include <algorithm>

bool FakeShellDeviceList::removeDevice(const std::string& name, bool eraseSection) {
    removed.emplace_back(name, eraseSection);
    if (onRemove)
        onRemove();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const TDeviceListEntry& e) { return e.name == name; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

std::shared_ptr<CDeviceNew> FakeShellDeviceList::getSelectedDevice() const {
    // An empty selection matches no entry, not even one with an empty name; otherwise the first
    // entry with the selected name wins.
    for (const TDeviceListEntry& e : list)
        if (e.name == selected && !selected.empty())
            return e.device;
    return nullptr;
}
