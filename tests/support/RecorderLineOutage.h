#pragma once
// The table of cases every recorder (the data logger, the mixer in either mode, the pressure recorder)
// runs through over a simulated line, each case a run in which rules meet: scripts of different
// lengths, an instrument lost mid-run (the line pulled out, instruments removed from the list, one
// instrument refusing every request or falling silent), a pause, a re-plugged line and Start again,
// save and reopen. After each run RunCase checks what the user relies on, not a case's own numbers:
// - every logged line of a live channel holds a value for each of its signals, and no channel keeps
//   or logs a sample without a value;
// - the run lasts the longest script's samples unless every channel failed; it ends early only then,
//   and then with a notice saying so;
// - the channels that fail are told once each, those of one pass in one notice, the end in the last;
//   the channels of a pulled line in one notice, whenever in a pass the line went, which names the
//   line's port and the other instruments on it, switched off with it, and is the only box of the
//   loss, the stop's question included;
// - a channel's log has the same columns and lines after a reopen;
// - the rows a channel's view holds (its table, whose cells are the chart's points) are the channel's
//   samples and its log's lines, one for one;
// - after an outage of every instrument, the next Start records again only when the line is back
//   and a search has listed the instruments again; while the lost line's instruments are off the
//   Start is refused, naming them, with nothing sent (where the recorder asks); otherwise it ends again
//   the same way.
// - a failure is a state of the run: the channel's ChannelOnOff (what the project file keeps) stays the
//   user's, and a project reopened after a failure shows every channel as the user left it.
// A suite derives a fixture that makes its recorder and says how its user starts and stops it, and
// runs RunCase in a TEST_P (the fixture with ::testing::WithParamInterface<OutageCase>) instantiated
// with kOutageCases; a case needing what the recorder lacks
// (scripts) is skipped, and a recorder without a project file checks the setting its file would keep
// instead of reopening one.
//
// The Start rules every recorder shares (RunStartCase with kStartCases, in a suite RecorderStartRules): a
// timed run whose end time lies at or before its start time or has passed does not start; the recorder says
// so in its own words and nothing goes over the line.
//
// The bus: generation-6 instruments at addresses 1 and 2 (controllers, serial numbers 100001 and
// 100002) and 3 (a meter, 100003, whose flow is 7.5), listed as a search lists them, on the outage's
// link path.

#include "support/LostLineTest.h"

#include "foundation/TDocumentObserver.h"
#include "logger/CChannelChartModel.h"
#include "logger/CChannelTable.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class TDocLoggerChannel;
class TDocRunProject;

// What is lost mid-run, after every channel has a few samples.
enum class Loss {
    LinePulled,   // the line pulled out: every instrument at once
    AllRemoved,   // every instrument removed from the device list at once
    FirstRefuses, // the first channel's instrument refuses every request from now on
    FirstSilent,  // the first channel's instrument stops answering (its samples are missed)
    FirstRemoved, // the first channel's instrument removed from the device list
    Nothing,
};

struct OutageCase {
    const char* name;
    Loss loss;
    // After a loss of every instrument, before the next Start: whether the line is back, and whether
    // a search then listed the instruments again (a search while the line is gone finds none and
    // empties the list).
    bool lineBack = true;
    bool searched = true;
    // The channels' set-point scripts in list order, as entries (none: a run without a plan).
    std::vector<std::size_t> scripts = {};
    // Paused and resumed before the loss.
    bool pause = false;
    // Saved and opened again after the run.
    bool reopen = false;
};
std::ostream& operator<<(std::ostream& out, const OutageCase& outage);
std::string OutageCaseName(const ::testing::TestParamInfo<OutageCase>& info);

extern const std::vector<OutageCase> kOutageCases;

// Why Start refuses a run, if it does.
enum class StartRefusal { None, EndNotAfterStart, EndPassed };

// A run's window as the user sets it, in minutes from the Start (none: not set), and what Start does.
struct StartCase {
    const char* name;
    std::optional<double> start = std::nullopt;
    std::optional<double> stop = std::nullopt;
    bool neverEnding = false;
    StartRefusal refusal = StartRefusal::None;
};
std::ostream& operator<<(std::ostream& out, const StartCase& startCase);
std::string StartCaseName(const ::testing::TestParamInfo<StartCase>& info);

extern const std::vector<StartCase> kStartCases;

// The texts of a recorder's failure notices.
struct NoticeTexts {
    int caption = 145;
    int oneBefore = 142;
    int oneAfter = 143;
    int oneOff = 144;
    int severalBefore = 1744;
    int severalAfter = 1745;
};

class RecorderLineOutage : public testsupport::LostLineTest {
public:
    static const std::vector<std::string> kSerials; // addresses 1, 2, 3

protected:
    // The bus and the instruments' ports at their default speed.
    RecorderLineOutage() : LostLineTest(sim::BusSettings{}.line.baudRate) {}

    void SetUp() override;
    void TearDown() override;

    // ---- what the suite gives
    // Makes the recorder with its channels (called at the end of SetUp) and deletes it (TearDown).
    virtual void MakeRecorder() = 0;
    virtual void DeleteRecorder() = 0;
    virtual TDocRunProject& Project() = 0;
    // As the user starts it, and as its window stops it (also when the run has ended by itself, on
    // 2039). A question the stop asks is answered No.
    virtual void Start() = 0;
    virtual void StopAfterTheEnd() = 0;
    // StopAfterTheEnd, then what the run queued for the user-interface thread runs, as the window's
    // event loop runs it (the rows of a line its notice tells gone, then the notice).
    void StopAndLetEventsRun();
    // Whether Start refuses, in a box naming them, to run with instruments that are switched off (as a
    // lost line leaves them); a recorder that starts anyway meets the gone line and ends with its notice.
    virtual bool StartRefusesInstrumentsOff() const { return true; }
    // The text of the notice with which the run ends when every channel has failed.
    virtual int EndText() const = 0;
    // The texts of its failure notices.
    virtual NoticeTexts Notice() const { return {}; }
    // Start's refusal of a run's window: text and caption.
    virtual std::pair<int, std::string> RefusalText(StartRefusal refusal) const;
    // After a Start that records again: what the recorder owes its instruments (the mixer's shares).
    virtual void CheckRecordingAgain() {}
    // After each end by the outage: what the recorder's stop asked or did.
    virtual void CheckStopAfterTheEnd(bool instrumentsReachable) { (void)instrumentsReachable; }
    // Gives the channels set-point scripts of these many entries, in list order (0: none); false for a
    // recorder without scripts.
    virtual bool GiveScripts(const std::vector<std::size_t>& entries) {
        (void)entries;
        return false;
    }
    // Whether an instrument gone from the device list fails its channel (the chained mix passes over
    // it instead).
    virtual bool UnlistedInstrumentsFail() const { return true; }
    // Whether the recorder has a project file; then SaveAndReopen saves the project to one and opens
    // that file again (false when it could not).
    virtual bool HasProjectFile() const { return false; }
    virtual bool SaveAndReopen() { return false; }
    // The names of the channel's signals, in its order.
    virtual std::vector<std::string> SignalNames(TDocLoggerChannel& channel);

    // ---- the table's scenarios
    void RunCase(const OutageCase& outageCase);
    void RunStartCase(const StartCase& startCase);

    // ---- helpers
    std::vector<TDocLoggerChannel*> Channels();
    // Removes the instruments from the list, then lists those that answer, as the bus search does.
    void Search();
    // The set-point writes (function 16 to FlowSoll) in the request log: slave and value.
    std::vector<std::pair<int, float>> SetpointWrites() const;
    // Every sample of each channel holds a time and a value, and its log holds the header and one
    // line per sample, each with a value.
    void ExpectNoSampleWithoutValue();
    // Each of those channels' log lines holds a value for every signal of its header.
    void ExpectEveryLineFull(const std::vector<TDocLoggerChannel*>& live);
    // The rows of each channel's view are its samples and its log's lines, one for one.
    void ExpectViewsShowTheSamples();
    // The failed channels are each named by one notice, and the run's end (when it ended by them) is
    // told once, by the last notice.
    void ExpectFailuresToldOnce(const std::vector<TDocLoggerChannel*>& failed, bool ended);
    int BoxesWithText(int text) const;
    // What every operation owes the user when its line is lost: at most one line-gone box for the
    // pulled line (none when an instrument falls silent or goes from the list), and no conversion box.
    void ExpectTheLineToldOnce(Loss loss) const;
    // The boxes captioned as the recorder's notices ("Recording", "Mixing"): the channels' notices and
    // the run's end.
    int Notices() const;
    // The text of the last of them, "" without one.
    std::string LastNotice() const;
    bool AnyInstrumentListed() const;
    // Some channel's instrument is within reach of a write: listed and on, on a line that has not gone,
    // and the channel not failed in the run.
    bool AnyInstrumentReachable();
    // The notice's line naming the instruments of these channels that a set-point reached, each with
    // the last one the line's log shows, in the channels' order; "" when none.
    std::string KeptSetpointsLine(const std::vector<TDocLoggerChannel*>& failed) const;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    // The generation-6 set-point register the instruments are written at.
    std::uint16_t flowSollAddress = 0;

    // The channel's ChannelOnOff as its property (the setting the project file keeps).
    static bool SetChannelOnOff(const TDocLoggerChannel& channel);

    // The project's first view: counts the run's end.
    class EndView : public TDocumentObserver {
    public:
        ~EndView() override { DetachFromDocuments(); }
        void Notify(TDocNotification notification) override {
            ends += notification.message == WM_DOC_FINISHED;
        }
        void DestroyView() override {}
        void DocumentDestroyed(TDocument&) override {}
        std::atomic<int> ends{0};
    };
    EndView view;

    // What a channel's view holds: on new values the rows after those it has, on 2024 a refill, as
    // the channel views do (on the worker's thread, as they are told; read once the worker is gone).
    class TableView : public TDocumentObserver {
    public:
        TableView(RecorderLineOutage& fixture, TDocLoggerChannel& channel);
        ~TableView() override { DetachFromDocuments(); }
        void Notify(TDocNotification notification) override;
        void DestroyView() override {}
        void DocumentDestroyed(TDocument&) override { channel = nullptr; }
        TDocLoggerChannel* channel;
        std::vector<std::string> names;
        CChannelTable table;
        CChannelChartModel model;
    };
    std::vector<std::unique_ptr<TableView>> tableViews;

private:
    void ListInstruments();
    void RunUntilTheEnd();
    void WatchTheChannels();
    // The lost instruments' channels: those a loss switches off.
    std::vector<TDocLoggerChannel*> Lose(Loss loss);
    void ExpectTheReopenedLogsAsBefore();
    // After a run with failures: every channel's setting is the user's; reopened from the project
    // file (where the recorder has one), every channel shows as the user left it.
    void ReopenAsTheUserLeftIt();
    void StartAgainAfterTheOutage(const OutageCase& outageCase);
};
