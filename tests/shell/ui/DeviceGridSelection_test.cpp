// The main window's device grid over simulated instruments: the row the user clicks or moves to with
// the keyboard is the instrument that gets selected and shown in the overview. The view has no header
// row of its own, so its row r is the grid's row r + 1.

#include "shell/ui/TfrmMain.h"

#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "platform/IniFile.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Instrument {
    int address;
    std::string version;
    std::uint32_t serial;
    int type;
};

const std::vector<Instrument> kInstruments{
    {3, "4.4.12", 300003, 4}, {4, "5.4.15", 400004, 5}, {5, "6.0.10", 500005, 6}};

class DeviceGridSelection : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratchSettings);
        // The drivers' fixed waits only slow the test; what goes on the line is the same.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        sim::BusDescription description;
        for (const Instrument& instrument : kInstruments) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(instrument.address);
            config.version = instrument.version;
            config.serial = instrument.serial;
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        simulated = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();

        // The instruments as a previous run left them: the start-up restore lists them in this order.
        std::string settings = "[Programm]\ninterfacePort=" + bus.path() + "\n";
        for (const Instrument& instrument : kInstruments)
            settings += "[Device" + std::to_string(instrument.serial) + "]\ninterfaceName=" + bus.path() +
                        "\nDeviceType=" + std::to_string(instrument.type) +
                        "\nModbusAddress=" + std::to_string(instrument.address) + "\nDeviceIsOn=1\n";
        program.folder.writeSettings(settings);
    }

    void TearDown() override {
        window.reset(); // its drivers close their ports before the bus goes
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        program.leave();
    }

    // Shows the window and waits for the start-up restore to fill the grid.
    void startWindow() {
        window = std::make_unique<TfrmMain>();
        window->show();
        QAbstractItemModel* model = window->StringGridDeviceConnections->model();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model->rowCount() == 3 &&
                       model->data(model->index(2, 2)).toString() == QString::number(kInstruments[2].serial);
            },
            20000))
            << "the grid was not filled";
    }

    void clickViewRow(int row) {
        TDeviceGridView* view = window->StringGridDeviceConnections;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 2)).center());
    }

    int selectedAddress() const {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getSelectedDevice();
        return device ? device->getModbusAddress() : 0;
    }

    // The overview shows the selected instrument's serial number once polling has reached it.
    bool overviewShows(std::uint32_t serial) const {
        auto* field = window->findChild<QLabel*>("txtDeviceInformationSerialNumber");
        return field && QTest::qWaitFor([&] { return field->text() == QString::number(serial); }, 5000);
    }

    BuiltProgramFolder program;
    platform::IniFile scratchSettings;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::vector<std::shared_ptr<sim::SimInstrument>> simulated;
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(DeviceGridSelection, AClickedRowAndARowReachedByArrowKeySelectTheInstrumentShownThere) {
    startWindow();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("view row " + std::to_string(row));
        clickViewRow(row);
        const Instrument& expected = kInstruments[static_cast<std::size_t>(row)];
        EXPECT_EQ(selectedAddress(), expected.address);
        EXPECT_TRUE(overviewShows(expected.serial));
        EXPECT_EQ(window->StringGridDeviceConnections->currentIndex().row(), row);
    }

    // From the last row up and down again: the keyboard chooses as the mouse does.
    TDeviceGridView* view = window->StringGridDeviceConnections;
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(selectedAddress(), kInstruments[1].address);
    EXPECT_TRUE(overviewShows(kInstruments[1].serial));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(selectedAddress(), kInstruments[2].address);
    EXPECT_TRUE(overviewShows(kInstruments[2].serial));
    EXPECT_EQ(view->currentIndex().row(), 2) << "polling's cell updates keep the current row";
}
