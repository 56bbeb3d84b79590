// The mixer through the table of line outages (support/RecorderLineOutage), started and stopped as
// its container does, in both mix modes: shares of a total of 10 to the two controllers (40 and 60 %),
// and chained, where the meter's 7.5 is the total the controller after it takes 80 % of. After a Start
// that records again each controller takes its share anew with one write, and the passes after it
// only read. The stop asks its zero question only while an instrument of the mix is listed. Runs under
// the tsan preset as well.

#include "comm/enumOrderID.h"
#include "foundation/SLanguageManager.h"
#include "mixer/CMixContainerLogic.h"
#include "mixer/TMixDocProject.h"
#include "support/RecorderLineOutage.h"

#include <memory>

namespace mixer_MixLineOutage_itest {

namespace {

constexpr int kZeroQuestion = 1021;

class MixLineOutage : public RecorderLineOutage {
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

    // The shares written again, once each, by the first pass: what the controllers read before is
    // what they had before the line went.
    void CheckRecordingAgain() override {
        if (Mode() == TMixDocProject::kMixShares)
            EXPECT_EQ(SetpointWrites(), (std::vector<std::pair<int, float>>{{1, 4.0f}, {2, 6.0f}}));
        else
            EXPECT_EQ(SetpointWrites(), (std::vector<std::pair<int, float>>{{1, 6.0f}}));
    }
    void CheckStopAfterTheEnd(bool instrumentsListed) override {
        EXPECT_EQ(BoxesWithText(kZeroQuestion), instrumentsListed ? 1 : 0);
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

class MixChainedLineOutage : public MixLineOutage {
protected:
    std::int32_t Mode() const override { return TMixDocProject::kMixChained; }
    bool UnlistedInstrumentsFail() const override { return false; }
};

TEST_P(MixLineOutage, EndsTheMixWithoutEmptySamplesAndWritesTheSharesAgainWhenListedAgain) {
    RunCase(GetParam());
}

TEST_P(MixChainedLineOutage, EndsTheMixWithoutEmptySamplesAndWritesTheShareAgainWhenListedAgain) {
    RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MixLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);
INSTANTIATE_TEST_SUITE_P(Cases, MixChainedLineOutage, ::testing::ValuesIn(kOutageCases), OutageCaseName);

} // namespace

} // namespace mixer_MixLineOutage_itest
