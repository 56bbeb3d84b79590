// Every operation that talks to an instrument, with its line lost part-way: the line pulled out (the
// simulator's pty gone) or the instrument falling silent, on a first-series instrument and, where the
// operation exists there, on a second-series one. What the user relies on, whatever the operation:
// - the boxes are the operation's one message (a window that keeps its own record, the firmware
//   update's, says it there once) and, for a line pulled out, one line-gone box before it, naming the
//   port and the instrument listed on it, switched off with it, in every operation alike; never the
//   exceptions window, a conversion box, a box per point or per register;
// - the grid's polling, which meets the lost line next, adds nothing to a pulled-out line, and one
//   box for an instrument that fell silent when it switches it off;
// - nothing is reported as done that was not;
// - with the line back and the instrument switched on again (as the grid's menu does it; listed again
//   by a search where the operation took it off the list), the same operation succeeds without a
//   restart.
// One instrument per case, on a line of its own at 115200 Bd so that a case stays short. The second
// series has no parameter pages (no page apply, backup, restore or lookup-table page there), and the
// recorders run the same box rule in their own table (support/RecorderLineOutage).
// The parameter pages' rows run the page as the user works it, on each generation that offers the
// page, and lose the line at every request of the click that writes, both ways, one simulator for all
// cuts; their one message names the instrument and says what it confirmed, what it was sent without
// answering, and that nothing else was written, bounded by the line's log: nothing the instrument
// carried out is called not written, nothing unanswered confirmed, nothing unsent written. The tuning
// windows' Apply is also run with the line already gone at the click. No exceptions window counts as
// an operation's message.
// The writes a user's click starts outside the pages (the tag name and address dialogs, the register
// tool's Write, the pressure set-up window's Apply) are rows of the same kind: cut at every request
// both ways, and besides after the instrument stopped answering for 9, 10 or 11 readings (the port's
// run of misses ends in its plain integer on the 11th), and with a write's reply whole but failing its
// check. Every write a click can start goes through the one lost-line report (WritesCutByLostLine):
// a new dialog that writes gets its row here.
// The clicks that can meet an instrument switched off behind them (a page left showing after the port's
// box or a page's timer switched it off, a dialog, a tool or a window left open while polling or its own
// timer did) also run with the instrument off, the line back since: nothing goes to it, one balloon or
// box in the tab row's words says it is off (the correction workbench's names it), and once the user
// switched it on the same click goes through. Some clicks have only that row here: their lost line is
// another table's. The sources that show an instrument rather than act on it (the channel choosers, a
// mix project's opening, the signal set-up panels and their script, the mixer's channel Save) send an
// instrument that is off nothing either and say nothing: they show it as the program knows it, as they
// showed it on a sound line.

#include "Justierung/JustierungWait.h"
#include "Justierung/LookupDocTestSupport.h"
#include "Justierung/TDocLookupVonHand.h"
#include "comm/CInterfaceSettings.h"
#include "comm/CSerial.h"
#include "comm/enumOrderID.h"
#include "correction/CLUTCopyFormLogic.h"
#include "correction/CLutKorrekturLogic.h"
#include "correction/IProcessWindow.h"
#include "correction/TStateMachine.h"
#include "devices/CDeviceContainer.h"
#include "devices/CDeviceNew.h"
#include "devices/TIDTransformer.h"
#include "drivers/CDeviceTrelvan2.h"
#include "drivers/DriverWait.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "logger/CChannelSetupLogic.h"
#include "logger/CProjectTreeNodes.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/TDocDataLogger.h"
#include "mixer/CGasSetupLogic.h"
#include "mixer/CMixContainerLogic.h"
#include "mixer/CMixerTreeLogic.h"
#include "mixer/IMixerTree.h"
#include "mixer/TDocGasLogger.h"
#include "mixer/TMixDocProject.h"
#include "params/CFirmwareUpdateLogic.h"
#include "params/CParamAdjustRangeLogic.h"
#include "params/CParamBackupCompareLogic.h"
#include "params/CParamBaseOptionLogic.h"
#include "params/CParamDisplayLogic.h"
#include "params/CParamExtrasViewLogic.h"
#include "params/CParamFilterLogic.h"
#include "params/CParamLutDatenLogic.h"
#include "params/CParamProfibusViewLogic.h"
#include "params/CParamSetpointDelayLogic.h"
#include "params/CParamSignalViewLogic.h"
#include "params/CParamViewAlarmLogic.h"
#include "params/FirmwareUpdateFakes.h"
#include "params/PageScopes.h"
#include "params/PageWait.h"
#include "platform/Clock.h"
#include "pressure/CAnalogZeroShiftLogic.h"
#include "pressure/CFlowPidTuning.h"
#include "pressure/CPressureControllerFormLogic.h"
#include "pressure/CPressureControllerViewLogic.h"
#include "pressure/CPressurePidTuning.h"
#include "shell/CChangeTagNameLogic.h"
#include "shell/CCommStateMachine.h"
#include "shell/CContainerCommDevices.h"
#include "shell/CInputValidatorBoxLogic.h"
#include "shell/CInstrumentOwners.h"
#include "shell/CRegisterToolLogic.h"
#include "shell/CatchPattern.h"
#include "shell/LineLost.h"
#include "shell/SProjectManager.h"
#include "shell/UnconfirmedAddress.h"
#include "sim/Fault.h"
#include "sim/SimBootloader.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/SimInstrument.h"
#include "sim/TrelvanLine.h"
#include "support/BackupMessages.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/InstrumentLineCut.h"
#include "support/QuietViews.h"
#include "support/SimLineOutage.h"
#include "support/SourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace shell_LineLostInEveryOperation_itest {

namespace {

// Killed, Silent: the line lost at a request of the operation. MissedN: the instrument silent before
// the click, after N readings it missed. BadCrc: the reply to the click's first write comes whole
// with a spoiled check. SwitchedOff: the instrument off before the click (a lost line switched it
// off, the line back since), until the user switches it on.
enum class Loss { Killed, Silent, Missed9, Missed10, Missed11, BadCrc, SwitchedOff };

int MissedReadings(Loss loss) {
    return loss == Loss::Missed9 ? 9 : loss == Loss::Missed10 ? 10 : loss == Loss::Missed11 ? 11 : 0;
}

const char* LossName(Loss loss) {
    switch (loss) {
    case Loss::Killed:
        return "Killed";
    case Loss::Silent:
        return "Silent";
    case Loss::Missed9:
        return "After9MissedReadings";
    case Loss::Missed10:
        return "After10MissedReadings";
    case Loss::Missed11:
        return "After11MissedReadings";
    case Loss::BadCrc:
        return "BadCrc";
    case Loss::SwitchedOff:
        return "SwitchedOff";
    }
    return "";
}
enum class Series { First, Second };

class LineLostInEveryOperation;


// A parameter page as the user works it: made, shown and edited on the live line (not watched); the
// click that writes (Apply, or the page's own save button or write tick) is returned, true when the
// page took its edits as written.
using PageClick = std::function<bool()>;
using PageSetup = std::function<PageClick(LineLostInEveryOperation&)>;

// The instrument a page row needs.
struct PageInstrument {
    const char* version;
    bool display = false;
    bool profibus = false;
};

// One operation as its form runs it: true when it reported itself done.
struct Operation {
    std::string name;
    // Whether it exists on the second series.
    bool secondSeries;
    // How much of the operation's traffic (requests on the first series, command lines on the second)
    // goes by before the line is lost; 0: lost before it starts.
    std::size_t firstSeriesCut;
    std::size_t secondSeriesCut;
    std::function<bool(LineLostInEveryOperation&)> run;
    // The operation takes the instrument off the device list (a firmware update does); after the
    // line is back a search lists it again, as the user then runs one.
    bool takesOffTheList = false;
    // The instrument the operation needs on the first series: a pressure controller (6.0.11) instead
    // of the flow controller 5.4.15.
    bool pressureController = false;
    // A parameter page's row: cut at every request of its click instead of at one point, on the
    // first series only.
    PageSetup page = nullptr;
    PageInstrument instrument{nullptr};
    // The row loses the line itself (LoseNow) at its own point instead of at a count of requests.
    bool losesItself = false;
    // The click reads values after its writes (a timer's tick): an instrument that falls silent at
    // such a reading has confirmed every write, and the reading is only missed.
    bool readsAfterItsWrites = false;
    // A long walk over the tables (the backup read, the write-back): besides its one cut both ways,
    // the line is pulled out at each request next to a selector write, at the first write of each
    // function and once inside each run between them, the cuts shared out over a few cases; the
    // count its uncut run gives (a walk that now gives another number fails). Its silent cuts at the
    // same points are the table walks' (TableWalksCutAtEveryRequest).
    std::size_t walkCuts = 0;
    // The words of its message.
    TLostWritesWords words{};
    // A page row's further losses: after missed readings, and a write's reply with a bad check.
    bool missedReadings = false;
    bool badCrc = false;
    // A page's click that only reads (a window's close after which the page reads itself again): cut
    // at every request both ways, it tells a lost line as polling and the timers do.
    bool onlyReads = false;
    // A click that can meet an instrument that is off (a page left showing, a tool left open while
    // polling switched it off): it sends nothing then, and says so once.
    bool whileOff = false;
    // The click as it meets the instrument switched off, made on a sound line, for a row whose run
    // makes its page or window as it clicks.
    PageSetup offClick = nullptr;
    // Only the row with the instrument switched off: the click's lost line is another table's.
    bool onlyWhileOff = false;
    // The refusal names the instrument (the correction workbench's box, 2239) instead of the tab
    // row's words (647).
    bool refusalNamesIt = false;
    // A source that shows the instrument rather than acts on it (a channel chooser, a channel's name,
    // the signals offered): with the instrument off it refuses nothing and says nothing, and shows it
    // from what the program knows of it.
    bool showsWhatIsKnown = false;
    // Polling after the click's message: back on after a page's own pause (On); left off where the
    // page keeps it off while it is shown (the filter page) or for the window it opened (the pressure
    // set-up window), which give it back as they do without a lost line (Off); or the page's own
    // rhythm (the pressure page, whose timer and set-point field switch it).
    enum class PollingAfter { On, Off, PagesOwn };
    PollingAfter pollingAfter = PollingAfter::On;
    // The text the operation's own message begins with, on each series (0: not looked at).
    int messageText = 0;
    int secondSeriesMessageText = 0;
};

bool IsReading(const sim::ModbusRequest& request) {
    return request.function == 3 || request.function == 4;
}

struct LossCase {
    std::string operation;
    Loss loss;
    Series series;
    // A long walk's pulled-out case: which share of the cuts its uncut run gives it runs (from 0);
    // -1: the operation's one cut.
    int walkCut = -1;
};

std::ostream& operator<<(std::ostream& out, const LossCase& c) {
    return out << c.operation << " " << LossName(c.loss)
               << (c.series == Series::First ? " first series" : " second series")
               << (c.walkCut >= 0 ? " cuts " + std::to_string(c.walkCut + 1) : std::string());
}

const std::vector<Operation>& Operations();

const char* const kFirstSerial = InstrumentLineCut::kSerial;
const char* const kSecondSerial = "200505";
constexpr std::uint8_t kSlave = InstrumentLineCut::kSlave;
constexpr unsigned kBaud = InstrumentLineCut::kBaud;

class LineLostInEveryOperation : public ::testing::TestWithParam<LossCase> {
public:
    void SetUp() override {
        program.enter(window.settings);
        screen.window = &window;
        // A doubt about the instrument's address that an earlier case left is not this case's.
        ForgetAddressUnconfirmed(kFirstSerial);
        drivers::SetDriverWaitForTesting([](unsigned) {});
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        params::SetPageWaitForTesting([](unsigned) {});
        // The second series' pauses (seconds after a mode switch) only slow the test; the reply
        // time-outs and the pacing of a written stream stay real.
        platform::setInstantSleepForTesting(true);
        for (const Operation& op : Operations())
            if (op.name == GetParam().operation)
                operation = &op;
        ASSERT_NE(operation, nullptr);
        if (secondSeries())
            serveSecondSeries();
        else
            serveFirstSeries();
        screen.clear();
    }

    void TearDown() override {
        cutter.join();
        device.reset();
        CDeviceContainer::deleteInstance();
        justierung::SetJustierungWaitForTesting(nullptr);
        params::SetPageWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        platform::setInstantSleepForTesting(false);
        CInstrumentOwners::Instance().Clear();
        line.reset();
        secondOutage.reset();
        trelvan.reset();
        program.leave();
    }

    bool secondSeries() const { return GetParam().series == Series::Second; }

    // ---- the case's scenario
    void RunCase() {
        if (GetParam().loss == Loss::SwitchedOff) {
            RunWithTheInstrumentOff();
            return;
        }
        if (operation->page && MissedReadings(GetParam().loss) > 0) {
            RunAfterMissedReadings(MissedReadings(GetParam().loss));
            return;
        }
        if (operation->page && GetParam().loss == Loss::BadCrc) {
            RunWithABadCheck();
            return;
        }
        if (operation->page && operation->onlyReads) {
            RunEveryCutOfItsReads();
            return;
        }
        if (operation->page) {
            RunEveryCut();
            return;
        }
        if (GetParam().walkCut >= 0) {
            RunWalkCuts();
            return;
        }
        const std::size_t cut = secondSeries() ? operation->secondSeriesCut : operation->firstSeriesCut;
        // Failed, lost part-way.
        clearTraffic();
        paused_ = false;
        lostByRow_ = false;
        if (!operation->losesItself)
            cutter.start(*this, cut);
        const bool done = operation->run(*this);
        cutter.join();
        paused_ = true;
        ASSERT_TRUE(cutter.lost || lostByRow_) << "the operation ended before the line was lost";
        EXPECT_FALSE(done) << "reported as done";
        // The grid's polling goes on meanwhile and meets the lost line too.
        linecut::PollAsTheGridDoes(window);
        ExpectOneMessage();
        if (operation->losesItself) {
            // Nothing answered once the line had gone; a silent instrument may have carried out what
            // reached it.
            const std::vector<sim::ModbusRequest> none;
            const std::vector<sim::ModbusRequest> reached = secondSeries() ? none : line->requests();
            const TLostWritesWords& words = operation->words;
            ExpectWhatWasWritten(none, reached, std::nullopt,
                                 FormatIntegers(GetText(words.cut), {std::string(kFirstSerial)}),
                                 words.nothingConfirmed, words.nothingElse);
        }

        // The line back, the instrument switched on again: the same operation goes through.
        restore();
        switchOnAgain();
        screen.clear();
        clearTraffic();
        EXPECT_TRUE(operation->run(*this)) << "the operation after the line came back\n" << windowRecord;
        for (const auto& box : screen.boxes()) {
            EXPECT_FALSE(linecut::LineGoneBox(box, LinkPath())) << box.text;
        }
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;
        for (const auto& box : screen.boxes()) {
            if (!linecut::FilesNotice(box)) {
                EXPECT_NE(box.icon, MsgIcon::Error) << box.caption << ": " << box.text;
            }
        }
    }

    // A long walk's share of its pulled-out cuts (every kWalkShares-th, from its case's number on),
    // one after the other on one simulator: the line back and the instrument switched on between
    // them. The walk's next try after a cut is the one-cut cases' to show.
    void RunWalkCuts() {
        // The walk uncut, watched as the cut runs are: the second run's requests give the cuts (the
        // first reads what the driver holds no value of yet).
        for (int run = 0; run < 2; ++run) {
            clearTraffic();
            paused_ = false;
            ASSERT_TRUE(operation->run(*this)) << "the walk on a sound line\n" << linecut::BoxTexts(screen);
            paused_ = true;
        }
        const std::vector<sim::ModbusRequest> clean = line->requests();
        const std::vector<std::size_t> cuts = WalkCuts(clean);
        ASSERT_EQ(cuts.size(), operation->walkCuts) << "cuts of the walk now";
        const std::set<std::uint16_t> selectors{device->getRegisterAddress(LutAccess),
                                                device->getRegisterAddress(LutSelect),
                                                device->getRegisterAddress(PidSelect)};
        for (std::size_t i = static_cast<std::size_t>(GetParam().walkCut); i < cuts.size() && !HasFatalFailure();
             i += kWalkShares) {
            const std::size_t cut = cuts[i];
            SCOPED_TRACE("cut " + std::to_string(i + 1) + " of " + std::to_string(cuts.size()) + ", at request " +
                         std::to_string(cut + 1) + " of " + std::to_string(clean.size()));
            screen.clear();
            window.commStates.clear();
            clearTraffic();
            paused_ = false;
            cutter.start(*this, cut);
            const bool done = operation->run(*this);
            cutter.join();
            paused_ = true;
            ASSERT_TRUE(cutter.lost) << "the walk ended before the line was lost";
            // A cut in the walk's closing put-back (LutSelect read, the selectors written back) comes
            // after its last value: the walk may count as done (the next table-bound access puts
            // back), or as cut, told as any other cut.
            const bool afterItsLastValue =
                std::all_of(clean.begin() + static_cast<std::ptrdiff_t>(cut), clean.end(),
                            [&](const sim::ModbusRequest& r) { return selectors.count(r.start) > 0; });
            if (!(afterItsLastValue && done)) {
                EXPECT_FALSE(done) << "reported as done";
                const std::vector<sim::ModbusRequest> reached = line->requests();
                linecut::PollAsTheGridDoes(window);
                ExpectOneMessage();
                ExpectTheWalksMessage(reached);
            }
            restore();
            switchOnAgain();
        }
    }
    static constexpr int kWalkShares = 8;

    // Pulled out: one line-gone box, and before the operation's own message: it names the port and the
    // instrument listed on it, switched off with it (also a search, which lists the instruments anew:
    // the instruments listed when it began); polling, which meets the line next, adds nothing. Fallen silent:
    // no line-gone box; polling's part is one box for the instrument it switched off, none while it keeps it
    // on. Then the operation's one message; never a conversion box.
    void ExpectOneMessage() {
        EXPECT_EQ(linecut::CountCaption(screen, 981), 0) << "a conversion box\n" << linecut::BoxTexts(screen);
        // An exceptions window is never the message: the operation tells the lost line itself.
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << linecut::BoxTexts(screen);
        std::vector<std::size_t> lineGone;
        std::vector<std::size_t> switchedOff;
        std::vector<std::size_t> messages;
        const std::vector<FakeScreenServices::Box> boxes = screen.boxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (linecut::LineGoneBox(boxes[i], LinkPath()))
                lineGone.push_back(i);
            else if (linecut::SwitchOffBox(boxes[i]))
                switchedOff.push_back(i);
            // A question the operation asks on its way (whether to go on) is no message.
            else if (boxes[i].buttons == MsgButtons::Ok && !linecut::FilesNotice(boxes[i]))
                messages.push_back(i);
        }
        if (GetParam().loss == Loss::Killed) {
            ASSERT_EQ(lineGone.size(), 1u) << linecut::BoxTexts(screen);
            ExpectNamesTheInstrument(boxes[lineGone.front()]);
            EXPECT_TRUE(switchedOff.empty()) << linecut::BoxTexts(screen);
            if (!messages.empty()) {
                EXPECT_LT(lineGone.front(), messages.front()) << "the line-gone box first\n"
                                                              << linecut::BoxTexts(screen);
            }
        } else {
            EXPECT_TRUE(lineGone.empty()) << linecut::BoxTexts(screen);
            // An address sent without a reply switches the instrument off in the operation's own message.
            const bool offByTheOperation = AddressUnconfirmed(kFirstSerial).has_value();
            EXPECT_EQ(switchedOff.size(), device && !device->getDeviceIsOn() && !offByTheOperation ? 1u : 0u)
                << linecut::BoxTexts(screen);
        }
        const int ownText = secondSeries() ? operation->secondSeriesMessageText : operation->messageText;
        if (ownText != 0 && !messages.empty()) {
            EXPECT_EQ(boxes[messages.front()].text.rfind(GetText(ownText), 0), 0u)
                << "the operation's own message\n" << linecut::BoxTexts(screen);
        }
        if (failureLines < 0) {
            EXPECT_EQ(messages.size(), 1u) << linecut::BoxTexts(screen);
            return;
        }
        // A window with its own record of the run (the update's list of steps) says it there, once;
        // a box may name the cause besides, but not a pulled-out line, which the line-gone box told.
        EXPECT_EQ(failureLines, 1) << "failure lines in the operation's window:\n" << windowRecord;
        EXPECT_LE(messages.size(), GetParam().loss == Loss::Killed ? 0u : 1u) << linecut::BoxTexts(screen);
    }

    // A line-gone box names the instrument listed on the line besides the port; never the port's own
    // box, which names none.
    void ExpectNamesTheInstrument(const FakeScreenServices::Box& box) const {
        EXPECT_NE(box.caption, GetText(679)) << "the port's own box names no instrument: " << box.text;
        EXPECT_NE(box.text.find(GetText(25) + " " + (secondSeries() ? kSecondSerial : kFirstSerial)),
                  std::string::npos)
            << box.text;
    }

    // The page's click twice on a sound line; `intact` gets the requests of the second (the first may
    // set right what the instrument held at power-up).
    void ClickOnASoundLine(std::vector<sim::ModbusRequest>& intact) {
        for (int run = 0; run < 2; ++run) {
            const PageClick click = operation->page(*this);
            screen.clear();
            clearTraffic();
            ASSERT_TRUE(click()) << "the click on a sound line\n" << linecut::BoxTexts(screen);
        }
        intact = line->requests();
    }

    // A page's click, uncut first (it goes through; the second time it counts its requests: the first
    // may set right what the instrument held at power-up), then cut at each of them: pulled out (the
    // request is swallowed and the line pulled out while the program waits for its reply) or fallen
    // silent (the instrument carries the request out and answers nothing more). The line comes back
    // and the instrument is switched on again before the next cut.
    void RunEveryCut() {
        std::vector<sim::ModbusRequest> intact;
        ASSERT_NO_FATAL_FAILURE(ClickOnASoundLine(intact));
        PageClick click;
        ASSERT_GT(intact.size(), 0u);
        const LineLoss loss = GetParam().loss == Loss::Killed ? LineLoss::PulledOut : LineLoss::Silent;
        for (std::size_t cut = 0; cut < intact.size() && !HasFatalFailure(); ++cut) {
            SCOPED_TRACE("line lost at request " + std::to_string(cut + 1) + " of " +
                         std::to_string(intact.size()));
            // The page of the cut before goes first, as the user leaves one page for the next.
            click = nullptr;
            click = operation->page(*this);
            screen.clear();
            window.commStates.clear();
            screen.statesAtBoxes.clear();
            line->watch(cut, loss);
            const bool done = click();
            ASSERT_TRUE(line->endWatch()) << "the click ended before request " << cut + 1;
            if (loss == LineLoss::Silent && operation->readsAfterItsWrites && IsReading(intact[cut])) {
                EXPECT_TRUE(done) << "a missed reading after confirmed writes\n" << linecut::BoxTexts(screen);
                EXPECT_TRUE(screen.boxes().empty() && screen.exceptionsWindows().empty())
                    << linecut::BoxTexts(screen);
                restore();
                switchOnAgain();
                continue;
            }
            EXPECT_FALSE(done) << "reported as done";
            // The log holds what the instrument carried out; it answered those before a silent cut.
            const std::vector<sim::ModbusRequest> carriedOut = line->requests();
            std::vector<sim::ModbusRequest> answered = carriedOut;
            if (loss == LineLoss::Silent && answered.size() > cut)
                answered.resize(cut);
            // Polling is off while the message is up and then as the click found it: back on after a
            // page's own pause, off where the page or its window keeps it off. Its boxes follow.
            ASSERT_FALSE(screen.statesAtBoxes.empty());
            EXPECT_EQ(screen.statesAtBoxes.back(), CPollingPause::kIdle) << linecut::BoxTexts(screen);
            ASSERT_FALSE(window.commStates.empty());
            if (operation->pollingAfter != Operation::PollingAfter::PagesOwn) {
                EXPECT_EQ(window.commStates.back(), operation->pollingAfter == Operation::PollingAfter::Off
                                                        ? CPollingPause::kIdle
                                                        : CPollingPause::kPolling);
            }
            linecut::PollAsTheGridDoes(window);
            ExpectOneMessage();
            ExpectRowsMessage(answered, carriedOut,
                              loss == LineLoss::PulledOut ? std::optional(intact[cut]) : std::nullopt);
            restore();
            switchOnAgain();
        }
    }

    // A click that only reads, cut at each of its requests: never the exceptions window, at most one
    // message; a pulled-out line is told in the line-gone box alone and switches the instrument off
    // (at once, or at the next poll that meets it); a silent one is a missed reading, no box, the
    // instrument still on (polling tells it once, after its own misses). With the line back and the
    // instrument switched on, the click reads it whole.
    void RunEveryCutOfItsReads() {
        std::vector<sim::ModbusRequest> intact;
        ASSERT_NO_FATAL_FAILURE(ClickOnASoundLine(intact));
        ASSERT_GT(intact.size(), 0u);
        const LineLoss loss = GetParam().loss == Loss::Killed ? LineLoss::PulledOut : LineLoss::Silent;
        const auto told = [this] {
            std::vector<std::string> texts;
            for (const auto& box : screen.boxes())
                if (box.buttons == MsgButtons::Ok)
                    texts.push_back(box.caption + ": " + box.text);
            return texts;
        };
        for (std::size_t cut = 0; cut < intact.size() && !HasFatalFailure(); ++cut) {
            SCOPED_TRACE("line lost at request " + std::to_string(cut + 1) + " of " +
                         std::to_string(intact.size()));
            PageClick click = operation->page(*this);
            screen.clear();
            line->watch(cut, loss);
            click();
            ASSERT_TRUE(line->endWatch()) << "the click ended before request " << cut + 1;
            EXPECT_TRUE(screen.exceptionsWindows().empty())
                << (screen.exceptionsWindows().front().chain
                        ? screen.exceptionsWindows().front().chain->front().getMessage()
                        : screen.exceptionsWindows().front().message);
            if (loss == LineLoss::PulledOut) {
                EXPECT_EQ(told().size(), 1u) << ::testing::PrintToString(told());
                int lineGone = 0;
                for (const auto& box : screen.boxes()) {
                    if (linecut::LineGoneBox(box, LinkPath())) {
                        ++lineGone;
                        ExpectNamesTheInstrument(box);
                    }
                }
                EXPECT_EQ(lineGone, 1) << linecut::BoxTexts(screen);
            } else {
                EXPECT_TRUE(device->getDeviceIsOn()) << "a missed reading";
                EXPECT_TRUE(told().empty()) << ::testing::PrintToString(told());
            }
            linecut::PollAsTheGridDoes(window);
            if (loss == LineLoss::PulledOut) {
                EXPECT_FALSE(device->getDeviceIsOn()) << "a gone line switches the instrument off";
            }
            EXPECT_LE(told().size(), 1u) << ::testing::PrintToString(told());
            EXPECT_TRUE(screen.exceptionsWindows().empty());
            restore();
            switchOnAgain();
            click = operation->page(*this);
            screen.clear();
            EXPECT_TRUE(click()) << "the click with the line back\n" << linecut::BoxTexts(screen);
        }
    }

    void ExpectRowsMessage(const std::vector<sim::ModbusRequest>& answered,
                           const std::vector<sim::ModbusRequest>& carriedOut,
                           const std::optional<sim::ModbusRequest>& swallowed) {
        const TLostWritesWords& words = operation->words;
        ExpectWhatWasWritten(answered, carriedOut, swallowed,
                             FormatIntegers(GetText(words.cut), {std::string(kFirstSerial)}), words.nothingConfirmed,
                             words.nothingElse);
    }

    // The click after the instrument stopped answering: the readings polling missed meanwhile run the
    // port's count of unusable replies up to `missed` (past its limit the count starts again), and the
    // click meets the silent instrument at its first request: at 10 the port's integer, else a missing
    // reply. One message either way, saying the instrument confirmed nothing.
    void RunAfterMissedReadings(int missed) {
        PageClick click = operation->page(*this);
        line->lose(LineLoss::Silent);
        for (int i = 0; i < missed; ++i) {
            try {
                device->getValueFromDevice(FlowIst);
            } catch (...) {
            }
        }
        const auto* port = dynamic_cast<const CSerialPort*>(device->getInterface());
        ASSERT_NE(port, nullptr);
        ASSERT_EQ(port->getShortReadCount(), missed % (CSerial::kShortReplyLimit + 1)) << "the readings missed";
        screen.clear();
        window.commStates.clear();
        clearTraffic();
        const bool done = click();
        EXPECT_FALSE(done) << "reported as done";
        const std::vector<sim::ModbusRequest> carriedOut = line->requests();
        ASSERT_FALSE(carriedOut.empty());
        linecut::PollAsTheGridDoes(window);
        ExpectOneMessage();
        ExpectRowsMessage({}, carriedOut, std::nullopt);
        restore();
        switchOnAgain();
        click = operation->page(*this);
        screen.clear();
        EXPECT_TRUE(click()) << "the click with the instrument answering again\n" << linecut::BoxTexts(screen);
    }

    // The instrument switched off before the click, as polling leaves it after a lost line (the line
    // back since) or as the user leaves it: the click sends it nothing and says once that it is off
    // (the tab row's words, in a balloon or the tool's box); switched on again, the same click goes
    // through.
    void RunWithTheInstrumentOff() {
        const auto made = [this]() -> PageClick {
            if (operation->offClick)
                return operation->offClick(*this);
            if (operation->page)
                return operation->page(*this);
            return [this] { return operation->run(*this); };
        };
        PageClick click = made();
        device->setDeviceIsOn(false);
        screen.clear();
        const std::size_t balloonsBefore = screen.balloons().size();
        clearTraffic();
        const bool shown = click();
        EXPECT_EQ(Traffic(), 0u) << "requests to an instrument that is off";
        if (operation->showsWhatIsKnown) {
            EXPECT_TRUE(shown) << "not shown as the program knows it";
            EXPECT_TRUE(screen.boxes().empty()) << linecut::BoxTexts(screen);
            EXPECT_EQ(screen.balloons().size(), balloonsBefore);
            EXPECT_TRUE(screen.exceptionsWindows().empty());
            EXPECT_FALSE(device->getDeviceIsOn());
            switchOnAgain();
            click = made();
            EXPECT_TRUE(click()) << "the source once the instrument is on\n" << linecut::BoxTexts(screen);
            return;
        }
        const std::string refusal =
            operation->refusalNamesIt
                ? FormatIntegers(GetText(2239), {std::string(secondSeries() ? kSecondSerial : kFirstSerial)})
                : GetText(647);
        std::size_t told = 0;
        for (const auto& box : screen.boxes()) {
            EXPECT_EQ(box.text, refusal) << linecut::BoxTexts(screen);
            told += box.text == refusal ? 1 : 0;
        }
        const auto balloons = screen.balloons();
        for (std::size_t i = balloonsBefore; i < balloons.size(); ++i)
            told += balloons[i].text == refusal ? 1 : 0;
        EXPECT_EQ(told, 1u) << linecut::BoxTexts(screen);
        EXPECT_TRUE(screen.exceptionsWindows().empty());
        EXPECT_FALSE(device->getDeviceIsOn());

        switchOnAgain();
        click = made();
        screen.clear();
        EXPECT_TRUE(click()) << "the click once the instrument is on\n" << linecut::BoxTexts(screen);
        EXPECT_GT(Traffic(), 0u);
    }

    // The reply to the click's first write comes whole but fails its check: the write was carried
    // out, and the program cannot know it. Told as a write sent without a reply, never as a refusal.
    void RunWithABadCheck() {
        std::vector<sim::ModbusRequest> intact;
        ASSERT_NO_FATAL_FAILURE(ClickOnASoundLine(intact));
        PageClick click;
        const auto write = std::find_if(intact.begin(), intact.end(), [](const sim::ModbusRequest& r) {
            return r.slave == kSlave && (r.function == 6 || r.function == 16);
        });
        ASSERT_NE(write, intact.end()) << "the click writes nothing";
        const auto before = static_cast<unsigned>(write - intact.begin());
        click = operation->page(*this);
        screen.clear();
        window.commStates.clear();
        clearTraffic();
        line->bus().injectFault(kSlave, sim::Fault::badCrc(1).after(before));
        const bool done = click();
        EXPECT_FALSE(done) << "reported as done";
        const std::vector<sim::ModbusRequest> carriedOut = line->requests();
        ASSERT_GT(carriedOut.size(), before);
        const std::vector<sim::ModbusRequest> answered(carriedOut.begin(), carriedOut.begin() + before);
        linecut::PollAsTheGridDoes(window);
        ExpectOneMessage();
        ExpectRowsMessage(answered, carriedOut, std::nullopt);
    }

    // A long walk's cuts, as counts of the requests that go by before the line is pulled out: at each
    // write of a selector the walk puts back (LutAccess, LutSelect, PidSelect; PidAccess stays where a
    // walk leaves it, every reader of a PID set writes it first) and the request after it, at the
    // first write of each function, and once in the middle of each run between those.
    std::vector<std::size_t> WalkCuts(const std::vector<sim::ModbusRequest>& log) const {
        const std::set<std::uint16_t> selectors{device->getRegisterAddress(LutAccess), device->getRegisterAddress(LutSelect),
                                                device->getRegisterAddress(PidSelect)};
        std::set<std::size_t> marks;
        std::set<int> functions;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const bool write = log[i].function == 6 || log[i].function == 16;
            if (write && selectors.count(log[i].start)) {
                marks.insert(i);
                if (i + 1 < log.size())
                    marks.insert(i + 1);
            }
            if (write && functions.insert(log[i].function).second)
                marks.insert(i);
        }
        std::set<std::size_t> cuts = marks;
        std::size_t runStart = 0;
        for (std::size_t mark : marks) {
            if (mark > runStart + 1)
                cuts.insert((runStart + mark) / 2);
            runStart = mark + 1;
        }
        if (log.size() > runStart + 1)
            cuts.insert((runStart + log.size()) / 2);
        return {cuts.begin(), cuts.end()};
    }

    // A long walk's one message against the requests that reached the instrument before the line was
    // pulled out, each answered: a read cut made no set, or one with the values it missed marked
    // "Error"; a write-back cut names as sent without a reply no write the instrument answered last,
    // and says it wrote at most as many
    // entries as the instrument answered writes of entries (the walk's own moves, the unlock and the
    // reset are none).
    void ExpectTheWalksMessage(const std::vector<sim::ModbusRequest>& reached) {
        std::vector<std::string> messages;
        for (const auto& box : screen.boxes())
            if (box.buttons == MsgButtons::Ok && box.caption != GetText(679) && !linecut::SwitchOffBox(box) &&
                !linecut::FilesNotice(box))
                messages.push_back(box.text);
        ASSERT_EQ(messages.size(), 1u) << linecut::BoxTexts(screen);
        const std::string& text = messages.front();
        if (testsupport::ReadToldAsCut(text, kFirstSerial))
            return;
        const std::optional<testsupport::TWriteCutSaid> cutSaid =
            testsupport::WriteCutSaid(text, kFirstSerial);
        ASSERT_TRUE(cutSaid) << "message \"" << text << "\"";
        const std::optional<std::size_t> said = cutSaid->confirmed;
        // What it names as sent without a reply went out with the line: the last request the
        // instrument carried out (its reply lost as the line went) or the one the line took after
        // it; never a write answered before the program sent the last one.
        for (int id : cutSaid->sentWithoutReply) {
            // A table's values go in blocks from the table's register on.
            const bool table = id == LookupTicks || id == FlowTicks_0x4000 || id == FlowTicks_0xC000;
            const auto writes = [&](const sim::ModbusRequest& r) {
                const std::uint16_t at = device->getRegisterAddress(id);
                return (r.function == 6 || r.function == 16) && (r.start == at || (table && r.start > at));
            };
            if (reached.size() >= 2) {
                EXPECT_FALSE(!writes(reached.back()) && writes(reached[reached.size() - 2]))
                    << text << ": its write was answered before the last request";
            }
        }
        const std::set<std::uint16_t> moves{device->getRegisterAddress(LutAccess), device->getRegisterAddress(PidAccess),
                                            device->getRegisterAddress(Password), device->getRegisterAddress(Softreset)};
        std::size_t answered = 0;
        for (const sim::ModbusRequest& r : reached)
            if (r.slave == kSlave && (r.function == 6 || r.function == 16) && !moves.count(r.start))
                ++answered;
        EXPECT_LE(*said, answered) << text;
    }

    // The registers a list of the message names: "Name (id)" or the text "parameter %d".
    std::set<std::uint16_t> NamedRegisters(const std::string& list) const {
        std::set<std::uint16_t> named;
        const std::string parameter = GetText(1964).substr(0, GetText(1964).find("%d"));
        const std::regex id("\\((\\d+)\\)|" +
                            std::regex_replace(parameter, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                            "(\\d+)");
        for (std::sregex_iterator it(list.begin(), list.end(), id), end; it != end; ++it) {
            const int orderId = std::stoi((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
            named.insert(device->getRegisterAddress(orderId));
        }
        return named;
    }

    // The operation's message: in the user's language, headed `head`, naming the instrument. Of the
    // writes it lists as confirmed, the instrument answered the last of each register; those it lists
    // as sent without a reply went out (carried out, or the request the pulled-out line swallowed);
    // every write the instrument carried out is listed in one of the two; the rest is said to be not
    // written (`nothingElse`), and with no confirmed write it says so (`nothingConfirmed`).
    void ExpectWhatWasWritten(const std::vector<sim::ModbusRequest>& answered,
                              const std::vector<sim::ModbusRequest>& carriedOut,
                              const std::optional<sim::ModbusRequest>& swallowed, const std::string& head,
                              int nothingConfirmed, int nothingElse) {
        EXPECT_TRUE(screen.exceptionsWindows().empty()) << linecut::BoxTexts(screen);
        std::optional<FakeScreenServices::Box> message;
        for (const auto& box : screen.boxes())
            if (box.text.rfind(head, 0) == 0)
                message = box;
        ASSERT_TRUE(message) << linecut::BoxTexts(screen);
        const auto isWrite = [](const sim::ModbusRequest& r) {
            return r.slave == kSlave && (r.function == 6 || r.function == 16);
        };
        // Each register by its last write: answered or not.
        std::map<std::uint16_t, bool> lastAnswered;
        for (std::size_t i = 0; i < carriedOut.size(); ++i)
            if (isWrite(carriedOut[i]))
                lastAnswered[carriedOut[i].start] = i < answered.size();
        std::set<std::uint16_t> sent;
        for (const auto& [address, answer] : lastAnswered)
            sent.insert(address);
        if (swallowed && isWrite(*swallowed)) {
            sent.insert(swallowed->start);
            lastAnswered[swallowed->start] = false;
        }
        std::string confirmedList;
        std::string unconfirmedList;
        bool saysNothingConfirmed = false;
        bool saysNothingElse = false;
        const std::string confirmedHead = GetText(1961).substr(0, GetText(1961).find("%s"));
        const std::string unconfirmedHead = GetText(2001).substr(0, GetText(2001).find("%s"));
        std::istringstream lines(message->text);
        for (std::string text; std::getline(lines, text);) {
            if (text.rfind(confirmedHead, 0) == 0)
                confirmedList = text.substr(confirmedHead.size());
            else if (text.rfind(unconfirmedHead, 0) == 0)
                unconfirmedList = text.substr(unconfirmedHead.size());
            saysNothingConfirmed = saysNothingConfirmed || text == GetText(nothingConfirmed);
            saysNothingElse = saysNothingElse || text == GetText(nothingElse);
        }
        const std::set<std::uint16_t> confirmed = NamedRegisters(confirmedList);
        const std::set<std::uint16_t> unconfirmed = NamedRegisters(unconfirmedList);
        EXPECT_NE(confirmed.empty(), !saysNothingConfirmed) << message->text;
        EXPECT_TRUE(saysNothingElse) << message->text;
        for (std::uint16_t address : confirmed) {
            const auto last = lastAnswered.find(address);
            EXPECT_TRUE(last != lastAnswered.end() && last->second)
                << "register " << address << " called confirmed: " << message->text;
        }
        for (std::uint16_t address : unconfirmed) {
            EXPECT_TRUE(sent.count(address)) << "register " << address << " called sent: " << message->text;
        }
        for (const sim::ModbusRequest& r : carriedOut) {
            if (isWrite(r)) {
                EXPECT_TRUE(confirmed.count(r.start) || unconfirmed.count(r.start))
                    << "register " << r.start << " carried out, called not written: " << message->text;
            }
        }
    }

    // The row's own loss of the line, where it has one: at once, while its run is watched.
    void LoseNow() {
        if (!Watching())
            return;
        lose();
        lostByRow_ = true;
    }

    // The failure lines the operation's window shows in its own record; -1 for an operation without one.
    int failureLines = -1;
    std::string windowRecord;

    // ---- the line
    std::size_t Traffic() const { return secondSeries() ? trelvan->lineLog().size() : line->requests().size(); }
    void clearTraffic() {
        if (secondSeries())
            trelvan->clearLineLog();
        else
            line->clearRequests();
    }

    void lose() {
        if (GetParam().loss == Loss::Killed) {
            if (secondSeries())
                secondOutage->unplug();
            else
                line->lose(LineLoss::PulledOut);
        } else if (secondSeries()) {
            // Silent from here on: the image read stops part-way, no other line gets its reply.
            sim::TrelvanInstrument& instrument = trelvan->instrument();
            instrument.injectFault(sim::TrelvanFault::shortReply(600, 0).on("REEPROM"));
            for (const char* word : {"RBEEPROM", "WBEEPROM", "GETFV", "WEEPROM"})
                instrument.injectFault(sim::TrelvanFault::noReply(0).on(word));
        } else {
            line->lose(LineLoss::Silent);
        }
    }

    void restore() {
        if (GetParam().loss == Loss::Killed)
            ASSERT_TRUE(secondSeries() ? secondOutage->plugIn() : line->restore());
        else if (secondSeries())
            trelvan->instrument().clearFaults();
        else
            line->restore();
    }

    // As the grid's menu switches an instrument on: the second series hears of it first.
    void switchOnAgain() {
        if (!device && operation->takesOffTheList)
            ListAgain();
        if (!device)
            return;
        if (auto* second = dynamic_cast<CDeviceTrelvan2*>(device.get()))
            second->setMode(1);
        device->setDeviceIsOn(true);
    }

    // The search over the instrument's address that follows an update, without the search's window.
    void ListAgain() {
        CDeviceContainer* container = CDeviceContainer::getInstance();
        CInterfaceSettings port(LinkPath());
        port.protocol = 1;
        port.baudRate = kBaud;
        container->setScanAddressesForTesting({kSlave});
        container->scanBus(port, 1, false);
        container->setSelectedDevice(kFirstSerial);
        device = container->getDeviceByName(kFirstSerial);
    }

    // Loses the line once the operation's traffic has reached the cut (at once for 0).
    class Cutter {
    public:
        void start(LineLostInEveryOperation& fixture, std::size_t cut) {
            lost = false;
            if (cut == 0) {
                fixture.lose();
                lost = true;
                return;
            }
            stop_ = false;
            cutting_ = false;
            cut_ = cut;
            thread_ = std::thread([this, &fixture, cut] {
                while (!stop_ && (fixture.paused_ || fixture.Traffic() < cut))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (stop_)
                    return;
                cutting_ = true;
                fixture.lose();
                lost = true;
            });
        }
        void join() {
            stop_ = true;
            if (thread_.joinable())
                thread_.join();
            cut_ = 0;
        }
        // On the simulator's thread, before it takes a request: once the cut is reached, the request
        // waits until the line is being lost (lost, when losing it leaves the simulator running), so
        // the operation cannot run past the cut while a busy machine keeps this thread from running.
        void holdAtTheCut(const LineLostInEveryOperation& fixture, bool untilLost) {
            if (cut_ == 0 || fixture.paused_ || fixture.Traffic() < cut_)
                return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop_ && !(untilLost ? lost.load() : cutting_.load()) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Before the watching pauses or starts afresh: a cut the watched traffic has reached is made
        // now, however long a busy machine keeps the cutting thread from running; no request of the
        // part that follows could wait for it.
        void settle(const LineLostInEveryOperation& fixture) {
            if (cut_ == 0 || fixture.paused_ || fixture.Traffic() < cut_)
                return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop_ && !lost.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::atomic<bool> lost{false};

    private:
        std::atomic<bool> cutting_{false};
        std::atomic<std::size_t> cut_{0};
        std::atomic<bool> stop_{false};
        std::thread thread_;
    };

    // An operation's preparation (a set read to be written back, a page shown) is not watched: the
    // line is lost in the part that follows ResumeWatching, counted from there.
    bool Watching() const { return !paused_; }
    void PauseWatching() {
        cutter.settle(*this);
        paused_ = true;
    }
    void ResumeWatching(bool watched) {
        cutter.settle(*this);
        clearTraffic();
        paused_ = !watched;
    }

    std::atomic<bool> paused_{true};
    bool lostByRow_ = false;
    // ---- what the operations use
    std::string LinkPath() const { return secondSeries() ? secondOutage->linkPath() : line->linkPath(); }
    std::filesystem::path WorkFolder() const { return program.workFolder(); }
    std::filesystem::path ProgramFolder() const { return program.folder.folder(); }
    std::shared_ptr<sim::SimBootloader> Bootloader() const { return line->simulated()->bootloader(); }
    sim::SimBus& Bus() { return line->bus(); }
    std::shared_ptr<CDeviceNew> device;
    const Operation* operation = nullptr;
    FakeMainWindowServices window;
    StateNotingScreen screen;

private:
    void serveFirstSeries() {
        InstrumentLineCut::Instrument instrument;
        instrument.version = operation->instrument.version ? operation->instrument.version
                             : operation->pressureController ? "6.0.11"
                                                             : "5.4.15";
        instrument.pressureController = operation->pressureController;
        instrument.display = operation->instrument.display;
        instrument.profibus = operation->instrument.profibus;
        instrument.bootloader = true;
        line = std::make_unique<InstrumentLineCut>(program, instrument);
        // The request at the cut waits until the line is being lost; a killed line stops the
        // simulator's thread, so there it goes on once the cut has begun.
        line->bus().setFrameHandler([this](const std::vector<std::uint8_t>&) -> std::optional<std::vector<std::uint8_t>> {
            cutter.holdAtTheCut(*this, GetParam().loss != Loss::Killed);
            return std::nullopt;
        });
        device = line->device();
    }

    void serveSecondSeries() {
        sim::TrelvanConfig config;
        config.serial = 200505;
        sim::SimDeviceDb db(program.builtDatabase);
        sim::PlantSettings plant;
        plant.noise = 0.0;
        trelvan = std::make_unique<sim::TrelvanLine>(
            sim::TrelvanInstrument::create(config, db, std::make_shared<sim::SteppedClock>(), plant));
        platform::LineSettings line = sim::TrelvanLine::defaultSettings();
        line.baudRate = kBaud;
        sim::TrelvanLine* served = trelvan.get();
        // As on the first series' bus: a line at the cut waits until the line is being lost.
        served->setLineObserver(
            [this](const std::string&) { cutter.holdAtTheCut(*this, GetParam().loss != Loss::Killed); });
        secondOutage = std::make_unique<SimLineOutage>([served, line] { return served->start(line); },
                                                       [served] { served->stop(); },
                                                       [served] { return std::string(served->path()); });
        ASSERT_TRUE(secondOutage->plugIn());
        CInterfaceSettings port(secondOutage->linkPath());
        port.protocol = 0;
        port.baudRate = kBaud;
        std::shared_ptr<CDeviceNew> driver = std::make_shared<CDeviceTrelvan2>(-1, port, false);
        ASSERT_TRUE(CDeviceContainer::getInstance()->addTrelvanDevice(true, driver, kSecondSerial));
        CDeviceContainer::getInstance()->setSelectedDevice(kSecondSerial);
        device = CDeviceContainer::getInstance()->getSelectedDevice();
    }

    BuiltProgramFolder program;
    std::unique_ptr<InstrumentLineCut> line;
    std::unique_ptr<sim::TrelvanLine> trelvan;
    std::unique_ptr<SimLineOutage> secondOutage;
    Cutter cutter;
};

// ---- the operations

// A page's view: the tests look at the page's model.
class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

// As a form's handler runs a step: what it throws goes to the exceptions window.
void RunHandler(const std::string& form, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowCaughtException(std::current_exception(), form, EXC_WHERE);
    }
}

// The by-hand lookup document of the selected instrument, opened as the workbench opens it.
bool WithLookupDocument(LineLostInEveryOperation& f, const std::function<bool(TDocLookupVonHand&)>& step) {
    TDocLookupVonHand doc;
    // Opened before the operation, as the workbench is.
    const bool watched = f.Watching();
    f.PauseWatching();
    doc.LocateFile();
    doc.OpenFile(doc.GetPropertyText("File"));
    doc.SetAdjustmentEngineFactory(lookupdoc::scaling(f.secondSeries() ? 231 : 56, 0.99));
    f.screen.clear();
    f.ResumeWatching(watched);
    bool done = false;
    RunHandler("TFrameLookup", [&] { done = step(doc); });
    return done;
}

// The workbench's process window as the user's click opens it: the document's operation runs on the
// window's worker, which hands every step for the window to the user-interface thread. Those steps
// join the screen's queue, where the real event loop has them too, behind what the worker queued
// before (the port's telling of a gone line, the operation's own boxes); this thread delivers them
// once the worker has ended.
class ProcessWindowHere : public IProcessWindow {
public:
    ProcessWindowHere(FakeScreenServices& screen, TDocLookupVonHand& doc) : screen_(screen), doc_(doc) {}

    bool DoProcess() override { return doc_.Process(); }
    bool DoUndo() override { return doc_.Undo(); }
    bool DoReturnToBackup() override { return doc_.ReturnToBackup(); }
    bool DoPreview() override {
        try {
            previewed = doc_.PreViewLookup();
        } catch (...) {
            previewed = false;
        }
        return previewed;
    }
    void QueueRequest(TProcessRequest request) override {
        screen_.runOnUiThread([this, request] { Carry(request); });
    }

    // Runs the operation of `state` to its end, as the window's Start and its close do.
    void Run(int state) {
        TStateMachine machine(*this);
        machine.SetState(state);
        ASSERT_TRUE(machine.Start());
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!machine.OperationDone() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(machine.OperationDone()) << "the worker's operation did not end";
        machine.Terminate();
        machine.WaitFor();
        screen_.deliverQueued();
    }

    std::atomic<bool> previewed{false};
    bool completed = false;
    bool released = false;

private:
    void Carry(const TProcessRequest& request) {
        using K = TProcessRequest::EKind;
        switch (request.kind) {
        case K::CompletionBoxAndClose:
            Screen().messageBox(GetText(request.text), GetText(request.caption), MsgButtons::Ok,
                                MsgIcon::Information);
            completed = true;
            break;
        case K::ShowException:
            ShowCaughtException(request.failure, "TFormProcess", EXC_WHERE);
            break;
        case K::Release:
            TStateMachine::ReleaseInstruments();
            released = true;
            break;
        default:
            break;
        }
    }

    FakeScreenServices& screen_;
    TDocLookupVonHand& doc_;
};

bool Preview(LineLostInEveryOperation& f) {
    return WithLookupDocument(f, [&f](TDocLookupVonHand& doc) {
        ProcessWindowHere window(f.screen, doc);
        window.Run(TStateMachine::StatePreview);
        return window.previewed && window.released;
    });
}

bool AdjustWrite(LineLostInEveryOperation& f) {
    return WithLookupDocument(f, [&f](TDocLookupVonHand& doc) {
        ProcessWindowHere window(f.screen, doc);
        window.Run(TStateMachine::StateProcess);
        return window.completed && window.released;
    });
}

// The register tool reads a parameter by its key name: the flow range, or on the second series the
// gas, which that series reads from the instrument every time.
bool RegisterToolRead(LineLostInEveryOperation& f) {
    CRegisterToolLogic tool(f.device.get());
    tool.FormCreate();
    tool.SetKeyNameMode(true);
    const int wanted = f.secondSeries() ? 34 : 29;
    for (std::size_t i = 0; i < tool.keyNames.size() && tool.SelectedId() != wanted; ++i)
        tool.cbCmdCodeChange(static_cast<int>(i));
    EXPECT_EQ(tool.SelectedId(), wanted);
    tool.value.clear();
    tool.bReadClick();
    return !tool.closeRequested && !tool.value.empty();
}

// ---- the parameter pages

// A page with its view, shown (not watched) and edited by `edit`; the click runs `click` as the page's
// Qt handler does and is done when `done` holds and no exceptions window came up.
template <class Page>
PageClick OnPage(LineLostInEveryOperation& f, const std::string& form, const std::function<void(Page&)>& edit,
                 const std::function<void(Page&)>& click, const std::function<bool(Page&)>& done) {
    struct Held {
        QuietView view;
        Page page{view};
    };
    auto held = std::make_shared<Held>();
    held->page.SetDevice(f.device);
    RunHandler(form, [&] { edit(held->page); });
    return [&f, form, held, click, done] {
        RunHandler(form, [&] { click(held->page); });
        return done(held->page) && f.screen.exceptionsWindows().empty();
    };
}

// Apply as the page's frame runs it.
template <class Page>
PageClick ApplyOn(LineLostInEveryOperation& f, const std::string& form, const std::function<void(Page&)>& edit,
                  bool asksFirst = false) {
    return OnPage<Page>(
        f, form, edit,
        [&f, asksFirst](Page& page) {
            if (asksFirst)
                f.screen.answer(MsgResult::Yes);
            // Through the page's base, as its frame holds it.
            static_cast<CParamBaseOptionLogic&>(page).Apply();
        },
        [](Page& page) { return !page.Dirty(); });
}

const char* Other(const std::string& shown, const char* one, const char* two) {
    return shown == one ? two : one;
}

// The tag name changed, the gas name typed as the instrument already holds it: no request writes it.
PageClick ExtrasPage(LineLostInEveryOperation& f) {
    return ApplyOn<CParamExtrasViewLogic>(f, "TParamExtrasView", [](CParamExtrasViewLogic& page) {
        page.ShowPage();
        page.txtLongGas = "Stickstoff";
        page.txtMessstellenbezeichnung = Other(page.txtMessstellenbezeichnung, "Linie A", "Linie B");
        page.SetDirty();
    });
}

PageClick SignalsPage(LineLostInEveryOperation& f) {
    return ApplyOn<CParamSignalViewLogic>(
        f, "TParamSignalView",
        [](CParamSignalViewLogic& page) {
            page.ShowPage();
            page.SetPowerUpSet(!page.PowerUpSet);
            page.SetDirty();
        },
        true);
}

PageClick DisplayPage(LineLostInEveryOperation& f) {
    return ApplyOn<CParamDisplayLogic>(f, "TParamDisplay", [](CParamDisplayLogic& page) {
        page.ShowPage();
        page.SetDirty();
    });
}

PageClick SetpointDelayPage(LineLostInEveryOperation& f) {
    return ApplyOn<CParamSetpointDelayLogic>(f, "TParamSetpointDelay", [](CParamSetpointDelayLogic& page) {
        page.ShowPage();
        page.Active = true;
        page.EditText = Other(page.EditText, "2", "3");
        page.SetDirty();
    });
}

PageClick AlarmPage(LineLostInEveryOperation& f) {
    return ApplyOn<CParamViewAlarmLogic>(f, "TParamViewAlarm", [](CParamViewAlarmLogic& page) {
        page.ShowPage();
        page.Verzug = Other(page.Verzug, "3", "4");
        page.SetDirty();
    });
}

// The Profibus page's own save button; it reports a failure itself and keeps no dirty mark.
PageClick ProfibusPage(LineLostInEveryOperation& f) {
    return OnPage<CParamProfibusViewLogic>(
        f, "TParamProfibusView",
        [](CParamProfibusViewLogic& page) {
            page.ShowPage();
            page.chkChangeDisable = !page.chkChangeDisable;
        },
        [](CParamProfibusViewLogic& page) { page.btnProfibusSaveClick(); },
        [&f](CParamProfibusViewLogic&) { return f.screen.boxes().empty(); });
}

// The filter page writes a changed filter on its timer's tick; a lost line ends the ticks.
PageClick FilterPage(LineLostInEveryOperation& f) {
    return OnPage<CParamFilterLogic>(
        f, "TParamFilter",
        [](CParamFilterLogic& page) {
            page.ShowPage();
            page.Edits[0] = Other(page.Edits[0], "2", "4");
        },
        [](CParamFilterLogic& page) { page.OnTimer(); },
        [&f](CParamFilterLogic& page) { return page.TimerOn && f.screen.boxes().empty(); });
}

// The range page: another range within the calibration typed; a standard unit's conditions confirmed
// as the popup shows them.
PageClick RangePage(LineLostInEveryOperation& f) {
    return ApplyOn<CParamAdjustRangeLogic>(f, "TParamAdjustRange", [](CParamAdjustRangeLogic& page) {
        page.AskReferenceConditions = [](const std::shared_ptr<CDeviceNew>&, const std::string& temperature,
                                         const std::string& pressure) {
            return std::optional(CParamAdjustRangeLogic::ReferenceConditions{TextToDouble(temperature),
                                                                             TextToDouble(pressure)});
        };
        page.ShowPage();
        const double top = page.Converter()->FromBaseUnit(page.CalibrationMaximum);
        page.Bereich.text = CParamAdjustRangeLogic::RangeText(page.HeldRange > top / 3 ? top / 4 : top / 2);
        page.SetDirty();
    });
}

PageClick PressurePage(LineLostInEveryOperation& f) {
    return OnPage<CPressureControllerViewLogic>(
        f, "TPressureControllerView",
        [](CPressureControllerViewLogic& page) {
            page.ShowPage();
            page.TagName = Other(page.TagName, "P-1", "P-2");
        },
        [](CPressureControllerViewLogic& page) { page.btnSavePressClick(); },
        [&f](CPressureControllerViewLogic&) { return f.screen.boxes().empty(); });
}

// A page's row on a generation that offers the page.
Operation PageRow(const std::string& name, PageSetup page, PageInstrument instrument, bool pressure = false) {
    Operation row{name, false, 0, 0, nullptr};
    row.page = std::move(page);
    row.instrument = instrument;
    row.pressureController = pressure;
    row.whileOff = true;
    return row;
}

// A row whose click can also meet the instrument switched off.
Operation AlsoWhileOff(Operation row) {
    row.whileOff = true;
    return row;
}

Operation ReadsAfterItsWrites(Operation row) {
    row.readsAfterItsWrites = true;
    return row;
}

// A page row whose write's reply also comes with a bad check.
Operation BadCrcRow(Operation row) {
    row.badCrc = true;
    return row;
}

// A long walk's row with the count of its pulled-out cuts.
Operation LongWalkRow(Operation row, std::size_t cuts) {
    row.walkCuts = cuts;
    return row;
}

// A row that loses the line itself, at its own point.
Operation LineGoneRow(const std::string& name, std::function<bool(LineLostInEveryOperation&)> run,
                      bool pressure) {
    Operation row{name, false, 0, 0, std::move(run)};
    row.pressureController = pressure;
    row.losesItself = true;
    row.words = kPidSetWords;
    return row;
}

// The same for a window whose Apply tells the lost line.
Operation WindowLineGoneRow(const std::string& name, std::function<bool(LineLostInEveryOperation&)> run) {
    Operation row = LineGoneRow(name, std::move(run), true);
    row.words = kWindowWords;
    return row;
}

// The backup page's read of the whole set, and its write back into the instrument.
bool BackupRead(LineLostInEveryOperation& f) {
    QuietView view;
    CParamBackupCompareLogic page(view);
    page.ShowPage();
    RunHandler("TParamBackupCompare", [&] { page.ButtAuslesenClick(); });
    return !f.screen.boxes().empty() && f.screen.boxes().back().text == GetText(988) &&
           f.screen.exceptionsWindows().empty();
}

bool Restore(LineLostInEveryOperation& f) {
    QuietView view;
    CParamBackupCompareLogic page(view);
    page.ResetWaitMs = 0;
    page.ShowPage();
    // The set to write back is read before the line is watched.
    const bool watched = f.Watching();
    f.PauseWatching();
    RunHandler("TParamBackupCompare", [&] { page.ButtAuslesenClick(); });
    if (!page.WriteEnabled)
        return false;
    f.screen.clear();
    f.ResumeWatching(watched);
    f.screen.answer(MsgResult::Yes);
    RunHandler("TParamBackupCompare", [&] { page.ButtSchreibenClick(); });
    return !f.screen.boxes().empty() && f.screen.boxes().back().text == GetText(989) &&
           f.screen.exceptionsWindows().empty();
}

// The lookup-table page: a production file's table transferred into slot 3, and the active table
// copied into slot 4.
void PrepareLutPage(LineLostInEveryOperation& f, CParamLutDatenLogic& page) {
    const std::filesystem::path dataFolder = f.WorkFolder() / "devicedata";
    f.window.settings.writeString("Produktion", "DeviceDatPath", dataFolder.string());
    const std::filesystem::path file = dataFolder / "Dravo typ05" / "500" / "500415s05.dat";
    std::filesystem::create_directories(file.parent_path());
    std::string curve;
    for (int i = 0; i < 256; ++i)
        curve += std::to_string(7 * i - 900) + ";";
    std::ofstream(file, std::ios::binary)
        << "[DATA1]\r\nOperatorName=x\r\n[LOOKUP01]\r\nLookupIdent=1100\r\nLookupInfo=15360\r\nGas=Ar\r\n"
        << "FlowRange=20\r\nFlowUnit=ln/min\r\nLookupTicks=" << curve << "\r\nFlowTicks_0x4000=" << curve
        << "\r\nFlowTicks_0xC000=" << curve << "\r\n";
    f.device->setSerialNumber(kFirstSerial, false);
    f.device->unlock();
    f.device->setValue(58, "6", true);
    f.device->setValue(87, "1", true);
    f.device->setValue(52, "1", true);
    page.ShowPage();
}

// Shows the page (not watched), chooses the entry and runs the button's step; done when the entry
// that received the table is the active one.
bool OnLutPage(LineLostInEveryOperation& f, int entry, int filled,
               const std::function<void(CParamLutDatenLogic&)>& click) {
    QuietView view;
    CParamLutDatenLogic page(view);
    const bool watched = f.Watching();
    f.PauseWatching();
    PrepareLutPage(f, page);
    page.SelectEntry(entry);
    f.screen.clear();
    f.ResumeWatching(watched);
    RunHandler("TParamLutDaten", [&] { click(page); });
    const auto filledEntry = static_cast<std::size_t>(filled);
    return f.screen.exceptionsWindows().empty() && page.clbLookupActivateDeviceLUT.size() > filledEntry &&
           page.clbLookupActivateDeviceLUT[filledEntry].checked;
}

bool LutTransfer(LineLostInEveryOperation& f) {
    return OnLutPage(f, 2, 2, [&f](CParamLutDatenLogic& page) {
        f.screen.answer(MsgResult::Yes);
        page.btnUploadClick();
    });
}

bool LutCopy(LineLostInEveryOperation& f) {
    return OnLutPage(f, 0, 3, [](CParamLutDatenLogic& page) {
        page.AskCopySlot = [] { return std::optional<int>(3); };
        page.btnCopieClick();
    });
}

// The copy as the page left showing meets it: its slot chosen in the copy dialog, which reads the
// instrument's tables as it opens.
PageClick LutCopyClick(LineLostInEveryOperation& f) {
    struct Held {
        QuietView view;
        CParamLutDatenLogic page{view};
    };
    auto held = std::make_shared<Held>();
    PrepareLutPage(f, held->page);
    held->page.SelectEntry(0);
    held->page.AskCopySlot = [] {
        CLUTCopyFormLogic dialog;
        dialog.Prepare();
        dialog.OnClick(3);
        return dialog.OnBtnOk() == 1 ? std::optional<int>(dialog.GetSelectedSlot()) : std::nullopt;
    };
    return [&f, held] {
        RunHandler("TParamLutDaten", [&] { held->page.btnCopieClick(); });
        const std::vector<CParamLutDatenLogic::Entry>& entries = held->page.clbLookupActivateDeviceLUT;
        return f.screen.exceptionsWindows().empty() && entries.size() > 3 && entries[3].checked;
    };
}

// The user's bus search over the instrument's address: done when it lists the instrument again.
bool BusSearch(LineLostInEveryOperation& f) {
    CDeviceContainer* container = CDeviceContainer::getInstance();
    container->setScanAddressesForTesting({4, kSlave, 6});
    f.window.comPort = f.LinkPath();
    CContainerCommDevices devices;
    CCommStateMachine machine(f.window, devices, CInstrumentOwners::Instance());
    machine.btnSearchStartClick();
    for (int i = 0; i < 3; ++i)
        machine.TimerCommunicationTimer();
    const auto found = container->getDeviceByName(kFirstSerial);
    f.device = found;
    return found != nullptr && found->getDeviceIsOn();
}

// The express firmware update of the listed instrument, through its bootloader; done when the
// instrument runs the image and a search lists it again. The update takes the instrument off the list
// before it opens the loader's port, whether it then goes through or not.
bool FirmwareUpdate(LineLostInEveryOperation& f) {
    const std::size_t imageSize = 6000;
    const std::filesystem::path folder = f.ProgramFolder() / "SWUpdate";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "image_5.4.16.rfw", std::ios::binary) << std::string(imageSize, '\x5a');
    std::shared_ptr<sim::SimBootloader> loader = f.Bootloader();
    sim::BootloaderSettings settings = loader->settings();
    settings.imageSize = imageSize;
    // Long enough that a busy machine never ends the image early by itself: a word of the loader's
    // before the last byte fails the update.
    settings.imageGap = std::chrono::milliseconds(1500);
    // Silent, the instrument takes the image and says nothing more: its loader runs on a line of its
    // own timing, which the watch over the instrument's requests cannot cut in time.
    settings.noConfirmation = f.Watching() && f.GetParam().loss == Loss::Silent;
    loader->configure(settings);
    RecordingFirmwareView view;
    CountingWaits waits;
    // The pauses between the loader's wake words are real: the loader comes up in its own time after
    // the soft reset. The others (commands, confirmation, closing) are only counted.
    waits.hook = [](unsigned ms) {
        if (ms <= 30)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    CFirmwareUpdateLogic::Options options;
    options.wait = waits.wait();
    options.owners = &CInstrumentOwners::Instance();
    // The dialog's port opens exclusively: no driver of the instrument may be held meanwhile. An
    // instrument left in its loader by a failed update is listed nowhere: the update then goes over
    // the port of the connection page.
    f.device.reset();
    f.window.comPort = f.LinkPath();
    bool done = false;
    {
        CFirmwareUpdateLogic logic(view, options);
        // The dialog shows its instrument before the user starts the update.
        const bool watched = f.Watching();
        f.PauseWatching();
        RunHandler("TFormFirmwareUpdate", [&] { logic.FormShow(folder); });
        f.ResumeWatching(watched);
        RunHandler("TFormFirmwareUpdate", [&] { logic.btnExUpdateClick(); });
        done = !view.lines.empty() && view.lines.back() == GetText(859);
    }
    f.failureLines = 0;
    f.windowRecord.clear();
    for (const std::string& line : view.lines) {
        f.failureLines += line.rfind(GetText(103), 0) == 0 ? 1 : 0;
        f.windowRecord += line + "\n";
    }
    f.device = CDeviceContainer::getInstance()->getDeviceByName(kFirstSerial);
    if (!done)
        return false;
    f.ListAgain();
    return f.device != nullptr;
}

// Runs a window's step as its handler does; true when it went through. A preparation (the window
// opened before the user acts) is not watched: the line is lost in what follows.
bool Step(LineLostInEveryOperation& f, const std::string& form, bool preparation, const std::function<void()>& step) {
    const bool watched = f.Watching();
    if (preparation)
        f.PauseWatching();
    bool done = false;
    RunHandler(form, [&] {
        step();
        done = true;
    });
    if (preparation) {
        f.screen.clear();
        f.ResumeWatching(watched);
    }
    return done && f.screen.exceptionsWindows().empty();
}

// The zero-point shift window of a pressure controller: opened, a new zero coefficient typed and
// saved; done when the slider is centred on it, which Save does only once it is written.
bool ZeroShiftSave(LineLostInEveryOperation& f) {
    const std::string form = "TFormAnalogNullpunktVerschiebung";
    std::unique_ptr<CAnalogZeroShiftLogic> window;
    if (!Step(f, form, true, [&] { window = std::make_unique<CAnalogZeroShiftLogic>(f.device); }))
        return false;
    const int wanted = TextToInt(window->EditAnalogNullpunktVerschiebung) + 7;
    window->EditAnalogNullpunktVerschiebung = std::to_string(wanted);
    Step(f, form, false, [&] { window->btnSaveClick(); });
    return window->SliderMin == wanted - CAnalogZeroShiftLogic::kHalfRange;
}

// A tuning window (flow or pressure PID) loads the controller, the user moves the P bar and applies
// the set; done when the set went without a failure and the window, loaded again, shows the new P.
template <class Tuning, class View>
bool TuningApply(LineLostInEveryOperation& f, const std::string& form, const std::function<void(Tuning&)>& load,
                 const std::function<void(Tuning&)>& apply) {
    View view;
    Tuning tuning(view);
    tuning.SetDevice(f.device);
    if (!Step(f, form, true, [&] { load(tuning); }))
        return false;
    const int wanted = static_cast<int>(tuning.Pid(Tuning::kP)) + 3;
    tuning.TrackBarChange(Tuning::kP, wanted);
    // A failure the window tells in a box of its own ends the row as one told in the exceptions window.
    const std::size_t boxes = f.screen.boxes().size();
    if (!Step(f, form, false, [&] { apply(tuning); }) || f.screen.boxes().size() != boxes)
        return false;
    f.PauseWatching();
    Tuning again(view);
    again.SetDevice(f.device);
    return Step(f, form, false, [&] { load(again); }) && static_cast<int>(again.Pid(Tuning::kP)) == wanted;
}

// The same, the line gone before the user clicks Apply (the window loaded on a sound line).
template <class Tuning, class View>
bool TuningApplyLineGone(LineLostInEveryOperation& f, const std::string& form,
                         const std::function<void(Tuning&)>& load,
                         const std::function<void(Tuning&)>& apply) {
    return TuningApply<Tuning, View>(f, form, load, [&f, apply](Tuning& tuning) {
        f.LoseNow();
        apply(tuning);
    });
}

bool FlowTuningApplyLineGone(LineLostInEveryOperation& f) {
    return TuningApplyLineGone<CFlowPidTuning, NullFlowPidTuningView>(
        f, "TFlowPidTuningView", [](CFlowPidTuning& tuning) { tuning.LoadController(); },
        [](CFlowPidTuning& tuning) { tuning.ButtonChangePIDClick(); });
}

bool PressureTuningApplyLineGone(LineLostInEveryOperation& f) {
    return TuningApplyLineGone<CPressurePidTuning, NullPressurePidTuningView>(
        f, "TPressureControllerPIDSettings", [](CPressurePidTuning& tuning) { tuning.Load(); },
        [](CPressurePidTuning& tuning) { tuning.BitBtn1Click(); });
}

bool FlowTuningApply(LineLostInEveryOperation& f) {
    return TuningApply<CFlowPidTuning, NullFlowPidTuningView>(
        f, "TFlowPidTuningView", [](CFlowPidTuning& tuning) { tuning.LoadController(); },
        [](CFlowPidTuning& tuning) { tuning.ButtonChangePIDClick(); });
}

bool PressureTuningApply(LineLostInEveryOperation& f) {
    return TuningApply<CPressurePidTuning, NullPressurePidTuningView>(
        f, "TPressureControllerPIDSettings", [](CPressurePidTuning& tuning) { tuning.Load(); },
        [](CPressurePidTuning& tuning) { tuning.BitBtn1Click(); });
}

// ---- the writes a user's click starts outside the pages

// A dialog or window's row: cut at every request both ways, after missed readings and with a bad check.
Operation WindowRow(const std::string& name, PageSetup click, TLostWritesWords words, bool pressure = false) {
    Operation row = PageRow(name, std::move(click), {nullptr}, pressure);
    row.words = words;
    row.missedReadings = true;
    row.badCrc = true;
    // Opened for an instrument that is on; the tool alone stays open while polling goes on.
    row.whileOff = false;
    return row;
}

// The tag name dialog, opened on a sound line; its Apply writes the other of two names. Done when it
// closed without a box and the overview shows the name read back.
PageClick TagNameDialog(LineLostInEveryOperation& f) {
    auto dialog = std::make_shared<CChangeTagNameLogic>();
    auto shown = std::make_shared<std::string>();
    dialog->SetOverviewTagName = [shown](const std::string& tag) { *shown = tag; };
    RunHandler("TFormChangeTagName", [&] { dialog->FormShow(f.device.get()); });
    const std::string wanted = Other(dialog->tagText, "Zulauf-9", "Zulauf-8");
    return [&f, dialog, shown, wanted] {
        dialog->BtnApplyClick(wanted);
        return *shown == wanted && f.screen.boxes().empty() && f.screen.exceptionsWindows().empty();
    };
}

// The slave address dialog moves the instrument from its address to 15. Before it opens, the
// instrument is put back at its address on the bus, holding it in its register, and the driver, the
// list and the grid take it again: as after a search, wherever a cut left the instrument.
PageClick AddressDialog(LineLostInEveryOperation& f) {
    constexpr std::uint8_t kMoved = 15;
    sim::SimBus& bus = f.Bus();
    if (bus.hasSlave(kMoved) && !bus.hasSlave(kSlave))
        bus.moveSlave(kMoved, kSlave);
    bus.addSlave(kSlave).write(f.device->getRegisterAddress(ModbusAddress), {kSlave});
    // The doubt a cut left about its address ends with it (the switch-on that resolves it is the
    // grid's, in its own suite).
    ForgetAddressUnconfirmed(kFirstSerial);
    if (f.device->getModbusAddress() != kSlave) {
        f.device->setModbusAddress(kSlave);
        CDeviceContainer::getInstance()->setDeviceAddress(kFirstSerial, kSlave);
    }
    f.window.setDeviceGridCell(1, f.window.deviceGridCurrentRow(), std::to_string(kSlave));
    struct Held {
        std::unique_ptr<CInputValidatorBoxLogic> box;
    };
    auto dialog = std::make_shared<Held>();
    dialog->box = std::make_unique<CInputValidatorBoxLogic>();
    RunHandler("TInputValidatorBox", [&] { dialog->box->FormShow(f.device.get()); });
    return [&f, dialog] {
        const bool closed = dialog->box->ButtonApplyClick(std::to_string(kMoved));
        return closed && f.device->getModbusAddress() == kMoved && f.screen.boxes().empty() &&
               f.screen.exceptionsWindows().empty();
    };
}

// The register tool writes the alarm delay by its key name, the other of two values.
PageClick RegisterToolWrite(LineLostInEveryOperation& f) {
    auto tool = std::make_shared<CRegisterToolLogic>(f.device.get());
    tool->FormCreate();
    tool->SetKeyNameMode(true);
    for (std::size_t i = 0; i < tool->keyNames.size() && tool->SelectedId() != AlarmDelay; ++i)
        tool->cbCmdCodeChange(static_cast<int>(i));
    EXPECT_EQ(tool->SelectedId(), AlarmDelay);
    tool->bReadClick();
    tool->value = Other(tool->value, "3", "4");
    return [&f, tool] {
        tool->bWriteClick();
        return !tool->closeRequested && f.screen.boxes().empty() && f.screen.exceptionsWindows().empty();
    };
}

// The pressure controller's set-up window, loaded on a sound line; Apply with another k0. Done when
// it closed itself without a box.
PageClick PressureSetupApply(LineLostInEveryOperation& f) {
    struct Held {
        std::unique_ptr<CPressureControllerFormLogic> form;
        bool closed = false;
    };
    auto window = std::make_shared<Held>();
    RunHandler("TFormPressureControllerForm", [&] {
        window->form = std::make_unique<CPressureControllerFormLogic>(f.device);
        window->form->LoadValues();
    });
    window->form->CloseWindow = [held = window.get()] { held->closed = true; };
    window->form->K0 = Other(window->form->K0, "1.5", "2.5");
    return [&f, window] {
        window->closed = false;
        // The page that opened the window has stopped polling.
        SProjectManager::GetInstance()->SetCommState(CPollingPause::kIdle);
        RunHandler("TFormPressureControllerForm", [&] { window->form->btnSaveClick(); });
        return window->closed && f.screen.boxes().empty() && f.screen.exceptionsWindows().empty();
    };
}

// The pressure page opens its set-up window, the line goes as the user clicks Apply, the user closes
// the window, and the page reads itself again: the window's one message, nothing from the page.
bool PressureSetupApplyAndClose(LineLostInEveryOperation& f) {
    const std::string form = "TPressureControllerView";
    QuietView view;
    CPressureControllerViewLogic page(view);
    std::unique_ptr<CPressureControllerFormLogic> window;
    if (!Step(f, form, true, [&] {
            page.ShowPage();
            window = std::make_unique<CPressureControllerFormLogic>(f.device);
            window->LoadValues();
        }))
        return false;
    window->K0 = Other(window->K0, "1.5", "2.5");
    bool closedBySave = false;
    window->CloseWindow = [&closedBySave] { closedBySave = true; };
    bool leftThePage = false;
    page.InstrumentOffAfterTheWindow = [&leftThePage] { leftThePage = true; };
    const bool watched = f.Watching();
    page.OpenSetupWindow = [&](const std::shared_ptr<CDeviceNew>&) {
        f.LoseNow();
        window->btnSaveClick();
        // The window is still up after its message: polling stays off and the page stays.
        if (watched) {
            EXPECT_EQ(f.window.commStates.back(), CPollingPause::kIdle) << "polling while the window is up";
            EXPECT_FALSE(leftThePage) << "the page left while the window is up";
        }
    };
    f.screen.answer(MsgResult::Yes);
    const bool ran = Step(f, form, false, [&] { page.btnPressSettingsClick(); });
    // Closed, the window gives the line back; the page reads itself again, and an instrument the gone
    // line switched off sends the main window to the connection page.
    if (watched) {
        const bool pulledOut = f.GetParam().loss == Loss::Killed;
        EXPECT_EQ(leftThePage, pulledOut);
        if (pulledOut) {
            EXPECT_EQ(f.window.commStates.back(), CPollingPause::kPolling);
        }
    }
    bool told = false;
    for (const auto& box : f.screen.boxes())
        told = told || box.buttons == MsgButtons::Ok;
    return ran && closedBySave && !told;
}

// The pressure page's set-up window, opened and loaded on a sound line and closed by the user without
// Apply; the page then reads itself again. Done when the page shows the instrument's set-point.
PageClick PressureSetupClose(LineLostInEveryOperation& f) {
    struct Held {
        QuietView view;
        CPressureControllerViewLogic page{view};
        std::unique_ptr<CPressureControllerFormLogic> window;
    };
    auto held = std::make_shared<Held>();
    RunHandler("TPressureControllerView", [&] {
        held->page.ShowPage();
        held->window = std::make_unique<CPressureControllerFormLogic>(f.device);
        held->window->LoadValues();
    });
    held->page.SetpointText.clear();
    // The window is up; the user closes it.
    held->page.OpenSetupWindow = [](const std::shared_ptr<CDeviceNew>&) { return false; };
    return [&f, held] {
        f.screen.answer(MsgResult::Yes);
        RunHandler("TPressureControllerView", [&] { held->page.btnPressSettingsClick(); });
        return !held->page.SetpointText.empty() && f.screen.exceptionsWindows().empty() &&
               held->page.SetpointText == f.device->getValueAsString(Press_Setpoint, false);
    };
}

// ---- the clicks that can meet their instrument switched off behind their page or window

// A row whose run makes its page or window as it clicks: with the instrument switched off, the page
// is made first, on a sound line, and `click` is what meets the instrument off.
Operation OffClick(Operation row, PageSetup click, bool namesIt = false) {
    row.offClick = std::move(click);
    row.refusalNamesIt = namesIt;
    return row;
}

// A click that has only the row with the instrument switched off here.
Operation OffRow(const std::string& name, PageSetup click, PageInstrument instrument, bool pressure = false) {
    Operation row = PageRow(name, std::move(click), instrument, pressure);
    row.onlyWhileOff = true;
    return row;
}

// The backup page: the set read on a sound line, then its write-back.
PageClick RestoreClick(LineLostInEveryOperation& f) {
    struct Held {
        QuietView view;
        CParamBackupCompareLogic page{view};
    };
    auto held = std::make_shared<Held>();
    held->page.ResetWaitMs = 0;
    held->page.ShowPage();
    RunHandler("TParamBackupCompare", [&] { held->page.ButtAuslesenClick(); });
    return [&f, held] {
        f.screen.answer(MsgResult::Yes);
        RunHandler("TParamBackupCompare", [&] { held->page.ButtSchreibenClick(); });
        return !f.screen.boxes().empty() && f.screen.boxes().back().text == GetText(989) &&
               f.screen.exceptionsWindows().empty();
    };
}

// The backup page's factory buttons and the alarm page's hardware-error reset: the page shown, the
// button's question answered yes.
template <class Page>
PageSetup ButtonOn(const std::string& form, std::function<void(Page&)> click, bool asks) {
    return [form, click, asks](LineLostInEveryOperation& f) {
        return OnPage<Page>(
            f, form, [](Page& page) { page.ShowPage(); },
            [&f, click, asks](Page& page) {
                if (asks)
                    f.screen.answer(MsgResult::Yes);
                click(page);
            },
            [](Page&) { return true; });
    };
}

// The filter page's step button: the controller gets the step's set-point.
PageClick FilterStep(LineLostInEveryOperation& f) {
    return OnPage<CParamFilterLogic>(
        f, "TParamFilter", [](CParamFilterLogic& page) { page.ShowPage(); },
        [](CParamFilterLogic& page) { page.RadioLevel1Click(); },
        [](CParamFilterLogic& page) { return page.SteppedLevel == 1; });
}

// The pressure page's set-point field, its set-up window's button and its tuning window's button.
PageSetup PressurePageButton(std::function<void(CPressureControllerViewLogic&)> click, bool asks) {
    return [click, asks](LineLostInEveryOperation& f) {
        return OnPage<CPressureControllerViewLogic>(
            f, "TPressureControllerView",
            [](CPressureControllerViewLogic& page) {
                page.ShowPage();
                // The windows themselves have rows of their own.
                page.OpenSetupWindow = [](std::shared_ptr<CDeviceNew>) {};
                page.OpenTuningWindow = [] {};
            },
            [&f, click, asks](CPressureControllerViewLogic& page) {
                if (asks)
                    f.screen.answer(MsgResult::Yes);
                click(page);
            },
            [&f](CPressureControllerViewLogic&) { return f.screen.boxes().size() <= 1; });
    };
}

// The adjust tab's action as its button runs it: its questions, then the process window's operation.
PageSetup AdjustTabAction(CLutKorrekturLogic::EAction action) {
    return [action](LineLostInEveryOperation& f) -> PageClick {
        auto doc = std::make_shared<TDocLookupVonHand>();
        doc->LocateFile();
        doc->OpenFile(doc->GetPropertyText("File"));
        doc->SetAdjustmentEngineFactory(lookupdoc::scaling(f.secondSeries() ? 231 : 56, 0.99));
        return [&f, doc, action] {
            bool done = false;
            RunHandler("TLUTKorrektur", [&] {
                if (!CLutKorrekturLogic::PrepareAction(action, {}, 0, f.device))
                    return;
                done = action == CLutKorrekturLogic::EAction::Preview ? doc->PreViewLookup() : doc->Process();
                // The process window resumes polling once its operation has ended.
                SProjectManager::GetInstance()->SetCommState(CPollingPause::kPolling);
            });
            return done;
        };
    };
}

// The zero-point shift window, opened on a sound line; its Save with another coefficient.
PageClick ZeroShiftSaveClick(LineLostInEveryOperation& f) {
    const std::string form = "TFormAnalogNullpunktVerschiebung";
    auto window = std::make_shared<std::unique_ptr<CAnalogZeroShiftLogic>>();
    RunHandler(form, [&] { *window = std::make_unique<CAnalogZeroShiftLogic>(f.device); });
    const int wanted = TextToInt((*window)->EditAnalogNullpunktVerschiebung) + 7;
    (*window)->EditAnalogNullpunktVerschiebung = std::to_string(wanted);
    return [form, window, wanted] {
        RunHandler(form, [&] { (*window)->btnSaveClick(); });
        return (*window)->SliderMin == wanted - CAnalogZeroShiftLogic::kHalfRange;
    };
}

// A tuning window loaded on a sound line, the P bar moved; its Apply.
template <class Tuning, class View>
PageClick TuningApplyClick(LineLostInEveryOperation& f, const std::string& form,
                           const std::function<void(Tuning&)>& load,
                           const std::function<void(Tuning&)>& apply) {
    struct Held {
        View view;
        Tuning tuning{view};
    };
    auto held = std::make_shared<Held>();
    held->tuning.SetDevice(f.device);
    RunHandler(form, [&] { load(held->tuning); });
    held->tuning.TrackBarChange(Tuning::kP, static_cast<int>(held->tuning.Pid(Tuning::kP)) + 3);
    return [&f, form, held, apply] {
        const std::size_t boxes = f.screen.boxes().size();
        RunHandler(form, [&] { apply(held->tuning); });
        return f.screen.boxes().size() == boxes && f.screen.exceptionsWindows().empty();
    };
}

PageClick FlowTuningApplyClick(LineLostInEveryOperation& f) {
    return TuningApplyClick<CFlowPidTuning, NullFlowPidTuningView>(
        f, "TFlowPidTuningView", [](CFlowPidTuning& tuning) { tuning.LoadController(); },
        [](CFlowPidTuning& tuning) { tuning.ButtonChangePIDClick(); });
}

PageClick PressureTuningApplyClick(LineLostInEveryOperation& f) {
    return TuningApplyClick<CPressurePidTuning, NullPressurePidTuningView>(
        f, "TPressureControllerPIDSettings", [](CPressurePidTuning& tuning) { tuning.Load(); },
        [](CPressurePidTuning& tuning) { tuning.BitBtn1Click(); });
}

Operation OnlyReads(Operation row) {
    row.onlyReads = true;
    row.whileOff = false;
    return row;
}

Operation SaysItWith(Operation row, int firstSeries, int secondSeries) {
    row.messageText = firstSeries;
    row.secondSeriesMessageText = secondSeries;
    return row;
}

Operation WithPollingAfter(Operation row, Operation::PollingAfter after) {
    row.pollingAfter = after;
    return row;
}

// ---- the sources that show an instrument that is off from what the program knows of it

// The program's dictionary of names for a row's clicks, made while they are held (the channel
// choosers name an instrument by its tag, the trees a signal by its label).
struct Dictionary {
    Dictionary() {
        if (holders()++ == 0)
            CreateIDTransformer();
    }
    ~Dictionary() {
        if (--holders() == 0)
            DestroyIDTransformer();
    }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    static int& holders() {
        static int count = 0;
        return count;
    }
};

// A source that shows its instrument rather than acts on it: `show` run on a sound line (not watched)
// gives what it shows; the click runs it again and is done when it shows the same, the instrument
// off or on. Then once more with nothing known of the instrument (as after a start that found it
// off): what it shows then is what is left, its serial number; switched off, it is asked nothing
// either way.
template <class Shown>
PageClick ShowsAsOnASoundLine(LineLostInEveryOperation& f, const std::function<Shown()>& show) {
    auto dictionary = std::make_shared<Dictionary>();
    const Shown sound = show();
    return [&f, dictionary, show, sound] {
        const Shown now = show();
        EXPECT_EQ(now, sound);
        f.device->forgetInstrumentValues();
        show();
        return now == sound && f.screen.exceptionsWindows().empty();
    };
}

// A mix project with one channel of the instrument, as a project file opens it: no gas text kept.
std::unique_ptr<TMixDocProject> MixOfTheInstrument() {
    auto mix = std::make_unique<TMixDocProject>();
    mix->Open("");
    mix->SetProperty(TMixDocProject::PropMixMode, TMixDocProject::kMixChained);
    TDocGasLogger* channel = mix->AddChannel(kFirstSerial);
    channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
    const std::string index = std::to_string(channel->GetChannelIndex());
    channel->AddSignal(TGasMixSetup(index, "FlowSoll", "FlowSoll", 0, true, 40.0, 0));
    channel->AddSignal(TGasMixSetup(index, "FlowIst", "FlowIst", 0, true, 0.0, 0));
    return mix;
}

// The logger's channel chooser ("Neuer Kanal"): each instrument by its serial number and tag.
PageClick LoggerChannelChooser(LineLostInEveryOperation& f) {
    EXPECT_TRUE(f.device->setValue(TagName, "T-7", true));
    return ShowsAsOnASoundLine<std::vector<std::string>>(f, [] {
        return CChannelSetupLogic::DeviceEntries(false, TMixDocProject::kMixShares);
    });
}

// The mixer's twin: by gas, serial number and tag, and in a chained mix whether it controls.
PageClick MixerChannelChooser(LineLostInEveryOperation& f) {
    EXPECT_TRUE(f.device->setValue(TagName, "T-7", true));
    return ShowsAsOnASoundLine<std::vector<std::string>>(f, [] {
        return CChannelSetupLogic::DeviceEntries(true, TMixDocProject::kMixChained);
    });
}

// A mix project opened (its tree built): each channel named by its instrument's gas.
PageClick MixProjectOpening(LineLostInEveryOperation& f) {
    return ShowsAsOnASoundLine<std::string>(f, [] {
        const std::unique_ptr<TMixDocProject> mix = MixOfTheInstrument();
        CProjectTreeNodes nodes;
        std::string caption;
        CMixerTreeLogic::Build(nodes, *mix, caption);
        return mix->GetChannel(0)->GetPropertyText("ChannelName");
    });
}

// A signal set-up panel (the mixer's or the logger's), as it fills and as a language switch fills it
// again: the signals the instrument's functions offer.
PageSetup SignalSetup(bool gas) {
    return [gas](LineLostInEveryOperation& f) {
        return ShowsAsOnASoundLine<std::vector<std::string>>(f, [gas] {
            return CSignalSetupLogic::OfferedEntries({"FlowIst"}, CSignalSetupLogic::kNewSignal, kFirstSerial, gas)
                .names;
        });
    };
}

// The logger's script of set-points against the instrument's full scale: the flow's and the pressure's.
PageClick SignalScriptFullScale(LineLostInEveryOperation& f) {
    auto mix = std::shared_ptr<TMixDocProject>(MixOfTheInstrument());
    return ShowsAsOnASoundLine<std::vector<double>>(f, [mix] {
        const TDocLoggerChannel& channel = *mix->GetChannel(0);
        return std::vector<double>{
            CSignalSetupLogic::HundredPercent(TDocDataLogger::kFlowSetpointSignal, channel, false),
            CSignalSetupLogic::HundredPercent(TDocDataLogger::kPressureSetpointSignal, channel, false)};
    });
}

// The mixer's channel set-up Save: the tree's rule for a controller or not.
PageClick MixerChannelSave(LineLostInEveryOperation& f) {
    struct Tree : IMixerTree {
        CProjectTreeNodes& Nodes() override { return nodes; }
        void SetTreeEnabled(bool) override {}
        void SetNewChannelMark(bool) override {}
        bool CheckChannelCount(bool isController) override {
            controller = isController;
            return true;
        }
        void UpdateMixModeControls() override {}
        void RemoveAllChannels() override {}
        void SetModeNodeText(const std::string&) override {}
        CProjectTreeNodes nodes;
        std::optional<bool> controller;
    };
    return ShowsAsOnASoundLine<std::optional<bool>>(f, [] {
        Tree tree;
        EXPECT_TRUE(CGasSetupLogic::CheckChannelSave(kFirstSerial, tree));
        return tree.controller;
    });
}

// The mixer's label of its input unit: the flow unit of the first channel's instrument.
PageClick MixerInputUnit(LineLostInEveryOperation& f) {
    struct Mixer {
        std::unique_ptr<TMixDocProject> mix = MixOfTheInstrument();
        // Declared after the project it looks at, so that it goes first.
        CMixContainerLogic logic;
    };
    auto mixer = std::make_shared<Mixer>();
    mixer->logic.SetProject(mixer->mix.get());
    return ShowsAsOnASoundLine<std::optional<std::string>>(f, [mixer] { return mixer->logic.FirstChannelUnit(); });
}

// A row of a source that shows the instrument: with it switched off, nothing goes to it and nothing is
// said; it shows what the program knows.
Operation ShowsRow(const std::string& name, PageSetup click, bool pressure = false) {
    Operation row = PageRow(name, std::move(click), {nullptr}, pressure);
    row.onlyWhileOff = true;
    row.showsWhatIsKnown = true;
    return row;
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations{
        {"BusSearch", false, 2, 0, BusSearch},
        AlsoWhileOff(LongWalkRow({"BackupRead", false, 30, 0, BackupRead}, 52)),
        OffClick(LongWalkRow({"Restore", false, 30, 0, Restore}, 60), RestoreClick),
        {"LutTransfer", false, 8, 0, LutTransfer},
        OffClick({"LutCopy", false, 8, 0, LutCopy}, LutCopyClick),
        // The workbench's two, on the process window's worker: the document's own message.
        SaysItWith(OffClick({"Preview", true, 6, 1, Preview},
                            AdjustTabAction(CLutKorrekturLogic::EAction::Preview), true),
                   173, 173),
        SaysItWith(OffClick({"AdjustWrite", true, 20, 2, AdjustWrite},
                            AdjustTabAction(CLutKorrekturLogic::EAction::Process), true),
                   178, 173),
        AlsoWhileOff({"RegisterTool", true, 0, 0, RegisterToolRead}),
        AlsoWhileOff({"FirmwareUpdate", false, 1, 0, FirmwareUpdate, true}),
        OffClick({"ZeroShiftSave", false, 1, 0, ZeroShiftSave, false, true}, ZeroShiftSaveClick),
        OffClick({"FlowTuningApply", false, 3, 0, FlowTuningApply}, FlowTuningApplyClick),
        OffClick({"PressureTuningApply", false, 3, 0, PressureTuningApply, false, true},
                 PressureTuningApplyClick),
        LineGoneRow("FlowTuningApplyLineGone", FlowTuningApplyLineGone, false),
        LineGoneRow("PressureTuningApplyLineGone", PressureTuningApplyLineGone, true),
        // Generation 3 offers only the alarm page; 4 and 5 no display page, 4 no set-point delay.
        PageRow("ExtrasPage6", ExtrasPage, {"6.0.10"}),
        PageRow("ExtrasPage5", ExtrasPage, {"5.4.15"}),
        PageRow("ExtrasPage4", ExtrasPage, {"4.4.12"}),
        PageRow("DisplayPage6", DisplayPage, {"6.0.10", true}),
        PageRow("SetpointDelayPage6", SetpointDelayPage, {"6.0.10"}),
        PageRow("SetpointDelayPage5", SetpointDelayPage, {"5.4.15"}),
        WithPollingAfter(ReadsAfterItsWrites(PageRow("FilterPage6", FilterPage, {"6.0.10"})),
                         Operation::PollingAfter::Off),
        WithPollingAfter(ReadsAfterItsWrites(PageRow("FilterPage4", FilterPage, {"4.4.12"})),
                         Operation::PollingAfter::Off),
        PageRow("ProfibusPage6", ProfibusPage, {"6.0.10", false, true}),
        PageRow("SignalsPage6", SignalsPage, {"6.0.10"}),
        PageRow("SignalsPage5", SignalsPage, {"5.4.15"}),
        PageRow("AlarmPage6", AlarmPage, {"6.0.10"}),
        PageRow("AlarmPage4", AlarmPage, {"4.4.12"}),
        BadCrcRow(PageRow("AlarmPage3", AlarmPage, {"3.1.09"})),
        WithPollingAfter(PageRow("PressureControllerPage6", PressurePage, {"6.0.11"}, true),
                         Operation::PollingAfter::PagesOwn),
        PageRow("RangePage6", RangePage, {"6.0.10"}),
        PageRow("RangePage5", RangePage, {"5.4.15"}),
        PageRow("RangePage4", RangePage, {"4.4.12"}),
        AlsoWhileOff(WindowRow("TagNameDialog", TagNameDialog, kWindowWords)),
        AlsoWhileOff(WindowRow("AddressDialog", AddressDialog, kWindowWords)),
        AlsoWhileOff(WindowRow("RegisterToolWrite", RegisterToolWrite, kRegisterWriteWords)),
        AlsoWhileOff(WithPollingAfter(WindowRow("PressureSetupApply", PressureSetupApply, kWindowWords, true),
                                      Operation::PollingAfter::Off)),
        WindowLineGoneRow("PressureSetupApplyAndClose", PressureSetupApplyAndClose),
        OnlyReads(PageRow("PressureSetupClose", PressureSetupClose, {"6.0.11"}, true)),
        // Clicks whose lost line is another table's; here only met with the instrument switched off.
        OffRow("AlarmReset",
               ButtonOn<CParamViewAlarmLogic>(
                   "TParamViewAlarm", [](CParamViewAlarmLogic& page) { page.BtnUndoClickAlarm(); }, false),
               {"6.0.10"}),
        OffRow("FactoryStore",
               ButtonOn<CParamBackupCompareLogic>(
                   "TParamBackupCompare", [](CParamBackupCompareLogic& page) { page.ButtonRestoreClick(); },
                   true),
               {"6.0.10"}),
        OffRow("FactoryRestore",
               ButtonOn<CParamBackupCompareLogic>(
                   "TParamBackupCompare", [](CParamBackupCompareLogic& page) { page.ButtonBackupClick(); },
                   true),
               {"6.0.10"}),
        OffRow("FactoryDelete",
               ButtonOn<CParamBackupCompareLogic>(
                   "TParamBackupCompare",
                   [](CParamBackupCompareLogic& page) { page.ButtonBackupDeleteClick(); }, false),
               {"6.0.10"}),
        OffRow("FilterStep", FilterStep, {"6.0.10"}),
        // Sources that show an instrument: the channel choosers, a mix project's opening, the signal
        // set-up panels (the logger's on a pressure controller, whose pressure signals it offers), the
        // set-point script's full scales, the mixer's channel Save and its input unit.
        ShowsRow("LoggerChannelChooser", LoggerChannelChooser),
        ShowsRow("MixerChannelChooser", MixerChannelChooser),
        ShowsRow("MixProjectOpening", MixProjectOpening),
        ShowsRow("MixerSignalSetup", SignalSetup(true)),
        ShowsRow("LoggerSignalSetup", SignalSetup(false), true),
        ShowsRow("SignalScriptFullScale", SignalScriptFullScale, true),
        ShowsRow("MixerChannelSave", MixerChannelSave),
        ShowsRow("MixerInputUnit", MixerInputUnit),
        OffRow("PressurePageSetpoint",
               PressurePageButton([](CPressureControllerViewLogic& page) { page.ApplySetpoint("1"); }, false),
               {"6.0.11"}, true),
        OffRow("PressurePageSettings",
               PressurePageButton([](CPressureControllerViewLogic& page) { page.btnPressSettingsClick(); },
                                  true),
               {"6.0.11"}, true),
        OffRow("PressurePageTuning",
               PressurePageButton([](CPressureControllerViewLogic& page) { page.ButtonGraphToolClick(); },
                                  false),
               {"6.0.11"}, true),
    };
    return operations;
}

std::vector<LossCase> AllCases() {
    std::vector<LossCase> cases;
    for (const Operation& op : Operations())
        for (Series series : {Series::First, Series::Second})
            for (Loss loss : {Loss::Killed, Loss::Silent})
                if ((series == Series::First || op.secondSeries) && !op.onlyWhileOff)
                    cases.push_back({op.name, loss, series});
    for (const Operation& op : Operations()) {
        for (Loss loss : {Loss::Missed9, Loss::Missed10, Loss::Missed11})
            if (op.missedReadings)
                cases.push_back({op.name, loss, Series::First});
        if (op.badCrc)
            cases.push_back({op.name, Loss::BadCrc, Series::First});
        for (Series series : {Series::First, Series::Second})
            if ((op.whileOff || op.offClick || op.onlyWhileOff) &&
                (series == Series::First || op.secondSeries))
                cases.push_back({op.name, Loss::SwitchedOff, series});
    }
    for (const Operation& op : Operations())
        for (int share = 0; op.walkCuts > 0 && share < LineLostInEveryOperation::kWalkShares; ++share)
            cases.push_back({op.name, Loss::Killed, Series::First, share});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<LossCase>& info) {
    const std::string cut = info.param.walkCut >= 0 ? "_Cuts" + std::to_string(info.param.walkCut + 1) : "";
    return info.param.operation + "_" + LossName(info.param.loss) +
           (info.param.series == Series::First ? "_FirstSeries" : "_SecondSeries") + cut;
}

} // namespace

TEST_P(LineLostInEveryOperation, GivesOneMessageAndTheNextTryWorks) {
    RunCase();
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, LineLostInEveryOperation, ::testing::ValuesIn(AllCases()), CaseName);

// Every source of the program that writes to an instrument, with the rows that cut its writes: rows
// of this table, or the suite of its own that does (named in `elsewhere`). A file that starts writing
// fails here until it is listed, so a new write a click starts cannot go without its row.
struct KnownWriter {
    const char* file;
    std::vector<const char*> rows;
    const char* elsewhere = nullptr;
};

const std::vector<KnownWriter>& KnownWriters() {
    static const std::vector<KnownWriter> writers{
        {"shell/CChangeTagNameLogic.cpp", {"TagNameDialog"}},
        {"shell/CInputValidatorBoxLogic.cpp", {"AddressDialog"}},
        {"shell/SProjectManager.cpp", {"AddressDialog"}},
        {"shell/CRegisterToolLogic.cpp", {"RegisterToolWrite"}},
        {"shell/CSetpointEntry.cpp", {}, "SetpointFieldsThroughALostLine"},
        {"shell/CSetpointWrite.cpp", {"PressureControllerPage6"}, "SetpointFieldsThroughALostLine"},
        {"params/CParamBaseOptionLogic.cpp", {"AlarmPage6", "AlarmPage3"}},
        {"params/CParamExtrasViewLogic.cpp", {"ExtrasPage6", "ExtrasPage5", "ExtrasPage4"}},
        {"params/CParamDisplayLogic.cpp", {"DisplayPage6"}},
        {"params/CParamSetpointDelayLogic.cpp", {"SetpointDelayPage6", "SetpointDelayPage5"}},
        {"params/CParamFilterLogic.cpp", {"FilterPage6", "FilterPage4"}},
        {"params/CParamProfibusViewLogic.cpp", {"ProfibusPage6"}},
        {"params/CParamSignalViewLogic.cpp", {"SignalsPage6", "SignalsPage5"}},
        {"params/CParamViewAlarmLogic.cpp", {"AlarmPage6", "AlarmPage4", "AlarmPage3"}},
        {"params/CParamAdjustRangeLogic.cpp", {"RangePage6", "RangePage5", "RangePage4"}},
        {"params/CParamBackupCompareLogic.cpp", {"Restore"}, "TableWalksCutAtEveryRequest"},
        {"params/CParamLutDatenLogic.cpp", {"LutTransfer", "LutCopy"}, "LineLostOnTheLutPage"},
        {"Justierung/LUT.cpp", {"LutTransfer", "LutCopy", "AdjustWrite"}},
        {"Justierung/TDocLookup.cpp", {"Preview", "AdjustWrite"}},
        {"pressure/CPressureControllerViewLogic.cpp",
         {"PressureControllerPage6", "PressureSetupApplyAndClose", "PressureSetupClose"}},
        {"pressure/CPressureControllerFormLogic.cpp", {"PressureSetupApply", "PressureSetupApplyAndClose"}},
        {"pressure/CPressContSetupLogic.cpp", {"PressureSetupApply"}},
        {"pressure/CAnalogZeroShiftLogic.cpp", {"ZeroShiftSave"}},
        {"pressure/CFlowPidTuning.cpp", {"FlowTuningApply", "FlowTuningApplyLineGone"}},
        {"pressure/CPressurePidTuning.cpp", {"PressureTuningApply", "PressureTuningApplyLineGone"}},
        // Recording, mixing and measuring write from their runs, not from a click on a window.
        {"pressure/TDocDataLoggerPressure.cpp", {}, "PressureLineOutage"},
        {"logger/CPendingWrite.cpp", {}, "LoggerLineOutage"},
        {"logger/TDocDataLogger.cpp", {}, "LoggerLineOutage"},
        {"mixer/TDocGasLogger.cpp", {}, "MixLineOutage"},
        {"mixer/TMixDocProject.cpp", {}, "MixLineOutage"},
        {"mixer/CGasSetupLogic.cpp", {}, "MixLineOutage"},
        {"correction/CHandSpotMeasurement.cpp", {}, "the correction workbench's measurement runs"},
        {"correction/CReferenceMeasurement.cpp", {}, "the correction workbench's measurement runs"},
    };
    return writers;
}

TEST(EveryWriteOfTheProgram, IsKnownWithTheRowsThatCutIt) {
    namespace fs = std::filesystem;
    const fs::path root = testsupport::SourceFile(__FILE__).parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "shell" / "LineLost.h")) << root;
    // A write to an instrument through a driver, or the address change that wraps one. The drivers,
    // the device layer and the ports are where writes are made, not started; windows' forms forward
    // to their logic.
    const std::regex write(R"((->|\.)(setValue|setValueAsFloat|setValueAsInt|setValueAtAddress|writeValue|)"
                           R"(changeModbusAddress|writeLUT)\(|ChangeModbusAddress\()");
    std::set<std::string> writing;
    for (const fs::path& source : testsupport::ProgramSourceFiles(root)) {
        const std::string file = fs::relative(source, root).generic_string();
        if (source.extension() != ".cpp" || file.find("/ui/") != std::string::npos)
            continue;
        const std::string top = file.substr(0, file.find('/'));
        if (top == "drivers" || top == "devices" || top == "comm" || top == "platform" || top == "foundation")
            continue;
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::regex_search(text, write))
            writing.insert(file);
    }
    std::set<std::string> rows;
    for (const Operation& op : Operations())
        rows.insert(op.name);
    std::set<std::string> listed;
    for (const KnownWriter& writer : KnownWriters()) {
        listed.insert(writer.file);
        EXPECT_TRUE(writing.count(writer.file)) << writer.file << " writes no more: take it off the list";
        EXPECT_TRUE(!writer.rows.empty() || writer.elsewhere) << writer.file << " has no row";
        for (const char* row : writer.rows)
            EXPECT_TRUE(rows.count(row)) << writer.file << ": no row " << row;
    }
    for (const std::string& file : writing)
        EXPECT_TRUE(listed.count(file)) << file << " writes to an instrument: tell a lost line through "
                                        << "WritesCutByLostLine and give its click a row here";
}

} // namespace shell_LineLostInEveryOperation_itest
