// The user's bus search and the start-up restore through the communication states, against the
// simulated demo bus: what the grid shows and which state the window ends in, and what a search whose
// line is pulled out tells and sends.

#include "devices/ContainerSimFixture.h"
#include "foundation/TextConversions.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "sim/PtyServer.h"
#include "sim/TrelvanLineEntry.h"
#include "support/InstrumentLineCut.h"
#include "support/SimLineOutage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// The demo bus listed behind a link that is pulled out while the search asks address 7, and 200505 on a
// second-series line of its own, listed too. The search ends with an empty list, as a search that fails
// during its address visits does; the user is told the loss once, in the box every operation gives,
// naming the port and every instrument that was listed on it, and then that the search failed; and
// nothing goes to the other port's instrument once the line has gone (the drivers the search let go of
// say no word to their instruments).
TEST_F(UserSearch, ASearchCutByAPulledLineNamesItsInstrumentsAndSendsNothingToAnotherPort) {
    serveDemoBus();
    SimLineOutage outage = SimLineOutage::Of(bus);
    ASSERT_TRUE(outage.plugIn());
    serveTrelvan(200505);
    container->setScanAddressesForTesting({3, 4, 5, 6});
    CInterfaceSettings firstSeries(outage.linkPath());
    firstSeries.protocol = 1;
    ASSERT_TRUE(container->scanBus(firstSeries, 1, false));
    ASSERT_TRUE(container->scanBus(trelvanSettings(lines.back()->path()), 2, true));
    ASSERT_EQ(container->getDeviceCount(), 5);
    screen.clear();

    // Address 7 gets no reply: the line is pulled out while the search waits for it.
    std::atomic<bool> asked7{false};
    bus.addLineTakeover([&](const std::vector<std::uint8_t>& frame, sim::PtyServer& line) {
        if (frame.empty() || frame[0] != 7)
            return false;
        asked7 = true;
        line.sleepUntil(sim::PtyServer::Clock::now() + std::chrono::minutes(5));
        return true;
    });
    std::size_t heardBeforeTheCut = 0;
    std::thread puller([&] {
        while (!asked7)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heardBeforeTheCut = lines.back()->lineLog().size();
        outage.unplug();
    });
    container->setScanAddressesForTesting({3, 4, 5, 6, 7, 8});
    window.comPort = outage.linkPath();
    CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
    machine.btnSearchStartClick();
    puller.join();
    tick(machine, 2);

    EXPECT_EQ(container->getDeviceCount(), 0) << "a search that fails during its visits lists nothing";
    std::vector<FakeScreenServices::Box> boxes = screen.boxes();
    EXPECT_EQ(boxes.size(), 2u) << linecut::BoxTexts(screen);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(linecut::LineGoneBox(boxes[0], outage.linkPath())) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, GetText(641)) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(FormatIntegers(GetText(2142), {outage.linkPath()}) + "\n" + GetText(2143) +
                                 " 300109, 400412, 500415, 600010"),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("200505"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes.back().text.rfind(GetText(111), 0), 0u) << boxes.back().text;

    const std::vector<sim::TrelvanLineEntry> heard = lines.back()->lineLog();
    for (std::size_t i = heardBeforeTheCut; i < heard.size(); ++i)
        ADD_FAILURE() << "sent to 200505 on the other port after the cut: " << heard[i].line;
}

} // namespace

} // namespace shell_UserSearch_itest
