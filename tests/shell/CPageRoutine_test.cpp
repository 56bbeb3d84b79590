// The main window's page routine as far as the parameter tab uses it: which frames a tab change hides
// and shows, a change refused while a page transfers, and a failing frame.

#include "shell/CPageRoutine.h"

#include "foundation/SLanguageManager.h"
#include "shell/CMainTabs.h"
#include "shell/SProjectManager.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class PageRoutine : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"adjust", "logger", "parameter", "mixer"};
        for (int i = 0; i < 4; ++i) {
            const std::string name = names[i];
            routine.Frames[static_cast<std::size_t>(i)] = {
                [this, i] { return visible[static_cast<std::size_t>(i)]; },
                [this, i, name] {
                    visible[static_cast<std::size_t>(i)] = true;
                    log.push_back("show " + name);
                },
                [this, i, name] {
                    visible[static_cast<std::size_t>(i)] = false;
                    log.push_back("hide " + name);
                }};
        }
    }
    void TearDown() override { SProjectManager::DeleteInstance(); }

    FakeScreenServices screen;
    CPageRoutine routine;
    std::array<bool, 4> visible{};
    std::vector<std::string> log;
};

TEST_F(PageRoutine, ATabChangeHidesTheVisibleFramesAndTheParameterTabShowsItsFrame) {
    visible = {true, false, false, true};
    routine.ActivatePage(tsParameter);
    EXPECT_EQ(log, (std::vector<std::string>{"hide adjust", "hide mixer", "show parameter"}));
    log.clear();
    routine.ActivatePage(tsDevice);
    EXPECT_EQ(log, std::vector<std::string>{"hide parameter"});
}

TEST_F(PageRoutine, WhileAPageTransfersTheChangeIsRefusedWithABalloon) {
    EXPECT_TRUE(routine.pcCtrlChanging());
    SProjectManager::GetInstance()->SetBusy(true);
    EXPECT_FALSE(routine.pcCtrlChanging());
    const auto balloons = screen.balloons();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].anchor, "pcCtrl");
    EXPECT_EQ(balloons[0].heading, GetText(91));
    EXPECT_EQ(balloons[0].text, GetText(622));
    EXPECT_EQ(balloons[0].showMs, 5000);
}

TEST_F(PageRoutine, AFailingFrameShowsOneBoxAndTheRoutineStopsThere) {
    routine.Frames[CPageRoutine::kParameter].show = [] { throw std::runtime_error("no reply"); };
    routine.ActivatePage(tsParameter);
    const auto boxes = screen.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetText(105) + "\n" + GetText(106));
    EXPECT_EQ(boxes[0].caption, GetText(23));
}

} // namespace
