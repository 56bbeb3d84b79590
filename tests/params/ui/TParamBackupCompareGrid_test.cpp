// A Qt grid is a TView and the core's grid interface at once, with one observer between them: the
// set that shows it notifies it once and can rebuild and show it.

#include "devices/TDocParamDump.h"
#include "devices/TParamBackupCompareGrid.h"
#include "foundation/ui/TView.h"

#include <gtest/gtest.h>

#include <vector>

namespace params_ui_TParamBackupCompareGrid_test {

namespace {

class QtGrid : public TView, public TParamBackupCompareGrid {
public:
    void UpdateLanguage() override {}
    void LoadDump() override { ++loads; }
    void ShowView() override { TView::ShowView(); }
    void DefaultHandler(const TDocNotification& n) override { messages.push_back(n.message); }

    int loads = 0;
    std::vector<int> messages;
};

TEST(TParamBackupCompareGrid, AQtGridIsOneObserverOfItsSet) {
    TDocParamDump dump(nullptr, "100001");
    auto* grid = new QtGrid;
    dump.AddView(grid);
    dump.setView(grid);
    dump.invalidateValues();
    EXPECT_EQ(grid->messages, std::vector<int>{WM_DOC_MODIFIED});
    dump.updateView();
    EXPECT_EQ(grid->loads, 1);
    EXPECT_TRUE(grid->isVisible());
    // The set destroys its views with it.
}

} // namespace

} // namespace params_ui_TParamBackupCompareGrid_test
