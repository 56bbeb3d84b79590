// The search's controls and rows say what the search is doing: during a search of the first bus the
// kept second-series row shows "AP" (it has no slave address); after "Suche beenden" the status says
// at once that the rows are read, and "Suche starten" and "Einstellungen" stay grey until they are.

#include "../../params/ui/DemoProgram.h"

#include "devices/CDeviceContainer.h"
#include "foundation/SLanguageManager.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <string>
#include <vector>

namespace shell_ui_SearchControlsTellTheTruth_test {

namespace {

// Upper bound for each wait; a slow machine only waits longer, while a hang fails the test after
// sixty seconds.
constexpr int kWaitMs = 60000;

// Adds three checks over the base fixture's window and simulated bus, read by the watch timer and
// the final wait.
class SearchControlsTellTheTruth : public params_ui_DemoProgram::DemoProgram {
protected:
    // Goes through rows 1 to gridRows() and stops at the first empty cell in column 3. An empty
    // grid counts as not read, so a cleared grid never passes as done.
    bool rowsHaveData() {
        for (int row = 1; row <= gridRows(); ++row)
            if (window->DeviceGrid().Cell(3, row).empty())
                return false;
        return gridRows() > 0;
    }
    // Scans the whole request log, so a single request to `address` at any time since the log
    // began is enough.
    bool asked(int address) const {
        for (const sim::ModbusRequest& request : bus.requestLog())
            if (request.slave == address)
                return true;
        return false;
    }
    // Either control being enabled counts, so "grey" here means both are disabled.
    bool controlsEnabled() const {
        return window->btnSearchStart->isEnabled() || window->btnConfigCom->isEnabled();
    }
};

TEST_F(SearchControlsTellTheTruth, AfterTheStopTheStatusSaysReadingAndTheControlsWaitForTheRows) {
    writeSettings(true);
    window = new TfrmMain;
    // Makes the window's sleeps return at once, so the search's pauses do not stretch the timing
    // the watch samples.
    window->SleepMs = [](unsigned) {};
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The start-up listing must be complete and read before the search begins, so any later empty
    // row comes from the search itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gridRows() == 4 && rowsHaveData(); }, kWaitMs));
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };

    bool stopped = false;
    std::vector<std::string> secondSeriesAddresses;
    std::string statusAtStop;
    bool controlsAtStop = true;
    std::vector<std::string> enabledWithoutData;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        // Before the search starts, and until the stop, ticks do nothing; after the stop every
        // tick is checked even once scanning ends.
        if (!CDeviceContainer::getInstance()->isScanning() && !stopped)
            return;
        for (int row = 1; row <= gridRows(); ++row)
            if (window->DeviceGrid().Cell(2, row) == "200505")
                secondSeriesAddresses.push_back(window->DeviceGrid().Cell(1, row));
        // The first request to slave 1 triggers the stop exactly once. Status and controls are
        // read right after the click, before any queued event runs, so they show what the stop
        // itself set.
        if (!stopped && asked(1)) {
            stopped = true;
            window->btnSearchEnd->click();
            statusAtStop = window->statusBar()->currentMessage().toStdString();
            controlsAtStop = controlsEnabled();
            return;
        }
        // Records the status at every tick where a control is already enabled although some row
        // still lacks data. The test expects this list to stay empty.
        if (stopped && controlsEnabled() && !rowsHaveData())
            enabledWithoutData.push_back(window->statusBar()->currentMessage().toStdString());
    });
    watch.start(5);
    window->btnSearchStart->click();
    // All four conditions must hold together, so the wait outlasts the window between the stop and
    // the end of reading.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stopped && window->GetCommState() == 3 && rowsHaveData() && controlsEnabled(); },
        kWaitMs));
    watch.stop();

    EXPECT_EQ(statusAtStop, GetText(1877));
    EXPECT_FALSE(controlsAtStop) << "Suche starten and Einstellungen stay grey until the rows are read";
    EXPECT_TRUE(enabledWithoutData.empty()) << ::testing::PrintToString(enabledWithoutData);
    ASSERT_FALSE(secondSeriesAddresses.empty()) << "the kept second-series row was listed during the search";
    for (const std::string& address : secondSeriesAddresses)
        EXPECT_EQ(address, "AP");
    EXPECT_TRUE(window->btnSearchStart->isEnabled());
    EXPECT_TRUE(window->btnConfigCom->isEnabled());
    EXPECT_FALSE(window->btnSearchEnd->isEnabled());
}

} // namespace

} // namespace shell_ui_SearchControlsTellTheTruth_test
