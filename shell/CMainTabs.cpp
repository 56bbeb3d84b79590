/*
 * Builds the main window's tab sheet table and its named tab sets. Each set is a fixed array of
 * sheets paired with their page indices. TabsOfRecording gives, for each caller, the tabs a
 * recording hides.
 */
#include "shell/CMainTabs.h"

namespace {

TTabSheetSet makeSet(std::initializer_list<TabSheet> sheets) {
    TTabSheetSet set;
    for (TabSheet sheet : sheets)
        set.entries[set.count++] = {sheet, static_cast<std::uint16_t>(sheet)};
    return set;
}

} // namespace

std::vector<TabSheet> TTabSheetSet::Sheets() const {
    std::vector<TabSheet> sheets;
    for (std::uint16_t i = 0; i < count; ++i)
        sheets.push_back(entries[i].sheet);
    return sheets;
}

CMainTabs::CMainTabs()
    : table_{tsStartUp, tsConnection, tsDevice,     tsDeviceTrelvan, tsS4_LookupSheet,
             tsMixer,   tsJustieren,  tsDataLogger, tsParameter} {
    TabSetAll = makeSet({tsStartUp, tsConnection, tsDevice, tsDeviceTrelvan, tsS4_LookupSheet, tsMixer,
                         tsJustieren, tsDataLogger, tsParameter});
    TabSetStartUp = makeSet({tsConnection});
    TabSetConnection = makeSet({tsConnection});
    TabSetDravo3 = makeSet({tsConnection, tsDevice, tsJustieren, tsDataLogger, tsParameter, tsMixer});
    // A copy by value, so a later change to either set leaves the other as it is.
    TabSetDravo = TabSetDravo3;
    TabSetTrelvan = makeSet({tsConnection, tsDeviceTrelvan, tsJustieren, tsDataLogger});
}

std::vector<TabSheet> CMainTabs::TabsOfRecording(int caller) {
    switch (caller) {
    case 0:
        return {tsJustieren, tsMixer, tsConnection, tsParameter};
    case 1:
        return {tsJustieren, tsDataLogger, tsConnection, tsParameter};
    default:
        return {};
    }
}
