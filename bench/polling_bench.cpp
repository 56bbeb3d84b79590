// Polling throughput against the simulator: our polling step back to back (no timer) on one pty with 1
// and 4 generation-6 instruments at 19200 and 115200 baud, then a libmodbus RTU master replaying the
// same requests from the simulator's request log for the same time. The simulator paces its replies
// at the line speed and the drivers keep their fixed waits, so the ratio shows what those waits and
// our framing cost against a bare master on the same line.
//
// The floor is what the fixed waits allow: the master's time per poll plus the waits the drivers must
// keep for the same requests (TDravoWaits, before and after every read). Our time per poll over the
// floor is what our own framing, locking and bookkeeping cost; it should stay at or below 1.1. The
// wait before a reply overlaps the reply's transfer, so on a slow line we can come in under the floor.
//
// Usage: bench_polling [seconds per run, default 3]. Runs from any working folder: it works beside
// its executable, where the build put Resources/.

#include "comm/CInterfaceSettings.h"
#include "drivers/CDeviceDravo6.h"
#include "drivers/TDravoDriver.h"
#include "foundation/CExceptions.h"
#include "foundation/IMainWindowServices.h"
#include "foundation/IScreenServices.h"
#include "platform/Folders.h"
#include "shell/CCommStateMachine.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "shell/ICommDeviceList.h"
#include "shell/IPollView.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "tests/support/QuietViews.h"

#include <modbus.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The grid and nothing else of a main window.
class BenchWindow : public IMainWindowServices {
public:
    platform::IniFile& settingsStore() override { return settings_; }
    std::string comPortText() const override { return ""; }
    int findComPort(const std::string&) const override { return -1; }
    void selectComPort(int) override {}
    void setComPortText(const std::string&) override {}
    bool isCommTimerEnabled() const override { return false; }
    void setCommTimerEnabled(bool) override {}
    void setDeviceGridRowCount(int) override {}
    void setDeviceGridCell(int column, int row, const std::string& text) override {
        grid_[{column, row}] = text;
    }
    void repaintDeviceGrid() override {}
    void SetStatusText(int, const std::string&) override {}
    void EnableSearchControls(bool) override {}
    void btnSearchEndClick() override {}
    bool CheckSerialNumberReadback(int, const std::string&, CDeviceNew*) override { return false; }
    void LoadDeviceGrid() override {}
    void SaveSettings() override {}
    std::string GetExternalReferenceFile() const override { return ""; }
    void SetExternalReferenceFile(const std::string&) override {}
    void MergeFrameMenu(const std::string&, const FrameMenu&) override {}
    void RemoveFrameMenu(const std::string&) override {}
    int SetCommState(int) override { return 0; }
    int GetCommState() const override { return 3; }
    std::string deviceGridCell(int column, int row) const override {
        const auto it = grid_.find({column, row});
        return it == grid_.end() ? std::string() : it->second;
    }
    int deviceGridCurrentRow() const override { return 1; }
    void setDeviceGridCurrentRow(int) override {}
    void SetTabSheetVisible(int, bool) override {}
    bool isSerialMonitorChecked() const override { return false; }
    void setSerialMonitorChecked(bool) override {}
    TDocRefDeviceList* referenceDeviceList() override { return nullptr; }
    void ShowReferenceDeviceListWindow() override {}
    int GetGraphLegendSize() const override { return 8; }
    int GetMixerLegendSize() const override { return 8; }

private:
    platform::IniFile settings_;
    std::map<std::pair<int, int>, std::string> grid_;
};

class BenchDevices : public ICommDeviceList {
public:
    bool restoreDevices() override { return false; }
    bool scanBus(const CInterfaceSettings&, int, bool) override { return false; }
    void stopScan() override {}
    bool isScanning() const override { return false; }
    std::vector<TDeviceListEntry> getScanResults() const override { return {}; }
    std::vector<TDeviceListEntry> getDeviceList() const override { return list; }
    bool removeDevice(const std::string&, bool) override { return false; }
    void setSelectedDevice(const std::string&) override {}
    std::shared_ptr<CDeviceNew> getSelectedDevice() const override { return list.front().device; }
    std::vector<TDeviceListEntry> list;
};

// Keeps the text of the last box polling showed: a switched-off or removed instrument says why there.
class BenchScreen : public IScreenServices {
public:
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons, MsgIcon,
                         MsgResult offThreadAnswer) override {
        lastBox = caption + ": " + text;
        ++boxes;
        return offThreadAnswer;
    }
    void setStatusText(const std::string&) override {}
    void setHourglass(bool) override {}
    void processEvents() override {}
    bool isUiThread() const override { return false; }
    MonitorGeometry screenClientArea() const override { return {0, 0, 1280, 1024}; }
    int createMonitorWindow(const std::string&, const MonitorGeometry&, std::size_t) override { return 0; }
    void setMonitorTitle(int, const std::string&) override {}
    void setMonitorVisible(int, bool) override {}
    void addMonitorLines(int, std::vector<std::string>) override {}
    void destroyMonitorWindow(int) override {}
    std::optional<std::string> saveFileDialog(const FileDialogOptions&) override { return std::nullopt; }
    std::optional<std::string> openFileDialog(const FileDialogOptions&) override { return std::nullopt; }
    void showExceptionsWindow(const CExceptions& chain) override {
        lastBox = chain.empty() ? "exceptions window" : chain.back().getMessage();
        ++boxes;
    }
    void showExceptionsWindow(const std::string& message) override {
        lastBox = message;
        ++boxes;
    }
    int openDocument(const std::string&) override { return ENOSYS; }
    void showBalloonHint(const std::string&, BalloonIcon, const std::string&, const std::string&, int,
                         std::function<void()> closed) override {
        if (closed)
            closed();
    }
    void showNotice(const std::string& text, const std::string& caption, std::function<void()> closed) override {
        lastBox = caption + ": " + text;
        ++boxes;
        if (closed)
            closed();
    }
    std::string clipboardText() const override { return {}; }
    void setClipboardText(const std::string&) override {}

    std::string lastBox;
    int boxes = 0;
};

struct Result {
    double oursPerSecond = 0;
    double libmodbusPerSecond = 0;
    double requestsPerPoll = 0;
    // The fixed waits of one poll's requests, in seconds.
    double waitsPerPoll = 0;
    // Why the run gave no figures; empty when it did.
    std::string failure;

    double floorPerSecond() const {
        return libmodbusPerSecond > 0 ? 1.0 / (1.0 / libmodbusPerSecond + waitsPerPoll) : 0.0;
    }
    // Our time per poll over the floor's.
    double floorRatio() const { return oursPerSecond > 0 ? floorPerSecond() / oursPerSecond : 0.0; }
};

// The waits the drivers keep around one request of this function code, in seconds. Polling only reads.
double fixedWaits(int function) {
    using drivers::TDravoWaits;
    return function == 3 || function == 4 ? 2.0 * TDravoWaits::kReadWaitMs / 1000.0 : 0.0;
}

std::string chainText(const CExceptions& chain) {
    std::string text;
    for (const CException& record : chain)
        text += (text.empty() ? "" : " / ") + record.getClassName() + ": " + record.getMessage();
    return text;
}

void run(int instruments, int baud, double seconds, Result& result) {
    sim::SimBus bus;
    sim::BusDescription description;
    for (int a = 1; a <= instruments; ++a) {
        sim::InstrumentConfig config;
        config.address = static_cast<std::uint8_t>(a);
        config.serial = static_cast<std::uint32_t>(100000 + a);
        description.instruments.push_back(config);
    }
    const auto simulated = description.build(bus, platform::resourcesFolder() / "DeviceDB.sqlite",
                                             std::make_shared<sim::RealTimeClock>());
    sim::BusSettings line;
    line.line.baudRate = static_cast<unsigned>(baud);
    if (!bus.start(line)) {
        result.failure = "simulator: " + bus.lastError();
        return;
    }

    std::size_t polls = 0;
    std::size_t missed = 0;
    std::vector<sim::ModbusRequest> requests;
    BenchScreen screen;
    InstallScreen(&screen);
    {
        BenchWindow window;
        // The drivers and the program state read their settings through the window.
        InstallMainWindow(&window);
        BenchDevices devices;
        CInstrumentOwners owners;
        CCommStateMachine machine(window, devices, owners);
        NullPollView view;
        CInterfaceSettings settings(bus.path());
        settings.baudRate = baud;
        for (int a = 1; a <= instruments; ++a) {
            auto device = std::make_shared<CDeviceDravo6>(a, settings, false);
            device->setDeviceIsOn(true);
            const std::string name = std::to_string(100000 + a);
            devices.list.push_back({name, a, 6, true, device});
            window.setDeviceGridCell(2, a, name);
        }
        CPollScheduler poll(machine, window, devices, view);
        machine.PolledRow = 0;
        machine.SelectedRow = 1;
        bus.clearRequestLog();
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        const auto start = Clock::now();
        while (Clock::now() < end) {
            if (poll.doStatePolling())
                ++polls;
            else
                ++missed;
            // A box means an instrument was switched off or removed: the figures would be of a
            // line that is not polled.
            if (screen.boxes > 0)
                break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        requests = bus.requestLog();
        devices.list.clear();
        InstallMainWindow(nullptr);
        result.oursPerSecond = static_cast<double>(polls) / elapsed;
        result.requestsPerPoll =
            polls ? static_cast<double>(requests.size()) / static_cast<double>(polls) : 0;
        double waits = 0;
        for (const sim::ModbusRequest& r : requests)
            waits += fixedWaits(r.function);
        result.waitsPerPoll = polls ? waits / static_cast<double>(polls) : 0;
    } // the drivers let go of the line before the master opens it
    InstallScreen(nullptr);

    if (screen.boxes > 0) {
        result.failure = "polling showed a box: " + screen.lastBox;
        return;
    }
    if (polls == 0 || requests.empty()) {
        result.failure = "no poll succeeded (" + std::to_string(missed) + " missed, " +
                         std::to_string(requests.size()) + " requests reached the simulator)";
        return;
    }
    modbus_t* master = modbus_new_rtu(bus.path().c_str(), baud, 'N', 8, 2);
    if (!master || modbus_connect(master) != 0) {
        result.failure = std::string("libmodbus: ") + modbus_strerror(errno);
        if (master)
            modbus_free(master);
        return;
    }
    modbus_set_response_timeout(master, 1, 0);
    std::uint16_t registers[128];
    std::size_t replayed = 0;
    std::string masterError;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    while (Clock::now() < end && masterError.empty()) {
        const sim::ModbusRequest& r = requests[replayed % requests.size()];
        modbus_set_slave(master, r.slave);
        const int count = std::min<int>(r.count, 125);
        const int read = r.function == 4 ? modbus_read_input_registers(master, r.start, count, registers)
                                         : modbus_read_registers(master, r.start, count, registers);
        if (read != count)
            masterError = std::string("libmodbus read of slave ") + std::to_string(r.slave) + ": " +
                          modbus_strerror(errno);
        ++replayed;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    modbus_close(master);
    modbus_free(master);
    bus.stop();
    if (!masterError.empty()) {
        result.failure = masterError;
        return;
    }
    result.libmodbusPerSecond = static_cast<double>(replayed) / result.requestsPerPoll / elapsed;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    // The drivers find the device database below the working folder, as the program does beside itself.
    std::filesystem::current_path(platform::executableFolder());
    int failures = 0;
    for (int baud : {19200, 115200}) {
        for (int instruments : {1, 4}) {
            Result r;
            try {
                run(instruments, baud, seconds, r);
            } catch (const CExceptions& chain) {
                r.failure = chainText(chain);
            } catch (const std::exception& e) {
                r.failure = e.what();
            } catch (int code) {
                r.failure = "line code " + std::to_string(code);
            }
            if (!r.failure.empty()) {
                std::printf("%d instrument(s) at %6d baud: failed: %s\n", instruments, baud,
                            r.failure.c_str());
                ++failures;
                continue;
            }
            std::printf(
                "%d instrument(s) at %6d baud: ours %.1f polls/s, libmodbus %.1f polls/s, ratio %.3f, "
                "floor %.1f polls/s (libmodbus + %.0f ms of fixed waits per poll), ours/floor time %.3f, "
                "%.2f requests/poll\n",
                instruments, baud, r.oursPerSecond, r.libmodbusPerSecond,
                r.libmodbusPerSecond > 0 ? r.oursPerSecond / r.libmodbusPerSecond : 0.0, r.floorPerSecond(),
                1000.0 * r.waitsPerPoll, r.floorRatio(), r.requestsPerPoll);
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
