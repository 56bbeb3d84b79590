// A lookup-table worker asks the main window to refresh the device grid after writing a table: the
// refresh is queued and runs on the user-interface thread once it runs its events.

#include "shell/ui/TfrmMain.h"

#include "../ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"

#include <QTest>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace shell_ui_DeviceGridRefreshFromWorker_test {

TEST(MainWindowDeviceGridRefresh, AWorkersRefreshRunsOnTheUserInterfaceThreadLater) {
    SLanguageManager::DeleteInstance();
    const std::string table = ProgramTextTable(); // before the folder takes over
    TempProgramFolder program;
    InstallProgramTextTable(program, table);
    {
        TfrmMain window;
        std::vector<std::thread::id> refreshes;
        window.CommStates().hooks.RefreshDeviceGrid = [&] {
            refreshes.push_back(std::this_thread::get_id());
        };

        std::thread worker([&] { window.RefreshDeviceGrid(); });
        worker.join();
        EXPECT_TRUE(refreshes.empty()) << "nothing touched the grid off its thread";
        QTest::qWait(50);
        EXPECT_EQ(refreshes, std::vector<std::thread::id>{std::this_thread::get_id()});

        window.RefreshDeviceGrid();
        EXPECT_EQ(refreshes.size(), 2u) << "the window's own refresh runs at once";
    }
    SProjectManager::DeleteInstance();
    SLanguageManager::DeleteInstance();
}

} // namespace shell_ui_DeviceGridRefreshFromWorker_test
