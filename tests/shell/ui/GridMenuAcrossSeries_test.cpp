// The device grid's menu with an instrument of each series, each on its own simulated line: after a
// command of the menu on a row of the other series, the highlighted row, the tabs shown and the
// overview name the same instrument.

#include "shell/ui/TfrmMain.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "drivers/DriverWait.h"
#include "params/PageWait.h"
#include "platform/IniFile.h"
#include "shell/CMainTabs.h"
#include "shell/ui/TDeviceGridView.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanInstrument.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shell_ui_GridMenuAcrossSeries_test {

namespace {

namespace fs = std::filesystem;

// The first instrument's serial as the grid's column 2 shows it; SetUp builds it on the simulated
// Modbus bus at address 4, and its settings section has DeviceIsOn=0.
constexpr const char* kFirst = "400004";  // first series, off at start
// The second instrument's serial; SetUp puts it on its own Trelvan line, with ModbusAddress=-1 and
// DeviceIsOn=1 in its settings section.
constexpr const char* kSecond = "200505"; // second series, on

// The fixture starts both simulated lines and writes a settings file naming one instrument on
// each; the test builds the window afterwards, so window is null until then.
class GridMenuAcrossSeries : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratch);
        // The images are copied from two folders above the built texts into the program folder's
        // Resources/Images, with subfolders.
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        // The page and driver wait hooks become no-ops so waits return at once; TearDown puts
        // nullptr back.
        params::SetPageWaitForTesting([](unsigned) {});
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer();
        sim::BusDescription description;
        sim::InstrumentConfig config;
        // Address, version and serial match the [Device400004] section written below.
        config.address = 4;
        config.version = "4.4.12";
        config.serial = 400004;
        description.instruments.push_back(config);
        description.plant.noise = 0.0;
        // The built instruments are kept in the fixture so they live as long as the bus that
        // serves them.
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        sim::BusSettings fast;
        fast.line.baudRate = 115200;
        // The bus runs at 115200 baud, the rate the settings give its port; if it fails to start,
        // the test stops here with the bus's error.
        ASSERT_TRUE(bus.start(fast)) << bus.lastError();
        // Settings text: the program's port is the bus's path, that port gets its baud rate, and
        // the first instrument's section names the bus as its interface.
        std::string settings = "[Programm]\ninterfacePort=" + bus.path() + "\n[" + bus.path() +
                               "]\nbaudRate=115200\n[Device400004]\ninterfaceName=" + bus.path() +
                               "\nSoftwareVersion=4.4.12\nDeviceType=4\nModbusAddress=4\nDeviceIsOn=0\n";
        sim::SimDeviceDb db(program.builtDatabase);
        trelvan = std::make_unique<sim::TrelvanLine>(
            sim::TrelvanInstrument::create(sim::TrelvanConfig{}, db, std::make_shared<sim::RealTimeClock>()));
        platform::LineSettings line = sim::TrelvanLine::defaultSettings();
        line.baudRate = 115200;
        ASSERT_TRUE(trelvan->start(line)) << trelvan->lastError();
        // The Trelvan line's path gets its own port section with protocol=0, and the second
        // instrument's section names that path.
        settings += "[" + trelvan->path() + "]\nbaudRate=115200\nprotocol=0\n[Device200505]\ninterfaceName=" +
                    trelvan->path() + "\nDeviceType=2\nModbusAddress=-1\nDeviceIsOn=1\n";
        // Written only once both lines are up, because the sections use their paths.
        program.folder.writeSettings(settings);
    }
    void TearDown() override {
        window.reset(); // its drivers close their ports before the lines go
        params::SetPageWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        DestroyIDTransformer();
        // The lines stop only after the window and the hooks are gone; program.leave() comes last,
        // undoing program.enter().
        trelvan->stop();
        bus.stop();
        program.leave();
    }

    // Grid rows start at 1, and only rows 1 and 2 are searched; 0 means the serial is not listed
    // yet, which the test's first wait relies on.
    int gridRowOf(const std::string& serial) const {
        for (int row = 1; row <= 2; ++row)
            if (window->DeviceGrid().Cell(2, row) == serial)
                return row;
        return 0;
    }
    // Grid row r is model row r-1; the click lands in the centre of that row's serial cell.
    void clickGridRow(int row, Qt::MouseButton button) {
        TDeviceGridView* view = window->StringGridDeviceConnections;
        QTest::mouseClick(view->viewport(), button, {}, view->visualRect(view->model()->index(row - 1, 2)).center());
    }
    std::string selected() const {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
        // An empty string when no device is selected.
        return device ? device->getSerialNumber(false) : std::string();
    }
    std::string highlighted() const {
        // The view's current model row plus 1 gives the grid row whose serial is read.
        return window->DeviceGrid().Cell(2, window->StringGridDeviceConnections->currentIndex().row() + 1);
    }
    bool overviewShows(const std::string& serial, const char* field) const {
        auto* label = window->findChild<QLabel*>(field);
        // False at once if no label has that name; otherwise waits up to 10 s for the serial to
        // appear.
        return label && QTest::qWaitFor([&] { return label->text().toStdString() == serial; }, 10000);
    }

    platform::IniFile scratch;
    BuiltProgramFolder program;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::unique_ptr<sim::TrelvanLine> trelvan;
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(GridMenuAcrossSeries, SwitchingOnAnInstrumentOfTheOtherSeriesShowsItInTheTabsAndTheOverview) {
    window = std::make_unique<TfrmMain>();
    window->show();
    // Up to 30 s for the window to list both instruments.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gridRowOf(kFirst) != 0 && gridRowOf(kSecond) != 0; }, 30000));
    QTabWidget* tabs = window->pcCtrl;

    // A left click on the second-series row selects it and shows its Trelvan tab and overview.
    clickGridRow(gridRowOf(kSecond), Qt::LeftButton);
    ASSERT_EQ(selected(), kSecond);
    ASSERT_TRUE(tabs->isTabVisible(tsDeviceTrelvan));
    ASSERT_TRUE(overviewShows(kSecond, "txtDevTrelvanSerialNumber"));

    // The right click on the switched-off first-series row: its kind's tabs, on the connection page.
    clickGridRow(gridRowOf(kFirst), Qt::RightButton);
    // The right click opens the grid's menu; it is hidden here so the menu's actions can be
    // triggered directly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pmStringGridDevice->isVisible(); }, 2000));
    window->pmStringGridDevice->hide();
    EXPECT_EQ(highlighted(), kFirst);
    EXPECT_EQ(selected(), kFirst);
    EXPECT_FALSE(tabs->isTabVisible(tsDeviceTrelvan));
    // A right click alone moves the highlight and the selection to the first row, hides the
    // Trelvan tab and shows the connection page.
    EXPECT_EQ(tabs->currentIndex(), tsConnection);

    window->MnuDeviceEnabled->trigger();
    // Column 0 of the first row reads "on" once the switch-on has run.
    EXPECT_EQ(window->DeviceGrid().Cell(0, gridRowOf(kFirst)), "on");
    EXPECT_EQ(highlighted(), kFirst);
    EXPECT_EQ(selected(), kFirst);
    EXPECT_TRUE(tabs->isTabVisible(tsDevice));
    EXPECT_FALSE(tabs->isTabVisible(tsDeviceTrelvan));
    EXPECT_EQ(tabs->currentIndex(), tsDevice);
    EXPECT_TRUE(overviewShows(kFirst, "txtDeviceInformationSerialNumber"));

    // And back: a command on the second-series row shows that instrument everywhere.
    clickGridRow(gridRowOf(kSecond), Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pmStringGridDevice->isVisible(); }, 2000));
    window->pmStringGridDevice->hide();
    // Triggered from the menu opened on the second-series row, after the first-series row was
    // selected.
    window->popupMnuAddToReferenceList->trigger();
    EXPECT_EQ(highlighted(), kSecond);
    EXPECT_EQ(selected(), kSecond);
    EXPECT_TRUE(tabs->isTabVisible(tsDeviceTrelvan));
    EXPECT_EQ(tabs->currentIndex(), tsDeviceTrelvan);
    EXPECT_TRUE(overviewShows(kSecond, "txtDevTrelvanSerialNumber"));
}

} // namespace shell_ui_GridMenuAcrossSeries_test
