// The main window over the simulated demo bus says when it is busy and only then: after the user stops
// a search, the hourglass stays until every row shows its instrument's data, and from the scan's end
// (it finishes the address it was asking, and says so) the status text says the instruments are being
// read; after the line is lost during a recording, the connection page
// shows no search running.

#include "../../params/ui/DemoProgram.h"

#include "foundation/SLanguageManager.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace shell_ui_BusyWhileTheGridFills_test {

namespace {

constexpr int kWaitMs = 60000;

class BusyWhileTheGridFills : public params_ui_DemoProgram::DemoProgram {
protected:
    void startProgram() {
        writeSettings(false);
        window = new TfrmMain;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gridRows() == 3 && rowsHaveData(); }, kWaitMs));
    }
    // Every listed row shows what the grid's refresh reads of its instrument (its type code).
    bool rowsHaveData() {
        const int rows = gridRows();
        for (int row = 1; row <= rows; ++row)
            if (window->DeviceGrid().Cell(3, row).empty())
                return false;
        return rows > 0;
    }
    std::string status() const { return window->statusBar()->currentMessage().toStdString(); }
    bool searchControlsShowASearch() const {
        return !window->btnSearchStart->isEnabled() && !window->btnConfigCom->isEnabled() &&
               !window->cboComPort->isEnabled() && window->btnSearchEnd->isEnabled() &&
               window->Animate1->isVisible();
    }
    bool searchControlsIdle() const {
        return window->btnSearchStart->isEnabled() && window->btnConfigCom->isEnabled() &&
               window->cboComPort->isEnabled() && !window->btnSearchEnd->isEnabled() &&
               !window->Animate1->isVisible();
    }
};

TEST_F(BusyWhileTheGridFills, AfterTheStopTheHourglassAndTheTextStayUntilEveryRowHasItsData) {
    startProgram();
    const std::string reading = GetText(1877);
    bool stopped = false;
    bool lapsed = false;
    std::string lapse;
    bool filled = false;
    // What the user sees at every turn of the event loop, from the stop until the rows have their data.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        if (!stopped) {
            // The search has listed every instrument again: the user stops it.
            if (window->btnSearchEnd->isEnabled() && gridRows() == 3 && !rowsHaveData()) {
                window->btnSearchEnd->click();
                stopped = true;
            }
            return;
        }
        if (filled)
            return;
        if (rowsHaveData()) {
            filled = true;
            return;
        }
        // The scan asks the address it was at when stopped, and says so, before it ends.
        const bool scanEnded = !CDeviceContainer::getInstance()->isScanning();
        if (!lapsed && (screen.hourglassDepth() < 1 || (scanEnded && status() != reading))) {
            lapsed = true;
            lapse = "hourglass " + std::to_string(screen.hourglassDepth()) + ", status \"" + status() + "\"";
        }
    });
    watch.start(5);
    // The scan runs inside the click and lets the window's events run as the real screen does.
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    window->btnSearchStart->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled && window->GetCommState() == 3; }, kWaitMs));
    watch.stop();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(lapsed) << lapse;
    // Once the rows have their data the program is no longer busy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.hourglassDepth() == 0 && status() != reading; }, kWaitMs))
        << "hourglass " << screen.hourglassDepth() << ", status \"" << status() << "\"";
    EXPECT_TRUE(searchControlsIdle());
}

// Without the stop button: the scan asks its addresses and ends by itself with what it found.
TEST_F(BusyWhileTheGridFills, ASearchThatEndsByItselfShowsNoSearchRunning) {
    startProgram();
    struct Addresses {
        Addresses() { CDeviceContainer::getInstance()->setScanAddressesForTesting({4, 5, 6}); }
        ~Addresses() { CDeviceContainer::getInstance()->setScanAddressesForTesting({}); }
    } addresses;
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    window->btnSearchStart->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsHaveData() && window->GetCommState() == 3; }, kWaitMs));
    EXPECT_EQ(gridRows(), 3);
    EXPECT_FALSE(searchControlsShowASearch());
    EXPECT_TRUE(searchControlsIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.hourglassDepth() == 0; }, kWaitMs));
}

TEST_F(BusyWhileTheGridFills, ALineLostDuringARecordingShowsNoSearchRunning) {
    startProgram();
    TDocDataLoggerProject& project = *window->DataloggerFrame->Project();
    TDocDataLogger* channel = project.AddChannel("500415");
    ASSERT_NE(channel, nullptr);
    channel->AddNewSignal("FlowIst");
    channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    project.SetRunState(TDocRunProject::kRunRecording);
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel->GetValueCount() >= 2; }, kWaitMs));

    // Each box's own loop delivers what is pending before the user closes it.
    screen.onProcessEvents = [] { QCoreApplication::processEvents(); };
    screen.onMessageBox = [](const FakeScreenServices::Box&) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    outage.unplug();
    // The run ends by itself once its only channel has failed; the user closes what it says.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen.closeNotices();
            return project.GetRunStateValue() == TDocRunProject::kRunStopped && !project.HasWorker();
        },
        kWaitMs));
    screen.closeNotices();
    // Polling meets the lost line next and switches every instrument off, one box each.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int row = 1; row <= 3; ++row)
                if (window->DeviceGrid().Cell(0, row) != "off")
                    return false;
            return true;
        },
        kWaitMs));
    EXPECT_EQ(window->GetCommState(), 3);
    EXPECT_FALSE(window->CommStates().SearchStarted());
    EXPECT_FALSE(CDeviceContainer::getInstance()->isScanning());
    EXPECT_FALSE(searchControlsShowASearch());
    EXPECT_TRUE(searchControlsIdle());
}

} // namespace

} // namespace shell_ui_BusyWhileTheGridFills_test
