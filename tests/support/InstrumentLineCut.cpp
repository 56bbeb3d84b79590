/*
 * Builds one simulated instrument on a bus of its own behind a link that can be unplugged, adds a
 * line takeover that can swallow a chosen request, and lists and selects the matching driver in
 * the device container. watch() arms a cut. A silent cut is a deferred no-reply fault in the
 * simulator, which endWatch() judges from the request log. A pulled-out cut is a counter read by
 * the takeover on the bus's side, plus a thread that unplugs the link once the takeover has
 * swallowed a request. The linecut helpers match fake-screen boxes against texts from the language
 * manager.
 */
#include "support/InstrumentLineCut.h"

#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/CDeviceDravo6.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"
#include "support/BuiltProgramFolder.h"
#include "support/QuietViews.h"
#include "support/SimLineOutage.h"

#include <gtest/gtest.h>

#include <chrono>

InstrumentLineCut::InstrumentLineCut(const BuiltProgramFolder& program, const Instrument& instrument) {
    sim::InstrumentConfig config;
    config.address = kSlave;
    config.version = instrument.version;
    config.serial = 500415;
    config.controller = true;
    config.pressureController = instrument.pressureController;
    config.display = instrument.display;
    config.profibus = instrument.profibus;
    config.bootloader = instrument.bootloader;
    sim::BusDescription description;
    description.instruments = {config};
    description.plant.noise = 0.0;
    instruments_ = description.build(bus_, program.builtDatabase, std::make_shared<sim::SteppedClock>());
    sim::BusSettings settings;
    settings.line.baudRate = kBaud;
    // The outage plugs in by starting the bus at kBaud and unplugs by stopping it; the callbacks
    // capture this, which is why the destructor resets outage_ before it stops the bus.
    outage_ =
        std::make_unique<SimLineOutage>([this, settings] { return bus_.start(settings); },
                                        [this] { bus_.stop(); }, [this] { return std::string(bus_.path()); });
    EXPECT_TRUE(outage_->plugIn());
    // The pulled-out cut: the request after the ones let through gets no reply, nor any after it.
    bus_.addLineTakeover([this](const std::vector<std::uint8_t>&, sim::PtyServer&) {
        // A negative count means no pulled-out watch is armed, whether none was set or endWatch
        // has disarmed it; every request goes through.
        if (framesBeforeCut_ < 0)
            return false;
        // With cut 2, requests 0 and 1 pass (framesSeen_ goes 0, 1, 2) and request 2 fails the
        // test and is swallowed; from then on swallowed_ swallows every later request without
        // counting it.
        if (!swallowed_ && framesSeen_++ < framesBeforeCut_)
            return false;
        swallowed_ = true;
        return true;
    });
    CInterfaceSettings port(outage_->linkPath());
    port.protocol = 1;
    port.baudRate = kBaud;
    std::unique_ptr<CDeviceNew> driver;
    // The first character of the version picks the driver: '3', '4' or '5', and any other goes to
    // Dravo6, so the default "5.4.15" gets CDeviceDravo5.
    switch (config.version[0]) {
    case '3':
        driver = std::make_unique<CDeviceDravo3>(kSlave, port, false);
        break;
    case '4':
        driver = std::make_unique<CDeviceDravo4>(kSlave, port, false);
        break;
    case '5':
        driver = std::make_unique<CDeviceDravo5>(kSlave, port, false);
        break;
    default:
        driver = std::make_unique<CDeviceDravo6>(kSlave, port, false);
        break;
    }
    driver->setDeviceIsOn(true);
    // The type is read before the call because the driver is moved into appendDevice.
    const int type = driver->getType();
    EXPECT_TRUE(CDeviceContainer::getInstance()->appendDevice(kSerial, kSlave, type, std::move(driver)));
    CDeviceContainer::getInstance()->setSelectedDevice(kSerial);
}

std::shared_ptr<CDeviceNew> InstrumentLineCut::device() const {
    return CDeviceContainer::getInstance()->getDeviceByName(kSerial);
}

InstrumentLineCut::~InstrumentLineCut() {
    // Joins the puller thread first, since that thread calls into outage_, which is reset just
    // after.
    endWatch();
    CDeviceContainer::deleteInstance();
    CInstrumentOwners::Instance().Clear();
    outage_.reset();
    bus_.stop();
}

std::string InstrumentLineCut::linkPath() const {
    return outage_->linkPath();
}

void InstrumentLineCut::watch(std::optional<std::size_t> cut, LineLoss loss) {
    // Ends any earlier watch, so its thread is joined and its counter disarmed. The log is then
    // emptied so that cut numbers count from here.
    endWatch();
    bus_.clearRequestLog();
    lost_ = false;
    stop_ = false;
    silentCut_.reset();
    // With no cut, framesBeforeCut_ stays at -1 from endWatch, and requests are only logged.
    if (!cut)
        return;
    if (loss == LineLoss::Silent) {
        bus_.injectFault(kSlave, sim::Fault::noReply(0).after(static_cast<unsigned>(*cut)));
        silentCut_ = *cut;
        return;
    }
    // The counters are reset before framesBeforeCut_ turns non-negative, because the takeover
    // starts counting as soon as it does.
    swallowed_ = false;
    framesSeen_ = 0;
    framesBeforeCut_ = static_cast<long>(*cut);
    // Polls each millisecond and unplugs the link only after a request was swallowed, so the pty
    // goes while the program still waits for that reply.
    puller_ = std::thread([this] {
        while (!stop_ && !swallowed_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Stopped before any request was swallowed: nothing is unplugged and lost_ stays false.
        if (!swallowed_)
            return;
        outage_->unplug();
        lost_ = true;
    });
}

bool InstrumentLineCut::endWatch() {
    stop_ = true;
    if (puller_.joinable())
        puller_.join();
    framesBeforeCut_ = -1;
    if (silentCut_) {
        // Silent from the cut on: lost when the instrument was asked that far.
        lost_ = bus_.requestLog().size() > *silentCut_;
        silentCut_.reset();
    }
    // For a pulled-out cut, lost_ is set only by the puller thread, which is already joined here.
    return lost_;
}

bool InstrumentLineCut::restore() {
    bus_.clearFaults(kSlave);
    // Faults are cleared first so the instrument answers again; the link is plugged in only when
    // it is out, and true means it is in either way.
    return outage_->pluggedIn() || outage_->plugIn();
}

void InstrumentLineCut::lose(LineLoss loss) {
    // Acts at once, with no counting and no thread, so lost_ is left as it was.
    if (loss == LineLoss::PulledOut)
        outage_->unplug();
    else
        bus_.injectFault(kSlave, sim::Fault::noReply(0));
}

namespace linecut {

bool SwitchOffBox(const FakeScreenServices::Box& box) {
    // rfind at position 0 is a prefix test: the text starts with text 638.
    return box.text.rfind(GetText(638), 0) == 0;
}

bool LineGoneBox(const FakeScreenServices::Box& box, const std::string& path) {
    // The port's own box names the path followed by ": ".
    if (box.caption == GetText(679))
        return box.text.find(path + ": ") != std::string::npos;
    // Otherwise it must be a switch-off box naming the path through either text 2141 or text 2142.
    return SwitchOffBox(box) && (box.text.find(FormatIntegers(GetText(2141), {path})) != std::string::npos ||
                                 box.text.find(FormatIntegers(GetText(2142), {path})) != std::string::npos);
}

bool FilesNotice(const FakeScreenServices::Box& box) {
    return box.text.rfind(GetText(768), 0) == 0;
}

int CountCaption(const FakeScreenServices& screen, int caption) {
    int count = 0;
    for (const auto& box : screen.boxes())
        count += box.caption == GetText(caption) ? 1 : 0;
    return count;
}

std::string BoxTexts(const FakeScreenServices& screen) {
    std::string texts;
    int shown = 0;
    for (const auto& box : screen.boxes())
        if (++shown <= 8)
            texts += "[" + box.caption + "] " + box.text + "\n";
    if (shown > 8)
        texts += "... " + std::to_string(shown) + " boxes in all\n";
    for (const auto& window : screen.exceptionsWindows())
        texts += "[exceptions window] " +
                 (window.chain ? window.chain->back().getMessage() : window.message) + "\n";
    return texts;
}

// Members are built in declaration order (devices, machine, view, poll), so each one is built
// before it is passed on.
GridPolling::GridPolling(FakeMainWindowServices& window)
    : machine(window, devices, CInstrumentOwners::Instance()), poll(machine, window, devices, view) {
    machine.FillDeviceGrid();
    machine.PolledRow = 0;
}

void PollAsTheGridDoes(FakeMainWindowServices& window) {
    // A temporary set-up runs one tick and is then discarded.
    GridPolling(window).poll.doStatePolling();
}

} // namespace linecut
