// The bus scan against simulated instruments: the order of the visits, what is listed, the stop,
// the second series and its port, and how failures end.

#include "ContainerSimFixture.h"

#include "foundation/CExceptions.h"
#include "sim/Fault.h"
#include "support/ScriptedDevice.h"

#include <algorithm>
#include <filesystem>

namespace devices_CDeviceContainerScan_itest {

namespace {

// Register addresses that pick out serial-number reads and version reads in the simulated bus's
// request log.
constexpr std::uint16_t kSerialRegister = 257;
constexpr std::uint16_t kVersionRegister = 33;
using Row = std::tuple<std::string, int, int, bool>;

class ContainerScan : public ContainerSim {
protected:
    // The status text shown while the scan visits `address`: text 361, then the address, then text
    // 362.
    std::string visitText(int address) const { return GetText(361) + std::to_string(address) + GetText(362); }
    // The boxes about an instrument of unknown type (a fresh program folder also shows one about the
    // register file it writes).
    std::vector<FakeScreenServices::Box> typeBoxes() const {
        // Keeps boxes whose text begins with text 713; rfind at position 0 is a prefix test.
        std::vector<FakeScreenServices::Box> found;
        for (const auto& box : screen.boxes())
            if (box.text.rfind(GetText(713), 0) == 0)
                found.push_back(box);
        return found;
    }
    // Clicks stop while events run after the visit of `last`: the scan visits no other address.
    void stopAfterTheVisitOf(int last) {
        // Checked at every event pump, so the stop lands while the visit of `last` is still shown.
        screen.onProcessEvents = [this, last] {
            if (lastStatus() == visitText(last))
                container->stopScan();
        };
    }
};

// The one scan of the whole address range in the suite.
TEST_F(ContainerScan, VisitsEveryAddressWith247FirstAndListsEachSerialNumberOnce) {
    // Serial 200001 answers at both 1 and 5, so only its first finding, at 1, is listed.
    serveBus({{1, "4.4.12", 200001}, {5, "5.4.15", 200001}, {247, "6.0.10", 200002}});
    // Addresses 2 to 4 and 6 to 10 stay silent; from 11 on, the empty addresses garble their reply,
    // which is nobody there as well but ends at once, where silence waits out the reply time-out.
    for (int address = 11; address < 247; ++address) {
        bus.addSlave(static_cast<std::uint8_t>(address)).defineRange(0, 1024);
        bus.injectFault(static_cast<std::uint8_t>(address), sim::Fault::badCrc(0));
    }
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));

    // 247 is visited first and then again in order, so the expected reads are 247, 1, 2, …, 247:
    // 248 reads in all.
    std::vector<int> expected{247};
    for (int address = 1; address <= 247; ++address)
        expected.push_back(address);
    std::vector<int> serialReads = slavesAsked(kSerialRegister);
    ASSERT_GE(serialReads.size(), expected.size());
    serialReads.resize(expected.size()); // then the final pass's drivers
    EXPECT_EQ(serialReads, expected);
    // Versions are read only at the two addresses that get listed. The repeated serial number at 5
    // is not followed by a version read.
    for (int slave : slavesAsked(kVersionRegister))
        EXPECT_TRUE(slave == 247 || slave == 1) << "version read at " << slave;

    // 200002 comes first because 247 was visited first.
    EXPECT_EQ(listed(), (std::vector<Row>{{"200002", 247, 6, true}, {"200001", 1, 4, true}}));
    EXPECT_EQ(window.gridCell(2, 1), "200002");
    // Column 1 holds the address and column 2 the serial number.
    EXPECT_EQ(window.gridCell(1, 1), "247");
    EXPECT_EQ(window.gridCell(2, 2), "200001");
    EXPECT_FALSE(container->isScanning());
    // The status line is empty once the scan is over.
    EXPECT_EQ(lastStatus(), "");
    EXPECT_TRUE(typeBoxes().empty());

    // Again, stopped after address 247: the previous instruments come back on new drivers, and the
    // scan's previous drivers are gone.
    container->switchAllDevicesOff();
    // Stops the second scan right after 247.
    stopAfterTheVisitOf(247);
    bus.clearRequestLog();
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    // Address 1 is not visited after the stop; it is asked only because its instrument was listed
    // before.
    for (const auto& request : bus.requestLog())
        EXPECT_TRUE(request.slave == 247 || request.slave == 1) << "asked " << int(request.slave);
    EXPECT_EQ(listed(), (std::vector<Row>{{"200002", 247, 6, true}, {"200001", 1, 4, true}}));
    // One driver per listed instrument holds the line, and the scan results keep none.
    EXPECT_EQ(CInterface::sharedUseCount(bus.path()), container->getDeviceCount());
    for (const TDeviceListEntry& entry : container->getScanResults())
        EXPECT_EQ(entry.device, nullptr) << entry.name;
}

TEST_F(ContainerScan, StopsAfterTheFirstNewSerialNumberWhenAsked) {
    serveBus({{2, "4.4.12", 200001}, {3, "6.0.10", 200002}});
    container->setScanAddressesForTesting({1, 2, 3, 4});
    // The true argument ends the scan at the first new serial number.
    ASSERT_TRUE(container->scanBus(busSettings(), 0, true)) << "protocol 1 scans the first series";
    EXPECT_EQ(listed(), (std::vector<Row>{{"200001", 2, 4, true}}));
    std::vector<int> probed = slavesAsked(kSerialRegister);
    ASSERT_GE(probed.size(), 2u);
    probed.resize(3);
    // Address 3 is never probed, because the scan ended at 2.
    EXPECT_EQ(probed, (std::vector<int>{1, 2, 2})) << "then the final pass's driver at 2, never 3";
}

TEST_F(ContainerScan, ListsEveryGenerationWithItsOwnDriver) {
    serveDemoBus();
    container->setScanAddressesForTesting({3, 4, 5, 6, 7});
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    EXPECT_EQ(
        listed(),
        (std::vector<Row>{
            {"300109", 3, 3, true}, {"400412", 4, 4, true}, {"500415", 5, 5, true}, {"600010", 6, 6, true}}));
    // Each driver reports the type under which it is listed.
    for (const TDeviceListEntry& entry : container->getDeviceList())
        EXPECT_EQ(entry.device->getDeviceType(), entry.deviceType) << entry.name;
}

TEST_F(ContainerScan, ReportsAnInstrumentOfUnknownGenerationAndGoesOn) {
    serveBus({{1, "4.4.12", 200001}, {3, "4.4.12", 200003}});
    // Makes address 3 report a different version word, which the test expects to produce the
    // unknown-type box.
    overrideVersionWord(3, 0x0205);
    container->setScanAddressesForTesting({1, 2, 3, 4, 5});
    // Stopping after 3 shows that the scan went on past the unknown instrument yet asked nothing
    // beyond 3.
    stopAfterTheVisitOf(3);
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    const std::vector<FakeScreenServices::Box> boxes = typeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box names the serial number and the address, with caption 103 and an OK button; 200003
    // itself is not listed.
    EXPECT_EQ(boxes[0].text, GetText(713) + " SN:200003 Addr:3");
    EXPECT_EQ(boxes[0].caption, GetText(103));
    EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(listed(), (std::vector<Row>{{"200001", 1, 4, true}}));
    for (const auto& request : bus.requestLog())
        EXPECT_LE(request.slave, 3) << "the visits ended at 3";
}

TEST_F(ContainerScan, AnUnreliableSerialNumberIsSkippedAfterTheReadback) {
    serveBus({{1, "4.4.12", 200001}, {2, "4.4.12", 200002}});
    // Answers true only at address 1. That instrument is left out, while 2, answered false, is
    // listed.
    window.serialReadback = [](int address, const std::string&, CDeviceNew*) { return address == 1; };
    container->setScanAddressesForTesting({1, 2});
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    EXPECT_EQ(listed(), (std::vector<Row>{{"200002", 2, 4, true}}));
}

TEST_F(ContainerScan, APortThatCannotBeOpenedEndsTheScanWithAnEmptyList) {
    // An entry listed before the scan, so the test can see where it ends up.
    container->appendDevice("100001", 0, 4, std::make_unique<ScriptedDevice>("100001", 0, 4));
    CInterfaceSettings settings((folder.folder() / "no-such-port").string());
    settings.protocol = 1;
    // On a port that does not exist, the scan returns false, empties the list, sets the search
    // controls idle once and moves the previous entry into the scan results.
    EXPECT_FALSE(container->scanBus(settings, 1, false));
    EXPECT_FALSE(container->isScanning());
    EXPECT_EQ(container->getDeviceCount(), 0);
    EXPECT_EQ(window.searchControlsIdle, (std::vector<bool>{true}));
    ASSERT_EQ(container->getScanResults().size(), 1u);
    EXPECT_EQ(container->getScanResults()[0].name, "100001");
}

// Started from a folder without the device database, a search used to find nothing and say
// nothing: it now says once where it looked, and finds the instruments once the database is there.
TEST_F(ContainerScan, ASearchWithoutTheDeviceDatabaseSaysOnceWhereItLooked) {
    serveDemoBus();
    container->setScanAddressesForTesting({3, 4, 5, 6});
    // Moves the device database aside for the first scan and back for the second.
    const std::filesystem::path database = program.workFolder() / "Resources" / "DeviceDB.sqlite";
    const std::filesystem::path aside = program.workFolder() / "DeviceDB.aside";
    std::filesystem::rename(database, aside);
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    EXPECT_EQ(container->getDeviceCount(), 0);
    // The box names the path under the current directory, not under the work folder.
    const std::string looked = (std::filesystem::current_path() / "Resources" / "DeviceDB.sqlite").string();
    std::vector<std::string> texts;
    for (const auto& box : screen.boxes())
        texts.push_back(box.text);
    // Exactly one box: text 484, the path, then text 485.
    ASSERT_EQ(texts, std::vector<std::string>{GetText(484) + " " + looked + " " + GetText(485)});
    EXPECT_EQ(screen.boxes()[0].caption, GetText(103));

    std::filesystem::rename(aside, database);
    screen.clear();
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    // With the database back, the four demo instruments are listed and no box starts with text
    // 484.
    EXPECT_EQ(container->getDeviceCount(), 4);
    for (const auto& box : screen.boxes())
        EXPECT_NE(box.text.rfind(GetText(484), 0), 0u) << box.text;
}

// A device of another maker refuses our serial-number read; one of ours may stay locked after the
// unlock. Neither empties the list: nothing of ours answers there, and the search goes on.
TEST_F(ContainerScan, AnAddressAnsweringEveryReadWithAnExceptionIsPassedOver) {
    serveDemoBus();
    // Address 2 holds a slave with no instrument data. Each round makes it answer reads with one
    // exception code.
    bus.addSlave(2); // no instrument of ours: a bare slave
    container->setScanAddressesForTesting({1, 2, 3, 4, 5, 6, 7});
    const std::vector<Row> demo{
        {"300109", 3, 3, true}, {"400412", 4, 4, true}, {"500415", 5, 5, true}, {"600010", 6, 6, true}};
    for (std::uint8_t code : {2, 4, 128}) {
        SCOPED_TRACE("exception " + std::to_string(code));
        bus.clearFaults(2);
        bus.injectFault(2, sim::Fault::exception(code, 0));
        // Each round starts with an empty list and an empty request log.
        container->deleteAllDevices(false);
        bus.clearRequestLog();
        bool scanned = false;
        ASSERT_NO_THROW(scanned = container->scanBus(busSettings(), 1, false));
        EXPECT_TRUE(scanned);
        EXPECT_EQ(listed(), demo);
        const std::vector<int> asked = slavesAsked(kSerialRegister);
        EXPECT_NE(std::find(asked.begin(), asked.end(), 7), asked.end()) << "the visits went on to the end";
        EXPECT_FALSE(container->isScanning());
        if (code == 128) {
            // For code 128, a write request (function 6 or 16) to address 2 has to appear in the
            // log.
            bool unlockTried = false;
            for (const auto& request : bus.requestLog())
                unlockTried |= request.slave == 2 && (request.function == 6 || request.function == 16);
            EXPECT_TRUE(unlockTried) << "a locked instrument is unlocked before it is passed over";
        }
    }
    EXPECT_TRUE(typeBoxes().empty());
}

TEST_F(ContainerScan, AFailureOtherThanARefusalEndsTheScanWithTheSearchFailure) {
    serveBus({{1, "4.4.12", 200001}, {2, "4.4.12", 200002}});
    // A CExceptions from the hook is a failure, not a refusal.
    window.serialReadback = [](int, const std::string&, CDeviceNew*) -> bool {
        throw CExceptions("readback failed", "TfrmMain", "TfrmMain", 1, 0);
    };
    container->setScanAddressesForTesting({1, 2});
    try {
        container->scanBus(busSettings(), 1, false);
        ADD_FAILURE() << "the scan did not fail";
    } catch (const CExceptions& e) {
        ASSERT_EQ(e.size(), 1u) << "what failed is not kept";
        EXPECT_EQ(e.front().getMessage(), GetText(364));
        EXPECT_EQ(e.front().getClassName(), "CDeviceContainer");
        EXPECT_EQ(e.front().getFile(), "CDeviceContainer");
        EXPECT_EQ(e.front().getCode(), 0);
    }
    // The scan state ends and nothing is listed.
    EXPECT_FALSE(container->isScanning());
    EXPECT_EQ(container->getDeviceCount(), 0);
    EXPECT_EQ(CInterface::sharedUseCount(bus.path()), 0) << "the probe is gone";
}

TEST_F(ContainerScan, SilentAndGarbledAddressesAreNobodyThere) {
    serveBus({{1, "4.4.12", 200001}, {2, "4.4.12", 200002}, {3, "4.4.12", 200003}});
    // A bad CRC at 1 and a short reply at 2 both count as nobody there and raise no type box, so
    // only 3 is listed.
    bus.injectFault(1, sim::Fault::badCrc());
    bus.injectFault(2, sim::Fault::shortReply(4));
    container->setScanAddressesForTesting({1, 2, 3});
    ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
    EXPECT_EQ(listed(), (std::vector<Row>{{"200003", 3, 4, true}}));
    EXPECT_TRUE(typeBoxes().empty());
}

TEST_F(ContainerScan, FindsTheSecondSeriesInstrumentAndEndsTheSearch) {
    const std::string port = serveTrelvan(123456);
    ASSERT_TRUE(container->scanBus(trelvanSettings(port), 2, true));
    EXPECT_EQ(listed(), (std::vector<Row>{{"123456", -1, 2, true}}));
    ASSERT_EQ(container->getScanResults().size(), 1u);
    // The scan result also carries address -1, and column 1 of the grid shows "AP".
    EXPECT_EQ(container->getScanResults()[0].address, -1);
    EXPECT_EQ(window.gridCell(1, 1), "AP");
    EXPECT_EQ(window.gridCell(2, 1), "123456");
    // One click on the search-end control after the find.
    EXPECT_EQ(window.searchEndClicks, 1);

    // Scanned again, the listed instrument is found among the previous ones and stays listed.
    ASSERT_TRUE(container->scanBus(trelvanSettings(port), 0, true)) << "protocol 0 scans the second series";
    EXPECT_EQ(listed(), (std::vector<Row>{{"123456", -1, 2, true}}));
    EXPECT_EQ(window.searchEndClicks, 3) << "nothing new, then the end of the scan";
    // The port still has a single shared use after the second scan.
    EXPECT_EQ(CInterface::sharedUseCount(port), 1);
}

TEST_F(ContainerScan, ASecondSeriesPortIsMatchedByItsWholeName) {
    namespace fs = std::filesystem;
    // ttySIM1 is a prefix of ttySIM10, and each link points at its own simulated port.
    const fs::path ports = folder.folder() / "ports";
    fs::create_directories(ports);
    fs::create_symlink(serveTrelvan(111111), ports / "ttySIM10");
    fs::create_symlink(serveTrelvan(123456), ports / "ttySIM1");
    ASSERT_TRUE(container->scanBus(trelvanSettings((ports / "ttySIM10").string()), 2, true));
    ASSERT_TRUE(container->scanBus(trelvanSettings((ports / "ttySIM1").string()), 2, true));
    // Both instruments are listed, so the second scan's port was not confused with the first one
    // by a prefix match.
    EXPECT_EQ(listed(), (std::vector<Row>{{"111111", -1, 2, true}, {"123456", -1, 2, true}}));
}

} // namespace

} // namespace devices_CDeviceContainerScan_itest
