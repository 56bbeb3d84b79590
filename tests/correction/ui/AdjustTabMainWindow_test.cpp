// The adjust tab through the main window over the demo bus: the generation-5 controller chosen in the
// device grid, the tab opened from the tab row, every enabled mode button clicked once, and the mode
// kept in the settings file when the window closes.

#include "support/SourceFile.h"
#include "shell/ui/TfrmMain.h"

#include "correction/ui/TLUTBaseFrame.h"
#include "correction/ui/TLutKorrektur.h"
#include "correction/ui/TLutKorrekturDat.h"
#include "correction/ui/TFormProcess.h"
#include "correction/ui/TViewLookupEditProperty.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "platform/IniFile.h"
#include "platform/ProfileFile.h"
#include "shell/CMainTabs.h"
#include "shell/ui/TDeviceGridView.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace correction_ui_AdjustTabMainWindow_test {

namespace fs = std::filesystem;

namespace {

using EFrame = IAdjustTabView::EFrame;

// Acts once on the modal window of that class as soon as it is open and ready, as a user would; the
// watch ends with the returned timer.
template <class Window>
std::unique_ptr<QTimer> whenModal(std::function<bool(Window&)> ready, std::function<void(Window&)> act) {
    // A modal window blocks the test inside the click that opened it, so a 20 ms timer polls for
    // it; its slot still runs inside the modal event loop.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer* raw = timer.get();
    // The slot captures the raw pointer, so the connection goes away with the timer when the
    // returned unique_ptr is destroyed.
    QObject::connect(raw, &QTimer::timeout, raw, [raw, ready, act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        // Ticks are skipped while no window of that class is the active modal one, while it is not
        // yet visible, or while ready says it is not in the state to act on.
        if (!window || !window->isVisible() || !ready(*window))
            return;
        // Stopped before acting, so the act runs only once even if it spins the event loop long
        // enough for another tick.
        raw->stop();
        act(*window);
    });
    timer->start();
    return timer;
}

class AdjustTabInMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The images folder lies two levels above builtTexts; it is copied into the program
        // folder's Resources, where the tab loads its pictures from.
        const fs::path images = program.builtTexts.parent_path().parent_path() / "Images";
        program.enter(scratchSettings);
        fs::copy(images, program.folder.folder() / "Resources" / "Images",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        // Driver waits return at once during the test; TearDown restores them with nullptr.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        sim::BusDescription description = sim::BusDescription::demo();
        // Zero plant noise makes the simulated readings repeatable.
        description.plant.noise = 0.0;
        simulated = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        ASSERT_TRUE(bus.start()) << bus.lastError();

        const fs::path production = fs::current_path() / "prod";
        // The production file of serial 500415 is copied below the folder named as DeviceDatPath
        // in the settings written below.
        fs::create_directories(production / "Dravo Typ05" / "500");
        fs::copy_file(testsupport::SourceFile(__FILE__).parent_path().parent_path() / "fixtures" / "Dravo Typ05" / "500" /
                          "500415D05.dat",
                      production / "Dravo Typ05" / "500" / "500415D05.dat");
        // The demo bus as a previous run left it in the list.
        std::string settings = "[Programm]\ninterfacePort=" + bus.path() +
                               "\n[Produktion]\nDeviceDatPath=" + production.string() + "\n";
        // One Device section per demo instrument, its address used as both DeviceType and
        // ModbusAddress and marked on, so the main window starts with four devices on the
        // simulated bus.
        for (const auto& [serial, address] : kDevices)
            settings += "[Device" + std::to_string(serial) + "]\ninterfaceName=" + bus.path() +
                        "\nDeviceType=" + std::to_string(address) +
                        "\nModbusAddress=" + std::to_string(address) + "\nDeviceIsOn=1\n";
        program.folder.writeSettings(settings);
    }
    void TearDown() override {
        // The window is destroyed first, while the bus and the program folder it was built on
        // still exist.
        window.reset();
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    void clickTab(int sheet) {
        // Clicking the centre of the tab's rectangle switches through the tab bar as a user's
        // click does, not by setting the index.
        QTabBar* bar = window->pcCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(sheet).center());
    }

    // Serial number and slave address (= generation) of the demo bus.
    static constexpr std::pair<std::uint32_t, int> kDevices[] = {
        {300109, 3}, {400412, 4}, {500415, 5}, {600010, 6}};

    BuiltProgramFolder program;
    platform::IniFile scratchSettings;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> simulated;
    // Created inside each test so it starts from the settings SetUp wrote.
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(AdjustTabInMainWindow, EachModeButtonOnceOverTheDemoBus) {
    window = std::make_unique<TfrmMain>();
    window->resize(1280, 900);
    window->show();
    TDeviceGridView* grid = window->StringGridDeviceConnections;
    // The grid fills from the four Device sections once the bus answers; up to 20 s are allowed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 4; }, 20000));
    // The generation-5 controller, the third row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 2)).center());
    // The click's effect is checked through CDeviceContainer: the selected device must have Modbus
    // address 5.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto device = CDeviceContainer::getInstance()->getSelectedDevice();
        return device && device->getModbusAddress() == 5;
    }));
    ASSERT_TRUE(window->pcCtrl->isTabVisible(tsJustieren));
    clickTab(tsJustieren);
    TLUTBaseFrame& tab = *window->JustierFrame;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.isVisible(); }));
    // A controller has no gas-meter mode, so that button is disabled while the marker picture
    // shows.
    EXPECT_FALSE(tab.BtnGasMeter->isEnabled()) << "a controller";
    EXPECT_TRUE(tab.ImageGasMeter->isVisible());

    struct Case {
        QToolButton* button;
        EFrame frame;
    };
    // Korrekturliste and Handventil both show the hand frame.
    const Case cases[] = {{tab.BtnKorrekturliste, EFrame::Hand},
                          {tab.BntHandventil, EFrame::Hand},
                          {tab.BtnGasRegler, EFrame::Reference},
                          {tab.BtnZelkOnly, EFrame::ProductionFile}};
    for (const Case& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(tab.Frame(c.frame)->isVisible()) << c.button->objectName().toStdString();
    }
    auto* verification = static_cast<TLutKorrekturDat*>(tab.Frame(EFrame::ProductionFile));
    // The first entry plus the DATA3 and DATA7 sets of the copied production file.
    EXPECT_EQ(verification->cboVerifyChoice->count(), 3) << "531, DATA3 and DATA7";
    // The grab is saved only when the snapshot folder variable is set; the null check runs either
    // way.
    const QImage shot = window->grab().toImage();
    if (const char* folder = std::getenv("TARVO_UI_SNAPSHOT_DIR"))
        shot.save(QString::fromStdString(std::string(folder) + "/adjust_tab_main_window.png"));
    EXPECT_FALSE(shot.isNull());

    // ZelkOnly, the last mode clicked, is what the settings file holds once the window is closed
    // and destroyed: AddjustmentIndex 4.
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(platform::readProfileString(program.folder.folder() / "get-tarvo-5.INI", "Programm",
                                          "AddjustmentIndex", ""),
              "4");
}

// The preview's window closed with Esc, as a user closes it, leaves "more.." working: it opens the
// column properties each time, in both modes of the by-hand frame and after a second preview too.
TEST_F(AdjustTabInMainWindow, MoreOpensTheColumnPropertiesAfterEachPreviewClosedWithEscape) {
    window = std::make_unique<TfrmMain>();
    window->resize(1280, 900);
    window->show();
    TDeviceGridView* grid = window->StringGridDeviceConnections;
    // A longer limit of 60 s for the grid to fill.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 4; }, 60000));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 2)).center());
    ASSERT_TRUE(QTest::qWaitFor([] {
        const auto device = CDeviceContainer::getInstance()->getSelectedDevice();
        return device && device->getModbusAddress() == 5;
    }));
    clickTab(tsJustieren);
    TLUTBaseFrame& tab = *window->JustierFrame;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.isVisible(); }));

    // Both modes that show the hand frame, each with two preview rounds.
    for (QToolButton* mode : {tab.BtnKorrekturliste, tab.BntHandventil}) {
        SCOPED_TRACE(mode->objectName().toStdString());
        QTest::mouseClick(mode, Qt::LeftButton);
        TLutKorrektur* frame = tab.Frame(EFrame::Hand);
        ASSERT_TRUE(frame->isVisible());
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            // Cleared so the check below sees only the preview's own requests.
            bus.clearRequestLog();
            bool previewed = false;
            {
                // Esc is pressed only once the worker is no longer running, as a user closes the
                // window after the preview.
                const auto watch = whenModal<TFormProcess>(
                    [](TFormProcess& process) { return !process.IsOperationRunning(); },
                    [&](TFormProcess& process) {
                        previewed = true;
                        QTest::keyClick(&process, Qt::Key_Escape);
                    });
                ASSERT_TRUE(frame->BtnPreview->isEnabled());
                // The click blocks in the modal process window until the watch armed above closes
                // it.
                QTest::mouseClick(frame->BtnPreview, Qt::LeftButton);
            }
            ASSERT_TRUE(previewed) << "the preview's window opened and was closed";
            EXPECT_FALSE(bus.requestLog().empty()) << "the preview read the instrument's table";
            // No modal window may remain after Esc, or the next click would block.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

            bool opened = false;
            {
                // ready always holds: the properties window is closed as soon as it is active and
                // visible.
                const auto watch = whenModal<TViewLookupEditProperty>(
                    [](TViewLookupEditProperty&) { return true; },
                    [&](TViewLookupEditProperty& properties) {
                        opened = properties.isVisible();
                        QTest::keyClick(&properties, Qt::Key_Escape);
                    });
                // Button1 is the editor's more.. button; it opens the column properties modally.
                QTest::mouseClick(frame->Editor()->Button1, Qt::LeftButton);
            }
            EXPECT_TRUE(opened) << "more.. opened the column properties";
        }
    }
    // The whole run raised no exception window.
    EXPECT_TRUE(screen.exceptionsWindows().empty());
}

} // namespace correction_ui_AdjustTabMainWindow_test
