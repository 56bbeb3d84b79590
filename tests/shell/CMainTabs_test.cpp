/*
 * Builds a CMainTabs and checks that each tab set lists its sheets in the expected order, that
 * TabSetAll follows the sheet table, and that each checked entry's page index equals its sheet's
 * enum value. It also checks which tabs a recording hides: run 0 and run 1 each hide four, and any
 * other value hides none.
 */
#include "shell/CMainTabs.h"

#include <gtest/gtest.h>

namespace shell_CMainTabs_test {

TEST(CMainTabs, TheTabSetsHoldTheirSheetsWithTheirPageIndices) {
    CMainTabs tabs;
    EXPECT_EQ(tabs.TabSetAll.Sheets(),
              std::vector<TabSheet>(tabs.TabSheetTable().begin(), tabs.TabSheetTable().end()));
    EXPECT_EQ(tabs.TabSetStartUp.Sheets(), std::vector<TabSheet>{tsConnection});
    EXPECT_EQ(tabs.TabSetConnection.Sheets(), std::vector<TabSheet>{tsConnection});
    const std::vector<TabSheet> dravo{tsConnection, tsDevice,    tsJustieren,
                                      tsDataLogger, tsParameter, tsMixer};
    EXPECT_EQ(tabs.TabSetDravo3.Sheets(), dravo);
    EXPECT_EQ(tabs.TabSetDravo.Sheets(), dravo);
    EXPECT_EQ(tabs.TabSetTrelvan.Sheets(),
              (std::vector<TabSheet>{tsConnection, tsDeviceTrelvan, tsJustieren, tsDataLogger}));
    // Only these three sets are walked. TabSetDravo holds the same list as TabSetDravo3, and the
    // other sets hold just the connection sheet.
    for (const TTabSheetSet* set : {&tabs.TabSetAll, &tabs.TabSetDravo3, &tabs.TabSetTrelvan})
        for (std::uint16_t i = 0; i < set->count; ++i)
            EXPECT_EQ(set->entries[i].pageIndex, static_cast<std::uint16_t>(set->entries[i].sheet));
    EXPECT_EQ(tabs.TabSheetTable()[4], tsS4_LookupSheet);
    EXPECT_EQ(tabs.TabSheetTable()[8], tsParameter);
}

TEST(CMainTabs, ARecordingHidesTheTabsItMustNotShareAndOtherCallersNone) {
    EXPECT_EQ(CMainTabs::TabsOfRecording(0),
              (std::vector<TabSheet>{tsJustieren, tsMixer, tsConnection, tsParameter}));
    EXPECT_EQ(CMainTabs::TabsOfRecording(1),
              (std::vector<TabSheet>{tsJustieren, tsDataLogger, tsConnection, tsParameter}));
    // Values outside 0 and 1, negative ones included, give an empty list rather than failing.
    EXPECT_TRUE(CMainTabs::TabsOfRecording(2).empty());
    EXPECT_TRUE(CMainTabs::TabsOfRecording(-1).empty());
}

} // namespace shell_CMainTabs_test
