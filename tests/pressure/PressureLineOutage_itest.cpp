// The PID-tuning recorder through the table of line outages (support/RecorderLineOutage): its one
// channel on a controller, started and stopped as the tuning chart's buttons do, and through the Start
// rules (a recording: the logger's words). Runs under the tsan preset as well.

#include "pressure/CTuningChartControl.h"
#include "pressure/TDocDataPresureLogger.h"
#include "support/RecorderLineOutage.h"

#include <memory>

namespace pressure_PressureLineOutage_itest {

namespace {

class PressureRecorder : public RecorderLineOutage {
protected:
    void MakeRecorder() override {
        project = std::make_unique<TDocDataPresureLogger>();
        project->Open("");
        TDocDataLoggerPressure* channel = project->AddChannel(kSerials[0]);
        channel->AddNewSignal("FlowIst");
        channel->AddNewSignal("FlowSoll");
        chart = std::make_unique<CTuningChartControl>(project.get());
    }
    void DeleteRecorder() override {
        chart.reset();
        project.reset();
    }
    TDocRunProject& Project() override { return *project; }
    void Start() override { chart->Start(); }
    void StopAfterTheEnd() override { chart->Stop(); }
    int EndText() const override { return 1600; }
    // The tuning window's Start does not ask whether its instrument is on: its run meets the gone line
    // and ends with its notice.
    bool StartRefusesInstrumentsOff() const override { return false; }

    std::unique_ptr<CTuningChartControl> chart;
    std::unique_ptr<TDocDataPresureLogger> project;
};

class PressureLineOutage : public PressureRecorder, public ::testing::WithParamInterface<OutageCase> {};
class RecorderStartRules : public PressureRecorder, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PressureLineOutage, EndsTheRecordingWithoutEmptySamplesAndRecordsAgainOnlyWhenListedAgain) {
    RunCase(GetParam());
}

TEST_P(RecorderStartRules, TheTuningRecorderRefusesARunThatWouldEndBeforeItBegins) {
    RunStartCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, PressureLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);
INSTANTIATE_TEST_SUITE_P(TuningRecorder, RecorderStartRules, ::testing::ValuesIn(kStartCases), StartCaseName);

} // namespace

} // namespace pressure_PressureLineOutage_itest
