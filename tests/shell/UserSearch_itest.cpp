// The user's bus search and the start-up restore through the communication states, against the
// simulated demo bus: what the grid shows and which state the window ends in.

#include "devices/ContainerSimFixture.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace shell_UserSearch_itest {

namespace {

class UserSearch : public ContainerSim {
protected:
    std::set<std::string> gridSerials() const {
        std::set<std::string> serials;
        for (int row = 1; row < window.gridRows; ++row)
            serials.insert(window.gridCell(2, row));
        return serials;
    }
    void tick(CCommStateMachine& machine, int times) {
        for (int i = 0; i < times; ++i)
            machine.TimerCommunicationTimer();
    }

    CContainerCommDevices devices;
    const std::set<std::string> demoSerials{"300109", "400412", "500415", "600010"};
};

TEST_F(UserSearch, FindsTheDemoBusPollsItAndRestoresItAfterARestart) {
    serveDemoBus();
    container->setScanAddressesForTesting({3, 4, 5, 6});
    window.comPort = bus.path();
    {
        CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
        machine.btnSearchStartClick();
        tick(machine, 3);
        EXPECT_EQ(machine.GetCommState(), THREAD_STATE_POLLING);
        EXPECT_EQ(gridSerials(), demoSerials);
        EXPECT_EQ(window.gridCell(1, 1).empty(), false) << "the address column is filled";
    }

    // The program closes: every device writes its section; the next start restores them.
    container->saveAllDevices();
    CDeviceContainer::deleteInstance();
    container = CDeviceContainer::getInstance();
    window.gridRows = 1;
    window.grid.clear();

    CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
    tick(machine, 1);
    EXPECT_EQ(machine.GetCommState(), THREAD_STATE_POLLING);
    EXPECT_EQ(gridSerials(), demoSerials);
}

TEST_F(UserSearch, ASearchOnASilentLineEndsIdleWithAnEmptyGrid) {
    serveBus({});
    container->setScanAddressesForTesting({1, 2});
    window.comPort = bus.path();
    CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
    machine.btnSearchStartClick();
    tick(machine, 3);
    EXPECT_EQ(machine.GetCommState(), THREAD_STATE_IDLE);
    EXPECT_TRUE(gridSerials().empty() || gridSerials() == std::set<std::string>{""});
}

} // namespace

} // namespace shell_UserSearch_itest
