// The data logger through the table of recorder cases (support/RecorderLineOutage): two channels on the
// two controllers, a third on the meter where a case has three scripts, started and stopped as its
// container does, with set-point scripts and a project file, and through the Start rules, started as
// its tab starts it (the time rule and the save question first). Runs under the tsan preset as well.

#include "foundation/DateTimes.h"
#include "logger/CLoggerContainerLogic.h"
#include "logger/CLoggerTabLogic.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "support/RecorderLineOutage.h"

#include <memory>
#include <string>
#include <vector>

namespace logger_LoggerLineOutage_itest {

namespace {

class LoggerRecorder : public RecorderLineOutage {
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
        TDocDataLoggerProject* started = project.get();
        logic.BeforeStart = [started] { return CLoggerTabLogic::MayStart(*started, Now()); };
    }
    void DeleteRecorder() override {
        logic.SetProject(nullptr);
        project.reset();
    }
    TDocRunProject& Project() override { return *project; }
    void Start() override {
        // Over the samples of a run before, not saved: the user answers the save question No, and the
        // new run replaces them.
        screen.answer(MsgResult::No);
        logic.Start();
    }
    void StopAfterTheEnd() override { logic.Stop(); }
    int EndText() const override { return 1600; }
    bool GiveScripts(const std::vector<std::size_t>& entries) override {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            TDocDataLogger* channel = project->GetChannel(static_cast<std::int32_t>(i));
            if (!channel) {
                channel = project->AddChannel(kSerials.at(i));
                channel->AddNewSignal("FlowIst");
                channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
            }
            if (entries[i] == 0)
                continue;
            channel->AddNewSignal("FlowSoll");
            std::vector<float> setpoints;
            for (std::size_t k = 0; k < entries[i]; ++k)
                setpoints.push_back(static_cast<float>(5 + k));
            channel->SetSetpointList(setpoints);
        }
        return true;
    }
    bool HasProjectFile() const override { return true; }
    bool SaveAndReopen() override {
        const std::string file = (program.workFolder() / "recorded.bprj").string();
        return project->SaveAs(file) && project->Open(file) && project->GetChannelCount() > 0;
    }

    CLoggerContainerLogic logic;
    std::unique_ptr<TDocDataLoggerProject> project;
};

class LoggerLineOutage : public LoggerRecorder, public ::testing::WithParamInterface<OutageCase> {};
class RecorderStartRules : public LoggerRecorder, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LoggerLineOutage, KeepsEveryValueOfALiveChannelAndEndsEarlyOnlyWithANotice) {
    RunCase(GetParam());
}

TEST_P(RecorderStartRules, TheLoggerRefusesARunThatWouldEndBeforeItBegins) {
    RunStartCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggerLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);
INSTANTIATE_TEST_SUITE_P(Logger, RecorderStartRules, ::testing::ValuesIn(kStartCases), StartCaseName);

} // namespace

} // namespace logger_LoggerLineOutage_itest
