// The lookup export's data set against a simulated generation-5 instrument: the keys that come from
// the instrument hold what the selected instrument answers for the selected gas slot.

#include "Justierung/LutSimFixture.h"

#include "Justierung/TDocLookup.h"
#include "correction/TExportData.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace correction_TExportData_itest {

namespace {

namespace fs = std::filesystem;

class ExportOnGeneration5 : public ::testing::Test {
protected:
    static constexpr unsigned kBaud = 115200;
    static constexpr int kSlot = 2;

    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        SetDecimalSeparator('.');
        // The export takes its production folder from this setting, so pointing it below the
        // working folder keeps the written data file inside the test's own tree.
        window.settings.writeString("Produktion", "DeviceDatPath", (fs::current_path() / "prod").string());
        // The path the export must find by itself for serial 200001 and type 5; because the file
        // already exists, no file dialog opens.
        file = fs::current_path() / "prod" / "Dravo Typ05" / "200" / "200001D05.dat";
        fs::create_directories(file.parent_path());
        // The file starts with set DATA0, so the lowest free set number is 1 and the export's keys
        // are read from DATA1.
        std::ofstream(file, std::ios::binary) << "[DATA0]\r\nMode=Flow\r\n";

        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "5.4.15";
        config.serial = 200001;
        sim::BusDescription description;
        description.instruments = {config};
        // Without plant noise the instrument answers the same each time, so what the export wrote
        // can be compared with a second read after it.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();

        CInterfaceSettings port(bus.path());
        port.baudRate = kBaud;
        auto driver = std::make_unique<CDeviceDravo5>(1, port, false);
        // Parameter 87 picks gas slot 2; the keys compared below come from whatever the instrument
        // answers for that slot.
        ASSERT_TRUE(driver->setValueAsFloat(87, kSlot, true));
        // As the bus scan leaves it: the serial number it found is stored with the driver.
        driver->setSerialNumber("200001", false);
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("200001", 1, 5, std::move(driver)));
        CDeviceContainer::getInstance()->setSelectedDevice("200001");
        // Drops anything shown during setup, so the empty-dialog check below sees only the
        // export's own dialogs.
        screen.clear();
    }
    void TearDown() override {
        drivers::SetDriverWaitForTesting(nullptr);
        // The container owns the driver and is removed before the bus it talks over is stopped.
        CDeviceContainer::deleteInstance();
        bus.stop();
        program.leave();
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    fs::path file;
};

} // namespace

TEST_F(ExportOnGeneration5, GasGainAndHeatPowerAreTheSelectedInstrumentsOwn) {
    TDocLookup doc;
    // Nominal 100, then 99.5 and 100.5; FlowRef must read 99.5, the second number, which is not
    // taken from the instrument.
    doc.GetElementList() = {TListElement(&doc, 100, 99.5f, 100.5f)};
    TExportData exporter;
    exporter.SetDocument(&doc);
    EXPECT_EQ(exporter.GetDatFilePath(), file.string());
    ASSERT_TRUE(exporter.ExportToDatFile());
    EXPECT_TRUE(screen.dialogs().empty());

    CDeviceNew& device = *CDeviceContainer::getInstance()->getSelectedDevice();
    const auto key = [&](const char* name) {
        return platform::readProfileString(file, "DATA1", name, "(none)");
    };
    // Each key is compared with a fresh read of the same parameter from the selected device: 34
    // for Gas, 70 for Gain and 71 for HeatPower.
    EXPECT_EQ(key("Gas"), device.getValueAsString(34, true));
    EXPECT_EQ(key("Gain"), device.getValueAsString(70, true));
    EXPECT_EQ(key("HeatPower"), device.getValueAsString(71, true));
    // A missing key would read "(none)" and an empty one "", so this rules out an empty value
    // matching an empty answer.
    EXPECT_NE(key("Gas"), "");
    EXPECT_EQ(key("FlowRef"), "99.5");
}

} // namespace correction_TExportData_itest
