// A recording worker fills the overview's set-point field through the main window: the text is
// queued and shows once the user-interface thread runs its events.

#include "shell/ui/TDeviceOverview.h"
#include "shell/ui/TfrmMain.h"

#include "../ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

TEST(MainWindowSetpointField, AWorkersTextIsQueuedAndTheWindowsOwnIsShownAtOnce) {
    SLanguageManager::DeleteInstance();
    const std::string table = ProgramTextTable(); // before the folder takes over
    TempProgramFolder program;
    InstallProgramTextTable(program, table);
    {
        TfrmMain window;
        QLineEdit* field = window.Overview()->EditSollwert;
        window.setSetpointFieldText("12.5");
        EXPECT_EQ(field->text().toStdString(), "12.5");

        std::thread worker([&] { window.setSetpointFieldText("30"); });
        worker.join();
        EXPECT_EQ(field->text().toStdString(), "12.5") << "nothing touched the field off its thread";
        QTest::qWait(50);
        EXPECT_EQ(field->text().toStdString(), "30");
    }
    SProjectManager::DeleteInstance();
    SLanguageManager::DeleteInstance();
}
