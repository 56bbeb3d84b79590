#pragma once
// The main window's nine tab sheets, the tab sets that choose which of them show, and which tabs a
// running recording hides. Page indices are the sheets' positions in the page control.

#include <array>
#include <cstdint>
#include <vector>

enum TabSheet : int {
    tsStartUp = 0,
    tsConnection = 1,
    tsDevice = 2,
    tsDeviceTrelvan = 3,
    tsS4_LookupSheet = 4,
    tsMixer = 5,
    tsJustieren = 6,
    tsDataLogger = 7,
    tsParameter = 8,
};

struct TTabSheetSet {
    struct Entry {
        TabSheet sheet;
        std::uint16_t pageIndex;
    };
    std::uint16_t count = 0;
    std::array<Entry, 13> entries{};

    std::vector<TabSheet> Sheets() const;
};

class CMainTabs {
public:
    static constexpr int kSheetCount = 9;

    CMainTabs();

    // The tab sheet table in page order.
    const std::array<TabSheet, kSheetCount>& TabSheetTable() const { return table_; }
    TTabSheetSet TabSetAll;
    TTabSheetSet TabSetStartUp;
    TTabSheetSet TabSetConnection;
    TTabSheetSet TabSetDravo3;
    TTabSheetSet TabSetDravo;
    TTabSheetSet TabSetTrelvan;

    // The tabs a recording hides while it runs: caller 0 the data logger, 1 the gas mixer; none for
    // any other caller.
    static std::vector<TabSheet> TabsOfRecording(int caller);

private:
    std::array<TabSheet, kSheetCount> table_;
};
