// The filter page against a simulated generation-5 controller, its ticks driven by the test: the
// track bars from the stored filters (or at none), ticks that write only what the user changed, the
// range checks of typed values, the step set-points, polling off from show to hide, and the notice of
// generation 3.

#include "params/CParamFilterLogic.h"

#include "PageSimFixture.h"
#include "foundation/TextConversions.h"

#include <string>
#include <vector>

namespace params_CParamFilterLogic_itest {

namespace {

class QuietView : public IParamPageView {
public:
    void ShowPageView() override {}
};

class FilterPageOnTheLine : public PageSim {
protected:
    void start(const std::string& version = "5.4.15") {
        sim::InstrumentConfig config;
        config.version = version;
        serve(config);
    }
    void store(const std::vector<std::string>& values) {
        device->unlock();
        for (std::size_t i = 0; i < values.size(); ++i)
            device->setValue(CParamFilterLogic::kIds[i], values[i], true);
        clearLogs();
    }
    std::string held(int id) { return device->getValueAsString(id, true); }
    std::size_t writeCount() const {
        std::size_t count = 0;
        for (const auto& request : bus.requestLog())
            count += request.function == 6 || request.function == 16;
        return count;
    }

    QuietView view;
    CParamFilterLogic page{view};
};

TEST_F(FilterPageOnTheLine, StoredFiltersSetTheTrackBarsAndASecondShowingWritesNothing) {
    start();
    store({"8", "32", "5", "5", "2", "3"});
    page.ShowPage();
    EXPECT_EQ(page.TrackMesswertFilter, 3);
    EXPECT_EQ(page.TrackAnzeigefilter, 2);
    EXPECT_EQ(page.Edits, (std::array<std::string, 6>{"8", "32", "5", "5", "2", "3"}));
    page.OnTimer();
    page.HidePage();
    EXPECT_EQ(held(119), "8");
    EXPECT_EQ(held(124), "3");
    page.ShowPage();
    clearLogs();
    page.OnTimer();
    page.OnTimer();
    EXPECT_EQ(writeCount(), 0u);
    page.HidePage();
}

TEST_F(FilterPageOnTheLine, ValuesOfNoPositionLeaveTheTrackBarsAtNoneAndAreNotWritten) {
    start();
    // 33 is in no display row; 32 is, but with other values beside it. 3 is no measured-value step.
    for (const auto& values : {std::vector<std::string>{"3", "33", "5", "5", "2", "3"},
                               std::vector<std::string>{"16", "32", "10", "5", "2", "3"}}) {
        SCOPED_TRACE(values[1] + ", " + values[2]);
        store(values);
        page.ShowPage();
        EXPECT_EQ(page.TrackMesswertFilter, values[0] == "3" ? CParamFilterLogic::kNoPosition : 4);
        EXPECT_EQ(page.TrackAnzeigefilter, CParamFilterLogic::kNoPosition);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(TextToInt(page.Edits[i]), TextToInt(values[i])) << CParamFilterLogic::kIds[i];
        page.OnTimer();
        page.OnTimer();
        EXPECT_EQ(writeCount(), 0u);
        // From none, every position is a move: the strongest row is written.
        page.SetTrackAnzeigefilter(5);
        page.OnTimer();
        EXPECT_EQ(TextToInt(held(120)), 2048);
        EXPECT_EQ(TextToInt(held(124)), 100);
        EXPECT_TRUE(writes(119).empty());
        page.HidePage();
    }
}

TEST_F(FilterPageOnTheLine, MovingTheTrackBarWritesItsRowOnceOnTheNextTick) {
    start();
    store({"1", "32", "5", "5", "2", "3"});
    page.ShowPage();
    page.OnTimer();
    page.SetTrackAnzeigefilter(1);
    clearLogs();
    page.OnTimer();
    EXPECT_EQ(writes(120).size(), 1u);
    EXPECT_EQ(TextToInt(held(120)), 10);
    EXPECT_EQ(TextToInt(held(122)), 10);
    clearLogs();
    page.OnTimer();
    EXPECT_EQ(writeCount(), 0u);
    page.HidePage();
}

TEST_F(FilterPageOnTheLine, TypedValuesAreWrittenOnlyWithinTheirRanges) {
    start();
    store({"1", "32", "5", "5", "2", "3"});
    page.ShowPage();
    page.OnTimer();
    struct Case {
        std::size_t edit;
        const char* text;
        bool written;
    };
    // Typed as a user types, a tick between the keys: "8" goes out as typed, "8." and "8.5" do not, and
    // the field says so until it holds a number again.
    for (const Case c : {Case{0, "2401", false}, Case{0, "2400", true}, Case{0, "abc", false},
                         Case{3, "0", true}, Case{2, "0", false}, Case{0, "8", true}, Case{0, "8.", false},
                         Case{0, "8.5", false}, Case{0, "1e3", false}, Case{0, "16", true}}) {
        SCOPED_TRACE(c.text);
        page.Edits[c.edit] = c.text;
        clearLogs();
        page.OnTimer();
        EXPECT_EQ(writes(CParamFilterLogic::kIds[c.edit]).size(), c.written ? 1u : 0u);
        EXPECT_EQ(page.EditColours[c.edit], c.written ? CParamFilterLogic::kWhite : CParamFilterLogic::kRed)
            << "the field shows whether the instrument holds what it says";
    }
    EXPECT_EQ(held(119), "16");
    EXPECT_TRUE(screen.boxes().empty()) << "no box for a text that is no number";
    page.HidePage();
}

TEST_F(FilterPageOnTheLine, AStepSetpointIsAPercentOfTheRange) {
    start();
    device->unlock();
    device->setValue(29, "200", true);
    page.ShowPage();
    page.EditLevel1 = "10";
    clearLogs();
    page.RadioLevel1Click();
    EXPECT_FLOAT_EQ(TextToFloat(held(25)), 20.0f);
    page.EditLevel2 = "101";
    clearLogs();
    page.RadioLevel2Click();
    EXPECT_TRUE(writes(25).empty());
    page.HidePage();
}

// Leaving the page gives the controller back the set-point it had before the step; an instrument
// switched off behind the page (the port's box in another operation, a timer) is sent nothing and keeps
// the step's set-point until the user switches it on. Polling resumes either way.
TEST_F(FilterPageOnTheLine, LeavingThePageGivesTheSetpointBackOnlyToAnInstrumentThatIsOn) {
    start();
    device->unlock();
    device->setValue(29, "200", true);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "switched off behind the page");
        device->setValue(CParamFilterLogic::kFlowSetpointId, "50", true);
        page.ShowPage();
        page.EditLevel1 = "10";
        page.RadioLevel1Click();
        ASSERT_FLOAT_EQ(TextToFloat(held(CParamFilterLogic::kFlowSetpointId)), 20.0f);
        device->setDeviceIsOn(on);
        clearLogs();
        page.HidePage();
        EXPECT_EQ(bus.requestLog().empty(), !on) << "requests to an instrument that is off";
        EXPECT_EQ(writes(CParamFilterLogic::kFlowSetpointId).size(), on ? 1u : 0u);
        EXPECT_EQ(window.commStates, std::vector<int>{3});
        device->setDeviceIsOn(true);
        EXPECT_FLOAT_EQ(TextToFloat(held(CParamFilterLogic::kFlowSetpointId)), on ? 50.0f : 20.0f);
    }
}

TEST_F(FilterPageOnTheLine, PollingIsOffFromShowToHide) {
    start();
    page.ShowPage();
    page.OnTimer();
    EXPECT_EQ(window.commStates, std::vector<int>{8});
    page.HidePage();
    EXPECT_EQ(window.commStates, (std::vector<int>{8, 3}));
    EXPECT_FALSE(page.TimerOn);
}

TEST_F(FilterPageOnTheLine, TheGraphScaleIsTheLargestBarRoundedUpToAHundredAndEachTickAddsABar) {
    CParamFilterLogic::Graph graph;
    EXPECT_EQ(graph.Scale(), 100);
    graph.Add(101);
    EXPECT_EQ(graph.Scale(), 200);
    start();
    page.ShowPage();
    CParamFilterLogic::UnfilteredAverage() = 0.0;
    page.OnTimer();
    ASSERT_EQ(page.PerformanceGraph1.values.size(), 1u);
    EXPECT_FALSE(page.EditSimulation.empty());
    page.HidePage();
}

TEST_F(FilterPageOnTheLine, Generation3GetsTheNoticeAndNoRequest) {
    sim::InstrumentConfig config;
    config.version = "3.1.09";
    serve(config);
    page.ShowPage();
    page.OnTimer();
    EXPECT_TRUE(page.NoticeVisible);
    EXPECT_FALSE(page.TimerOn);
    EXPECT_TRUE(bus.requestLog().empty());
    EXPECT_EQ(window.commStates, std::vector<int>{8});
    page.HidePage();
    EXPECT_EQ(window.commStates.back(), 3);
}

} // namespace

} // namespace params_CParamFilterLogic_itest
