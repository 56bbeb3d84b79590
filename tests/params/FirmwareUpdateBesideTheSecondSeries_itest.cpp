// The firmware update of a first-series instrument while a second-series instrument is listed on a
// line of its own, as a user sets it up: both buses searched, the second-series one last (so the
// port box names it), the first-series instrument selected. Against the simulator's two lines and
// its bootloader: the update goes through without a box in the loader's short window, a second
// Update after a failed one goes to the updated instrument's bus and never to the second-series line,
// and the search after the dialog finds both buses again.

#include "params/CFirmwareUpdateLogic.h"

#include "FirmwareUpdateFakes.h"
#include "devices/ContainerSimFixture.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CMainMenuCommands.h"
#include "sim/SimBootloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace params_FirmwareUpdateBesideTheSecondSeries_itest {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kClosePause = 2000;
constexpr std::size_t kImageSize = 6000;

class FirmwareUpdateBesideTheSecondSeries : public ContainerSim {
protected:
    void SetUp() override {
        ContainerSim::SetUp();
        serveDemoBus();
        trelvanPath = serveTrelvan(200505);
        for (const auto& instrument : instruments)
            if (instrument->address() == 6)
                loader = instrument->bootloader();
        ASSERT_NE(loader, nullptr);
        loaderSettings.imageSize = kImageSize;
        loader->configure(loaderSettings);
        container->setScanAddressesForTesting({3, 4, 5, 6});

        // The sequence's pauses are real: the loader's window is. Only the close's pause is counted.
        waits.hook = [](unsigned ms) {
            if (ms != kClosePause)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        view.onLine = [this](const std::string& line) {
            if (line == "1. -> " + GetText(895))
                inLoaderSequence = true;
            if (line.rfind("8. -> ", 0) == 0 || line.rfind(GetText(103), 0) == 0)
                inLoaderSequence = false;
        };
        // A box in the loader's window stays open as long as a user takes to read it: longer than the
        // window, which then has passed when the program goes on.
        screen.onMessageBox = [this](const FakeScreenServices::Box& box) {
            if (!inLoaderSequence)
                return;
            boxesInLoaderSequence.push_back(box.text);
            std::this_thread::sleep_for(loaderSettings.window + std::chrono::milliseconds(500));
        };

        const fs::path images = folder.folder() / "SWUpdate";
        fs::create_directories(images);
        imagePath = images / "image_6.1.01.rfw";
        std::ofstream(imagePath, std::ios::binary) << std::string(kImageSize, '\x5A');
    }

    void TearDown() override {
        screen.onMessageBox = nullptr;
        logic.reset();
        ContainerSim::TearDown();
    }

    // Both buses searched and saved, the second-series one last; 600010 selected.
    void listBothSeries() {
        ASSERT_TRUE(container->scanBus(busSettings(), 1, false));
        ASSERT_TRUE(container->scanBus(trelvanSettings(trelvanPath), 2, true));
        ASSERT_EQ(container->getDeviceCount(), 5);
        container->saveAllDevices();
        window.comPort = trelvanPath;
        container->setSelectedDevice("600010");
    }

    void openDialog() {
        CFirmwareUpdateLogic::Options options;
        options.wait = waits.wait();
        options.owners = &owners;
        logic = std::make_unique<CFirmwareUpdateLogic>(view, options);
        logic->FormShow(imagePath.parent_path());
    }

    std::vector<std::string> trelvanLines() const {
        std::vector<std::string> texts;
        for (const sim::TrelvanLineEntry& entry : lines.front()->lineLog())
            texts.push_back(entry.line);
        return texts;
    }
    int boxesWithText(int text) const {
        int count = 0;
        for (const FakeScreenServices::Box& box : screen.boxes())
            count += box.text == GetText(text) ? 1 : 0;
        return count;
    }
    std::set<std::string> listedNames() const {
        std::set<std::string> names;
        for (const TDeviceListEntry& entry : container->getDeviceList())
            names.insert(entry.name);
        return names;
    }

    std::string trelvanPath;
    std::shared_ptr<sim::SimBootloader> loader;
    sim::BootloaderSettings loaderSettings;
    CInstrumentOwners owners;
    RecordingFirmwareView view;
    CountingWaits waits;
    bool inLoaderSequence = false;
    std::vector<std::string> boxesInLoaderSequence;
    fs::path imagePath;
    std::unique_ptr<CFirmwareUpdateLogic> logic;
};

} // namespace

TEST_F(FirmwareUpdateBesideTheSecondSeries, TheUpdateGoesThroughAndTheSwitchOffBoxComesOnceAfterIt) {
    listBothSeries();
    lines.front()->clearLineLog();
    openDialog();
    logic->btnExUpdateClick();

    EXPECT_EQ(logic->UpdateState(), CFirmwareUpdateLogic::kSucceeded) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(loader->image(), std::vector<std::uint8_t>(kImageSize, 0x5A));
    EXPECT_TRUE(boxesInLoaderSequence.empty()) << ::testing::PrintToString(boxesInLoaderSequence);
    const std::vector<std::string> sent = trelvanLines();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "SETMODE=2"), 1)
        << "the second-series instrument is still switched off: " << ::testing::PrintToString(sent);
    EXPECT_EQ(lines.front()->instrument().mode(), sim::TrelvanInstrument::kStopMode);
    EXPECT_EQ(boxesWithText(90), 1) << "its box once, after the loader is done";
}

TEST_F(FirmwareUpdateBesideTheSecondSeries, ASecondUpdateAfterAFailedOneGoesToTheUpdatedInstrumentsBus) {
    listBothSeries();
    // The new firmware does not confirm its start: the update fails with the loader still listening.
    loaderSettings.noRunReply = true;
    loader->configure(loaderSettings);
    openDialog();
    logic->btnExUpdateClick();
    ASSERT_EQ(logic->UpdateState(), CFirmwareUpdateLogic::kFailed) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(logic->SerialNumber(), "0") << "the instrument has left the list";
    ASSERT_EQ(window.comPort, trelvanPath) << "the port box still names the second-series line";

    loaderSettings.noRunReply = false;
    loader->configure(loaderSettings);
    loader->clearLog();
    lines.front()->clearLineLog();
    logic->btnExUpdateClick();

    EXPECT_EQ(logic->UpdateState(), CFirmwareUpdateLogic::kSucceeded) << ::testing::PrintToString(view.lines);
    EXPECT_EQ(lines.front()->receivedBytes(), "") << "nothing goes to the second-series line";
    const std::vector<std::string> received = loader->received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), "QAX");
    EXPECT_EQ(received.back(), "RUN\n");
}

TEST_F(FirmwareUpdateBesideTheSecondSeries, WithoutAnInstrumentASecondSeriesPortInThePortBoxIsRefused) {
    listBothSeries();
    container->setSelectedDevice("");
    lines.front()->clearLineLog();
    openDialog();
    ASSERT_FALSE(logic->DevicePresent());
    screen.clear();
    logic->btnExUpdateClick();

    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_NE(screen.boxes()[0].text.find(GetText(1980)), std::string::npos);
    EXPECT_NE(screen.boxes()[0].text.find(trelvanPath), std::string::npos) << "the box names the port";
    EXPECT_EQ(lines.front()->receivedBytes(), "") << "nothing goes to the second-series line";
    EXPECT_TRUE(view.lines.empty()) << "no update was started";
    EXPECT_EQ(logic->UpdateState(), CFirmwareUpdateLogic::kNoUpdate);
    EXPECT_EQ(container->getDeviceCount(), 5) << "the list is left alone";
}

TEST_F(FirmwareUpdateBesideTheSecondSeries, TheSearchAfterTheDialogFindsEveryBusThatHadAListedInstrument) {
    listBothSeries();
    CContainerCommDevices devices;
    CCommStateMachine machine(window, devices, owners);
    // The main menu's entry with the dialog's logic in place of its window.
    TMainMenuHost host;
    host.setCommTimerEnabled = [](bool) {};
    host.showFirmwareDialog = [this]() -> TFirmwareDialogResult {
        openDialog();
        logic->btnExUpdateClick();
        logic->FormCloseQuery();
        return {logic->ModalResult(), logic->PortsToSearch()};
    };
    host.sleepMs = [](unsigned) {};
    host.activatePage = [](int) {};
    host.processEvents = [] {};
    host.searchStart = [&] { machine.btnSearchStartClick(); };
    host.searchPorts = [&](const std::vector<CInterfaceSettings>& ports) { machine.SearchPorts(ports); };
    host.restoreCommTimer = [] {};
    CMainMenuCommands commands(host);

    ASSERT_EQ(commands.MenuItemFirmwareUpdateClick(), CFirmwareUpdateLogic::kSucceeded)
        << ::testing::PrintToString(view.lines);
    for (int i = 0; i < 3; ++i)
        machine.TimerCommunicationTimer();

    EXPECT_EQ(listedNames(), (std::set<std::string>{"200505", "300109", "400412", "500415", "600010"}));
    EXPECT_EQ(container->getDeviceList().front().name, "300109") << "the updated instrument's bus first";
    EXPECT_EQ(window.comPort, bus.path()) << "the port box names the updated instrument's bus";
    EXPECT_EQ(machine.GetCommState(), THREAD_STATE_POLLING);
    EXPECT_EQ(boxesWithText(1981), 0);
}

} // namespace params_FirmwareUpdateBesideTheSecondSeries_itest
