// The device list over simulated lines that are pulled out and plugged in again at the same path, as
// when the simulator is killed and restarted or an adapter is re-plugged: the first search and the
// switch-on afterwards find the instruments without a program restart, for both series, and no box
// speaks of the platform's calls.

#include "ContainerSimFixture.h"

#include "drivers/CDeviceTrelvan2.h"
#include "sim/TrelvanLineEntry.h"
#include "support/SimLineOutage.h"

#include <algorithm>

namespace devices_CDeviceContainerReplug_itest {

namespace {

using Row = std::tuple<std::string, int, int, bool>;

const std::vector<Row> kDemoRows{
    {"300109", 3, 3, true}, {"400412", 4, 4, true}, {"500415", 5, 5, true}, {"600010", 6, 6, true}};

class ContainerReplug : public ContainerSim {
protected:
    static CInterfaceSettings firstSeriesAt(const std::string& path) {
        CInterfaceSettings settings(path);
        settings.protocol = 1;
        return settings;
    }

    // Boxes that name a platform call or come with its English caption.
    std::vector<FakeScreenServices::Box> platformBoxes() const {
        std::vector<FakeScreenServices::Box> found;
        for (const auto& box : screen.boxes())
            if (box.caption == "Application Error" || box.text.find("WriteFile") != std::string::npos ||
                box.text.find("ReadFile") != std::string::npos)
                found.push_back(box);
        return found;
    }

    // What polling does meanwhile: one request per listed instrument, which fails on a gone line.
    void pollEveryInstrumentOnce() {
        for (const TDeviceListEntry& entry : container->getDeviceList()) {
            try {
                entry.device->getValueAsString(20, true);
            } catch (...) {
            }
        }
    }

    bool trelvanHeard(const std::string& line, std::size_t from = 0) const {
        const std::vector<sim::TrelvanLineEntry> log = lines.back()->lineLog();
        return std::any_of(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end(),
                           [&](const sim::TrelvanLineEntry& entry) { return entry.line == line; });
    }
};

TEST_F(ContainerReplug, TheFirstSearchAfterTheLineComesBackFindsTheFirstSeriesAgain) {
    serveDemoBus();
    SimLineOutage outage = SimLineOutage::Of(bus);
    ASSERT_TRUE(outage.plugIn());
    container->setScanAddressesForTesting({3, 4, 5, 6});
    ASSERT_TRUE(container->scanBus(firstSeriesAt(outage.linkPath()), 1, false));
    ASSERT_EQ(listed(), kDemoRows);

    outage.unplug();
    pollEveryInstrumentOnce();
    ASSERT_TRUE(outage.plugIn());

    // Address 3 first: a search that lost its first request on the old line would miss it.
    bus.clearRequestLog();
    ASSERT_TRUE(container->scanBus(firstSeriesAt(outage.linkPath()), 1, false));
    EXPECT_EQ(listed(), kDemoRows);
    EXPECT_FALSE(bus.requestLog().empty());
    EXPECT_EQ(CInterface::sharedUseCount(outage.linkPath()), 4) << "every listed instrument on the new line";
    EXPECT_TRUE(platformBoxes().empty());
}

TEST_F(ContainerReplug, TheSecondSeriesSwitchesOnAndIsFoundAgainWithTheFirstSeriesStillListed) {
    serveDemoBus();
    SimLineOutage busOutage = SimLineOutage::Of(bus);
    ASSERT_TRUE(busOutage.plugIn());
    serveTrelvan(123456);
    platform::LineSettings trelvanLine = sim::TrelvanLine::defaultSettings();
    trelvanLine.baudRate = kTrelvanBaud;
    SimLineOutage trelvanOutage = SimLineOutage::Of(*lines.back(), trelvanLine);
    ASSERT_TRUE(trelvanOutage.plugIn());

    container->setScanAddressesForTesting({3, 4, 5, 6});
    ASSERT_TRUE(container->scanBus(firstSeriesAt(busOutage.linkPath()), 1, false));
    ASSERT_TRUE(container->scanBus(trelvanSettings(trelvanOutage.linkPath()), 2, true));
    std::vector<Row> all = kDemoRows;
    all.emplace_back("123456", -1, 2, true);
    ASSERT_EQ(listed(), all);

    // The simulator is killed: both lines go, polling fails on each instrument.
    busOutage.unplug();
    trelvanOutage.unplug();
    pollEveryInstrumentOnce();
    ASSERT_TRUE(busOutage.plugIn());
    ASSERT_TRUE(trelvanOutage.plugIn());

    // Switched on from the device list, the listed second-series instrument hears it on the new line.
    auto* trelvan = dynamic_cast<CDeviceTrelvan2*>(container->getDeviceByName("123456").get());
    ASSERT_NE(trelvan, nullptr);
    EXPECT_TRUE(trelvan->setMode(1));
    EXPECT_TRUE(trelvanHeard("SETMODE=1"));

    // The search on the second-series port finds it again and keeps the first series listed.
    lines.back()->clearLineLog();
    ASSERT_TRUE(container->scanBus(trelvanSettings(trelvanOutage.linkPath()), 2, true));
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(CInterface::sharedUseCount(trelvanOutage.linkPath()), 1);
    EXPECT_EQ(CInterface::sharedUseCount(busOutage.linkPath()), 4);
    EXPECT_TRUE(platformBoxes().empty());
}

} // namespace

} // namespace devices_CDeviceContainerReplug_itest
