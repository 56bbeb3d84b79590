// The page base without an instrument line: the timer rule for Apply, the keys that mark a page, a
// device that left the list, and an Undo whose snapshot cannot be restored.

#include "params/CParamBaseOptionLogic.h"

#include "PageTestDevice.h"
#include "devices/CDeviceContainer.h"
#include "foundation/CExceptions.h"
#include "params/PageWait.h"
#include "shell/SProjectManager.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace params_CParamBaseOptionLogic_test {

namespace {

class CountingView : public IParamPageView {
public:
    void ShowPageView() override { ++shows; }
    int shows = 0;
};

class PageBase : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        params::SetPageWaitForTesting([this](unsigned ms) { waits.push_back(ms); });
        page.ApplyChanges = [this] { ++applied; };
        page.UpdateView = [this] { ++reloaded; };
    }
    void TearDown() override {
        params::SetPageWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    CountingView view;
    CParamBaseOptionLogic page{view};
    std::vector<unsigned> waits;
    int applied = 0;
    int reloaded = 0;
};

TEST_F(PageBase, TheTimerEnablesApplyExactlyWhileThePageIsDirtyOnceItHasADevice) {
    page.markDirty(false);
    page.Timer2Timer();
    EXPECT_TRUE(page.ApplyEnabled()) << "without a device the button is left alone";

    auto device = std::make_shared<PageTestDevice>("100001", 6, 0x01, "6.0.10");
    page.SetDevice(device);
    page.Timer2Timer();
    EXPECT_FALSE(page.ApplyEnabled());
    page.SetDirty();
    page.Timer2Timer();
    EXPECT_TRUE(page.ApplyEnabled());
    page.ShowView();
    EXPECT_EQ(view.shows, 1);
    EXPECT_FALSE(page.Dirty());
    page.Timer2Timer();
    EXPECT_FALSE(page.ApplyEnabled());
}

TEST_F(PageBase, OnlyEnterReleasedInTheExpertBoxMarksThePage) {
    for (int key : {0, 9, 32, 65, 27}) {
        page.SetDirtyFlag(key);
        EXPECT_FALSE(page.Dirty()) << key;
    }
    page.SetDirtyFlag(CParamBaseOptionLogic::kKeyEnter);
    EXPECT_TRUE(page.Dirty());
}

TEST_F(PageBase, ADeviceRemovedFromTheListMakesApplyAndUndoDoNothing) {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    container->appendDevice("100001", 1, 6, std::make_unique<PageTestDevice>("100001", 6, 0x01, "6.0.10"));
    container->setSelectedDevice("100001");
    page.SetDevice(container->getSelectedDevice());
    ASSERT_NE(page.Device(), nullptr);
    container->removeDevice("100001", false);
    EXPECT_EQ(page.Device(), nullptr);

    page.SetDirty();
    page.BtnApplyClick();
    page.BtnUndoClick();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(reloaded, 0);
    EXPECT_TRUE(page.Dirty());
    EXPECT_TRUE(page.ApplyEnabled());
    EXPECT_TRUE(page.UndoEnabled());
    EXPECT_EQ(window.gridRefreshes, 0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(PageBase, AnUndoWhoseSnapshotCannotBeRestoredFailsBeforeTheResetAndKeepsTheButton) {
    auto device = std::make_shared<PageTestDevice>("100001", 6, 0x01, "6.0.10");
    TRegisterSetMb flowRange;
    flowRange.orderId = enumOrderID{29};
    flowRange.registerName = "FlowRange";
    device->addRegister(flowRange);
    // A modified cache and no snapshot file: nothing to restore from.
    device->getParamDump()->setValue("50", 29);
    page.SetDevice(device);
    try {
        page.BtnUndoClick();
        FAIL() << "Undo must not claim success";
    } catch (const CExceptions& e) {
        EXPECT_NE(e.front().getMessage().find(device->getParamDump()->undoFilePath().string()),
                  std::string::npos);
    }
    EXPECT_TRUE(device->callsStartingWith("setf 94").empty());
    EXPECT_EQ(reloaded, 0);
    EXPECT_TRUE(page.UndoEnabled());
    EXPECT_EQ(window.gridRefreshes, 0);
}

} // namespace

} // namespace params_CParamBaseOptionLogic_test
