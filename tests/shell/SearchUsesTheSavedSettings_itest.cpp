// The connection settings the user saved reach the line at the next search, also while the drivers of
// the last search still hold it open: the line's own settings are read from the pty while the search
// talks on it, for a baud rate changed in the dialog and for the other series chosen there. A search in
// the wrong series first does not keep the right one from finding its instrument.

#include "devices/ContainerSimFixture.h"
#include "shell/CCommStateMachine.h"
#include "shell/CConnectionSettingsLogic.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "support/ScriptedPtyPeer.h"

#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace shell_SearchUsesTheSavedSettings_itest {

namespace {

namespace fs = std::filesystem;

struct LineState {
    unsigned baud = 0;
    bool twoStopBits = false;
    unsigned dataBits = 0;
};

// The settings of the line the program holds open at `path`, read from its own descriptor.
std::optional<LineState> lineStateOf(const std::string& path) {
    const fs::path wanted = fs::canonical(path);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error || target != wanted)
            continue;
        termios line{};
        if (tcgetattr(std::stoi(entry.path().filename().string()), &line) != 0)
            continue;
        LineState state;
        state.baud = BaudOf(cfgetospeed(&line));
        state.twoStopBits = (line.c_cflag & CSTOPB) != 0;
        state.dataBits = (line.c_cflag & CSIZE) == CS7 ? 7 : 8;
        return state;
    }
    return std::nullopt;
}

// What the user does in the settings dialog before the second search.
struct DialogChange {
    const char* name;
    std::function<void(CConnectionSettingsLogic&, CConnectionSettingsLogic::Boxes&)> change;
};

class SearchUsesTheSavedSettings : public ContainerSim, public ::testing::WithParamInterface<DialogChange> {
protected:
    void tick(CCommStateMachine& machine, int times) {
        for (int i = 0; i < times; ++i)
            machine.TimerCommunicationTimer();
    }

    CContainerCommDevices devices;
};

TEST_P(SearchUsesTheSavedSettings, TheNextSearchTalksAtWhatTheDialogSaved) {
    serveDemoBus();
    container->setScanAddressesForTesting({3, 4, 5, 6});
    window.comPort = bus.path();
    CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
    machine.btnSearchStartClick();
    tick(machine, 3);
    ASSERT_EQ(container->getDeviceList().size(), 4u);
    const std::optional<LineState> before = lineStateOf(bus.path());
    ASSERT_TRUE(before);
    ASSERT_EQ(before->baud, 9600u);

    // Verbindung -> Einstellungen: the change, then Save.
    CConnectionSettingsLogic dialog;
    CConnectionSettingsLogic::Boxes shown;
    machine.btnConfigComClick([&] {
        dialog.Open(bus.path());
        shown = dialog.Shown();
        GetParam().change(dialog, shown);
        EXPECT_TRUE(dialog.btnSaveSettingsClick(shown, bus.path(), window.settingsStore()));
        return dialog.TakeSettings();
    });
    ASSERT_EQ(container->getDeviceList().size(), 4u) << "the instruments of the last search are still listed";

    // Read while the search talks: the scan lets events run before every address.
    std::optional<LineState> during;
    screen.onProcessEvents = [&] {
        if (!during)
            during = lineStateOf(bus.path());
    };
    machine.btnSearchStartClick();
    screen.onProcessEvents = nullptr;
    tick(machine, 3);
    ASSERT_TRUE(during) << "the search held no line at " << bus.path();
    EXPECT_EQ(during->baud, static_cast<unsigned>(std::stoi(shown.baud)));
    EXPECT_EQ(during->twoStopBits, shown.stopBits == "2");
    EXPECT_EQ(during->dataBits, static_cast<unsigned>(std::stoi(shown.byteSize)));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SearchUsesTheSavedSettings,
    ::testing::Values(
        DialogChange{"BaudRate19200", [](CConnectionSettingsLogic&,
                                         CConnectionSettingsLogic::Boxes& shown) { shown.baud = "19200"; }},
        DialogChange{"SecondSeries",
                     [](CConnectionSettingsLogic& dialog, CConnectionSettingsLogic::Boxes& shown) {
                         dialog.CheckTrelvan();
                         shown = dialog.Shown();
                     }}),
    [](const ::testing::TestParamInfo<DialogChange>& info) { return std::string(info.param.name); });


// A new user types the second series' port and searches: the first series' search sends its frames,
// and the instrument echoes their bytes, as lines of their own and as the start of the next line it
// hears. The second series chosen in the dialog, the one search that follows finds the instrument.
class SearchAfterTheOtherSeries : public ContainerSim {
protected:
    CContainerCommDevices devices;
};

TEST_F(SearchAfterTheOtherSeries, TheFirstSearchInTheRightSeriesFindsTheInstrument) {
    // Slower than the other tests' second-series lines: long enough an echo to outlast a purge.
    constexpr unsigned kBaud = 38400;
    const std::string port = serveTrelvan(200505, kBaud);
    container->setScanAddressesForTesting({1, 2, 3, 4, 5, 6, 7, 8});
    window.comPort = port;
    CCommStateMachine machine(window, devices, CInstrumentOwners::Instance());
    const std::string lastVisit = GetText(361) + "8" + GetText(362);
    screen.onProcessEvents = [&] {
        if (!window.statusTexts.empty() && window.statusTexts.back().second == lastVisit)
            machine.btnSearchEndClick();
    };
    machine.btnSearchStartClick();
    screen.onProcessEvents = nullptr;
    for (int i = 0; i < 3; ++i)
        machine.TimerCommunicationTimer();
    ASSERT_TRUE(container->getDeviceList().empty());
    ASSERT_FALSE(lines.back()->receivedBytes().empty()) << "the first series' frames reached the instrument";

    // Einstellungen -> the second series -> Speichern, then one search.
    CConnectionSettingsLogic dialog;
    machine.btnConfigComClick([&] {
        dialog.Open(port);
        dialog.CheckTrelvan();
        EXPECT_TRUE(dialog.btnSaveSettingsClick(dialog.Shown(), port, window.settingsStore()));
        return dialog.TakeSettings();
    });
    machine.btnSearchStartClick();
    for (int i = 0; i < 3; ++i)
        machine.TimerCommunicationTimer();
    ASSERT_EQ(container->getDeviceList().size(), 1u);
    EXPECT_EQ(container->getDeviceList().front().name, "200505");
    EXPECT_EQ(window.gridCell(2, 1), "200505");
}

} // namespace

} // namespace shell_SearchUsesTheSavedSettings_itest
