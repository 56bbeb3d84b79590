#pragma once
// One first-series instrument on a line of its own, for the tests of a line lost part-way through an
// operation: the simulator on a pty at 115200 Bd behind a link that can be pulled out
// (SimLineOutage), the instrument's driver listed and selected in the device container. A test loses
// the line at a request of its choosing, counted from watch():
// - pulled out: the bus swallows that request and the pty goes while the program waits for its
//   reply, so the request never reaches the instrument;
// - fallen silent: the instrument carries that request out and answers nothing from there on.
// The helpers in `linecut` read off the fake screen what the user saw of it.

#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/QuietViews.h"

#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CPollScheduler.h"
#include "sim/ModbusRequest.h"
#include "sim/SimBus.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class BuiltProgramFolder;
class CDeviceNew;
class SimLineOutage;
namespace sim {
class SimInstrument;
}

enum class LineLoss { PulledOut, Silent };

class InstrumentLineCut {
public:
    // The instrument: its firmware version picks the generation's driver.
    struct Instrument {
        const char* version = "5.4.15";
        bool pressureController = false;
        bool display = false;
        bool profibus = false;
        bool bootloader = false;
    };

    static constexpr std::uint8_t kSlave = 5;
    static constexpr const char* kSerial = "500415";
    static constexpr unsigned kBaud = 115200;

    InstrumentLineCut(const BuiltProgramFolder& program, const Instrument& instrument);
    // Ends the watch, empties the device container and stops the line.
    ~InstrumentLineCut();
    InstrumentLineCut(const InstrumentLineCut&) = delete;
    InstrumentLineCut& operator=(const InstrumentLineCut&) = delete;

    // Counts the requests from here (the log emptied); the line is lost at the one numbered `cut`
    // (from 0), none: only counted.
    void watch(std::optional<std::size_t> cut, LineLoss loss);
    // Ends the watch once the pulled-out line is gone; true when the line was lost at the cut.
    bool endWatch();

    // The line back as it was: plugged in again, the instrument answering.
    bool restore();
    // The line pulled out, or the instrument silent from its next request on, at once.
    void lose(LineLoss loss);

    std::vector<sim::ModbusRequest> requests() const { return bus_.requestLog(); }
    void clearRequests() { bus_.clearRequestLog(); }
    std::string linkPath() const;
    sim::SimBus& bus() { return bus_; }
    const std::shared_ptr<sim::SimInstrument>& simulated() const { return instruments_.front(); }

    // The instrument's driver as the device container lists it (none once taken off the list). The
    // line holds none itself: an operation that must open the port alone (the firmware update) can.
    std::shared_ptr<CDeviceNew> device() const;

private:
    sim::SimBus bus_;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments_;
    std::unique_ptr<SimLineOutage> outage_;
    // The pulled-out cut: the requests let through before the one the bus swallows (-1: none), how
    // many went by, and whether it swallowed.
    std::atomic<long> framesBeforeCut_{-1};
    std::atomic<long> framesSeen_{0};
    std::atomic<bool> swallowed_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false};
    std::thread puller_;
    // The silent cut's request, while watched.
    std::optional<std::size_t> silentCut_;
};

// Notes with each box the communication state it came up in: a box shown while polling runs gets
// polling's boxes on top of it (their timer fires in the box's event loop).
class StateNotingScreen : public FakeScreenServices {
public:
    MsgResult messageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon, MsgResult offThreadAnswer = MsgResult::Ok) override {
        statesAtBoxes.push_back(window && !window->commStates.empty() ? window->commStates.back() : -1);
        return FakeScreenServices::messageBox(text, caption, buttons, icon, offThreadAnswer);
    }
    const FakeMainWindowServices* window = nullptr;
    std::vector<int> statesAtBoxes;
};

namespace linecut {

// Polling's box for an instrument that stopped answering: switched off.
bool SwitchOffBox(const FakeScreenServices::Box& box);
// The one box of the line on `path` gone, whoever met it first: the port's own (caption 679, naming the
// port), or the one that switches off every instrument listed on it and names the port and them.
bool LineGoneBox(const FakeScreenServices::Box& box, const std::string& path);
// The notice that a register file was made from the database: the program's own files, once.
bool FilesNotice(const FakeScreenServices::Box& box);
// The boxes with that caption (a text number).
int CountCaption(const FakeScreenServices& screen, int caption);
// The first eight boxes and every exceptions window, for a failure's description.
std::string BoxTexts(const FakeScreenServices& screen);
// Polling as the main window runs it over the device grid: the list, the state machine and the
// scheduler, the grid filled from the list and its first row polled next (poll.doStatePolling is one
// tick of the communication timer).
struct GridPolling {
    explicit GridPolling(FakeMainWindowServices& window);
    CContainerCommDevices devices;
    CCommStateMachine machine;
    NullPollView view;
    CPollScheduler poll;
};

// One pass of the communication timer's polling over the grid's first row, as it meets the lost line
// after the operation: a lost line switches the instrument off there, a silent one is a missed poll.
void PollAsTheGridDoes(FakeMainWindowServices& window);

} // namespace linecut
