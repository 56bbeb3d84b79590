#pragma once
// A parameter page against one simulated instrument on a pty: a program folder with the build's
// database and texts, a main window that notes how many requests the bus had seen at each change of
// the communication state, a screen that tracks the hourglass depth, the instrument listed and
// selected in the device list, driver waits skipped and page waits recorded with the request count
// at the time.

#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/DriverWait.h"
#include "params/PageWait.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class StateLogWindow : public FakeMainWindowServices {
public:
    int SetCommState(int state) override {
        marks.emplace_back(state, bus ? bus->requestLog().size() : 0);
        return FakeMainWindowServices::SetCommState(state);
    }
    void RefreshDeviceGrid() override {
        FakeMainWindowServices::RefreshDeviceGrid();
        if (onRefreshDeviceGrid)
            onRefreshDeviceGrid();
    }
    // Each state with the number of requests logged before it was set.
    std::vector<std::pair<int, std::size_t>> marks;
    // Runs at each grid refresh a page asks for (none: only counted).
    std::function<void()> onRefreshDeviceGrid;
    const sim::SimBus* bus = nullptr;
};

class DepthScreen : public FakeScreenServices {
public:
    void setHourglass(bool on) override {
        hourglassDepth += on ? 1 : -1;
        FakeScreenServices::setHourglass(on);
    }
    int hourglassDepth = 0;
};

class PageSim : public ::testing::Test {
protected:
    static constexpr unsigned kBaud = 115200;

    void SetUp() override {
        program.enter(window.settings);
        window.bus = &bus;
        drivers::SetDriverWaitForTesting([](unsigned) {});
        params::SetPageWaitForTesting(
            [this](unsigned ms) { waits.emplace_back(ms, bus.requestLog().size()); });
    }

    void TearDown() override {
        device.reset();
        CDeviceContainer::deleteInstance();
        params::SetPageWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        bus.stop();
        window.bus = nullptr;
        program.leave();
    }

    // The instrument at address 1, listed under its serial number and selected; the logs start empty.
    void serve(sim::InstrumentConfig config) {
        config.address = 1;
        sim::BusDescription description;
        description.instruments.push_back(config);
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, clock);
        // A fast line: whole parameter sets go over it, and nothing here depends on its speed.
        sim::BusSettings line;
        line.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(line)) << bus.lastError();
        if (beforeDriver)
            beforeDriver();
        CInterfaceSettings settings(bus.path());
        settings.protocol = 1;
        settings.baudRate = kBaud;
        std::unique_ptr<CDeviceNew> driver;
        switch (config.version[0]) {
        case '3':
            driver = std::make_unique<CDeviceDravo3>(1, settings, false);
            break;
        case '4':
            driver = std::make_unique<CDeviceDravo4>(1, settings, false);
            break;
        case '5':
            driver = std::make_unique<CDeviceDravo5>(1, settings, false);
            break;
        default:
            driver = std::make_unique<CDeviceDravo6>(1, settings, false);
            break;
        }
        driver->setDeviceIsOn(true);
        const std::string serial = std::to_string(config.serial);
        const int type = driver->getType();
        CDeviceContainer* container = CDeviceContainer::getInstance();
        ASSERT_TRUE(container->appendDevice(serial, 1, type, std::move(driver)));
        container->setSelectedDevice(serial);
        device = container->getSelectedDevice();
        clearLogs();
    }

    void clearLogs() {
        bus.clearRequestLog();
        window.marks.clear();
        window.commStates.clear();
        waits.clear();
        screen.clear();
    }

    std::uint16_t address(int orderId) const { return device->getRegisterAddress(orderId); }

    // Positions in the request log of the writes to and the reads of the parameter's register.
    std::vector<std::size_t> writes(int orderId) const { return positions(orderId, true); }
    std::vector<std::size_t> reads(int orderId) const { return positions(orderId, false); }
    std::vector<std::size_t> positions(int orderId, bool write) const {
        std::vector<std::size_t> found;
        const auto log = bus.requestLog();
        for (std::size_t i = 0; i < log.size(); ++i) {
            const bool isWrite = log[i].function == 6 || log[i].function == 16;
            const bool isRead = log[i].function == 3;
            if (log[i].start == address(orderId) && (write ? isWrite : isRead))
                found.push_back(i);
        }
        return found;
    }
    // The registers the last write to the parameter carried.
    std::vector<std::uint16_t> lastWritten(int orderId) const {
        const std::vector<std::size_t> found = writes(orderId);
        return found.empty() ? std::vector<std::uint16_t>{} : bus.requestLog()[found.back()].values;
    }

    BuiltProgramFolder program;
    StateLogWindow window;
    DepthScreen screen;
    std::shared_ptr<sim::SteppedClock> clock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::shared_ptr<CDeviceNew> device;
    // Each page wait with the number of requests logged before it.
    std::vector<std::pair<unsigned, std::size_t>> waits;
    // Runs once the bus is up, before the driver opens its line (a test may open it first).
    std::function<void()> beforeDriver;
};
