// Building drivers for the device list against simulated instruments: the serial number decides,
// listed names build nothing, unknown types build nothing, refused drivers are gone.

#include "ContainerSimFixture.h"

#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceTrelvan2.h"
#include "support/ScriptedDevice.h"

#include <stdexcept>

namespace devices_CDeviceContainerBuild_itest {

namespace {

// The simulated bus, window, screen and container all come from ContainerSim.
class ContainerBuild : public ContainerSim {};

// Returns the text of a std::runtime_error thrown by `call`, or "(nothing thrown)" so that a
// missing throw shows as a readable mismatch. Any other exception passes through this helper and
// fails the test.
std::string thrownText(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST_F(ContainerBuild, ListsAFirstSeriesInstrumentThatConfirmsItsSerialNumber) {
    // Each entry is a slave address, a software version and a serial number, as the listed rows
    // below show.
    serveBus({{1, "4.4.12", 200001}, {2, "6.0.10", 200002}});
    // The arguments are switched on, address, line settings, device type and serial number. Rows
    // compare as serial, address, type and switched on.
    EXPECT_TRUE(container->createDravoDevice(true, 1, busSettings(), 4, "200001"));
    EXPECT_TRUE(container->createDravoDevice(false, 2, busSettings(), 6, "200002"));
    using Row = std::tuple<std::string, int, int, bool>;
    EXPECT_EQ(listed(), (std::vector<Row>{{"200001", 1, 4, true}, {"200002", 2, 6, false}}));
    // Both drivers share the one simulated line.
    EXPECT_EQ(CInterface::sharedUseCount(bus.path()), 2);
}

TEST_F(ContainerBuild, AListedNameBuildsNothingAndAsksNothing) {
    serveBus({{1, "4.4.12", 200001}});
    ASSERT_TRUE(container->createDravoDevice(true, 1, busSettings(), 4, "200001"));
    // Cleared so that any request made by the repeated call would show.
    bus.clearRequestLog();
    const int interfaces = CInterface::instanceCount();
    // The call still returns true, yet it sends no request, builds no interface and leaves the
    // list at one entry.
    EXPECT_TRUE(container->createDravoDevice(true, 1, busSettings(), 4, "200001"));
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(CInterface::instanceCount(), interfaces);
    EXPECT_EQ(container->getDeviceCount(), 1);
}

TEST_F(ContainerBuild, AnUnknownTypeThrowsTheTextOfTypeUnknownBeforeAnythingIsBuilt) {
    serveBus({{1, "4.4.12", 200001}});
    const int interfaces = CInterface::instanceCount();
    // Types 0, 2, 7 and 9 are refused with text 365 by both the create path and the add path,
    // before any request is sent or interface built.
    for (int type : {0, 2, 7, 9}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(thrownText([&] { container->createDravoDevice(true, 1, busSettings(), type, "200001"); }),
                  GetText(365));
        ScriptedDevice source("100001", 1, 4);
        EXPECT_EQ(thrownText([&] { container->addDravoDevice(true, 1, type, &source, "200001"); }),
                  GetText(365));
    }
    // Keeps the equalities above from passing on two empty texts.
    EXPECT_FALSE(GetText(365).empty());
    EXPECT_EQ(CInterface::instanceCount(), interfaces);
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(container->getDeviceCount(), 0);
}

TEST_F(ContainerBuild, AnotherSerialNumberIsCheckedAgainAndItsDriverIsGone) {
    serveBus({{1, "5.4.15", 200003}});
    std::vector<std::pair<int, std::string>> readbacks;
    // Records each readback, and answers false so that every number the hook is asked about is
    // refused.
    window.serialReadback = [&](int address, const std::string& expected, CDeviceNew* device) {
        readbacks.emplace_back(address, expected);
        EXPECT_NE(device, nullptr);
        return false;
    };
    // The instrument at 1 reports 200003, not 200001, so the hook is asked once and its refusal
    // leaves nothing listed.
    EXPECT_FALSE(container->createDravoDevice(true, 1, busSettings(), 5, "200001"));
    EXPECT_EQ(readbacks, (std::vector<std::pair<int, std::string>>{{1, "200001"}}));
    EXPECT_EQ(container->getDeviceCount(), 0);
    EXPECT_EQ(CInterface::sharedUseCount(bus.path()), 0) << "the refused driver let go of the line";

    // The same through a source driver, whose port settings the new driver takes.
    CDeviceDravo4 source(1, busSettings(), true);
    EXPECT_FALSE(container->addDravoDevice(true, 1, 5, &source, "200001"));
    EXPECT_EQ(readbacks.size(), 2u);
    // With 200003, the number the instrument itself reports, the add succeeds although the hook
    // still answers false.
    EXPECT_TRUE(container->addDravoDevice(false, 1, 5, &source, "200003"));
    using Row = std::tuple<std::string, int, int, bool>;
    EXPECT_EQ(listed(), (std::vector<Row>{{"200003", 1, 5, false}}));
}

TEST_F(ContainerBuild, SecondSeriesDriversAreListedWithoutAddress) {
    const std::string port = serveTrelvan(123456);
    // A serial number the instrument does not report builds nothing and leaves the port unused.
    EXPECT_FALSE(container->createTrelvanDevice(true, trelvanSettings(port), "654321"));
    EXPECT_EQ(CInterface::sharedUseCount(port), 0);
    EXPECT_TRUE(container->createTrelvanDevice(true, trelvanSettings(port), "123456"));
    using Row = std::tuple<std::string, int, int, bool>;
    // A second-series entry is listed with address -1 and type 2.
    EXPECT_EQ(listed(), (std::vector<Row>{{"123456", -1, 2, true}}));

    // A listed name: the driver handed over is let go of.
    auto second = std::make_shared<CDeviceTrelvan2>(-1, trelvanSettings(port));
    std::weak_ptr<CDeviceNew> watch = second;
    // The name is already listed, so the call returns false and drops the handed-over driver,
    // which `watch` then shows expired. A null driver is refused the same way.
    EXPECT_FALSE(container->addTrelvanDevice(true, std::move(second), "123456"));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(container->addTrelvanDevice(true, nullptr, "123456"));
}

} // namespace

} // namespace devices_CDeviceContainerBuild_itest
