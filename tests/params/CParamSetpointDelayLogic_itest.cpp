// The set-point delay page against a simulated generation-5 controller: what a stored delay shows,
// what Apply writes for each entry, and the entries it refuses with a balloon and a red edit.

#include "params/CParamSetpointDelayLogic.h"

#include "PageSimFixture.h"
#include "foundation/SLanguageManager.h"

#include <optional>
#include <string>
#include <vector>

namespace params_CParamSetpointDelayLogic_itest {

namespace {

class ColourView : public IParamPageView {
public:
    // Holds a reference to the fixture's pointer, so setting self later is seen here without
    // rebuilding the view.
    explicit ColourView(const CParamSetpointDelayLogic* const& page) : page_(page) {}
    void ShowPageView() override { ++shows; }
    // Records EditColour on each model change. This dereferences the page, so self must be set
    // first.
    void ModelChanged() override { colours.push_back(page_->EditColour); }
    int shows = 0;
    std::vector<int> colours;

private:
    const CParamSetpointDelayLogic* const& page_;
};

class DelayPageOnTheLine : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        sim::InstrumentConfig config;
        config.version = "5.4.15";
        config.serial = 500415;
        serve(config);
    }
    void store(const std::string& delay) {
        // Stores the delay through the device and clears the logs, so only the page's own traffic
        // is checked afterwards.
        device->setValue(CParamSetpointDelayLogic::kDelayId, delay, true);
        clearLogs();
    }

    // Declared before view because view binds a reference to it during construction.
    const CParamSetpointDelayLogic* self = nullptr;
    ColourView view{self};
    CParamSetpointDelayLogic page{view};
};

TEST_F(DelayPageOnTheLine, TheDelayIsReadBeforePollingStopsAndShownOnFromTwoHundred) {
    struct Case {
        const char* stored;
        bool active;
    };
    // 199 shows the delay as off and 200 as on. The edit shows the stored text either way and is
    // enabled only when on.
    for (const Case c : {Case{"0", false}, Case{"199", false}, Case{"200", true}, Case{"65535", true}}) {
        SCOPED_TRACE(c.stored);
        store(c.stored);
        page.ShowPage();
        EXPECT_EQ(page.Active, c.active);
        EXPECT_EQ(page.EditEnabled, c.active);
        EXPECT_EQ(page.EditText, c.stored);
        const std::vector<std::size_t> read = reads(CParamSetpointDelayLogic::kDelayId);
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(window.marks.size(), 2u);
        EXPECT_EQ(window.marks[0].first, 8);
        // The mark stores its position in the request log: a mark after the read means the delay
        // was read before state 8 was set.
        EXPECT_GT(window.marks[0].second, read[0]) << "read while polling still ran";
        EXPECT_EQ(window.marks[1].first, 3);
        EXPECT_EQ(screen.hourglassDepth, 0);
    }
}

TEST_F(DelayPageOnTheLine, ApplyWritesTheEntryOrZeroAndRefusesWhatIsOutOfRange) {
    // Set before ShowPage so ModelChanged can reach the page's colour.
    self = &page;
    struct Case {
        const char* what;
        const char* stored;
        std::optional<bool> tick;
        std::optional<std::string> entry;
        std::optional<std::uint16_t> written; // none: nothing is sent
        int balloon;                          // the message's text number; 0 none
    };
    // A stored 199 shows as off, so Apply writes 0. An unticked box writes 0 whatever the edit
    // holds ("abc"). 65536 and an entered 199 get text 1044, and an empty edit gets 706.
    const Case cases[] = {
        {"stored 0", "0", {}, {}, 0, 0},         {"stored 199 shows off", "199", {}, {}, 0, 0},
        {"stored 200", "200", {}, {}, 200, 0},   {"65535", "0", true, "65535", 65535, 0},
        {"65536", "0", true, "65536", {}, 1044}, {"199 entered", "0", true, "199", {}, 1044},
        {"empty", "0", true, "", {}, 706},       {"unticked with abc", "300", false, "abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.stored);
        page.ShowPage();
        if (c.tick)
            page.CheckboxSetpointDelayActiveClick(*c.tick);
        if (c.entry)
            page.EditText = *c.entry;
        clearLogs();
        view.colours.clear();
        const std::size_t balloonsBefore = screen.balloons().size();
        page.BtnApplyClick();
        auto balloons = screen.balloons();
        // Drops balloons from earlier cases, so only this Apply's balloon is checked.
        balloons.erase(balloons.begin(), balloons.begin() + static_cast<std::ptrdiff_t>(balloonsBefore));
        if (c.written) {
            EXPECT_EQ(lastWritten(CParamSetpointDelayLogic::kDelayId),
                      std::vector<std::uint16_t>{*c.written});
            EXPECT_TRUE(balloons.empty());
            EXPECT_EQ(window.commStates.front(), 8);
            EXPECT_EQ(window.commStates.back(), 3);
        } else {
            EXPECT_TRUE(bus.requestLog().empty());
            // A refused entry sends nothing and never touches the communication state.
            EXPECT_TRUE(window.commStates.empty()) << "polling is left alone";
            ASSERT_EQ(balloons.size(), 1u);
            EXPECT_EQ(balloons[0].anchor, "EditSetpointDelay");
            EXPECT_EQ(balloons[0].heading, GetText(23));
            EXPECT_EQ(balloons[0].text, GetText(c.balloon));
            EXPECT_EQ(balloons[0].showMs, 5000);
            // Red under the balloon, white once it has closed (the fake closes it at once).
            EXPECT_EQ(view.colours, (std::vector<int>{255, 16777215}));
            EXPECT_EQ(page.EditColour, 16777215);
        }
        // Every hourglass the page shows is closed again, whether Apply wrote or refused.
        EXPECT_EQ(screen.hourglassDepth, 0);
    }
}

} // namespace

} // namespace params_CParamSetpointDelayLogic_itest
