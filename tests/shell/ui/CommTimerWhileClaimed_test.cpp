// The communication timer stays off while a recording or a table processing holds the instruments,
// whoever asks for it; its interval can be slowed and restored for a correction frame's countdown.

#include "shell/ui/TfrmMain.h"

#include "../ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"

#include <gtest/gtest.h>

namespace shell_ui_CommTimerWhileClaimed_test {

TEST(MainWindowCommTimer, StaysOffWhileAnyHolderClaimsTheInstruments) {
    SLanguageManager::DeleteInstance();
    const std::string table = ProgramTextTable(); // before the folder takes over
    TempProgramFolder program;
    InstallProgramTextTable(program, table);
    {
        TfrmMain window;
        CInstrumentOwners::Instance().Claim(EInstrumentHolder::TableProcessing);
        window.setCommTimerEnabled(true);
        EXPECT_FALSE(window.isCommTimerEnabled());
        CInstrumentOwners::Instance().Release(EInstrumentHolder::TableProcessing);
        window.setCommTimerEnabled(true);
        EXPECT_TRUE(window.isCommTimerEnabled());
        window.setCommTimerEnabled(false);

        const int interval = window.commTimerInterval();
        window.setCommTimerInterval(1000);
        EXPECT_EQ(window.commTimerInterval(), 1000);
        window.setCommTimerInterval(interval);
        EXPECT_EQ(window.commTimerInterval(), 50);
    }
    CInstrumentOwners::Instance().Clear();
    SProjectManager::DeleteInstance();
    SLanguageManager::DeleteInstance();
}

} // namespace shell_ui_CommTimerWhileClaimed_test
