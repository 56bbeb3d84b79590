// Workers looking devices up while the user-interface thread changes the list. Run under the tsan
// preset these show any unguarded access; under the other presets they show use after free.

#include "devices/CDeviceContainer.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace devices_CDeviceContainerThreads_test {

namespace {

class DeviceContainerThreads : public ::testing::Test {
protected:
    // Deleting the singleton after each test hands the next test an empty container; by then the
    // test body has joined every worker.
    ~DeviceContainerThreads() override { CDeviceContainer::deleteInstance(); }

    FakeScreenServices screen;
    FakeMainWindowServices window;
};

TEST_F(DeviceContainerThreads, WorkersLookDevicesUpWhileTheListChanges) {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        // The loop counter w is captured by value so each of the four workers starts at its own
        // offset; stop, found and container are shared by reference.
        workers.emplace_back([&, w] {
            int i = w;
            while (!stop.load()) {
                // The expression parses as (i++) % 8, so names cycle through 1000 to 1007; worker
                // 2 asks for 1002, 1003, …, 1007, 1000, 1001 and so on.
                const std::string name = std::to_string(1000 + i++ % 8);
                // A found device is used after the list may have dropped its entry; the returned
                // pointer is what keeps the driver alive (see the second test).
                if (auto device = CDeviceContainer::getInstance()->getDeviceByName(name)) {
                    EXPECT_EQ(device->getSerialNumber(false), name);
                    device->getValueAsString(17, false);
                    ++found;
                }
                // The loop walks the list copy that getDeviceList returns, so a listed entry never
                // carries a null driver even while the list changes.
                for (const TDeviceListEntry& entry : container->getDeviceList())
                    EXPECT_NE(entry.device, nullptr);
                container->getSelectedDevice();
                container->getDeviceCount();
            }
        });
    }

    // Names repeat every 8 rounds. Round 0 lists 1000 and removes 1005; round 3 lists 1003 and
    // removes 1000. Every 50th round empties the list, so lookups both hit and miss.
    for (int round = 0; round < 200; ++round) {
        const std::string name = std::to_string(1000 + round % 8);
        auto device = std::make_unique<ScriptedDevice>(name, 1 + round % 8, 4);
        container->appendDevice(name, 1 + round % 8, 4, std::move(device));
        container->setSelectedDevice(name);
        container->refreshDeviceGrid();
        if (round % 3 == 0)
            container->removeDevice(std::to_string(1000 + (round + 5) % 8), false);
        if (round % 50 == 49)
            container->deleteAllDevices(false);
    }
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    // At least one successful lookup shows the workers ran against a populated list, not only an
    // empty one.
    EXPECT_GT(found.load(), 0);
}

TEST_F(DeviceContainerThreads, AWorkersDeviceStaysUsableAfterItsEntryIsRemoved) {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    std::atomic<bool> destroyed{false};
    auto device = std::make_unique<ScriptedDevice>("1001", 3, 4);
    device->values[20] = "12.5";
    device->onDestroy = [&] { destroyed = true; };
    container->appendDevice("1001", 3, 4, std::move(device));

    // The two promises order the steps: the worker holds the device before removal, and it reads
    // only after removal has finished.
    std::promise<void> holding;
    std::promise<void> removed;
    std::thread worker([&] {
        std::shared_ptr<CDeviceNew> held = CDeviceContainer::getInstance()->getDeviceByName("1001");
        holding.set_value();
        removed.get_future().wait();
        // The held pointer still answers the value scripted for register 20 before it was listed,
        // though the container no longer lists it.
        EXPECT_EQ(held->getValueAsString(20, true), "12.5");
        EXPECT_FALSE(destroyed.load());
        held.reset();
        // Dropping the last shared owner is what runs the driver's destructor.
        EXPECT_TRUE(destroyed.load()) << "destroyed when the last holder lets go";
    });
    holding.get_future().wait();
    EXPECT_TRUE(container->removeDevice("1001", false));
    EXPECT_EQ(container->getDeviceByName("1001"), nullptr);
    removed.set_value();
    worker.join();
    EXPECT_TRUE(destroyed.load());
}

} // namespace

} // namespace devices_CDeviceContainerThreads_test
