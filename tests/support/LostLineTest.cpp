/*
 * Sets up and tears down the test ground around a simulated bus and its outage. SetUp enters the
 * program folder, removes driver waits, makes the ID transformer and clears instrument owners.
 * TearDown drops the device container before the bus and the suite's lines stop.
 */
#include "support/LostLineTest.h"

#include "devices/CDeviceContainer.h"
#include "devices/TIDTransformer.h"
#include "drivers/DriverWait.h"
#include "shell/CInstrumentOwners.h"
#include "shell/SProjectManager.h"

namespace testsupport {

namespace {

sim::BusSettings at(unsigned baud) {
    sim::BusSettings settings;
    settings.line.baudRate = baud;
    return settings;
}

} // namespace

// bus is declared before outage, so it is built by the time SimLineOutage::Of takes it.
LostLineTest::LostLineTest(unsigned baud) : baud(baud), outage(SimLineOutage::Of(bus, at(baud))) {}

void LostLineTest::SetUp() {
    program.enter(window.settings);
    // Driver waits return at once.
    drivers::SetDriverWaitForTesting([](unsigned) {});
    CreateIDTransformer();
    CInstrumentOwners::Instance().Clear();
}

void LostLineTest::TearDown() {
    // The container and its drivers go first, before the bus and StopLines shut the lines.
    CDeviceContainer::deleteInstance();
    DestroyIDTransformer();
    drivers::SetDriverWaitForTesting(nullptr);
    bus.stop();
    StopLines();
    CInstrumentOwners::Instance().Clear();
    SProjectManager::DeleteInstance();
    program.leave();
}

CInterfaceSettings LostLineTest::Port(const std::string& path) const {
    CInterfaceSettings settings(path);
    settings.baudRate = static_cast<int>(baud);
    return settings;
}

std::string LostLineTest::BoxTexts() const {
    std::string texts;
    for (const auto& box : screen.boxes())
        texts += "[" + box.caption + ": " + box.text + "] ";
    return texts;
}

} // namespace testsupport
