// One lost line is one event for every recorder (the data logger, the mixer, the tuning recorder):
// three channels on one line (instruments of generations 5, 4 and 3, the second channel hidden from
// the views), the line pulled out while the first channel's request waits for its reply, so that the
// first read after the loss is a missed one and the other channels meet the line gone. Whatever
// order the channels meet the loss in, one notice names all three, in list order, and no channel of
// another line: alone on their line they end the run in that notice; beside a line that stays, the
// channel there records on. The mixer and the tuning recorder give the instruments set-points: the
// notice names each lost instrument with the one it keeps (gas may still flow), and once the run has
// given the instruments back the grid's set-point column shows it; the data logger gives none and
// names none, unless the user typed one in the main window during the run: the run hands it over, and
// the notice and the grid name it as they name one a recorder gave. Instruments listed on the lost line
// outside the run go off with it: the same notice names them after the port, and as it opens every
// row of the line shows "off".

#include "comm/CInterfaceSettings.h"
#include "comm/enumOrderID.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo4.h"
#include "drivers/CDeviceDravo5.h"
#include "drivers/CDeviceDravo6.h"
#include "foundation/DocumentMessages.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocumentObserver.h"
#include "foundation/TextConversions.h"
#include "logger/CLoggerContainerLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "mixer/CMixContainerLogic.h"
#include "mixer/TMixDocProject.h"
#include "pressure/CTuningChartControl.h"
#include "pressure/TDocDataPresureLogger.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CPollScheduler.h"
#include "sim/BusDescription.h"
#include "sim/Fault.h"
#include "sim/PtyServer.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/Eventually.h"
#include "support/InstrumentLineCut.h"
#include "support/LostLineTest.h"
#include "support/QuietViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace logger_OneNoticePerLostLine_itest {

namespace {

using testsupport::eventually;

// "%s": the port whose line has gone.
constexpr int kTextLineGone = 2187;
constexpr int kZeroQuestion = 1021;
// "%s": the instruments that kept their set-point; "%s (set-point %s)": one of them.
constexpr int kTextSetpointsKept = 1640;
constexpr int kTextSerialWithSetpoint = 2251;
// "%s": the other instruments on the lost line.
constexpr int kTextOthersOff = 2382;
// The device grid's on, serial number and set-point columns.
constexpr int kColOn = 0;
constexpr int kColSerial = 2;
constexpr int kColSetpoint = 6;
// The tuning recorder's step, in the instruments' flow unit.
constexpr float kTuningStep = 4.0f;
// What the user types in the main window during the data logger's run.
constexpr const char* kHandedOverSetpoint = "7";

// The lost line: generation 5, 4 and 3 controllers, in the channels' order.
struct Instrument {
    int address;
    const char* serial;
    const char* version;
};
const Instrument kLostLine[] = {{5, "500415", "5.4.15"}, {4, "400412", "4.4.12"}, {3, "300109", "3.1.09"}};
// The line that stays: one generation-6 controller.
const Instrument kOtherLine = {1, "100001", "6.0.10"};
// Listed on the lost line but in no channel of the run, in list order.
const Instrument kOutsideTheRun[] = {{6, "600010", "6.0.10"}, {2, "200412", "4.4.12"}};

enum class Recorder { Logger, Mixer, TuningRecorder };

struct NoticeCase {
    const char* name;
    Recorder recorder;
    // A fourth channel on another line, which goes on recording.
    bool besideAnotherLine;
    // A set-point typed in the main window during the run, handed over to the first instrument.
    bool setpointHandedOver = false;
    // Instruments listed on the lost line that the run does not record (kOutsideTheRun).
    bool othersOnTheLine = false;
};

const NoticeCase kCases[] = {
    {"LoggerAlone", Recorder::Logger, false},
    {"LoggerBesideAnotherLine", Recorder::Logger, true},
    {"MixerAlone", Recorder::Mixer, false},
    {"MixerBesideAnotherLine", Recorder::Mixer, true},
    {"TuningRecorderAlone", Recorder::TuningRecorder, false},
    {"TuningRecorderBesideAnotherLine", Recorder::TuningRecorder, true},
    {"LoggerWithASetpointHandedOver", Recorder::Logger, false, true},
    {"LoggerWithOthersOnItsLine", Recorder::Logger, false, false, true},
    {"LoggerWithOthersOnItsLineBesideAnotherLine", Recorder::Logger, true, false, true},
    {"MixerWithOthersOnItsLine", Recorder::Mixer, false, false, true},
    {"TuningRecorderWithOthersOnItsLine", Recorder::TuningRecorder, false, false, true},
};

std::ostream& operator<<(std::ostream& out, const NoticeCase& c) {
    return out << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<NoticeCase>& info) {
    return info.param.name;
}

// The recorder's words: its notice caption, several instruments before and after their numbers, the
// channels switched off, and the end of a run whose every channel failed.
struct Words {
    int caption;
    int severalBefore;
    int severalAfter;
    int severalOff;
    int ended;
};

Words WordsOf(const TDocRunProject& project) {
    const TDocRunProject::TRunTexts& texts = project.RunTexts();
    return {texts.failureCaption, texts.severalFailedBefore, texts.severalFailedAfter,
            texts.severalChannelsOff, texts.everyChannelFailed};
}

// The project's first view: counts the run's ends.
class EndView : public TDocumentObserver {
public:
    ~EndView() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override { ends += notification.message == WM_DOC_FINISHED; }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::atomic<int> ends{0};
};

class OneNoticePerLostLine : public testsupport::LostLineTest,
                             public ::testing::WithParamInterface<NoticeCase> {
protected:
    // Every channel has recorded a value after its first, so the recording is well under way.
    static bool EveryChannelRecorded(const std::vector<TDocLoggerChannel*>& channels) {
        return std::all_of(channels.begin(), channels.end(),
                           [](const TDocLoggerChannel* channel) { return channel->GetValueCount() >= 2; });
    }

    void SetUp() override {
        LostLineTest::SetUp();

        sim::BusDescription lost;
        for (const Instrument& each : kLostLine)
            lost.instruments.push_back(config(each));
        if (GetParam().othersOnTheLine)
            for (const Instrument& each : kOutsideTheRun)
                lost.instruments.push_back(config(each));
        lost.plant.noise = 0.0;
        lostInstruments = lost.build(bus, program.builtDatabase, simClock);
        sim::BusDescription other;
        other.instruments.push_back(config(kOtherLine));
        other.plant.noise = 0.0;
        otherInstruments = other.build(otherBus, program.builtDatabase, simClock);
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(outage.plugIn()) << bus.lastError();
        ASSERT_TRUE(otherBus.start(settings)) << otherBus.lastError();
        simClock->step(1000.0);

        // What the user's search lists.
        list(std::make_unique<CDeviceDravo5>(5, Port(outage.linkPath()), false), kLostLine[0], 5);
        list(std::make_unique<CDeviceDravo4>(4, Port(outage.linkPath()), false), kLostLine[1], 4);
        list(std::make_unique<CDeviceDravo3>(3, Port(outage.linkPath()), false), kLostLine[2], 3);
        if (GetParam().besideAnotherLine)
            list(std::make_unique<CDeviceDravo6>(1, Port(otherBus.path()), false), kOtherLine, 6);
        if (GetParam().othersOnTheLine) {
            list(std::make_unique<CDeviceDravo6>(6, Port(outage.linkPath()), false), kOutsideTheRun[0], 6);
            list(std::make_unique<CDeviceDravo4>(2, Port(outage.linkPath()), false), kOutsideTheRun[1], 4);
        }

        // The line is pulled out while the first channel's request waits for its reply.
        bus.addLineTakeover([this](const std::vector<std::uint8_t>& frame, sim::PtyServer& line) {
            if (!armed.load() || frame.empty() || frame[0] != kLostLine[0].address)
                return false;
            armed = false;
            {
                std::lock_guard lock(cutMutex);
                cutDue = true;
            }
            cut.notify_all();
            // No reply: the bus waits here until the line is stopped.
            line.sleepUntil(sim::PtyServer::Clock::now() + std::chrono::minutes(5));
            return true;
        });
        MakeRecorder();
        project->AddView(&view);
        // The grid as polling left it before the run: every listed instrument on, every set-point 0.
        const std::vector<TDeviceListEntry> listed = CDeviceContainer::getInstance()->getDeviceList();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            window.setDeviceGridCell(kColOn, static_cast<int>(i) + 1, "on");
            window.setDeviceGridCell(kColSerial, static_cast<int>(i) + 1, listed[i].name);
            window.setDeviceGridCell(kColSetpoint, static_cast<int>(i) + 1, "0");
        }
        screen.clear();
    }

    void TearDown() override {
        if (project)
            project->RemoveView(&view);
        loggerLogic.SetProject(nullptr);
        mixLogic.SetProject(nullptr);
        chart.reset();
        owned.reset();
        LostLineTest::TearDown();
    }
    void StopLines() override { otherBus.stop(); }

    static sim::InstrumentConfig config(const Instrument& each) {
        sim::InstrumentConfig c;
        c.address = static_cast<std::uint8_t>(each.address);
        c.serial = static_cast<std::uint32_t>(std::stoul(each.serial));
        c.version = each.version;
        return c;
    }
    // On, as a search lists them: a run starts only with its instruments on.
    static void SwitchListedOn() {
        for (const TDeviceListEntry& entry : CDeviceContainer::getInstance()->getDeviceList())
            entry.device->setDeviceIsOn(true);
    }
    static void list(std::unique_ptr<CDeviceNew> device, const Instrument& each, int generation) {
        device->setSerialNumber(each.serial, false);
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice(each.serial, each.address, generation,
                                                                  std::move(device)));
    }

    std::vector<std::string> Serials() const {
        std::vector<std::string> serials;
        for (const Instrument& each : kLostLine)
            serials.push_back(each.serial);
        if (GetParam().besideAnotherLine)
            serials.push_back(kOtherLine.serial);
        return serials;
    }

    void MakeRecorder() {
        const std::vector<std::string> serials = Serials();
        switch (GetParam().recorder) {
        case Recorder::Logger: {
            auto logger = std::make_unique<TDocDataLoggerProject>();
            logger->Open("");
            for (const std::string& serial : serials) {
                TDocDataLogger* channel = logger->AddChannel(serial);
                channel->AddNewSignal("FlowIst");
                channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
            }
            loggerLogic.SetProject(logger.get());
            project = logger.get();
            owned = std::move(logger);
            break;
        }
        case Recorder::Mixer: {
            auto mix = std::make_unique<TMixDocProject>();
            mix->Open("");
            mix->SetProperty(TMixDocProject::PropMixMode, TMixDocProject::kMixShares);
            mix->SetProperty(TMixDocProject::PropSollWertMix, 10.0);
            // Every channel of a mix takes a share, 100 % in all.
            const std::vector<double> shares = GetParam().besideAnotherLine
                                                   ? std::vector<double>{20.0, 30.0, 30.0, 20.0}
                                                   : std::vector<double>{20.0, 30.0, 50.0};
            for (std::size_t i = 0; i < serials.size(); ++i) {
                TDocGasLogger* channel = mix->AddChannel(serials[i]);
                channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
                const std::string index = std::to_string(channel->GetChannelIndex());
                channel->AddSignal(TGasMixSetup(index, "FlowIst", "FlowIst", 0, true, 0.0, 0));
                channel->AddSignal(TGasMixSetup(index, "FlowSoll", "FlowSoll", 0, true, shares[i], 0));
            }
            mixLogic.SetProject(mix.get());
            project = mix.get();
            owned = std::move(mix);
            break;
        }
        case Recorder::TuningRecorder: {
            auto tuning = std::make_unique<TDocDataPresureLogger>();
            tuning->Open("");
            for (const std::string& serial : serials) {
                TDocDataLoggerPressure* channel = tuning->AddChannel(serial);
                channel->AddNewSignal("FlowIst");
                channel->AddNewSignal("FlowSoll");
                channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
            }
            chart = std::make_unique<CTuningChartControl>(tuning.get());
            project = tuning.get();
            owned = std::move(tuning);
            break;
        }
        }
        // The second channel of the lost line is hidden from the views; the run still samples it.
        project->GetChannel(1)->SetProperty(TDocLoggerChannel::PropChannelOnOff, false);
    }

    void Start() {
        switch (GetParam().recorder) {
        case Recorder::Logger:
            screen.answer(MsgResult::No);
            loggerLogic.Start();
            if (GetParam().setpointHandedOver) {
                // As the overview's field hands it over while the run owns the line; the run writes it
                // before its next sample.
                loggerLogic.QueueDeviceWrite(kLostLine[0].serial, kHandedOverSetpoint, FlowSoll);
                ASSERT_TRUE(eventually([&] {
                    return static_cast<TDocDataLoggerProject*>(project)->GetPendingWrite().serial.empty();
                })) << "the run wrote the set-point; "
                    << BoxTexts();
            }
            break;
        case Recorder::Mixer:
            mixLogic.Start();
            break;
        case Recorder::TuningRecorder:
            chart->Start();
            // A step of the tuning view: every instrument of the recording takes it.
            chart->SetFlowSetpoint(kTuningStep);
            break;
        }
    }

    // The last set-point each instrument took (function 16 to its set-point register), from the bus's
    // request log; none for one that took none.
    std::optional<float> LastSetpointWritten(const Instrument& each) const {
        const std::shared_ptr<CDeviceNew> device = CDeviceContainer::getInstance()->getDeviceByName(each.serial);
        if (!device)
            return std::nullopt;
        const std::uint16_t address = device->getRegisterAddress(FlowSoll);
        std::optional<float> last;
        for (const sim::ModbusRequest& r : bus.requestLog()) {
            if (r.slave != each.address || r.function != 16 || r.start != address || r.values.size() != 2)
                continue;
            const std::uint32_t bits = (std::uint32_t{r.values[0]} << 16) | r.values[1];
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            last = value;
        }
        return last;
    }
    // The notice's line naming the lost instruments with the set-points they keep, as the line took
    // them; "" for a recorder that gave none.
    std::string KeptLine() const {
        std::string names;
        for (const Instrument& each : kLostLine)
            if (const std::optional<float> value = LastSetpointWritten(each))
                names += (names.empty() ? "" : ", ") +
                         FormatIntegers(GetText(kTextSerialWithSetpoint),
                                        {std::string(each.serial), FormatDecimal("0.###", *value)});
        return names.empty() ? std::string() : FormatIntegers(GetText(kTextSetpointsKept), {names}) + "\n";
    }
    // The notice's line naming the instruments on the lost line outside the run; "" without them.
    std::string OthersLine() const {
        if (!GetParam().othersOnTheLine)
            return {};
        return FormatIntegers(GetText(kTextOthersOff),
                              {std::string(kOutsideTheRun[0].serial) + ", " + kOutsideTheRun[1].serial}) +
               "\n";
    }
    // Once the events queued with the notice have run, every row of the lost line shows "off", and the
    // other line's instrument stays on.
    void ExpectTheLostLinesRowsOff() {
        screen.processEvents();
        for (int row = 1; !window.gridCell(kColSerial, row).empty(); ++row) {
            const std::string serial = window.gridCell(kColSerial, row);
            const bool lost = serial != kOtherLine.serial;
            EXPECT_EQ(window.gridCell(kColOn, row), lost ? "off" : "on") << serial;
            EXPECT_EQ(CDeviceContainer::getInstance()->getDeviceByName(serial)->getDeviceIsOn(), !lost)
                << serial;
        }
    }
    // Whether the run gives the instrument a set-point: the recorder's own, or one handed over.
    bool Given(const Instrument& each) const {
        return GetParam().recorder != Recorder::Logger ||
               (GetParam().setpointHandedOver && &each == &kLostLine[0]);
    }
    // Whether the run gives any of its instruments a set-point.
    bool GivesSetpoints() const { return Given(kLostLine[0]); }
    // After the run: the grid's set-point column of each lost instrument shows what it keeps.
    void ExpectTheGridShowsTheSetpointsKept() const {
        for (std::size_t i = 0; i < std::size(kLostLine); ++i) {
            const std::optional<float> value = LastSetpointWritten(kLostLine[i]);
            EXPECT_EQ(value.has_value(), Given(kLostLine[i])) << kLostLine[i].serial;
            EXPECT_EQ(window.gridCell(kColSetpoint, static_cast<int>(i) + 1),
                      value ? FormatDecimal("0.###", *value) : std::string("0"))
                << kLostLine[i].serial << ": the set-point it keeps, never one it was not given";
        }
    }

    // `zero`: the answer to the mixer's zero question, asked while an instrument of the mix is listed
    // on a line that has not gone.
    void Stop(MsgResult zero = MsgResult::No) {
        switch (GetParam().recorder) {
        case Recorder::Logger:
            loggerLogic.Stop();
            break;
        case Recorder::Mixer:
            screen.answer(zero);
            if (project->GetRunStateValue() == TDocRunProject::kRunMixing)
                mixLogic.Finished();
            break;
        case Recorder::TuningRecorder:
            chart->Stop();
            break;
        }
    }

    std::vector<std::string> Notices() const {
        std::vector<std::string> notices;
        for (const auto& box : screen.boxes())
            if (box.caption == GetText(WordsOf(*project).caption))
                notices.push_back(box.text);
        return notices;
    }

    sim::SimBus otherBus;
    std::vector<std::shared_ptr<sim::SimInstrument>> lostInstruments;
    std::vector<std::shared_ptr<sim::SimInstrument>> otherInstruments;

    std::atomic<bool> armed{false};
    std::mutex cutMutex;
    std::condition_variable cut;
    bool cutDue = false;

    CLoggerContainerLogic loggerLogic;
    CMixContainerLogic mixLogic;
    std::unique_ptr<CTuningChartControl> chart;
    std::unique_ptr<TDocRunProject> owned;
    TDocRunProject* project = nullptr;
    EndView view;
};

TEST_P(OneNoticePerLostLine, NamesEveryChannelTheLineTookInOneNoticeAndNoOther) {
    SwitchListedOn();
    const std::vector<TDocLoggerChannel*> channels = project->GetChannels();
    Start();
    ASSERT_TRUE(eventually([&] { return EveryChannelRecorded(channels); })) << BoxTexts();
    ASSERT_TRUE(screen.boxes().empty()) << BoxTexts();

    armed = true;
    {
        std::unique_lock lock(cutMutex);
        ASSERT_TRUE(cut.wait_for(lock, std::chrono::seconds(60), [&] { return cutDue; }));
    }
    outage.unplug();

    const bool alone = !GetParam().besideAnotherLine;
    if (alone) {
        ASSERT_TRUE(eventually([&] { return view.ends.load() >= 1; })) << "the run ends; " << BoxTexts();
    } else {
        TDocLoggerChannel* other = channels.back();
        ASSERT_TRUE(eventually([&] {
            return channels[0]->HasFailed() && channels[1]->HasFailed() && channels[2]->HasFailed();
        })) << BoxTexts();
        const std::size_t before = other->GetValueCount();
        ASSERT_TRUE(eventually([&] { return other->GetValueCount() >= before + 3; }))
            << "the other line records on; " << BoxTexts();
        EXPECT_FALSE(other->HasFailed());
        EXPECT_EQ(view.ends.load(), 0);
    }
    Stop();
    ASSERT_TRUE(eventually([&] { return !project->HasWorker(); }));
    // What the run queued for the user-interface thread runs, as the window's event loop runs it.
    screen.processEvents();

    const Words words = WordsOf(*project);
    const std::string kept = KeptLine();
    EXPECT_EQ(kept.empty(), !GivesSetpoints());
    const std::string told = FormatIntegers(GetText(kTextLineGone), {outage.linkPath()}) + "\n" +
                             OthersLine() + GetText(words.severalBefore) + "500415, 400412, 300109" +
                             GetText(words.severalAfter) + "\n" + kept +
                             GetText(alone ? words.ended : words.severalOff);
    EXPECT_EQ(Notices(), std::vector<std::string>{told}) << BoxTexts();
    ExpectTheGridShowsTheSetpointsKept();
    ExpectTheLostLinesRowsOff();
}

// Once the run has stopped, polling meets the line the run lost: the first poll switches off every
// instrument listed on it, and the other line's instrument is polled on. Every box from the loss to the
// polls after the stop is counted: the loss is told in one, the run's notice, which names the port and
// the instruments on it, and what the loss ended; the port keeps quiet and polling finds it told. The
// mixer's stop asks about set-points only where one can still be written (the other line's
// instrument), a Yes writes 0 there alone, and nothing is said of set-points kept on the gone line.
TEST_P(OneNoticePerLostLine, TheGoneLinesBoxNamesThePort) {
    SwitchListedOn();
    const std::vector<TDocLoggerChannel*> channels = project->GetChannels();
    Start();
    ASSERT_TRUE(eventually([&] { return EveryChannelRecorded(channels); })) << BoxTexts();
    armed = true;
    {
        std::unique_lock lock(cutMutex);
        ASSERT_TRUE(cut.wait_for(lock, std::chrono::seconds(60), [&] { return cutDue; }));
    }
    outage.unplug();
    ASSERT_TRUE(eventually([&] {
        return channels[0]->HasFailed() && channels[1]->HasFailed() && channels[2]->HasFailed();
    })) << BoxTexts();
    otherBus.clearRequestLog();
    Stop(MsgResult::Yes);
    ASSERT_TRUE(eventually([&] { return !project->HasWorker(); }));
    // What the run queued for the user-interface thread runs, as the window's event loop runs it.
    screen.processEvents();
    ExpectTheGridShowsTheSetpointsKept();

    linecut::GridPolling polling(window);
    CPollScheduler& poll = polling.poll;
    poll.doStatePolling();
    for (const Instrument& each : kLostLine)
        EXPECT_FALSE(CDeviceContainer::getInstance()->getDeviceByName(each.serial)->getDeviceIsOn())
            << each.serial << ": off with the first poll";
    for (int tick = 0; tick < 8; ++tick)
        poll.doStatePolling();

    const bool zeroAsked = GetParam().recorder == Recorder::Mixer && GetParam().besideAnotherLine;
    std::vector<FakeScreenServices::Box> told;
    int questions = 0;
    for (const auto& box : screen.boxes()) {
        if (box.text == GetText(kZeroQuestion))
            ++questions;
        else
            told.push_back(box);
    }
    EXPECT_EQ(questions, zeroAsked ? 1 : 0) << BoxTexts();
    ASSERT_EQ(told.size(), 1u) << BoxTexts();
    EXPECT_EQ(told.front().caption, GetText(WordsOf(*project).caption));
    const std::string named = FormatIntegers(GetText(kTextLineGone), {outage.linkPath()}) + "\n" +
                              OthersLine() + GetText(WordsOf(*project).severalBefore) +
                              "500415, 400412, 300109" + GetText(WordsOf(*project).severalAfter) + "\n" +
                              KeptLine();
    EXPECT_EQ(told.front().text.substr(0, named.size()), named) << told.front().text;
    if (zeroAsked) {
        // The Yes reached the instrument it could: the other line's, with set-point 0.
        int zeros = 0;
        for (const sim::ModbusRequest& r : otherBus.requestLog())
            zeros += r.function == 16 && r.slave == kOtherLine.address && r.values == std::vector<std::uint16_t>{0, 0};
        EXPECT_EQ(zeros, 1);
    }
    if (GetParam().besideAnotherLine) {
        EXPECT_TRUE(CDeviceContainer::getInstance()->getDeviceByName(kOtherLine.serial)->getDeviceIsOn());
    }
}

// The mix's instruments on the line fall silent instead (stopped, not pulled out): each channel goes
// once the port has missed its limit of replies (slow: every miss waits out the reply time, so only the
// mixer, whose stop asks the question, runs it), the run's notices name each with the set-point it
// keeps, and the stop asks its zero question only of an instrument that still answers (the other
// line's), writes 0 there alone, and has nothing more to name.
class FallenSilentLine : public OneNoticePerLostLine {};

TEST_P(FallenSilentLine, InstrumentsThatFellSilentAreNamedWithTheirSetpointsAndAskedNothing) {
    SwitchListedOn();
    const std::vector<TDocLoggerChannel*> channels = project->GetChannels();
    Start();
    ASSERT_TRUE(eventually([&] { return EveryChannelRecorded(channels); })) << BoxTexts();
    for (const Instrument& each : kLostLine)
        bus.injectFault(static_cast<std::uint8_t>(each.address), sim::Fault::noReply(0));
    ASSERT_TRUE(eventually(
        [&] { return channels[0]->HasFailed() && channels[1]->HasFailed() && channels[2]->HasFailed(); }, 120000))
        << BoxTexts();
    otherBus.clearRequestLog();
    Stop(MsgResult::Yes);
    ASSERT_TRUE(eventually([&] { return !project->HasWorker(); }));
    ExpectTheGridShowsTheSetpointsKept();

    std::string notices;
    int questions = 0;
    std::vector<std::string> others;
    for (const auto& box : screen.boxes()) {
        if (box.text == GetText(kZeroQuestion))
            ++questions;
        else if (box.caption == GetText(WordsOf(*project).caption))
            notices += box.text + "\n";
        else
            others.push_back(box.text);
    }
    const bool zeroAsked = GetParam().recorder == Recorder::Mixer && GetParam().besideAnotherLine;
    EXPECT_EQ(questions, zeroAsked ? 1 : 0) << "asked only of an instrument that answers; " << BoxTexts();
    EXPECT_TRUE(others.empty()) << "the notices named every set-point kept; " << BoxTexts();
    EXPECT_EQ(notices.find(GetText(kTextSetpointsKept).substr(0, 20)) != std::string::npos, GivesSetpoints())
        << notices;
    for (const Instrument& each : kLostLine) {
        const std::optional<float> value = LastSetpointWritten(each);
        EXPECT_EQ(value.has_value(), Given(each)) << each.serial;
        if (value) {
            EXPECT_NE(notices.find(FormatIntegers(GetText(kTextSerialWithSetpoint),
                                                  {std::string(each.serial), FormatDecimal("0.###", *value)})),
                      std::string::npos)
                << each.serial << " named with the set-point it keeps: " << notices;
        }
    }
    if (zeroAsked) {
        int zeros = 0;
        for (const sim::ModbusRequest& r : otherBus.requestLog())
            zeros += r.function == 16 && r.slave == kOtherLine.address && r.values == std::vector<std::uint16_t>{0, 0};
        EXPECT_EQ(zeros, 1) << "the Yes zeroed the instrument that answers";
    }
}

INSTANTIATE_TEST_SUITE_P(Recorders, OneNoticePerLostLine, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Mixer, FallenSilentLine,
                         ::testing::Values(kCases[2], kCases[3]), CaseName);

} // namespace

} // namespace logger_OneNoticePerLostLine_itest
