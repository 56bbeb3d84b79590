#pragma once
// The device list against simulated instruments on ptys: a program folder of its own with the
// build's database and text table, fakes of the main window and the screen (with a hook on "let
// events run"), a first-series bus and second-series lines. Driver waits are recorded, not slept.

#include "comm/CInterface.h"
#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/SimInstrument.h"
#include "sim/TrelvanLine.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/BuiltProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Screen services whose "let events run" also runs the test's hook, as a click would.
class EventHookScreen : public FakeScreenServices {
public:
    void processEvents() override {
        FakeScreenServices::processEvents();
        if (onProcessEvents)
            onProcessEvents();
    }
    std::function<void()> onProcessEvents;
};

// One first-series instrument: address, firmware version, serial number.
struct SimSlave {
    int address;
    std::string version;
    std::uint32_t serial;
};

class ContainerSim : public ::testing::Test {
protected:
    // The second series is served fast; its pty does not care what the program asks the line for.
    static constexpr unsigned kTrelvanBaud = 115200;

    BuiltProgramFolder program;
    const std::filesystem::path& builtDatabase = program.builtDatabase;
    TempProgramFolder& folder = program.folder;
    FakeMainWindowServices window;
    EventHookScreen screen;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<std::unique_ptr<sim::TrelvanLine>> lines;
    CDeviceContainer* container = nullptr;

    void SetUp() override {
        program.enter(window.settings);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        // The second-series drivers' pauses (seconds after a mode switch) only slow the test; the
        // reply time-outs stay real.
        platform::setInstantSleepForTesting(true);
        container = CDeviceContainer::getInstance();
    }

    void TearDown() override {
        screen.onProcessEvents = nullptr;
        CDeviceContainer::deleteInstance();
        drivers::SetDriverWaitForTesting(nullptr);
        platform::setInstantSleepForTesting(false);
        bus.stop();
        lines.clear();
        program.leave();
    }

    std::filesystem::path workFolder() const { return folder.folder() / "work"; }

    void serveBus(const std::vector<SimSlave>& slaves) {
        sim::BusDescription description;
        for (const SimSlave& slave : slaves) {
            sim::InstrumentConfig config;
            config.address = static_cast<std::uint8_t>(slave.address);
            config.version = slave.version;
            config.serial = slave.serial;
            description.instruments.push_back(config);
        }
        description.plant.noise = 0.0;
        instruments = description.build(bus, builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
    }

    // Generations 3 to 6 at addresses 3 to 6 (300109, 400412, 500415, 600010).
    void serveDemoBus() {
        sim::BusDescription description = sim::BusDescription::demo();
        description.plant.noise = 0.0;
        instruments = description.build(bus, builtDatabase, clock);
        ASSERT_TRUE(bus.start()) << bus.lastError();
    }

    // The slave at that address reports this word in its version register 33.
    void overrideVersionWord(int address, std::uint16_t word) {
        for (const auto& instrument : instruments) {
            if (instrument->address() != address)
                continue;
            std::weak_ptr<sim::SimInstrument> weak = instrument;
            bus.setRequestHandler(
                static_cast<std::uint8_t>(address),
                [weak, word](const sim::ModbusRequest& request,
                             sim::RegisterBank&) -> std::optional<std::vector<std::uint8_t>> {
                    if (request.function == 3 && request.start == 33 && request.count == 1)
                        return std::vector<std::uint8_t>{3, 2, static_cast<std::uint8_t>(word >> 8),
                                                         static_cast<std::uint8_t>(word & 0xFF)};
                    auto instrument = weak.lock();
                    return instrument ? instrument->handle(request) : std::nullopt;
                });
        }
    }

    // A second-series instrument on a pty of its own, sending at `baud`; returns the pty's path.
    std::string serveTrelvan(std::uint32_t serial, unsigned baud = kTrelvanBaud) {
        sim::TrelvanConfig config;
        config.serial = serial;
        sim::SimDeviceDb db(builtDatabase);
        sim::PlantSettings plant;
        plant.noise = 0.0;
        lines.push_back(
            std::make_unique<sim::TrelvanLine>(sim::TrelvanInstrument::create(config, db, clock, plant)));
        platform::LineSettings settings = sim::TrelvanLine::defaultSettings();
        settings.baudRate = baud;
        EXPECT_TRUE(lines.back()->start(settings)) << lines.back()->lastError();
        return lines.back()->path();
    }

    CInterfaceSettings busSettings() const {
        CInterfaceSettings settings(bus.path());
        settings.protocol = 1;
        return settings;
    }

    static CInterfaceSettings trelvanSettings(const std::string& port) {
        CInterfaceSettings settings(port);
        settings.protocol = 0;
        settings.baudRate = kTrelvanBaud;
        return settings;
    }

    // Name, address, type and on flag of every listed device, in list order.
    std::vector<std::tuple<std::string, int, int, bool>> listed() const {
        std::vector<std::tuple<std::string, int, int, bool>> result;
        for (const TDeviceListEntry& entry : container->getDeviceList())
            result.emplace_back(entry.name, entry.address, entry.deviceType,
                                entry.device && entry.device->getDeviceIsOn());
        return result;
    }

    // The slaves a request for that register went to, in order.
    std::vector<int> slavesAsked(std::uint16_t start) const {
        std::vector<int> slaves;
        for (const auto& request : bus.requestLog())
            if (request.function == 3 && request.start == start)
                slaves.push_back(request.slave);
        return slaves;
    }

    std::string lastStatus() const {
        return window.statusTexts.empty() ? std::string() : window.statusTexts.back().second;
    }
};
