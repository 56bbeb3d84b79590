#include "shell/SProjectManager.h"

#include "foundation/CExceptions.h"
#include "support/FakeMainWindowServices.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

class SProjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override { SProjectManager::DeleteInstance(); }
    void TearDown() override { SProjectManager::DeleteInstance(); }

    TempProgramFolder program;
};

} // namespace

TEST_F(SProjectManagerTest, OneInstanceWithOneProgramState) {
    FakeMainWindowServices window;
    window.settings.fromText("[Programm]\nVerzeichnis=/opt/tarvo/\n");
    SProjectManager* first = SProjectManager::GetInstance();
    EXPECT_EQ(SProjectManager::GetInstance(), first);
    CGuiState* state = first->GetGuiState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(first->GetGuiState(), state);
    EXPECT_EQ(state->getProgramFolder(), "/opt/tarvo/");
    state->setState(2);
    EXPECT_EQ(SProjectManager::GetInstance()->GetGuiState()->getState(), 2);
}

TEST_F(SProjectManagerTest, StatusTextAndCommStateReachTheMainWindow) {
    FakeMainWindowServices window;
    SProjectManager::GetInstance()->SetStatusText(0, "x");
    EXPECT_EQ(SProjectManager::GetInstance()->SetCommState(8), 0);
    ASSERT_EQ(window.statusTexts.size(), 1u);
    EXPECT_EQ(window.statusTexts[0], (std::pair<int, std::string>{0, "x"}));
    EXPECT_EQ(window.commStates, std::vector<int>{8});
}

TEST_F(SProjectManagerTest, TheProgramStateWaitsForTheMainWindow) {
    SProjectManager* manager = SProjectManager::GetInstance();
    EXPECT_THROW(manager->GetGuiState(), CExceptions);
    FakeMainWindowServices window;
    EXPECT_NE(manager->GetGuiState(), nullptr);
}
