// The data logger through the table of line outages (support/RecorderLineOutage): two channels on the
// two controllers, started and stopped as its container does. Runs under the tsan preset as well.

#include "logger/CLoggerContainerLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "support/RecorderLineOutage.h"

#include <memory>

namespace logger_LoggerLineOutage_itest {

namespace {

class LoggerLineOutage : public RecorderLineOutage {
protected:
    void MakeRecorder() override {
        project = std::make_unique<TDocDataLoggerProject>();
        project->Open("");
        for (int i = 0; i < 2; ++i) {
            TDocDataLogger* channel = project->AddChannel(kSerials[i]);
            channel->AddNewSignal("Temperatur");
            channel->AddNewSignal("FlowIst");
            channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        }
        logic.SetProject(project.get());
    }
    void DeleteRecorder() override {
        logic.SetProject(nullptr);
        project.reset();
    }
    TDocRunProject& Project() override { return *project; }
    void Start() override { logic.Start(); }
    void StopAfterTheEnd() override { logic.Stop(); }
    int EndText() const override { return 1600; }

    CLoggerContainerLogic logic;
    std::unique_ptr<TDocDataLoggerProject> project;
};

TEST_P(LoggerLineOutage, EndsTheRecordingWithoutEmptySamplesAndRecordsAgainOnlyWhenListedAgain) {
    RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);

} // namespace

} // namespace logger_LoggerLineOutage_itest
