#pragma once
// The table of cases every recorder (the data logger, the mixer in either mode, the pressure recorder)
// runs through over a simulated line that is pulled out mid-run (SimLineOutage): the run ends by
// itself with one notice per channel and one saying why, no channel keeps or logs a sample without a
// value, and the next Start records again only when the line is back and a search has listed the
// instruments again; otherwise it ends again the same way. A suite derives a fixture that makes its
// recorder and says how its user starts and stops it, and runs RunCase in a TEST_P instantiated with
// kOutageCases.
//
// The bus: generation-6 instruments at addresses 1 and 2 (controllers, serial numbers 100001 and
// 100002) and 3 (a meter, 100003, whose flow is 7.5), listed as a search lists them, on the outage's
// link path.

#include "SimLineOutage.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include "foundation/TDocumentObserver.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class TDocLoggerChannel;
class TDocRunProject;

struct OutageCase {
    const char* name;
    // Before the next Start: whether the line is back, and whether a search then listed the
    // instruments again (a search while the line is gone finds none and empties the list).
    bool lineBack;
    bool searched;
};
std::ostream& operator<<(std::ostream& out, const OutageCase& outage);
std::string OutageCaseName(const ::testing::TestParamInfo<OutageCase>& info);

extern const std::vector<OutageCase> kOutageCases;

class RecorderLineOutage : public ::testing::TestWithParam<OutageCase> {
public:
    static const std::vector<std::string> kSerials; // addresses 1, 2, 3

protected:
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
    // The text of the notice with which the run ends when every channel has failed.
    virtual int EndText() const = 0;
    // After a Start that records again: what the recorder owes its instruments (the mixer's shares).
    virtual void CheckRecordingAgain() {}
    // After each end by the outage: what the recorder's stop asked or did.
    virtual void CheckStopAfterTheEnd(bool instrumentsListed) { (void)instrumentsListed; }

    // ---- the table's scenario
    void RunCase(const OutageCase& outage);

    // ---- helpers
    std::vector<TDocLoggerChannel*> Channels();
    // Removes the instruments from the list, then lists those that answer, as the bus search does.
    void Search();
    // The set-point writes (function 16 to FlowSoll) in the request log: slave and value.
    std::vector<std::pair<int, float>> SetpointWrites() const;
    // Every sample of each channel holds a time and a value, and its log holds the header and one
    // line per sample, each with a value.
    void ExpectNoSampleWithoutValue();
    int BoxesWithText(int text) const;
    // The boxes captioned "Recording": the channels' notices and the run's end.
    int Notices() const;
    // Every box so far, for a failure's message.
    std::string BoxTexts() const;

    FakeScreenServices screen;
    FakeMainWindowServices window;
    BuiltProgramFolder program;
    std::shared_ptr<sim::SteppedClock> simClock = std::make_shared<sim::SteppedClock>();
    sim::SimBus bus;
    SimLineOutage outage = SimLineOutage::Of(bus);
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;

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

private:
    void ListInstruments();
    void RunUntilTheEnd();
};
