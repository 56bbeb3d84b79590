// Restoring the device list from the settings file against simulated instruments: which sections
// come back, which are erased and which are kept, and what the main window sees meanwhile.

#include "ContainerSimFixture.h"

#include "platform/Folders.h"
#include "sim/Fault.h"

namespace devices_CDeviceContainerRestore_itest {

namespace {

using Row = std::tuple<std::string, int, int, bool>;

// Each test writes device sections into the window's settings before it calls restoreDevices.
class ContainerRestore : public ContainerSim {
protected:
    // Writes one "Device" + serial section with the keys restoreDevices reads back. The software
    // version is always "4.4.12".
    void storeDevice(const std::string& serial, const std::string& port, int type, int address, bool on) {
        platform::IniFile& store = window.settings;
        const std::string section = "Device" + serial;
        store.writeString(section, "interfaceName", port);
        store.writeString(section, "SoftwareVersion", "4.4.12");
        store.writeString(section, "DeviceType", std::to_string(type));
        store.writeString(section, "ModbusAddress", std::to_string(address));
        store.writeString(section, "DeviceIsOn", on ? "1" : "0");
    }
    // True while the section for `serial` is still in the settings.
    bool stored(const std::string& serial) const { return window.settings.sectionExists("Device" + serial); }
    // Only the file name, which the closing status text carries; the opening status text carries
    // the whole path.
    std::string settingsFileName() const { return platform::settingsFilePath().filename().string(); }
};

TEST_F(ContainerRestore, ListsWhatAnswersAsStoredErasesWhatWasReplacedAndKeepsTheRest) {
    serveBus({{1, "4.4.12", 200001}, {2, "4.4.12", 200003}});
    storeDevice("200004", bus.path(), 4, 3, true); // nothing at 3
    storeDevice("200001", bus.path(), 4, 1, true);
    storeDevice("200009", bus.path(), 4, 2, true); // another instrument took address 2
    // Type 7 is no known type: it is not listed, yet its section stays.
    storeDevice("300001", bus.path(), 7, 4, true);
    // A section that is not a device section, which the run must leave alone.
    window.settings.writeString("Programm", "Language", "DE");
    std::vector<bool> timerDuringRun;
    // Records the timer state at each event pump during the run.
    screen.onProcessEvents = [&] { timerDuringRun.push_back(window.timerEnabled); };

    EXPECT_TRUE(container->restoreDevices());

    // Only 200001 answers with its stored serial number at its stored address.
    EXPECT_EQ(listed(), (std::vector<Row>{{"200001", 1, 4, true}}));
    EXPECT_TRUE(stored("200004")) << "a silent instrument is kept for the next start";
    EXPECT_TRUE(stored("200001"));
    // Address 2 answered 200003, so the section for 200009 is erased.
    EXPECT_FALSE(stored("200009"));
    EXPECT_TRUE(stored("300001"));
    // Column 2, row 1 of the grid holds the serial number of the first listed instrument.
    EXPECT_EQ(window.gridCell(2, 1), "200001");

    EXPECT_FALSE(timerDuringRun.empty());
    for (bool enabled : timerDuringRun)
        EXPECT_FALSE(enabled);
    // The timer is switched off once before the run and on once after it, and it stays off at
    // every event pump in between.
    EXPECT_EQ(window.timerSwitches, (std::vector<bool>{false, true}));
    ASSERT_FALSE(window.statusTexts.empty());
    // The first status text, in panel 0, is text 714 with the whole settings path; the last one is
    // text 715 with the file name only.
    EXPECT_EQ(window.statusTexts.front().second, GetText(714) + platform::settingsFilePath().string());
    EXPECT_EQ(lastStatus(), GetText(715) + settingsFileName());
    EXPECT_EQ(window.statusTexts.front().first, 0);
}

TEST_F(ContainerRestore, BringsBackEveryGeneration) {
    serveDemoBus();
    storeDevice("600010", bus.path(), 6, 6, true);
    storeDevice("300109", bus.path(), 3, 3, true);
    storeDevice("500415", bus.path(), 5, 5, false);
    storeDevice("400412", bus.path(), 4, 4, true);
    EXPECT_TRUE(container->restoreDevices());
    // Instruments are listed in the order of their sections, not by address, and 500415 comes back
    // switched off as stored.
    EXPECT_EQ(listed(), (std::vector<Row>{{"600010", 6, 6, true},
                                          {"300109", 3, 3, true},
                                          {"500415", 5, 5, false},
                                          {"400412", 4, 4, true}}));
}

TEST_F(ContainerRestore, ASectionOnALineThatFailsIsKeptAndTheRunGoesOn) {
    serveBus({{1, "4.4.12", 200001}, {2, "4.4.12", 200002}});
    // A bad CRC at address 1 makes 200001 fail, and 200005 names a port that does not exist.
    bus.injectFault(1, sim::Fault::badCrc());
    storeDevice("200001", bus.path(), 4, 1, true);
    storeDevice("200005", (folder.folder() / "no-such-port").string(), 5, 1, true);
    storeDevice("200002", bus.path(), 4, 2, false);
    EXPECT_TRUE(container->restoreDevices());
    // Both failing sections stay, and 200002, which comes after them, is still listed and switched
    // off.
    EXPECT_EQ(listed(), (std::vector<Row>{{"200002", 2, 4, false}}));
    EXPECT_TRUE(stored("200001"));
    EXPECT_TRUE(stored("200005"));
}

// Read byte by byte, a silent instrument is a line fault as in block mode: nothing answers there,
// and the run goes on with the sections after it.
TEST_F(ContainerRestore, InByteModeASilentInstrumentIsKeptAndTheRunGoesOn) {
    serveBus({{1, "4.4.12", 200001}, {2, "5.4.15", 200002}, {3, "6.0.10", 200003}});
    // Address 1 gets no reply at all.
    bus.injectFault(1, sim::Fault::noReply(0));
    // A receiveBlock of 0 under the section named after the port path puts that line into byte
    // mode.
    window.settings.writeString(bus.path(), "receiveBlock", "0");
    storeDevice("200001", bus.path(), 4, 1, true);
    storeDevice("200002", bus.path(), 5, 2, true);
    storeDevice("200003", bus.path(), 6, 3, true);
    EXPECT_TRUE(container->restoreDevices());
    EXPECT_EQ(listed(), (std::vector<Row>{{"200002", 2, 5, true}, {"200003", 3, 6, true}}));
    EXPECT_TRUE(stored("200001"));
    const std::shared_ptr<CDeviceNew> second = container->getDeviceByName("200002");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->getInterfaceSettings(), nullptr);
    // The restored driver on that line also reads byte by byte.
    EXPECT_FALSE(second->getInterfaceSettings()->receiveBlock);
}

TEST_F(ContainerRestore, SkipsSectionsWithoutASerialNumber) {
    serveBus({{1, "4.4.12", 200001}});
    // An empty serial number and "0" both count as none. Their sections are kept, nothing is
    // asked, and the run ends with text 716, the same text as when there are no device sections.
    storeDevice("", bus.path(), 4, 1, true);
    storeDevice("0", bus.path(), 4, 1, true);
    EXPECT_TRUE(container->restoreDevices());
    EXPECT_EQ(container->getDeviceCount(), 0);
    EXPECT_TRUE(window.settings.sectionExists("Device"));
    EXPECT_TRUE(window.settings.sectionExists("Device0"));
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(lastStatus(), GetText(716) + settingsFileName());
}

TEST_F(ContainerRestore, AFileWithoutDeviceSectionsLeavesTheListEmpty) {
    window.settings.writeString("Programm", "Language", "DE");
    EXPECT_TRUE(container->restoreDevices());
    EXPECT_EQ(container->getDeviceCount(), 0);
    EXPECT_EQ(lastStatus(), GetText(716) + settingsFileName());
    EXPECT_FALSE(GetText(716).empty());
    // Even with nothing to restore, the timer is switched off and then back on.
    EXPECT_EQ(window.timerSwitches, (std::vector<bool>{false, true}));
}

TEST_F(ContainerRestore, EverySecondSeriesSectionIsAskedOnItsOwnPort) {
    // Three simulated second-series ports, each answering with its own serial number.
    const std::string first = serveTrelvan(111111);
    const std::string second = serveTrelvan(123456);
    const std::string third = serveTrelvan(222222);
    storeDevice("111111", first, 2, -1, true);
    storeDevice("123456", second, 2, -1, false);
    storeDevice("333333", third, 2, -1, true); // replaced by 222222
    // Only the first two ports are offered in the port box.
    window.comPorts = {first, second};
    EXPECT_TRUE(container->restoreDevices());

    // The third port answers 222222 instead of 333333, so that section is erased. The port box
    // list does not decide which sections are asked.
    EXPECT_EQ(listed(), (std::vector<Row>{{"111111", -1, 2, true}, {"123456", -1, 2, false}}));
    EXPECT_FALSE(stored("333333"));
    const CInterfaceSettings* line = container->getDeviceByName("123456")->getInterfaceSettings();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getPortName(), second);
    // The second-series line comes back at 19200 baud, with stop bits and parity both 0.
    EXPECT_EQ(line->baudRate, 19200);
    EXPECT_EQ(line->stopBits, 0);
    EXPECT_EQ(line->parity, 0);
    EXPECT_EQ(window.searchEndClicks, 2);
    // Column 1 shows "AP" instead of an address in the second-series row.
    EXPECT_EQ(window.gridCell(1, 2), "AP");
    EXPECT_EQ(window.selectedComPort, -1) << "the last port is not in the port box";
    EXPECT_EQ(CInterface::sharedUseCount(third), 0) << "the refused driver is gone";
}

// Two sections naming one second-series instrument: the second finds it listed and asks nothing, so
// no driver is built that would send the instrument out of measuring mode when it goes.
TEST_F(ContainerRestore, ASecondSectionOfAListedSecondSeriesInstrumentLeavesItMeasuring) {
    const std::string port = serveTrelvan(123456);
    storeDevice("123456", port, 2, -1, true);
    // A second section, written by hand without a software version, for the same port, type and
    // serial number.
    window.settings.writeString("CopyOfDevice123456", "interfaceName", port);
    window.settings.writeString("CopyOfDevice123456", "DeviceType", "2");
    window.settings.writeString("CopyOfDevice123456", "ModbusAddress", "-1");
    window.settings.writeString("CopyOfDevice123456", "DeviceIsOn", "1");
    window.comPorts = {port};
    EXPECT_TRUE(container->restoreDevices());

    EXPECT_EQ(listed(), (std::vector<Row>{{"123456", -1, 2, true}}));
    // Searches the whole line log of the one simulated port.
    for (const auto& entry : lines[0]->lineLog())
        EXPECT_NE(entry.line, "SETMODE=2");
    EXPECT_TRUE(stored("123456"));
    EXPECT_TRUE(window.settings.sectionExists("CopyOfDevice123456")) << "the second section is kept";
    EXPECT_EQ(CInterface::sharedUseCount(port), 1) << "one driver on the line";
}

} // namespace

} // namespace devices_CDeviceContainerRestore_itest
