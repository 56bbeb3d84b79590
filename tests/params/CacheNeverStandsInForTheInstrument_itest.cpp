// The program's parameter cache never answers for the instrument: showing the filter page writes
// nothing, the register tool's read asks the instrument, and an instrument switched on again is read
// afresh by the grid and the pages. Two simulated instruments on one bus, restored from the settings
// file as at start-up; a second master on the same line changes them behind the program's back.

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/CDeviceTrelvan2.h"
#include "drivers/DriverWait.h"
#include "foundation/TextConversions.h"
#include "params/CParamExtrasViewLogic.h"
#include "params/CParamFilterLogic.h"
#include "params/IParamPageView.h"
#include "platform/Clock.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CDeviceGridCommands.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPageRoutine.h"
#include "shell/CRegisterToolLogic.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakePageRoutineView.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace params_CacheNeverStandsInForTheInstrument_itest {

namespace {

const std::string kController = "600010"; // generation 6, address 1
const std::string kMeter = "400412";      // generation 4, address 2
// Column of the device grid that shows an instrument's tag name; the last test compares it in grid
// row 1, the controller's row.
constexpr int kTagColumn = 12;

// A page view that draws nothing, so the filter and extras page logic can run without a window.
class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

class CacheNeverStandsInForTheInstrument : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(window.settings);
        SProjectManager::DeleteInstance();
        // Driver waits and platform sleeps return at once, so polling and retries in these tests
        // take no real time; TearDown undoes both.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        platform::setInstantSleepForTesting(true);
        // The state machine's grid refresh goes through the grid commands, so switching an
        // instrument on again refills the grid as the program would.
        comm.hooks.RefreshDeviceGrid = [this] { commands.RefreshDeviceGrid(); };
        window.onRemoveDevice = [this](const std::string& serial) { comm.RemoveDevice(serial); };

        sim::BusDescription description;
        sim::InstrumentConfig controller;
        controller.address = 1;
        controller.serial = 600010;
        controller.version = "6.0.10";
        sim::InstrumentConfig meter;
        meter.address = 2;
        meter.serial = 400412;
        meter.version = "4.4.12";
        meter.controller = false;
        description.instruments = {controller, meter};
        // Without noise, a value read twice from the simulator is the same, so the exact
        // comparisons below hold.
        description.plant.noise = 0.0;
        // The built instruments are kept in the fixture so they stay on the bus for the whole
        // test.
        instruments = description.build(bus, program.builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();

        std::string settings;
        // Appends one settings section per instrument; section(kController, 6, 1) adds a
        // [Device600010] section with this bus's path, DeviceType=6, ModbusAddress=1 and
        // DeviceIsOn=1.
        auto section = [&](const std::string& serial, int type, int address) {
            settings += "[Device" + serial + "]\ninterfaceName=" + bus.path() +
                        "\nDeviceType=" + std::to_string(type) +
                        "\nModbusAddress=" + std::to_string(address) + "\nDeviceIsOn=1\n";
        };
        section(kController, 6, 1);
        section(kMeter, 4, 2);
        window.settings.fromText(settings);
        // Restores both instruments from the settings text, as the program does at start-up.
        ASSERT_TRUE(devices.restoreDevices());
        comm.FillDeviceGrid();
        // Grid cell (2, 2) must hold the meter's serial, showing that the restore reached the
        // grid.
        ASSERT_EQ(window.gridCell(2, 2), kMeter);

        // Another master on the same line: its own driver, its own cache.
        CInterfaceSettings line(bus.path());
        line.protocol = 1;
        // The order matters: other() takes index 0 for the controller at address 1 and index 1 for
        // the meter at address 2.
        others.push_back(std::make_unique<CDeviceDravo6>(1, line, false));
        others.push_back(std::make_unique<CDeviceDravo4>(2, line, false));
        // Unlocked so that change() can write to the instruments through them.
        for (const auto& other : others)
            other->unlock();
        // Setup traffic is dropped so that each test counts only its own requests and boxes.
        clearLogs();
    }

    void TearDown() override {
        // The other master's drivers go before the container is deleted and the bus is stopped.
        others.clear();
        CDeviceContainer::deleteInstance();
        SProjectManager::DeleteInstance();
        drivers::SetDriverWaitForTesting(nullptr);
        platform::setInstantSleepForTesting(false);
        bus.stop();
        program.leave();
    }

    void clearLogs() {
        bus.clearRequestLog();
        screen.clear();
    }
    // Pages and the register tool work on the container's selected device, so a test selects its
    // instrument before it opens them.
    std::shared_ptr<CDeviceNew> select(const std::string& serial) {
        CDeviceContainer::getInstance()->setSelectedDevice(serial);
        return CDeviceContainer::getInstance()->getSelectedDevice();
    }
    // The other master's driver for the instrument.
    CDeviceNew& other(const std::string& serial) { return *others[serial == kController ? 0 : 1]; }
    // What the instrument holds, asked by the other master.
    std::string held(const std::string& serial, int id) { return other(serial).getValueFromDevice(id); }
    void change(const std::string& serial, int id, const std::string& value) {
        ASSERT_TRUE(other(serial).setValue(id, value, true)) << id;
    }
    // Counts Modbus writes to one slave: function 6 writes a single register and 16 writes
    // several; each matching request adds a bool, that is 1.
    std::size_t writeCount(std::uint8_t slave) const {
        std::size_t count = 0;
        for (const auto& request : bus.requestLog())
            count += request.slave == slave && (request.function == 6 || request.function == 16);
        return count;
    }
    // Counts Modbus reads (function 3) to one slave that start at the given register.
    std::size_t readsAt(std::uint8_t slave, std::uint16_t address) const {
        std::size_t count = 0;
        for (const auto& request : bus.requestLog())
            count += request.slave == slave && request.function == 3 && request.start == address;
        return count;
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    CContainerCommDevices devices;
    CInstrumentOwners owners;
    // Members are built in declaration order, and each of comm, routine and commands takes the
    // objects declared above it, so this order must stay.
    CCommStateMachine comm{window, devices, owners};
    FakePageRoutineView view;
    CPageRoutine routine{window, devices, comm, view};
    CDeviceGridCommands commands{window, devices, comm, routine, view};
    std::vector<std::unique_ptr<CDeviceNew>> others;
};

} // namespace

TEST_F(CacheNeverStandsInForTheInstrument, ShowingTheFilterPageWritesNothingAndAMovedTrackBarWritesItsRow) {
    // One filter page case: values written first for the filter ids, then the track bar positions
    // the page is expected to show for them.
    struct Case {
        std::string serial;
        std::uint8_t slave;
        std::vector<std::string> stored; // 119 to 124; empty: the instrument's own values
        int messwert;
        int anzeige;
    };
    const int none = CParamFilterLogic::kNoPosition;
    // The controller with values that set both track bars, the meter left as it started, and the
    // controller with values for which neither track bar has a position.
    for (const Case& c :
         {Case{kController, 1, {"8", "32", "5", "5", "2", "3"}, 3, 2}, Case{kMeter, 2, {}, 0, none},
          Case{kController, 1, {"3", "32", "5", "5", "2", "4"}, none, none}}) {
        SCOPED_TRACE(c.serial +
                     (c.stored.empty() ? " as it starts" : " with " + c.stored[0] + ", " + c.stored[5]));
        const std::shared_ptr<CDeviceNew> device = select(c.serial);
        device->unlock();
        // Written through the program's own driver, so that the cache and the instrument agree
        // before the page opens.
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            ASSERT_TRUE(device->setValue(CParamFilterLogic::kIds[i], c.stored[i], true));
        // The reference values come from the other master, so they are what the instrument holds,
        // not what the program cached.
        std::vector<std::string> before;
        for (int id : CParamFilterLogic::kIds)
            before.push_back(held(c.serial, id));
        clearLogs();
        QuietView quiet;
        CParamFilterLogic page{quiet};
        page.ShowPage();
        // Three timer ticks give the page's periodic work the chance to write, if it would; the
        // write count must still be zero.
        for (int tick = 0; tick < 3; ++tick)
            page.OnTimer();
        page.HidePage();
        EXPECT_EQ(writeCount(c.slave), 0u) << "showing and hiding the page";
        EXPECT_EQ(page.TrackMesswertFilter, c.messwert);
        EXPECT_EQ(page.TrackAnzeigefilter, c.anzeige);
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(page.Edits[i], before[i]) << CParamFilterLogic::kIds[i];
            EXPECT_EQ(held(c.serial, CParamFilterLogic::kIds[i]), before[i]) << CParamFilterLogic::kIds[i];
        }

        // The user moves the display track bar: its row is written, nothing else.
        page.ShowPage();
        // Moves the display track bar to 4, or to 5 if it already sits at 4, so the position
        // always changes: 2 becomes 4 in the first case and no position becomes 4 in the last.
        page.SetTrackAnzeigefilter(c.anzeige == 4 ? 5 : 4);
        // A display row holds values for the filter ids after the first, so row[i] is compared
        // with kIds[i + 1] below.
        const auto& row = CParamFilterLogic::kDisplayRows[c.anzeige == 4 ? 5u : 4u];
        page.OnTimer();
        page.HidePage();
        for (std::size_t i = 0; i < row.size(); ++i)
            EXPECT_EQ(TextToDouble(held(c.serial, CParamFilterLogic::kIds[i + 1])), row[i])
                << CParamFilterLogic::kIds[i + 1];
        EXPECT_EQ(held(c.serial, CParamFilterLogic::kIds[0]), before[0]) << "the other track bar stayed";
    }
}

TEST_F(CacheNeverStandsInForTheInstrument, TheRegisterToolReadsTheInstrumentAndRefreshesTheCache) {
    const std::shared_ptr<CDeviceNew> device = select(kController);
    // The register of id 122, by which the reads the tool sends are counted.
    const std::uint16_t band = device->getRegisterAddress(122);
    std::string keyName;
    // Finds the key name that maps to id 122; if several do, the last one is taken.
    for (const auto& [name, id] : device->getKeyNames())
        if (id == 122)
            keyName = name;
    ASSERT_FALSE(keyName.empty());
    // Before any change, the program's cache answers 1.0 for id 122.
    EXPECT_EQ(TextToDouble(device->getValueAsString(122, true)), 1.0) << "cached";

    struct Case {
        bool keyNameMode;
        const char* value;
    };
    for (const Case c : {Case{true, "7.5"}, Case{false, "12.25"}}) {
        SCOPED_TRACE(c.keyNameMode ? "by key name" : "by address");
        // The other master changes the value, so the program's cache is now stale.
        change(kController, 122, c.value);
        CRegisterToolLogic tool(device.get());
        tool.FormCreate();
        const auto at = std::find(tool.keyNames.begin(), tool.keyNames.end(), keyName);
        ASSERT_NE(at, tool.keyNames.end());
        // Chooses the key name's entry in the tool's list by its index.
        tool.cbCmdCodeChange(static_cast<int>(at - tool.keyNames.begin()));
        if (!c.keyNameMode) {
            tool.SetKeyNameMode(false);
            // In address mode the register is entered as a decimal address instead of taken from
            // the key name.
            tool.eRegAdrDecChange(std::to_string(band));
        }
        clearLogs();
        tool.bReadClick();
        EXPECT_FALSE(tool.closeRequested);
        // Exactly one read at the register shows that the tool asked the instrument and did not
        // answer from the cache.
        EXPECT_EQ(readsAt(1, band), 1u) << "the read went over the line";
        EXPECT_EQ(TextToDouble(tool.value), TextToDouble(c.value));
        clearLogs();
        EXPECT_EQ(TextToDouble(device->getValueAsString(122, true)), TextToDouble(c.value))
            << "the cache holds what was read";
        // With the logs cleared, no read at the register shows that the value above came from the
        // cache, which the tool's read had refreshed.
        EXPECT_EQ(readsAt(1, band), 0u);
    }
}

TEST_F(CacheNeverStandsInForTheInstrument, TheSecondSeriesIsReadPastTheCacheByTheToolAndAfreshAfterASearch) {
    constexpr int kId = 242;
    sim::TrelvanConfig config;
    config.serial = 200001;
    config.values = {{kId, "7"}};
    sim::SimDeviceDb db(program.builtDatabase);
    sim::PlantSettings plant;
    plant.noise = 0.0;
    sim::TrelvanLine line(sim::TrelvanInstrument::create(config, db, clock, plant));
    platform::LineSettings lineSettings = sim::TrelvanLine::defaultSettings();
    // The test line and the interface settings below both use 115200 baud.
    lineSettings.baudRate = 115200;
    ASSERT_TRUE(line.start(lineSettings)) << line.lastError();
    CInterfaceSettings settings(line.path());
    settings.protocol = 0;
    settings.baudRate = 115200;
    CDeviceContainer* container = CDeviceContainer::getInstance();
    // Removes the restored first-series devices, so the container lists only the second-series
    // instrument.
    container->deleteAllDevices(false);
    ASSERT_TRUE(container->addTrelvanDevice(true, std::make_shared<CDeviceTrelvan2>(-1, settings), "200001"));
    std::shared_ptr<CDeviceNew> device = container->getDeviceByName("200001");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->getValueAsString(kId, true), "7") << "cached";

    std::string keyName;
    for (const auto& [name, id] : device->getKeyNames())
        if (id == kId)
            keyName = name;
    ASSERT_FALSE(keyName.empty());
    for (bool keyNameMode : {true, false}) {
        SCOPED_TRACE(keyNameMode ? "by key name" : "by address");
        const std::string value = keyNameMode ? "9" : "11";
        ASSERT_TRUE(line.instrument().setValue(kId, value));
        CRegisterToolLogic tool(device.get());
        tool.FormCreate();
        const auto at = std::find(tool.keyNames.begin(), tool.keyNames.end(), keyName);
        ASSERT_NE(at, tool.keyNames.end());
        tool.cbCmdCodeChange(static_cast<int>(at - tool.keyNames.begin()));
        tool.SetKeyNameMode(keyNameMode);
        line.clearLineLog();
        tool.bReadClick();
        EXPECT_FALSE(tool.closeRequested);
        // Any traffic on the line shows that the tool's read reached the instrument.
        EXPECT_FALSE(line.lineLog().empty()) << "the read went over the line";
        EXPECT_EQ(tool.value, value);
        line.clearLineLog();
        EXPECT_EQ(device->getValueAsString(kId, true), value) << "the cache holds what was read";
    }

    // Changed while the program does not look; a search finds the instrument again.
    ASSERT_TRUE(line.instrument().setValue(kId, "5"));
    // A new search finds the instrument again; the device is fetched by name once more and must
    // show the value it now holds, not the one cached before.
    ASSERT_TRUE(container->scanBus(settings, 2, true));
    device = container->getDeviceByName("200001");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->getValueAsString(kId, true), "5");
    // The devices are removed before the line they use is stopped.
    container->deleteAllDevices(false);
    line.stop();
}

TEST_F(CacheNeverStandsInForTheInstrument, AnInstrumentSwitchedOnAgainIsReadAfreshAndApplyWritesWhatDiffers) {
    select(kController);
    // Grid row 1 is the controller's row, the one the extras page works on.
    window.gridCurrentRow = 1;
    QuietView quiet;
    CParamExtrasViewLogic page{quiet};
    page.ShowPage();
    page.txtLongGas = "Stickstoff-";
    page.txtMessstellenbezeichnung = "Kessel \xE2\x82\xAC\xE2\x82\xAC 7";
    page.BtnApplyClick();
    // The instrument holds the gas name with a trailing space, so that is the value compared here
    // and after the second apply.
    EXPECT_EQ(held(kController, GasName), "Stickstoff- ");
    // A grid refresh must show the tag name just applied.
    commands.RefreshDeviceGrid();
    EXPECT_EQ(window.gridCell(kTagColumn, 1), "Kessel \xE2\x82\xAC\xE2\x82\xAC 7");

    // Off; meanwhile the instrument starts afresh at its own names, as after a power cycle.
    commands.MnuDeviceEnabledClick();
    ASSERT_FALSE(select(kController)->getDeviceIsOn());
    // While the instrument is off, the other master puts back its own names, as a power cycle
    // would.
    change(kController, GasName, "Nitrogen ");
    change(kController, TagName, "SIM");
    commands.MnuDeviceEnabledClick();
    ASSERT_TRUE(select(kController)->getDeviceIsOn());
    // The tag column shows the instrument's name, not the one the program last wrote, so switching
    // on read the instrument.
    EXPECT_EQ(window.gridCell(kTagColumn, 1), "SIM") << "the grid read the instrument";

    page.ShowPage();
    EXPECT_EQ(page.txtLongGas, "Nitrogen ");
    EXPECT_EQ(page.txtMessstellenbezeichnung, "SIM");
    // The user puts both names back; both differ from what the instrument holds, so both are written.
    page.txtLongGas = "Stickstoff-";
    page.txtMessstellenbezeichnung = "Kessel 8";
    // Clears the logs so that only the apply's traffic and any boxes it raises are checked.
    clearLogs();
    page.BtnApplyClick();
    EXPECT_TRUE(screen.exceptionsWindows().empty());
    EXPECT_EQ(held(kController, GasName), "Stickstoff- ");
    EXPECT_EQ(held(kController, TagName), "Kessel 8");
    EXPECT_EQ(comm.GetCommState(), 3);
}

} // namespace params_CacheNeverStandsInForTheInstrument_itest
