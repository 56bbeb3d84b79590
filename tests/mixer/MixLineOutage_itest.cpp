// The mixer through the table of line outages (support/RecorderLineOutage), started and stopped as
// its container does, in both mix modes: shares of a total of 10 to the two controllers (40 and 60 %),
// and chained, where the meter's 7.5 is the total the controller after it takes 80 % of. After a Start
// that records again each controller takes its share anew with one write, and the passes after it
// only read. The stop asks its zero question only while an instrument of the mix is listed on a line
// that has not gone (nothing reaches one whose line went). The mix speaks of mixing in its notices and
// its refusals at Start (the Start rules, in shares mode). Runs under the tsan preset as well.

#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "mixer/CMixContainerLogic.h"
#include "mixer/TMixDocProject.h"
#include "support/RecorderLineOutage.h"

#include <memory>

namespace mixer_MixLineOutage_itest {

namespace {

constexpr int kZeroQuestion = 1021;

class MixRecorder : public RecorderLineOutage {
protected:
    virtual std::int32_t Mode() const { return TMixDocProject::kMixShares; }

    void MakeRecorder() override {
        project = std::make_unique<TMixDocProject>();
        project->Open("");
        project->SetProperty(TMixDocProject::PropMixMode, Mode());
        project->SetProperty(TMixDocProject::PropSollWertMix, 10.0);
        if (Mode() == TMixDocProject::kMixShares) {
            add(kSerials[0], {{"FlowSoll", 40.0}, {"FlowIst", 0.0}});
            add(kSerials[1], {{"FlowSoll", 60.0}, {"FlowIst", 0.0}});
        } else {
            // The meter's flow is the measured total (signal state 2).
            add(kSerials[2], {{"FlowIst", 0.0}}, 2);
            add(kSerials[0], {{"FlowSoll", 80.0}});
        }
        logic.SetProject(project.get());
    }
    void DeleteRecorder() override {
        logic.SetProject(nullptr);
        project.reset();
    }
    TDocRunProject& Project() override { return *project; }
    void Start() override { logic.Start(); }
    void StopAfterTheEnd() override {
        screen.answer(MsgResult::No);
        if (project->GetRunState() == TMixDocProject::kRunMixing)
            logic.Finished();
    }
    int EndText() const override { return 1681; }
    // "Mixing"; "While mixing, the instrument(s) "; " failed."; the channel(s) no longer part of the mix.
    NoticeTexts Notice() const override {
        return {.caption = 1872,
                .oneBefore = 1873,
                .oneAfter = 143,
                .oneOff = 1874,
                .severalBefore = 1875,
                .severalAfter = 1745};
    }
    // The mix's end lies at or before its start, or has passed; captioned "Error" as its other refusals.
    std::pair<int, std::string> RefusalText(StartRefusal refusal) const override {
        return {refusal == StartRefusal::EndPassed ? 1871 : 1870, GetText(103)};
    }

    // The shares written again, once each, by the first pass: what the controllers read before is
    // what they had before the line went.
    void CheckRecordingAgain() override {
        if (Mode() == TMixDocProject::kMixShares)
            EXPECT_EQ(SetpointWrites(), (std::vector<std::pair<int, float>>{{1, 4.0f}, {2, 6.0f}}));
        else
            EXPECT_EQ(SetpointWrites(), (std::vector<std::pair<int, float>>{{1, 6.0f}}));
    }
    void CheckStopAfterTheEnd(bool instrumentsReachable) override {
        EXPECT_EQ(BoxesWithText(kZeroQuestion), instrumentsReachable ? 1 : 0) << BoxTexts();
    }

    void add(const std::string& serial, std::vector<std::pair<std::string, double>> signals, int state = 0) {
        TDocGasLogger* channel = project->AddChannel(serial);
        channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
        for (const auto& [name, percentage] : signals)
            channel->AddSignal(TGasMixSetup(std::to_string(channel->GetChannelIndex()), name, name, 0, true,
                                            percentage, state));
    }

    CMixContainerLogic logic;
    std::unique_ptr<TMixDocProject> project;
};

class MixChainedRecorder : public MixRecorder {
protected:
    std::int32_t Mode() const override { return TMixDocProject::kMixChained; }
    bool UnlistedInstrumentsFail() const override { return false; }
};

class MixLineOutage : public MixRecorder, public ::testing::WithParamInterface<OutageCase> {};
class MixChainedLineOutage : public MixChainedRecorder, public ::testing::WithParamInterface<OutageCase> {};
class RecorderStartRules : public MixRecorder, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RecorderStartRules, TheMixRefusesARunThatWouldEndBeforeItBeginsAndWritesNothing) {
    RunStartCase(GetParam());
}

TEST_P(MixLineOutage, EndsTheMixWithoutEmptySamplesAndWritesTheSharesAgainWhenListedAgain) {
    RunCase(GetParam());
}

TEST_P(MixChainedLineOutage, EndsTheMixWithoutEmptySamplesAndWritesTheShareAgainWhenListedAgain) {
    RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MixLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);
INSTANTIATE_TEST_SUITE_P(Cases, MixChainedLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);
INSTANTIATE_TEST_SUITE_P(Mixer, RecorderStartRules, ::testing::ValuesIn(kStartCases), StartCaseName);

} // namespace

} // namespace mixer_MixLineOutage_itest
